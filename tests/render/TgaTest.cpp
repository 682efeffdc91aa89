/*
 * Checks how images are read, written, converted and blended, by comparing pixels or file bytes
 * with values worked out by hand. Tests that touch the disk hold a temporary folder object;
 * relative names passed to the image calls reach the same files as its Read, Write and Exists. A
 * pixel is a 32-bit word with alpha in the top byte, then red, green and blue. Mode 1 of saving or
 * loading turns the rows over and mode 0 keeps their order, so an expected vector depends on the
 * modes used.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/uPaths.h"
#include "render/uTGA.h"
#include "tests/support/TestSupport.h"

using namespace selv;

namespace {

// The loop runs over px and not over w * h, so px must not be longer than the image; extra values
// would be written past its pixels.
TTgaImage Make(int w, int h, std::vector<uint32_t> px) {
  TTgaImage img;
  CreateImage(img, w, h);
  for (size_t i = 0; i < px.size(); ++i) img.Px()[i] = px[i];
  return img;
}

std::vector<uint32_t> Pixels(const TTgaImage& img) {
  return std::vector<uint32_t>(img.Px(), img.Px() + static_cast<size_t>(img.Width) * img.Height);
}

// The bytes pass through uint8_t because a plain char may be signed, and 0xBB would then fill the
// higher bits with ones. The top byte is widened before its shift, since 0xBB << 24 does not fit
// an int. Bytes 03 00 00 BB give 0xBB000003.
uint32_t Le32(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8) |
         (static_cast<uint8_t>(s[at + 2]) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24);
}

// 18-byte header of a hand-made file.
std::string Header(int type, int w, int h, int depth, int idLen = 0, int cmap = 0, int desc = 0) {
  // Width and height get their low bytes only, so neither may exceed 255. Fields without a
  // parameter stay zero.
  std::string s(18, '\0');
  s[0] = static_cast<char>(idLen);
  s[1] = static_cast<char>(cmap);
  s[2] = static_cast<char>(type);
  s[12] = static_cast<char>(w);
  s[14] = static_cast<char>(h);
  s[16] = static_cast<char>(depth);
  s[17] = static_cast<char>(desc);
  return s;
}

TEST(Tga, RoundTripInBothRowOrders) {
  testsupport::TempDataDir tmp;
  struct Case {
    int w, h;
  } sizes[] = {{2, 2}, {3, 1}, {1, 3}};
  for (const Case& c : sizes) {
    std::vector<uint32_t> px;
    for (int i = 0; i < c.w * c.h; ++i) px.push_back(0x10203040u * (i + 1) + 0x01000000u * i);
    TTgaImage img = Make(c.w, c.h, px);
    for (uint8_t save : {0, 1})
      for (uint8_t load : {0, 1}) {
        SaveTga("Img.tga", img, save);
        TTgaImage back;
        LoadTga("Img.tga", back, load);
        // Equal modes cancel out. Otherwise row y comes from row c.h - 1 - y: the 1x3 image
        // exchanges its first and third pixels, while the 3x1 image reads the same either way.
        std::vector<uint32_t> expect = px;
        if (save != load)  // the rows come back turned over
          for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) expect[y * c.w + x] = px[(c.h - 1 - y) * c.w + x];
        EXPECT_EQ(Pixels(back), expect) << c.w << "x" << c.h << " save " << int(save) << " load " << int(load);
        EXPECT_EQ(back.Width, c.w);
        EXPECT_EQ(back.ImageType, 2);
        EXPECT_EQ(back.PixelDepth, 32);
      }
  }

  // The file of a 2x2 image saved top-down: header, bottom row first, footer; 60 bytes.
  TTgaImage img = Make(2, 2, {0xAA000001u, 0xAA000002u, 0xBB000003u, 0xBB000004u});
  SaveTga("Two.tga", img, 1);
  std::string f = tmp.Read("Two.tga");
  // 18 header bytes, 4 pixels of 4 bytes and a 26-byte footer make 60. The assertion ends the test
  // on a wrong size, because the checks below read at fixed offsets.
  ASSERT_EQ(f.size(), 60u);
  EXPECT_EQ(f.substr(0, 18), Header(2, 2, 2, 32));
  EXPECT_EQ(Le32(f, 18), 0xBB000003u);
  EXPECT_EQ(Le32(f, 30), 0xAA000002u);
  EXPECT_EQ(f.substr(34), std::string(8, '\0') + "TRUEVISION-XFILE." + std::string(1, '\0'));
  TTgaHeader h;
  ReadTgaHeader("Two.tga", h);
  EXPECT_EQ(h.Width, 2);
  EXPECT_EQ(h.Height, 2);

  // The top-left-origin flag is not honoured: rows are taken as bottom-up.
  tmp.Write("Flag.tga", Header(2, 1, 2, 32, 0, 0, 0x20) + std::string("\x01\0\0\0\x02\0\0\0", 8));
  TTgaImage flag;
  LoadTga("Flag.tga", flag, 1);
  EXPECT_EQ(Pixels(flag), (std::vector<uint32_t>{2u, 1u}));

  // 24-bit pixels get alpha 255 and the image is 32-bit from then on.
  tmp.Write("Rgb.tga", Header(2, 2, 1, 24) + std::string("\x01\x02\x03\x04\x05\x06", 6));
  TTgaImage rgb;
  LoadTga("Rgb.tga", rgb, 0);
  // The file stores blue, green, red, so 01 02 03 becomes 0xFF030201. The size below counts the
  // widened pixels, 2 * 4 = 8 bytes, not the 6 in the file.
  EXPECT_EQ(Pixels(rgb), (std::vector<uint32_t>{0xFF030201u, 0xFF060504u}));
  EXPECT_EQ(rgb.PixelDepth, 32);
  EXPECT_EQ(ImageSize(rgb), 8);
}

TEST(Tga, MissingShortAndUnsupportedFilesFail) {
  testsupport::TempDataDir tmp;
  TTgaImage img;
  TTgaHeader h;
  EXPECT_THROW(LoadTga("None.tga", img, 1), ETgaIOError);
  EXPECT_THROW(ReadTgaHeader("None.tga", h), ETgaIOError);
  // A 2x2 image of 32 bits needs 16 bytes of pixels, so 15 are one too few. The 10-byte file below
  // ends inside the 18-byte header.
  tmp.Write("Short.tga", Header(2, 2, 2, 32) + std::string(15, '\0'));
  EXPECT_THROW(LoadTga("Short.tga", img, 0), ETgaIOError);
  tmp.Write("Tiny.tga", std::string(10, '\0'));
  EXPECT_THROW(ReadTgaHeader("Tiny.tga", h), ETgaIOError);

  struct Case {
    const char* name;
    std::string header;
  } bad[] = {{"Rle.tga", Header(10, 1, 1, 32)},
             {"Id.tga", Header(2, 1, 1, 32, 3)},
             {"Map.tga", Header(2, 1, 1, 32, 0, 1)},
             {"Gray.tga", Header(3, 1, 1, 8)},
             {"Deep.tga", Header(2, 1, 1, 16)}};
  for (const Case& c : bad) {
    // The 64 bytes more than cover the single pixel, so a short file cannot be the cause of the
    // throw.
    tmp.Write(c.name, c.header + std::string(64, '\0'));
    EXPECT_THROW(LoadTga(c.name, img, 1), ETgaIOError) << c.name;
  }
  EXPECT_NE(tmp.Read("Error.log").find("uTGA.LoadTga: Unsupported image file Rle.tga\r\n"), std::string::npos);
  tmp.Write("Ok.tga", Header(2, 1, 1, 32) + std::string(4, '\0'));
  // Another mode reads and writes nothing and says so.
  TTgaImage kept = Make(1, 1, {0x12345678u});
  // A bad mode is logged without a throw, unlike an unreadable file, so the caller's image has to
  // come through unchanged.
  LoadTga("Ok.tga", kept, 2);
  EXPECT_EQ(kept.At(0, 0), 0x12345678u);
  SaveTga("Out.tga", Make(1, 1, {0}), 2);
  EXPECT_FALSE(tmp.Exists("Out.tga"));
  EXPECT_NE(tmp.Read("Error.log").find("uTGA.LoadTga: Bad mode 2 for Ok.tga\r\n"), std::string::npos);
  EXPECT_NE(tmp.Read("Error.log").find("uTGA.SaveTga: Bad mode 2 for Out.tga\r\n"), std::string::npos);

  // 65536 by 1 holds few pixels, so here the side itself is refused. 2049 by 2048 is one column
  // more than the 2048 by 2048 accepted below.
  EXPECT_THROW(CreateImage(img, 65536, 1), std::out_of_range);
  EXPECT_THROW(CreateImage(img, 2049, 2048), std::out_of_range);
  CreateImage(img, 2048, 2048);
  EXPECT_EQ(ImageSize(img), 2048 * 2048 * 4);
  FreeImage(img);
  EXPECT_EQ(img.Px(), nullptr);
}

// A picture with four flat quadrants, so the JPEG comes back close to the colours.
TTgaImage Quadrants(int w, int h, uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br) {
  TTgaImage img;
  CreateImage(img, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.At(x, y) = y < h / 2 ? (x < w / 2 ? tl : tr) : (x < w / 2 ? bl : br);
  return img;
}

// Compares the four bytes one by one, alpha included, with tol as the largest difference per byte.
// The casts to int let a difference be negative; unsigned, it would wrap round before abs sees it.
void ExpectNear(uint32_t got, uint32_t want, int tol, const std::string& what) {
  for (int s = 0; s < 32; s += 8)
    EXPECT_LE(std::abs(static_cast<int>((got >> s) & 0xFF) - static_cast<int>((want >> s) & 0xFF)), tol)
        << what << std::hex << " got " << got << " want " << want;
}

TEST(Tga, JpegConversionAndAlphaCompanions) {
  testsupport::TempDataDir tmp;
  TTgaImage color = Quadrants(32, 32, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu);
  TTgaImage alpha = Quadrants(32, 32, 0xFF000000u, 0xFF404040u, 0xFF808080u, 0xFFFFFFFFu);
  std::string colorJpg = JpegBytesOfImage(color, false, 95), alphaJpg = JpegBytesOfImage(alpha, true, 95);

  // JpgToTga: opaque, and the file's first stored row is the picture's bottom row.
  tmp.Write("Pic.jpg", colorJpg);
  JpgToTga("Pic.jpg", "Pic.tga");
  TTgaImage fileOrder;
  LoadTga("Pic.tga", fileOrder, 0);
  ExpectNear(fileOrder.At(2, 2), 0xFF0000FFu, 8, "bottom-left first");
  for (uint32_t p : Pixels(fileOrder)) ASSERT_EQ(p >> 24, 0xFFu);
  tmp.Write("Pic.jpg", alphaJpg);  // newer JPEG, TGA exists: not converted again
  JpgToTgaIfMissing("Pic.jpg", "Pic.tga");
  // Had the grey JPEG been converted, this pixel would lie near 0xFF808080 instead of the earlier
  // blue.
  LoadTga("Pic.tga", fileOrder, 0);
  ExpectNear(fileOrder.At(2, 2), 0xFF0000FFu, 8, "kept");

  // PrepareTexture: which files exist before, which after, and where the alpha comes from.
  struct Case {
    const char* base;
    bool tga, jpg, alphaJpg, alphaTga;
    bool expectTga, expectAlphaTga;
    int expectAlpha;  // top-left alpha of the result, -1 when not checked
  } cases[] = {
      {"A", true, true, true, false, true, false, -1},     // TGA present: nothing at all
      {"B", false, true, false, false, true, false, 255},  // plain JPEG only: opaque
      {"C", false, true, true, false, true, true, 0},      // JPEG pair: alpha from the companion's red
      {"D", false, false, true, false, false, true, -1},   // companion only: its TGA, no texture
      {"E", false, true, false, true, true, true, 0x40},   // alpha TGA already there is used
  };
  ASSERT_TRUE(CreateDirGame("Tex"));
  for (const Case& c : cases) {
    std::string b = std::string("Tex\\") + c.base;
    std::string dir = std::string("Tex/") + c.base;
    // The 4x4 image is a marker: converting the 32x32 JPEG over it would change the width checked
    // below to 32.
    if (c.tga) SaveTga(b + ".tga", Quadrants(4, 4, 7, 7, 7, 7), 1);
    if (c.jpg) tmp.Write(dir + ".jpg", colorJpg);
    if (c.alphaJpg) tmp.Write(dir + "_Alpha.jpg", alphaJpg);
    if (c.alphaTga) SaveTga(b + "_Alpha.tga", Quadrants(32, 32, 0xFF404040u, 0, 0, 0), 1);
    PrepareTexture(b + ".*");
    EXPECT_EQ(tmp.Exists(dir + ".tga"), c.expectTga) << c.base;
    EXPECT_EQ(tmp.Exists(dir + "_Alpha.tga"), c.expectAlphaTga) << c.base;
    if (c.tga) {
      TTgaImage t;
      LoadTga(b + ".tga", t, 1);
      EXPECT_EQ(t.Width, 4) << c.base;
    }
    if (c.expectAlpha >= 0) {
      TTgaImage t;
      LoadTga(b + ".tga", t, 1);
      EXPECT_NEAR(static_cast<int>(t.At(1, 1) >> 24), c.expectAlpha, 8) << c.base;
      // Alpha was checked just above and differs between cases, so it is forced to 0xFF here and
      // the colour alone is judged.
      ExpectNear(t.At(1, 1) | 0xFF000000u, 0xFFFF0000u, 8, c.base);
      // The white quadrant of the companion gives 255 here while (1, 1) got 0 from the black one.
      // A companion with its rows turned over would have put about 0x80 at (1, 1).
      if (c.alphaJpg) {
        EXPECT_NEAR(static_cast<int>(t.At(30, 30) >> 24), 255, 8) << c.base;
      }
    }
  }

  // A mismatched companion writes no texture.
  tmp.Write("Tex/F.jpg", colorJpg);
  // The companion is 8x8 and the JPEG 32x32. F.tga must not be left behind, because a TGA that
  // exists makes later calls do nothing, as in case A.
  SaveTga("Tex\\F_Alpha.tga", Quadrants(8, 8, 0, 0, 0, 0), 1);
  EXPECT_THROW(PrepareTexture("Tex\\F.*"), std::invalid_argument);
  EXPECT_FALSE(tmp.Exists("Tex/F.tga"));
  // Unreadable data.
  tmp.Write("Bad.jpg", "not a jpeg");
  EXPECT_THROW(JpgToTga("Bad.jpg", "Bad.tga"), ETgaIOError);
  EXPECT_FALSE(tmp.Exists("Bad.tga"));
}

TEST(Tga, MergeAlphaInPlaceKeepsTheColourHeader) {
  testsupport::TempDataDir tmp;
  TTgaImage c = Make(2, 1, {0x11223344u, 0x55667788u});
  c.XOrigin = 7;  // any header field survives
  SaveTga("C.tga", c, 0);
  SaveTga("A.tga", Make(2, 1, {0x00AB0000u, 0xFFCD1234u}), 0);
  // The colour file is also the output, so its header and pixels have to be taken in before it is
  // overwritten. Alpha comes from the companion's red bytes, AB and CD; its own alpha, 00 and FF,
  // plays no part.
  MergeAlpha("C.tga", "A.tga", "C.tga");
  TTgaImage out;
  LoadTga("C.tga", out, 0);
  EXPECT_EQ(Pixels(out), (std::vector<uint32_t>{0xAB223344u, 0xCD667788u}));
  EXPECT_EQ(out.XOrigin, 7);
  SaveTga("Big.tga", Make(2, 2, {0, 0, 0, 0}), 0);
  EXPECT_THROW(MergeAlpha("C.tga", "Big.tga", "Out.tga"), std::invalid_argument);
  EXPECT_FALSE(tmp.Exists("Out.tga"));
}

TEST(Tga, BmpReads) {
  testsupport::TempDataDir tmp;
  // Puts a 14-byte file header and a 40-byte info header, 54 bytes in all, before data, which must
  // bring its own row padding. Numbers go low byte first, and a height of -2 is stored as FE FF FF
  // FF.
  auto bmp = [](int w, int h, int bits, const std::string& data) {
    std::string s(54, '\0');
    auto put = [&](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
    };
    s[0] = 'B';
    s[1] = 'M';
    put(2, static_cast<uint32_t>(54 + data.size()));
    put(10, 54);
    put(14, 40);
    put(18, static_cast<uint32_t>(w));
    put(22, static_cast<uint32_t>(h));
    s[26] = 1;
    s[28] = static_cast<char>(bits);
    return s + data;
  };
  // 24-bit, bottom-up, rows padded to 4 bytes: 2x2.
  tmp.Write("B24.bmp", bmp(2, 2, 24, std::string("\x01\x02\x03\x04\x05\x06\0\0\x07\x08\x09\x0A\x0B\x0C\0\0", 16)));
  BmpToTga("B24.bmp", "B24.tga");
  TTgaImage img;
  LoadTga("B24.tga", img, 1);
  EXPECT_EQ(Pixels(img), (std::vector<uint32_t>{0xFF090807u, 0xFF0C0B0Au, 0xFF030201u, 0xFF060504u}));
  // 32-bit, top-down (negative height): the fourth byte is not alpha.
  tmp.Write("B32.bmp", bmp(1, -2, 32, std::string("\x01\x02\x03\x00\x04\x05\x06\x00", 8)));
  LoadBmpImage("B32.bmp", img);
  EXPECT_EQ(Pixels(img), (std::vector<uint32_t>{0xFF030201u, 0xFF060504u}));
  tmp.Write("B8.bmp", bmp(1, 1, 8, std::string(4, '\0')));
  EXPECT_THROW(BmpToTga("B8.bmp", "B8.tga"), ETgaIOError);
  // Four rows of 4 * 3 = 12 bytes need 48; the file has 10.
  tmp.Write("Cut.bmp", bmp(4, 4, 24, std::string(10, '\0')));
  EXPECT_THROW(BmpToTga("Cut.bmp", "Cut.tga"), ETgaIOError);
}

TEST(Tga, BlendBlitBlendsAndClips) {
  struct Case {
    uint32_t src, dst, expect;
  } blends[] = {
      {0xFF102030u, 0x80405060u, 0xFF102030u},  // opaque source replaces
      {0x00102030u, 0x80405060u, 0x80405060u},  // transparent source leaves dst
      {0x80C86432u, 0x00000000u, 0x80C86432u},  // over nothing: source colour and alpha
      {0x66C86432u, 0xFF000000u, 0xFF502814u},  // a = 0.4 over opaque black
      {0x66C86432u, 0x80204060u, 0xB3805546u},  // a = 0.4 over half alpha
  };
  // The blended colour is divided by the resulting alpha. In the last case alpha is 0.4 + 0.502 *
  // 0.6 = 0.701, or 0xB3, and red is (200 * 0.4 + 32 * 0.502 * 0.6) / 0.701 = 128, or 0x80.
  for (const Case& c : blends) {
    TTgaImage s = Make(1, 1, {c.src}), d = Make(1, 1, {c.dst});
    BlendBlitImage(s, d, 0, 0);
    EXPECT_EQ(d.Px()[0], c.expect) << std::hex << c.src << " over " << c.dst;
  }

  // Clipping: a 2x2 opaque source at several places over a 3x3 destination of zeros.
  struct Place {
    // The first pair is the destination corner, the rest the source rectangle. In the last case
    // source columns -1 and 0 shrink to column 0, which still lands at x = 1; moving the corner by
    // the cut would have put it at x = 2.
    int dx, dy, sx, sy, w, h;
    std::vector<int> covered;  // destination indices that change
  } places[] = {
      {-1, -1, 0, 0, 2, 2, {0}},  // partly outside, top left
      {2, 2, 0, 0, 2, 2, {8}},    // partly outside, bottom right
      {3, 0, 0, 0, 2, 2, {}},     // wholly outside
      {0, 0, 1, 1, 2, 2, {0}},    // a source sub-rectangle clipped to the source
      {1, 0, -1, 0, 2, 1, {1}},   // source clipped first, corner placed at (dstX, dstY)
  };
  for (const Place& p : places) {
    TTgaImage s = Make(2, 2, {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u});
    TTgaImage d = Make(3, 3, std::vector<uint32_t>(9, 0));
    BlendBlit(s, d, p.dx, p.dy, p.sx, p.sy, p.w, p.h);
    std::vector<int> changed;
    for (int i = 0; i < 9; ++i)
      if (d.Px()[i]) changed.push_back(i);
    EXPECT_EQ(changed, p.covered) << p.dx << "," << p.dy << " src " << p.sx << "," << p.sy;
  }
  TTgaImage s = Make(2, 2, {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u});
  TTgaImage d = Make(3, 3, std::vector<uint32_t>(9, 0));
  BlendBlit(s, d, 0, 0, 1, 1, 2, 2);
  EXPECT_EQ(d.Px()[0], 0xFF000004u);
}

TEST(Tga, ColorBoundsAndExtractRegion) {
  testsupport::TempDataDir tmp;
  const uint32_t R = 0xFFFF0000u, G = 0x8000FF00u, H = 0x00FF0000u;  // H: red but invisible
  // 6x5 mask.
  TTgaImage mask = Make(6, 5, {0, 0, 0, 0, 0, H,  //
                               0, R, R, 0, 0, 0,  //
                               0, R, G, G, 0, 0,  //
                               0, 0, R, G, 0, 0,  //
                               0, 0, 0, 0, 0, 0});
  std::vector<uint32_t> cpx;
  // The low byte is the pixel's index, y * 6 + x, so the extracted image tells where its pixels
  // came from. Alpha 0x77 has to come out as 0xFF.
  for (int i = 0; i < 30; ++i) cpx.push_back(0x77000000u | static_cast<uint32_t>(i));
  TTgaImage color = Make(6, 5, cpx);
  TEdgeRect r;
  // The edges are inclusive. Counting the invisible red at (5, 0) would give a top of 0 and a
  // right of 5.
  ColorBounds(mask, 0xFF0000, r);
  EXPECT_EQ(r.Left, 1);
  EXPECT_EQ(r.Top, 1);
  EXPECT_EQ(r.Right, 2);
  EXPECT_EQ(r.Bottom, 3);
  ExtractRegion(color, mask, r, 0xFF0000, "Cache\\Piece\\Slice.tga");
  TTgaImage out;
  LoadTga("Cache\\Piece\\Slice.tga", out, 1);
  // The region is 2 wide and 3 high. Indices 14 and 19 lie inside it, but their mask is not the
  // wanted red, so they come out as 0.
  EXPECT_EQ(Pixels(out), (std::vector<uint32_t>{0xFF000007u, 0xFF000008u, 0xFF00000Du, 0, 0, 0xFF000014u}));

  ColorBounds(mask, 0x0000FF, r);
  // Without a match the edges stay at the extremes of a 32-bit int, left above right, and
  // ExtractRegion refuses such a rectangle. The minimum is written as a subtraction because
  // 2147483648 does not fit an int.
  EXPECT_EQ(r.Left, 2147483647);
  EXPECT_EQ(r.Top, 2147483647);
  EXPECT_EQ(r.Right, -2147483647 - 1);
  EXPECT_EQ(r.Bottom, -2147483647 - 1);
  EXPECT_THROW(ExtractRegion(color, mask, r, 0x0000FF, "Empty.tga"), std::invalid_argument);
  EXPECT_THROW(ExtractRegion(color, Make(2, 2, {0, 0, 0, 0}), TEdgeRect{0, 0, 1, 1}, 0, "Diff.tga"),
               std::invalid_argument);
  EXPECT_FALSE(tmp.Exists("Empty.tga"));
  EXPECT_FALSE(tmp.Exists("Diff.tga"));
}

}  // namespace
