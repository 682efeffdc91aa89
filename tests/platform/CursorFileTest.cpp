#include <gtest/gtest.h>

#include <string>

#include "platform/win/Cursor.h"

namespace {

void U16(std::string& s, unsigned v) {
  s += char(v & 255);
  s += char((v >> 8) & 255);
}
void U32(std::string& s, uint32_t v) {
  U16(s, v & 0xFFFF);
  U16(s, v >> 16);
}

// A w x h cursor of the given depth: pixel (x, y) has colour index or value x + 16 y; the AND mask
// marks the left column transparent.
std::string CursorFile(int w, int h, int bits, int hotX, int hotY) {
  const int stride = ((w * bits + 31) / 32) * 4, maskStride = ((w + 31) / 32) * 4;
  const int colours = bits <= 8 ? (1 << bits) : 0;
  std::string img;
  U32(img, 40);
  U32(img, uint32_t(w));
  U32(img, uint32_t(h * 2));
  U16(img, 1);
  U16(img, unsigned(bits));
  for (int i = 0; i < 6; ++i) U32(img, 0);
  for (int i = 0; i < colours; ++i) U32(img, uint32_t(0x010203 * i));
  for (int y = h - 1; y >= 0; --y) {
    std::string row(size_t(stride), '\0');
    for (int x = 0; x < w; ++x) {
      uint32_t v = uint32_t(x + 16 * y);
      if (bits == 32) {
        uint32_t p = 0x80000000u | v;
        for (int k = 0; k < 4; ++k) row[size_t(4 * x + k)] = char(p >> (8 * k));
      } else if (bits == 24) {
        for (int k = 0; k < 3; ++k) row[size_t(3 * x + k)] = char(v >> (8 * k));
      } else {
        int bit = x * bits;
        row[size_t(bit / 8)] = char(row[size_t(bit / 8)] | ((v % colours) << (8 - bits - bit % 8)));
      }
    }
    img += row;
  }
  for (int y = 0; y < h; ++y) {
    std::string row(size_t(maskStride), '\0');
    row[0] = char(0x80);
    img += row;
  }
  std::string s;
  U16(s, 0);
  U16(s, 2);
  U16(s, 1);
  s += char(w), s += char(h), s += char(0), s += char(0);
  U16(s, unsigned(hotX));
  U16(s, unsigned(hotY));
  U32(s, uint32_t(img.size()));
  U32(s, 22);
  return s + img;
}

}  // namespace

TEST(CursorFile, ReadsSizeHotspotAndPixelsOfEveryDepth) {
  for (int bits : {32, 24, 8, 4, 1}) {
    plat::CursorImage c;
    ASSERT_TRUE(plat::ParseCursorFile(CursorFile(8, 4, bits, 3, 2), c)) << bits;
    EXPECT_EQ(c.Width, 8);
    EXPECT_EQ(c.Height, 4);
    EXPECT_EQ(c.HotX, 3);
    EXPECT_EQ(c.HotY, 2);
    ASSERT_EQ(c.Pixels.size(), 32u);
    const uint32_t p = c.Pixels[1 * 8 + 5];  // row 1 from the top, column 5: value 21
    if (bits == 32) {
      EXPECT_EQ(p, 0x80000015u);  // its own alpha
    } else if (bits == 24) {
      EXPECT_EQ(p, 0xFF000015u);
      EXPECT_EQ(c.Pixels[8] >> 24, 0u) << "the mask's transparent column";
    } else {
      uint32_t idx = 21u % (1u << bits);
      EXPECT_EQ(p, 0xFF000000u | (0x010203u * idx)) << bits;
    }
  }
}

TEST(CursorFile, AnimatedCursorGivesItsFirstFrame) {
  std::string frame = CursorFile(4, 4, 32, 1, 1);
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  std::string anih = "anih" + u32(36) + std::string(36, '\0');
  std::string list = "LIST" + u32(uint32_t(4 + 8 + frame.size())) + "fram" + "icon" + u32(uint32_t(frame.size())) + frame;
  std::string riff = "ACON" + anih + list;
  std::string file = "RIFF" + u32(uint32_t(riff.size())) + riff;
  plat::CursorImage c;
  ASSERT_TRUE(plat::ParseCursorFile(file, c));
  EXPECT_EQ(c.Width, 4);
  EXPECT_EQ(c.HotX, 1);
}

TEST(CursorFile, DamagedFilesAreRefused) {
  const std::string good = CursorFile(32, 32, 32, 0, 0);
  std::string wrongType = good, hugeSize = good, badOffset = good, zeroWidth = good;
  wrongType[2] = 5;
  hugeSize[14] = char(0xFF), hugeSize[17] = char(0x7F);
  badOffset[18] = char(0xF0), badOffset[20] = 1;
  zeroWidth[22 + 4] = 0;
  const std::string cases[] = {"", good.substr(0, 21), good.substr(0, good.size() - 1), wrongType, hugeSize,
                               badOffset, zeroWidth, "RIFF\x10\0\0\0ACONicon\xFF\xFF\xFF\x7F"};
  for (const std::string& bytes : cases) {
    plat::CursorImage c;
    EXPECT_FALSE(plat::ParseCursorFile(bytes, c)) << bytes.size();
  }
}
