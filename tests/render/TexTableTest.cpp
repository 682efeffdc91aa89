/*
 * Checks the way of a picture from a TGA file to a texture, and the tables of texture coordinates
 * beside it. The tests go upwards: pixel conversion and noise, reading a file, choosing a texture
 * size, UV tables, and at the end TTexArr, which loads the set of pictures chosen by its Mode and
 * drops it again. RenderEnv gives the data folder and collects the log. NoiseAmplitude,
 * Options.Format, CapsSquareOnly, RandSeed and the UV tables are globals that outlast a test, so
 * tests set what they depend on or put it back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "core/uPaths.h"
#include "core/uRandom.h"
#include "render/uTGA.h"
#include "render/uTex.h"
#include "render/uTexLabels.h"
#include "tests/render/RenderFixtures.h"

using namespace selv;
using rendertest::RenderEnv;
using rendertest::TgaBytes;

namespace {

TEST(TexPixels, SixteenBitConversionTruncatesEachChannel) {
  struct Case {
    TFormat fmt;
    uint32_t argb;
    uint16_t expect;
  };
  // Channels keep their top bits with no rounding: 0x12345678 in 5-6-5 gives 0x34 >> 3 = 6, 0x56
  // >> 2 = 21 and 0x78 >> 3 = 15, packed as 0x32AF. One-bit alpha is set from 0x80 up. The X
  // formats still receive the alpha bits in their unused place, as in 0x801F and 0x1357.
  const Case cases[] = {
      {FMT_R5G6B5, 0xFFFFFFFF, 0xFFFF},   {FMT_R5G6B5, 0x00F8FC00, 0xFFE0},   {FMT_R5G6B5, 0x80070307, 0x0000},
      {FMT_R5G6B5, 0x12345678, 0x32AF},   {FMT_A1R5G5B5, 0x80FF0000, 0xFC00}, {FMT_A1R5G5B5, 0x7F00FF00, 0x03E0},
      {FMT_X1R5G5B5, 0xFF0000FF, 0x801F}, {FMT_A4R4G4B4, 0xF0102030, 0xF123}, {FMT_A4R4G4B4, 0x0FFFFFFF, 0x0FFF},
      {FMT_X4R4G4B4, 0x12345678, 0x1357},
  };
  for (const auto& c : cases) {
    uint16_t out = 0;
    EXPECT_TRUE(ReFormat32BitImage(&c.argb, &out, 1, c.fmt));
    EXPECT_EQ(out, c.expect) << FormatName(c.fmt) << std::hex << " " << c.argb;
  }
  RenderEnv env;
  uint16_t out = 0x5555;
  uint32_t px = 0xFFFFFFFF;
  EXPECT_FALSE(ReFormat32BitImage(&px, &out, 1, FMT_A8R8G8B8));
  EXPECT_EQ(out, 0x5555);  // unfilled
  EXPECT_EQ(env.Log(), "ReFormat32BitImage: unknown format.  Format=A8R8G8B8\r\n");
}

TEST(TexPixels, NoiseStaysWithinItsRangeClampsAndSparesAlpha) {
  // A fixed seed makes the run repeatable. Black, white and mid-grey pixels take turns: the first
  // two show the clamping, and the grey ones have room for the whole range both ways.
  SetRandSeed(1234);
  std::vector<uint32_t> px(3000);
  for (size_t i = 0; i < px.size(); ++i) px[i] = (i % 3 == 0) ? 0x7F000000u : (i % 3 == 1) ? 0x80FFFFFFu : 0x01808080u;
  std::vector<uint32_t> before = px;
  AddNoise(px.data(), static_cast<int32_t>(px.size()), 8);
  int lo = 0, hi = 0;
  for (size_t i = 0; i < px.size(); ++i) {
    ASSERT_EQ(px[i] >> 24, before[i] >> 24);
    for (int s : {16, 8, 0}) {
      int d = static_cast<int>((px[i] >> s) & 0xFF) - static_cast<int>((before[i] >> s) & 0xFF);
      int b = (before[i] >> s) & 0xFF;
      if (b == 0x80) {
        // The range is half open: amplitude 8 gives 16 values, -8 to 7. The 1000 grey pixels have
        // 3000 channels, enough to meet both ends.
        ASSERT_GE(d, -8);
        ASSERT_LE(d, 7);
        lo = std::min(lo, d), hi = std::max(hi, d);
      } else if (b == 0) {
        ASSERT_GE(d, 0);  // clamped at 0
      } else {
        ASSERT_LE(d, 0);  // clamped at 255
      }
    }
  }
  EXPECT_EQ(lo, -8);  // the whole range is reached
  EXPECT_EQ(hi, 7);
  // Amplitude 0 changes nothing but still draws one number per channel from the shared generator.
  SetRandSeed(99);
  uint32_t one = 0x11223344;
  AddNoise(&one, 1, 0);
  EXPECT_EQ(one, 0x11223344u);
  // The seed after three draws is what AddNoise over one pixel must leave behind; the range passed
  // to Random does not change how the seed moves. Skipping the draws at amplitude 0 would shift
  // the random numbers taken later from the same generator.
  SetRandSeed(99);
  Random(1), Random(1), Random(1);
  uint32_t expectSeed = RandSeed;
  SetRandSeed(99);
  AddNoise(&one, 1, 0);
  EXPECT_EQ(RandSeed, expectSeed);
}

TEST(TexPixels, NoiseAmplitudeFollowsTheDisplayDepth) {
  struct Case {
    TFormat display;
    int32_t before, expect;
  };
  // A 16-bit display takes the amplitude asked for, a 32-bit one sets it to 0, and an unknown
  // format leaves the old value, 5.
  const Case cases[] = {{FMT_R5G6B5, 0, 8}, {FMT_X8R8G8B8, 8, 0}, {FMT_UNKNOWN, 5, 5}};
  for (const auto& c : cases) {
    Options.Format = c.display;
    NoiseAmplitude = c.before;
    SetNoiseAmplitude(8);
    EXPECT_EQ(NoiseAmplitude, c.expect) << FormatName(c.display);
  }
  Options.Format = 0;
  NoiseAmplitude = 0;
}

TEST(TexPixels, ReadTgaPixelsTurnsRowsTopDownAndReportsBadFiles) {
  RenderEnv env;
  const std::vector<uint32_t> pic = {0xFF102030, 0x80405060, 0x00708090, 0xFFA0B0C0, 0x11223344, 0x55667788};
  env.Dir.Write("Textures/Pic.tga", TgaBytes(3, 2, pic));
  int32_t w = 0, h = 0;
  std::vector<uint8_t> px(100, 0xEE);  // a larger picture read before is replaced, not added to
  // The path is written in another case than the file, which must be found even where the file
  // system tells cases apart.
  ASSERT_EQ(ReadTgaPixels("\\Textures\\pic.TGA", w, h, px, FMT_A8R8G8B8), TgaReadResult::Ok);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  ASSERT_EQ(px.size(), 24u);
  std::vector<uint32_t> got(6);
  std::memcpy(got.data(), px.data(), 24);
  EXPECT_EQ(got, pic);

  // Noise has to be off for an exact 16-bit texel: 0xFF102030 becomes 0xF123.
  NoiseAmplitude = 0;
  ASSERT_EQ(ReadTgaPixels("\\Textures\\Pic.tga", w, h, px, FMT_A4R4G4B4), TgaReadResult::Ok);
  ASSERT_EQ(px.size(), 12u);
  uint16_t first;
  std::memcpy(&first, px.data(), 2);
  EXPECT_EQ(first, 0xF123);

  std::string shortFile = TgaBytes(3, 2, pic);
  shortFile.resize(shortFile.size() - 30);
  env.Dir.Write("Textures/Short.tga", shortFile);
  env.Dir.Write("Textures/Rgb.tga", TgaBytes(3, 2, pic, 24));
  EXPECT_EQ(ReadTgaPixels("\\Textures\\Short.tga", w, h, px, FMT_A8R8G8B8), TgaReadResult::Short);
  EXPECT_EQ(ReadTgaPixels("\\Textures\\Rgb.tga", w, h, px, FMT_A8R8G8B8), TgaReadResult::BadDepth);
  EXPECT_EQ(ReadTgaPixels("\\Textures\\None.tga", w, h, px, FMT_A8R8G8B8), TgaReadResult::Missing);
  // Shorter than a header, and a folder where a picture is looked for.
  env.Dir.Write("Textures/Head.tga", TgaBytes(3, 2, pic).substr(0, 10));
  std::filesystem::create_directories(env.Dir.Path() + "/Textures/Folder.tga");
  EXPECT_EQ(ReadTgaPixels("\\Textures\\Head.tga", w, h, px, FMT_A8R8G8B8), TgaReadResult::Short);
  EXPECT_EQ(ReadTgaPixels("\\Textures\\Folder.tga", w, h, px, FMT_A8R8G8B8), TgaReadResult::Missing);
  EXPECT_EQ(w, 3) << "a file that is not read leaves the size";
}

// The texture path refuses what the image reader refuses; an empty picture loads as an empty texture.
TEST(TexPixels, TexturePathAndImageReaderAgreeOnLayouts) {
  RenderEnv env;
  const std::string plain = TgaBytes(2, 2, {1, 2, 3, 4});
  // Patches one header byte of a valid file: byte 0 is the length of the ID field, byte 1 the
  // colour map type and byte 2 the image type, where 10 is run-length coded true colour.
  auto with = [&](size_t at, char v) {
    std::string b = plain;
    b[at] = v;
    return b;
  };
  struct Case {
    const char* name;
    std::string bytes;
    TgaReadResult texture;
  };
  const Case cases[] = {{"plain", plain, TgaReadResult::Ok},
                        {"RLE", with(2, 10), TgaReadResult::Unsupported},
                        {"colour map", with(1, 1), TgaReadResult::Unsupported},
                        {"ID field", with(0, 4), TgaReadResult::Unsupported}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env.Dir.Write("Textures/T.tga", c.bytes);
    int32_t w = 0, h = 0;
    std::vector<uint8_t> px;
    EXPECT_EQ(ReadTgaPixels("\\Textures\\T.tga", w, h, px, FMT_A8R8G8B8), c.texture);
    TTgaImage img;
    if (c.texture == TgaReadResult::Ok) EXPECT_NO_THROW(LoadTga("Textures\\T.tga", img, 1));
    else EXPECT_THROW(LoadTga("Textures\\T.tga", img, 1), ETgaIOError);
  }
  EXPECT_EQ(TgaReadResultText(TgaReadResult::Unsupported), "Unsupported image file");

  for (auto [w, h] : {std::pair{0, 5}, std::pair{7, 0}}) {
    env.Dir.Write("Textures/Empty.tga", TgaBytes(w, h, {}));
    TTexRec rec;
    EXPECT_TRUE(LoadTexRec(rec, "\\Textures\\Empty.tga"));
    EXPECT_EQ(rec.ImageWidth, w);
    EXPECT_EQ(rec.ImageHeight, h);
    ClearTexRec(rec);
  }
}

TEST(TexPixels, TextureSizesArePowersOfTwo) {
  struct Case {
    int32_t w, h;
    bool square;
    int32_t tw, th;
  };
  // A side goes up to the next power of two, and one already there stays: 256 by 257 gives 256 by
  // 512. Zero becomes 1. The square flag lifts both sides to the larger, so 33 by 200 becomes 256
  // by 256.
  const Case cases[] = {{100, 60, false, 128, 64},   {100, 60, true, 128, 128}, {1, 1, false, 1, 1},
                        {256, 257, false, 256, 512}, {0, 3, false, 1, 4},       {33, 200, true, 256, 256}};
  for (const auto& c : cases) {
    int32_t tw, th;
    TextureSizeFor(c.w, c.h, c.square, tw, th);
    EXPECT_EQ(tw, c.tw) << c.w << "x" << c.h;
    EXPECT_EQ(th, c.th) << c.w << "x" << c.h;
  }
}

TEST(TexUV, ParticleRectangleFile) {
  RenderEnv env;
  env.Dir.Write("Textures/Particles.uv",
                "; sprites\r\n"
                "0 0 32 32\r\n"
                "\r\n"
                "// two\r\n"
                " ; indented is not a comment\r\n"
                "64 32 12abc\r\n"
                "128  0 256 64 99\n");
  // Blank lines and lines with ; or // in the first column are skipped, so four of the seven lines
  // count. Coordinates are pixels of a 256-pixel picture: 32 gives 0.125.
  TUVRect table[4];
  int32_t count = -1;
  LoadUVFromFile(Dir + "\\Textures\\Particles.uv", table, count, 4);
  ASSERT_EQ(count, 4);
  EXPECT_FLOAT_EQ(table[0].U2, 0.125f);
  EXPECT_FLOAT_EQ(table[1].U1, 0.0f);  // " ; indented..." reads as zeros
  EXPECT_FLOAT_EQ(table[2].U1, 0.25f);
  EXPECT_FLOAT_EQ(table[2].V1, 0.125f);
  EXPECT_FLOAT_EQ(table[2].U2, 12 / 256.0f);  // a bad character ends the number
  EXPECT_FLOAT_EQ(table[2].V2, 0.0f);         // a missing word reads 0
  EXPECT_FLOAT_EQ(table[3].U1, 0.5f);         // doubled blanks, extra words
  EXPECT_FLOAT_EQ(table[3].V2, 0.25f);
  // Four rectangles fill a table of four exactly, and that is no overflow; the message needs one
  // more rectangle than there is room for.
  EXPECT_EQ(env.Log(), "");

  // A table that is full stops reading and says so.
  int32_t two = 0;
  LoadUVFromFile(Dir + "\\Textures\\Particles.uv", table, two, 2);
  EXPECT_EQ(two, 2);
  EXPECT_NE(env.Log().find("TTexArr.LoadUVFromFile: More than 2 rectangles"), std::string::npos);

  env.ClearLog();
  env.Dir.Write("Textures/Comments.uv", "; nothing\n// here\n");
  LoadUVFromFile("\\Textures\\Comments.uv", table, count, 4);
  EXPECT_EQ(count, 0);

  // A missing file leaves count and table as they were, unlike a file of comments, which sets the
  // count to 0.
  count = 7;
  table[0].U1 = 0.75f;
  LoadUVFromFile("\\Textures\\Missing.uv", table, count, 4);
  EXPECT_EQ(count, 7);
  EXPECT_EQ(table[0].U1, 0.75f);
  EXPECT_EQ(env.Log(), "TTexArr.LoadUVFromFile: File not exists \"\\Textures\\Missing.uv\"\r\n");
}

TEST(TexUV, GridTablesSpotChecks) {
  FillUVTablesFor(txChips);
  FillUVTablesFor(txGlares1);
  FillUVTablesFor(txFishes2);
  FillUVTablesFor(txSandLight);
  FillUVTablesFor(txIHelp);
  FillUVTablesFor(txCursors);
  FillUVTablesFor(txGameLabelPanel);
  // Turns coordinates back into pixels. The picture sizes are powers of two, so the division and
  // this product are exact and the floats can be compared for equality.
  auto px = [](const TUVRect& r, float size) {
    return std::vector<float>{r.U1 * size, r.V1 * size, r.U2 * size, r.V2 * size};
  };
  // Chips count from 1 with an empty rectangle at 0, six cells of 40 pixels to a row: chip 8 is
  // cell 7, column 1 of row 1, at (40, 40). Glares use the same grid from 0 and keep the empty
  // rectangle at 36.
  EXPECT_EQ(px(ChipUV[0], 256), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(px(ChipUV[1], 256), (std::vector<float>{0, 0, 40, 40}));
  EXPECT_EQ(px(ChipUV[8], 256), (std::vector<float>{40, 40, 80, 80}));
  EXPECT_EQ(px(ChipUV[36], 256), (std::vector<float>{200, 200, 240, 240}));
  EXPECT_EQ(px(GlareUV[0], 256), (std::vector<float>{0, 0, 40, 40}));
  EXPECT_EQ(px(GlareUV[36], 256), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(px(Glare2UV[35], 256), px(GlareUV[35], 256));
  EXPECT_EQ(px(Fish2UV[9], 256), (std::vector<float>{64, 32, 128, 64}));
  EXPECT_EQ(px(SandLightUV[5], 256), (std::vector<float>{64, 64, 128, 128}));
  EXPECT_EQ(px(IHelpUV[9], 128), (std::vector<float>{40, 44, 88, 66}));
  EXPECT_EQ(px(CursorUV[3], 64), (std::vector<float>{32, 32, 64, 64}));
  EXPECT_EQ(px(LabelPanelUV[2], 128), (std::vector<float>{0, 48, 127, 72}));
}

// Writes a 2 x 2 picture for every file of the three sets, each with its own colour.
void WriteAllSetFiles(const RenderEnv& env) {
  for (uint8_t mode : {tmGame, tmMenu, tmResCreator})
    for (const TTexSetEntry& e : TextureSetFiles(mode)) {
      std::string rel = e.File + 1;
      for (char& c : rel)
        if (c == '\\') c = '/';
      // The entry's index becomes the colour, so a texel read back tells which picture went into a
      // slot: txChips is 10 and reads 0xFF00000A.
      uint32_t c = 0xFF000000u | static_cast<uint32_t>(e.Index);
      env.Dir.Write(rel, TgaBytes(2, 2, {c, c, c, c}));
    }
  env.Dir.Write("Textures/Particles.uv", "0 0 32 32\n32 0 64 32\n");
}

uint32_t FirstTexel(const TTexRec& r) {
  uint8_t* bits;
  int32_t pitch;
  EXPECT_GE(DevLockTexture(r.Texture.get(), bits, pitch), 0);
  uint32_t v;
  std::memcpy(&v, bits, 4);
  DevUnlockTexture(r.Texture.get());
  return v;
}

TEST(TexTable, SetSwitchLoadsEachSetFromDiskAndKeepsTheUVTables) {
  RenderEnv env;
  WriteAllSetFiles(env);
  ParticleUVCount = 0;
  for (auto& uv : ChipUV) uv = {};

  TTexArr table(tmGame);
  EXPECT_EQ(TexArr, &table);
  table.RestoreDeviceObjects();
  EXPECT_EQ(env.Log(), "");
  int loaded = 0;
  for (const TTexRec& r : table.Tex) loaded += r.Texture != nullptr;
  EXPECT_EQ(loaded, 22);
  ASSERT_NE(table.Tex[txChips].Texture, nullptr);
  EXPECT_EQ(FirstTexel(table.Tex[txChips]), 0xFF00000Au);
  EXPECT_EQ(table.Tex[txChips].FileName, "chips.tga");
  EXPECT_EQ(table.Tex[txChips].TexWidth, 2);
  EXPECT_EQ(ParticleUVCount, 2);
  EXPECT_FLOAT_EQ(ChipUV[1].U2, 40 / 256.0f);

  // The set switch: invalidate, then restore with the new mode; pictures are read again.
  env.Dir.Write("Textures/Particles.tga", TgaBytes(2, 2, {0xFF0000FF, 0, 0, 0}));
  // Mode is changed before the restore, which picks its files by it; the picture rewritten on disk
  // shows that its texture is not reused from the first set.
  table.Mode = tmMenu;
  table.InvalidateDeviceObjects();
  table.RestoreDeviceObjects();
  loaded = 0;
  for (const TTexRec& r : table.Tex) loaded += r.Texture != nullptr;
  EXPECT_EQ(loaded, 21);
  EXPECT_EQ(table.Tex[txChips].Texture, nullptr);
  EXPECT_EQ(table.Tex[txChips].FileName, "");
  EXPECT_EQ(FirstTexel(table.Tex[txParticles]), 0xFF0000FFu);
  EXPECT_FLOAT_EQ(ChipUV[1].U2, 40 / 256.0f);  // tables are never cleared
  EXPECT_NE(table.Tex[txSandLight].Texture, nullptr);

  table.Mode = 7;  // loads nothing
  // No invalidate comes first here, so the count of 0 shows that a restore also drops the textures
  // of the set before.
  table.RestoreDeviceObjects();
  loaded = 0;
  for (const TTexRec& r : table.Tex) loaded += r.Texture != nullptr;
  EXPECT_EQ(loaded, 0);
}

// A picture the data reader refuses (not a regular file, or past the pictures' limit) is named in
// the reader's one line: neither a texture table entry nor a font's picture adds a line of its own.
TEST(TexTable, ARefusedPictureIsNamedInOneLine) {
  // A FIFO blocks a plain open for reading until a writer comes, so a reader that opened it before
  // looking at its type would hang here.
  struct Damage {
    const char* what;
    std::function<void(const std::string&)> make;
    std::string why;
  } damages[] = {
      {"a FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }, "is not a regular file"},
      {"a folder", [](const std::string& p) { std::filesystem::create_directories(p + "/inside"); },
       "is not a regular file"},
      {"one byte past the limit", [](const std::string& p) { std::filesystem::resize_file(p, kPictureFileLimit + 1); },
       "is larger than " + std::to_string(kPictureFileLimit) + " bytes"},
  };
  struct Reader {
    const char* what;
    const char* picture;  // in the data folder
    std::function<void()> load;
  } readers[] = {
      {"texture table", "Textures/Pic.tga", [] { TTexArr(tmGame).CreateTex(40, "\\Textures\\Pic.tga"); }},
      {"font picture", "Fonts/F.tga", [] { TIndexedTextureFont f(FontsDir + "\\F.itf"); }},
  };
  for (const Reader& r : readers)
    for (const Damage& d : damages) {
      SCOPED_TRACE(std::string(r.what) + ", " + d.what);
      RenderEnv env;
      TItfData font;
      font.Charset = "a";
      font.LineHeight = 12;
      env.Dir.Write("Fonts/F.itf", WriteItf(font));
      env.Dir.Write(r.picture, TgaBytes(2, 2, {1, 2, 3, 4}));  // the limit's case keeps a valid header
      const std::string real = env.Dir.Path() + "/" + r.picture;
      // mkfifo and create_directories need the name to be free, while the oversized case grows the
      // valid file. The choice is made by the label's text, so a label changed in the table must
      // be changed here too.
      if (std::string(d.what) != "one byte past the limit") std::filesystem::remove(real);
      d.make(real);
      r.load();
      const std::string log = env.Log();
      EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
      EXPECT_EQ(log.rfind("uPaths.ReadWholeFile: \"", 0), 0u) << log;
      EXPECT_NE(log.find(std::string(r.picture).substr(std::string(r.picture).find('/') + 1) + "\" " + d.why +
                         "; it is not read\r\n"),
                std::string::npos)
          << log;
      EXPECT_TRUE(env.Boxes.empty());
    }
}

TEST(TexTable, CreateTexChecksTheExtensionAndSurvivesMissingFiles) {
  RenderEnv env;
  env.Dir.Write("Textures/Big.tga", TgaBytes(3, 5, std::vector<uint32_t>(15, 0xFF123456)));
  TTexArr table(tmGame);

  // A 3 by 5 picture goes into a texture of 4 by 8. The stored name is in lower case and without
  // its folder, and it is kept even when loading fails, as for 41 and 42.
  table.CreateTex(40, "\\Textures\\BIG.TGA");
  ASSERT_NE(table.Tex[40].Texture, nullptr);
  EXPECT_EQ(table.Tex[40].FileName, "big.tga");
  EXPECT_EQ(table.Tex[40].ImageWidth, 3);
  EXPECT_EQ(table.Tex[40].TexWidth, 4);
  EXPECT_EQ(table.Tex[40].TexHeight, 8);
  // Rows at the pitch, texels beyond the picture zero.
  uint8_t* bits;
  int32_t pitch;
  ASSERT_GE(DevLockTexture(table.Tex[40].Texture.get(), bits, pitch), 0);
  uint32_t row4[4];
  // Row 4 is the picture's last and texel 3 lies right of it; row 5 lies below. Rows are reached
  // by the pitch, which can be larger than 4 texels of 4 bytes.
  std::memcpy(row4, bits + 4 * pitch, 16);
  EXPECT_EQ(row4[2], 0xFF123456u);
  EXPECT_EQ(row4[3], 0u);
  std::memcpy(row4, bits + 5 * pitch, 16);
  EXPECT_EQ(row4[0], 0u);
  DevUnlockTexture(table.Tex[40].Texture.get());

  // The extension is checked before the file is looked for: Big.bmp does not exist either, yet the
  // log names the extension.
  table.CreateTex(41, "\\Textures\\Big.bmp");
  EXPECT_EQ(table.Tex[41].Texture, nullptr);
  EXPECT_EQ(table.Tex[41].FileName, "big.bmp");
  table.CreateTex(42, "\\Textures\\Gone.tga");
  EXPECT_EQ(table.Tex[42].Texture, nullptr);
  EXPECT_EQ(table.Tex[42].FileName, "gone.tga");
  EXPECT_EQ(env.Log(),
            "TTexArr.CreateTex: Invalid file extension \"\\textures\\big.bmp\"\r\n"
            "TTexArr.LoadTexIndex: File not exists \"\\Textures\\Gone.tga\"\r\n");

  // This global makes the sides equal, so 3 by 5 gives 8 by 8. It is reset at the end because it
  // would alter the texture sizes in later tests.
  CapsSquareOnly = 1;
  table.CreateTex(43, "\\Textures\\Big.tga");
  EXPECT_EQ(table.Tex[43].TexWidth, 8);
  EXPECT_EQ(table.Tex[43].TexHeight, 8);
  CapsSquareOnly = 0;
}

}  // namespace
