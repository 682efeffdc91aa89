#include "platform/gfx/TexturePacking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace plat::gfx;

namespace {

// A level of 32-bit texels (A,R,G,B in a word, stored B,G,R,A) with rows padded by pad bytes.
struct Level32 {
  uint32_t w, h;
  int32_t pitch;
  std::vector<uint8_t> bytes;
  Level32(uint32_t w_, uint32_t h_, const std::vector<uint32_t>& texels, int32_t pad = 0)
      : w(w_), h(h_), pitch(static_cast<int32_t>(4 * w_) + pad), bytes(static_cast<size_t>(pitch) * h_, 0xCD) {
    for (uint32_t y = 0; y < h; ++y) std::memcpy(&bytes[y * pitch], &texels[y * w], 4 * w);
  }
};

}  // namespace

// The smallest format that gives back exactly the texels; the padding between rows is never read.
TEST(TexturePacking, EachPictureGoesIntoTheSmallestFormatThatHoldsItExactly) {
  struct Case {
    const char* name;
    std::vector<uint32_t> texels;
    bool noAlpha, swizzle;
    Packing want;
  } cases[] = {
      {"white, alpha varies", {0x00FFFFFF, 0x80FFFFFF, 0xFFFFFFFF, 0x10FFFFFF}, false, true, kWhiteAlpha},
      {"white without a swizzle", {0x00FFFFFF, 0x80FFFFFF, 0xFFFFFFFF, 0x10FFFFFF}, false, false, kGrey},
      {"grey, alpha varies", {0x10101010, 0x80555555, 0xFF000000, 0x00FEFEFE}, false, true, kGrey},
      {"grey, opaque", {0xFF101010, 0xFF555555, 0xFF000000, 0xFFFEFEFE}, false, true, kGreyOpaque},
      {"grey without alpha, whatever its alpha byte", {0x12101010, 0x00555555, 0x80000000, 0x00FEFEFE}, true, true, kGreyOpaque},
      {"white and opaque is grey", {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, false, true, kGreyOpaque},
      {"multiples of 17", {0x00112233, 0xFFEEDDCC, 0x88442211, 0x11FF00AA}, false, true, kFourBits},
      {"multiples of 17 without alpha", {0x00112233, 0xFFEEDDCC, 0x88442211, 0x11FF00AA}, true, true, kAsFormat},
      {"one channel off a multiple of 17", {0x00112233, 0xFFEEDDCC, 0x88442212, 0x11FF00AA}, false, true, kAsFormat},
      {"colours", {0x80112233, 0x81122334, 0x82132435, 0x83142536}, false, true, kAsFormat},
  };
  for (const Case& c : cases) {
    const Level32 lv(2, 2, c.texels, 8);
    EXPECT_EQ(ChoosePacking(lv.bytes.data(), lv.w, lv.h, lv.pitch, c.noAlpha, c.swizzle), c.want) << c.name;
  }
}

// Packed and unpacked again, a picture gives back its texels, its padding untouched; without alpha
// every alpha reads 255.
TEST(TexturePacking, PackedPicturesUnpackToTheSameTexels) {
  struct Case {
    Packing p;
    std::vector<uint32_t> texels;
    bool noAlpha;
  } cases[] = {
      {kWhiteAlpha, {0x00FFFFFF, 0x80FFFFFF, 0xFFFFFFFF, 0x10FFFFFF, 0x20FFFFFF, 0x30FFFFFF}, false},
      {kGrey, {0x10101010, 0x80555555, 0xFF000000, 0x00FEFEFE, 0x01010101, 0x7F7F7F7F}, false},
      {kGreyOpaque, {0xFF101010, 0xFF555555, 0xFF000000, 0xFFFEFEFE, 0xFF010101, 0xFF7F7F7F}, false},
      {kGreyOpaque, {0x00101010, 0x00555555, 0x12000000, 0x00FEFEFE, 0x00010101, 0x007F7F7F}, true},
  };
  for (const Case& c : cases) {
    const Level32 lv(3, 2, c.texels, 4);
    std::vector<uint8_t> packed;
    Pack(c.p, lv.bytes.data(), lv.w, lv.h, lv.pitch, packed);
    EXPECT_EQ(packed.size(), size_t{6} * PackedPixelBytes(c.p)) << int(c.p);
    std::vector<uint8_t> out(lv.bytes.size(), 0xCD);
    Unpack(c.p, packed, lv.w, lv.h, lv.pitch, c.noAlpha, out.data());
    for (uint32_t y = 0; y < lv.h; ++y)
      for (uint32_t x = 0; x < lv.w; ++x) {
        uint32_t v;
        std::memcpy(&v, &out[y * lv.pitch + 4 * x], 4);
        const uint32_t want = c.noAlpha ? c.texels[y * lv.w + x] | 0xFF000000u : c.texels[y * lv.w + x];
        EXPECT_EQ(v, want) << int(c.p) << " at " << x << "," << y;
      }
    for (uint32_t y = 0; y < lv.h; ++y)
      for (int32_t b = 4 * static_cast<int32_t>(lv.w); b < lv.pitch; ++b) EXPECT_EQ(out[y * lv.pitch + b], 0xCD);
  }
}

// What a level's alpha says: opaque throughout, the box of texels above 0, the largest rectangle
// of texels of 255. Pictures drawn as rows of '.' (0), '+' (between) and '#' (255).
TEST(TexturePacking, ALevelsAlphaGivesItsSeenBoxAndItsLargestSolidRectangle) {
  struct Case {
    const char* name;
    std::vector<const char*> rows;
    bool opaque;
    TexelBox seen, solid;  // x0, y0, x1, y1
  } cases[] = {
      {"all solid", {"####", "####"}, true, {0, 0, 3, 1}, {0, 0, 3, 1}},
      {"nothing seen", {"....", "...."}, false, {1, 0, 0, 1}, {1, 0, 0, 0}},
      {"a faint texel alone", {"....", ".+.."}, false, {1, 1, 1, 1}, {1, 0, 0, 0}},
      {"a solid block in a clear border", {".....", ".###.", ".###.", "....."}, false, {1, 1, 3, 2}, {1, 1, 3, 2}},
      {"a glow about a solid core", {"+++++", "+###+", "+++++"}, false, {0, 0, 4, 2}, {1, 1, 3, 1}},
      {"the widest of two rectangles", {"##..", "##..", "..##", "####"}, false, {0, 0, 3, 3}, {0, 0, 1, 1}},
      {"a tall one beats a wide short one", {"#...", "#...", "#...", "##.."}, false, {0, 0, 1, 3}, {0, 0, 0, 3}},
      {"an L: the larger arm", {"#....", "#....", "#####"}, false, {0, 0, 4, 2}, {0, 2, 4, 2}},
  };
  for (const Case& c : cases) {
    const uint32_t w = static_cast<uint32_t>(std::strlen(c.rows[0])), h = static_cast<uint32_t>(c.rows.size());
    std::vector<uint32_t> texels;
    for (const char* r : c.rows)
      for (const char* p = r; *p; ++p) texels.push_back((*p == '#' ? 0xFFu : *p == '+' ? 0x40u : 0u) << 24 | 0x336699u);
    const Level32 lv(w, h, texels, 4);
    const LevelAlpha a = ScanLevelAlpha(FMT_A8R8G8B8, lv.bytes.data(), w, h, lv.pitch);
    EXPECT_EQ(a.opaque, c.opaque) << c.name;
    if (c.seen.Empty()) {
      EXPECT_TRUE(a.seen.Empty()) << c.name;
    } else {
      EXPECT_EQ(a.seen, c.seen) << c.name;
    }
    if (c.solid.Empty()) {
      EXPECT_TRUE(a.solid.Empty()) << c.name;
    } else {
      EXPECT_EQ(a.solid, c.solid) << c.name;
    }
  }
}

// Random levels of the three formats with alpha, clear and solid in runs, their rows padded with
// solid bytes: the seen box is the bounding box of the texels above 0, and the solid box is all
// 255 and as large as the largest such rectangle found by trying every one.
TEST(TexturePacking, TheScanAgreesWithTryingEveryRectangleOnRandomLevels) {
  uint32_t seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  const Format formats[] = {FMT_A8R8G8B8, FMT_A1R5G5B5, FMT_A4R4G4B4};
  for (int round = 0; round < 600; ++round) {
    const Format f = formats[round % 3];
    const int bpp = f == FMT_A8R8G8B8 ? 4 : 2;
    const uint32_t w = 1 + next() % 12, h = 1 + next() % 12;
    const int32_t pitch = static_cast<int32_t>(w) * bpp + bpp * static_cast<int32_t>(next() % 3);
    std::vector<uint8_t> bytes(static_cast<size_t>(pitch) * h, 0xFF);
    std::vector<int> alpha(w * h);  // 0, 1 (between) or 255
    const uint32_t solidShare = next() % 10;
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        const uint32_t r = next() % 10;
        const int a = r < solidShare ? 255 : r == 9 && f != FMT_A1R5G5B5 ? 1 : 0;
        alpha[y * w + x] = a;
        uint8_t* t = &bytes[static_cast<size_t>(pitch) * y + bpp * x];
        if (bpp == 4) {
          t[3] = a == 255 ? 0xFF : a ? 0x80 : 0;
        } else {
          t[0] = 0xFF;  // colour bits are never read as alpha
          t[1] = f == FMT_A1R5G5B5 ? (a ? 0xFF : 0x7F) : a == 255 ? 0xFF : a ? 0x7F : 0x0F;
        }
      }
    auto solid = [&](uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
      for (uint32_t y = y0; y <= y1; ++y)
        for (uint32_t x = x0; x <= x1; ++x)
          if (alpha[y * w + x] != 255) return false;
      return true;
    };
    uint64_t best = 0;
    for (uint32_t y0 = 0; y0 < h; ++y0)
      for (uint32_t x0 = 0; x0 < w; ++x0)
        for (uint32_t y1 = y0; y1 < h; ++y1)
          for (uint32_t x1 = x0; x1 < w; ++x1)
            if (solid(x0, y0, x1, y1)) best = std::max<uint64_t>(best, uint64_t{x1 - x0 + 1} * (y1 - y0 + 1));
    TexelBox seen{w, h, 0, 0};
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x)
        if (alpha[y * w + x]) seen = {std::min(seen.x0, x), std::min(seen.y0, y), std::max(seen.x1, x), std::max(seen.y1, y)};

    const LevelAlpha got = ScanLevelAlpha(f, bytes.data(), w, h, pitch);
    SCOPED_TRACE(::testing::Message() << "round " << round << ", " << w << "x" << h);
    if (seen.x0 > seen.x1) {
      EXPECT_TRUE(got.seen.Empty());
    } else {
      EXPECT_EQ(got.seen, seen);
    }
    if (best == 0) {
      EXPECT_TRUE(got.solid.Empty());
    } else {
      ASSERT_FALSE(got.solid.Empty());
      ASSERT_LE(got.solid.x1, w - 1);
      ASSERT_LE(got.solid.y1, h - 1);
      EXPECT_TRUE(solid(got.solid.x0, got.solid.y0, got.solid.x1, got.solid.y1));
      EXPECT_EQ(uint64_t{got.solid.x1 - got.solid.x0 + 1} * (got.solid.y1 - got.solid.y0 + 1), best);
    }
  }
}

// 16-bit formats: the alpha bit, or the top four bits; formats without alpha are solid throughout.
TEST(TexturePacking, SixteenBitAndAlphaLessFormatsAreReadByTheirOwnAlpha) {
  const uint16_t a1[4] = {0x0000, 0x8000, 0x8000, 0x7FFF};  // 1-5-5-5: only the top bit counts
  LevelAlpha got = ScanLevelAlpha(FMT_A1R5G5B5, reinterpret_cast<const uint8_t*>(a1), 2, 2, 4);
  EXPECT_EQ(got.seen, (TexelBox{0, 0, 1, 1}));
  EXPECT_EQ(got.solid, (TexelBox{1, 0, 1, 0}));  // two diagonal texels: the first
  EXPECT_FALSE(got.opaque);  // only 32-bit alpha is looked at for that
  const uint16_t a4[4] = {0x0FFF, 0xF000, 0x1000, 0xF123};  // 4-4-4-4: 0xF is solid
  got = ScanLevelAlpha(FMT_A4R4G4B4, reinterpret_cast<const uint8_t*>(a4), 2, 2, 4);
  EXPECT_EQ(got.seen, (TexelBox{0, 0, 1, 1}));
  EXPECT_EQ(got.solid, (TexelBox{1, 0, 1, 1}));
  for (Format f : {FMT_X8R8G8B8, FMT_R5G6B5, FMT_X1R5G5B5}) {
    const std::vector<uint8_t> zeros(64, 0);
    got = ScanLevelAlpha(f, zeros.data(), 3, 2, 16);
    EXPECT_TRUE(got.opaque) << f;
    EXPECT_EQ(got.seen, (TexelBox{0, 0, 2, 1})) << f;
    EXPECT_EQ(got.solid, (TexelBox{0, 0, 2, 1})) << f;
  }
}
