/*
 * Checks bitmap fonts and the text labels built from them, from the bytes of a font file to the
 * corners of the quads. The font and label tests write an .itf file and a .tga picture of the same
 * name into the folder of a RenderEnv, let TIndexedTextureFont load both, and hand the font to a
 * label, which turns letter records into six vertices a character. The environment has to exist
 * before files are written or fonts loaded, and a font has to outlive the labels that point to it.
 * Expected positions are in pixels, so world sizes are divided by UnitsPerPixel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/uInput.h"
#include "render/uTex.h"
#include "render/uTexLabels.h"
#include "tests/render/RenderFixtures.h"

using namespace selv;
using rendertest::RenderEnv;
using rendertest::TgaBytes;

namespace {

// A font whose glyphs are all 8 x 10 pixels (YOffset 1) in a row of a 64 x 64 picture; line height 12.
void WriteTestFont(const RenderEnv& env, const std::string& name, const std::string& charset, int32_t lineHeight = 12) {
  TItfData d;
  d.Charset = charset;
  d.LineHeight = lineHeight;
  // Eight glyphs fill a row of 64 pixels, so index 9 lies at (8, 10). Six rows of 10 fit the
  // height, which leaves room for 48 characters.
  for (size_t i = 0; i < charset.size(); ++i)
    d.Glyphs[i] = {static_cast<int32_t>(8 * (i % 8)), static_cast<int32_t>(10 * (i / 8)), 8, 10, 1, 0};
  env.Dir.Write("Fonts/" + name + ".itf", WriteItf(d));
  env.Dir.Write("Fonts/" + name + ".tga", TgaBytes(64, 64, std::vector<uint32_t>(64 * 64, 0xFFFFFFFF)));
}

TEST(Itf, FieldsAtTheirByteOffsets) {
  std::string b(kItfFileSize, '\0');
  // The first byte is the length of the charset, as in a Pascal short string, so the 'z' behind
  // the third character is left out.
  b[0] = 3;
  b[1] = 'a', b[2] = 'b', b[3] = '\xE0';  // the rest of the 256 bytes is not read
  b[4] = 'z';
  b[256] = 18;
  auto put = [&](size_t o, int32_t v) { std::memcpy(&b[o], &v, 4); };
  // Glyph records start at byte 272 and take 24 bytes each: five 32-bit integers, then the
  // rotation byte at offset 20. Record 2 is at 320.
  const size_t g2 = 272 + 2 * 24;
  put(g2, 16), put(g2 + 4, 32), put(g2 + 8, 8), put(g2 + 12, 16), put(g2 + 16, -2);
  b[g2 + 20] = 2;
  TItfData d;
  ASSERT_TRUE(ParseItf(b, d));
  EXPECT_EQ(d.Charset, "ab\xE0");
  EXPECT_EQ(d.LineHeight, 18);
  EXPECT_EQ(d.Glyphs[2].X, 16);
  EXPECT_EQ(d.Glyphs[2].Y, 32);
  EXPECT_EQ(d.Glyphs[2].W, 8);
  EXPECT_EQ(d.Glyphs[2].H, 16);
  EXPECT_EQ(d.Glyphs[2].YOffset, -2);
  EXPECT_EQ(d.Glyphs[2].Rotated, 2);
  EXPECT_EQ(WriteItf(d).substr(256), b.substr(256));
  EXPECT_FALSE(ParseItf(b.substr(0, kItfFileSize - 1), d));
}

// Glyphs that do not lie inside the picture are kept, and the font file is named once.
TEST(TextureFont, GlyphsOutsideThePictureNameTheFont) {
  RenderEnv env;
  WriteTestFont(env, "Good", "ABC");
  TItfData d;
  d.Charset = "ABCD";
  d.Glyphs[0] = {0, 0, 8, 10, 0, 0};
  d.Glyphs[1] = {60, 0, 8, 10, 0, 0};        // past the right edge of 64
  d.Glyphs[2] = {-1, 0, 8, 10, 0, 0};
  d.Glyphs[3] = {0, 56, 16, 8, 0, 1};        // rotated: fits turned
  env.Dir.Write("Fonts/Bad.itf", WriteItf(d));
  env.Dir.Write("Fonts/Bad.tga", TgaBytes(64, 64, std::vector<uint32_t>(64 * 64, 0xFFFFFFFF)));
  TIndexedTextureFont good(FontsDir + "\\Good.itf"), bad(FontsDir + "\\Bad.itf");
  EXPECT_EQ(bad.Charset, "ABCD");
  // Glyph 1 ends at 60 + 8 = 68 and glyph 2 starts at -1. Glyph 3 ends at 56 + 8 = 64, exactly on
  // the edge, and still counts as inside.
  EXPECT_EQ(env.Dir.Exists("Error.log") ? env.Dir.Read("Error.log") : "",
            "TIndexedTextureFont.RestoreDeviceObjects: 2 glyphs outside the picture in \"" + FontsDir + "\\Bad.itf\"\r\n");
}

TEST(TextureFont, GlyphsTextureCoordinatesAndWorldSizes) {
  RenderEnv env;
  TItfData d;
  d.Charset = "ABA?";
  d.LineHeight = 18;
  d.Glyphs[0] = {16, 8, 8, 16, 3, 0};
  d.Glyphs[1] = {16, 8, 8, 16, 0, 2};  // rotated: u and v exchanged
  d.Glyphs[2] = {0, 0, 1, 1, 0, 0};    // a second 'A' is never used
  env.Dir.Write("Fonts/F.itf", WriteItf(d));
  // Width and height differ so that a coordinate divided by the wrong one shows: x = 16 gives
  // 0.125 over 128 but 0.25 over 64.
  env.Dir.Write("Fonts/F.tga", TgaBytes(128, 64, std::vector<uint32_t>(128 * 64, 0)));
  TIndexedTextureFont f(FontsDir + "\\F.itf");
  EXPECT_EQ(f.Charset, "ABA?");
  EXPECT_EQ(f.LineHeight, 18);
  EXPECT_EQ(f.ImageWidth, 128);
  EXPECT_NE(f.Texture, nullptr);
  const TLetterRec* a = f.GetLetterRec('A');
  ASSERT_NE(a, nullptr);
  EXPECT_FLOAT_EQ(a->U1, 16 / 128.0f);
  EXPECT_FLOAT_EQ(a->V1, 8 / 64.0f);
  EXPECT_FLOAT_EQ(a->U2, 24 / 128.0f);
  EXPECT_FLOAT_EQ(a->V2, 24 / 64.0f);
  EXPECT_FLOAT_EQ(a->W, 8 * UnitsPerPixel);
  EXPECT_FLOAT_EQ(a->YOffset, 3 * UnitsPerPixel);
  const TLetterRec* r = f.GetLetterRec('B');
  EXPECT_FLOAT_EQ(r->U1, 8 / 64.0f);
  EXPECT_FLOAT_EQ(r->V1, 16 / 128.0f);
  EXPECT_FLOAT_EQ(r->U2, 24 / 64.0f);
  EXPECT_FLOAT_EQ(r->V2, 24 / 128.0f);
  EXPECT_EQ(env.Log(), "");

  // A missing character is reported once and takes no room.
  EXPECT_EQ(f.GetLetterRec('x'), nullptr);
  EXPECT_EQ(f.GetLetterRec('x'), nullptr);
  EXPECT_EQ(env.Log(), "Invalid char in TIndexedTextureFont.GetLetterRec: \"x\"\r\n");

  struct Case {
    const char* text;
    float spacingPx, widthPx;
  };
  // A missing character adds neither its width nor a gap, so "AxB" is 8 + 2 + 8 = 18 like "AB".
  // TextExtent measures one line: a line break adds no width, and the height stays one line height
  // even for empty text.
  const Case cases[] = {{"", 2, 0}, {"A", 2, 8}, {"AB", 2, 18}, {"AxB", 2, 18}, {"A\nB", 0, 16}};
  for (const auto& c : cases) {
    float w, h;
    f.TextExtent(c.text, c.spacingPx * UnitsPerPixel, w, h);
    EXPECT_NEAR(w / UnitsPerPixel, c.widthPx, 1e-4) << c.text;
    EXPECT_NEAR(h / UnitsPerPixel, 18, 1e-4) << c.text;
  }

  // Invalidate empties the charset; a restore reads the files again.
  f.InvalidateDeviceObjects();
  EXPECT_EQ(f.Texture, nullptr);
  EXPECT_EQ(f.Charset, "");
  d.LineHeight = 20;
  env.Dir.Write("Fonts/F.itf", WriteItf(d));
  f.RestoreDeviceObjects();
  EXPECT_EQ(f.LineHeight, 20);
  EXPECT_NE(f.Texture, nullptr);
}

TEST(TextureFont, MissingFilesGiveAnEmptyFont) {
  RenderEnv env;
  TIndexedTextureFont none(FontsDir + "\\None.itf");
  EXPECT_EQ(none.Charset, "");
  env.Dir.Write("Fonts/Short.itf", std::string(100, '\3'));
  TIndexedTextureFont shortFile(FontsDir + "\\Short.itf");
  EXPECT_EQ(shortFile.Charset, "");
  TItfData d;
  d.Charset = "A";
  // The font file is valid here and only the picture is absent; the charset is emptied all the
  // same, so no character can be looked up without a texture.
  env.Dir.Write("Fonts/NoPic.itf", WriteItf(d));
  TIndexedTextureFont noPicture(FontsDir + "\\NoPic.itf");
  EXPECT_EQ(noPicture.Charset, "");
  const std::string log = env.Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
  float w, h;
  noPicture.TextExtent("AAA", 0, w, h);
  EXPECT_EQ(w, 0);
}

struct Quad {
  double x0, y0, x1, y1;  // pixels relative to the label's centre (x right, y down)
};
// Reads a quad back from its first and last vertex, the upper left and lower right corners of its
// two triangles. World y grows upwards, hence the sign change.
Quad QuadOf(TVisual& v, int q) {
  const TColorTexVertex* p = v.VerticesAs<TColorTexVertex>() + 6 * q;
  return {p[0].X / UnitsPerPixel, -p[0].Y / UnitsPerPixel, p[5].X / UnitsPerPixel, -p[5].Y / UnitsPerPixel};
}

TEST(TexLabel, OneLineCentredOnItsPosition) {
  RenderEnv env;
  WriteTestFont(env, "T", "AB?");
  TIndexedTextureFont font(FontsDir + "\\T.itf");
  TTexLabel l(&font, 2, "AB");
  EXPECT_EQ(l.VertexCount, 12);
  EXPECT_EQ(l.StateBlock, sbBlend_T_T);
  EXPECT_NEAR(l.Width / UnitsPerPixel, 18, 1e-4);
  Quad a = QuadOf(l, 0), b = QuadOf(l, 1);
  EXPECT_NEAR(a.x0, -9, 1e-4);
  EXPECT_NEAR(a.y0, -6 + 1, 1e-4);  // top of the line plus YOffset
  EXPECT_NEAR(a.x1, -1, 1e-4);
  EXPECT_NEAR(a.y1, 5, 1e-4);
  EXPECT_NEAR(b.x0, 1, 1e-4);
  const TColorTexVertex* v = l.VerticesAs<TColorTexVertex>();
  EXPECT_EQ(v[1].U, font.GetLetterRec('A')->U2);
  EXPECT_EQ(v[1].V, font.GetLetterRec('A')->V1);
  EXPECT_EQ(v[4].Color, 0xFFFFFFFFu);

  // Empty text set later hides the label and leaves one collapsed quad of 6 vertices, while the
  // constructor below turns empty text into "?".
  l.SetText("");
  EXPECT_FALSE(l.Visible);
  EXPECT_EQ(l.VertexCount, 6);
  EXPECT_EQ(QuadOf(l, 0).x0, 0);
  l.SetText("B");
  EXPECT_TRUE(l.Visible);
  EXPECT_EQ(l.VertexCount, 6);

  TTexLabel empty(&font, 0, "");
  EXPECT_EQ(empty.Text, "?");

  l.SetPosPx(100, 50);
  // SetPosPx places the upper left corner half a pixel before pixel (100, 50), the Direct3D 9
  // offset that puts texels on pixel centres.
  EXPECT_NEAR((l.GetLeft() + WorldRight) / UnitsPerPixel, 99.5, 1e-3);
  EXPECT_NEAR((WorldTop - l.GetTop()) / UnitsPerPixel, 49.5, 1e-3);
}

TEST(TexLabelEx, MultiLineLayout) {
  // Glyphs 8 x 10 px, YOffset 1, line height 12. Expected: per quad x0 and y0 in pixels from the
  // label's centre (y down), then the block size in pixels.
  struct Case {
    const char* name;
    const char* text;
    uint8_t horz, vert;
    int32_t letterSpacing, lineSpacing;
    std::vector<std::pair<double, double>> quads;
    int32_t boxW, boxH;
  };
  // Horizontal 1 starts at the position and 2 ends there; vertical 1 puts the bottom edge there
  // and 2 the top edge; 0 centres. An odd size is raised to even: two lines of 12 and a gap of 1
  // make 25, so 26, with the top at -13 and the glyph at -12. Three lines at spacing -4 are 8
  // apart and 3 * 12 - 2 * 4 = 28 high.
  const Case cases[] = {
      {"two lines, centred", "A\nB", 0, 0, 0, 0, {{-4, -11}, {-4, 1}}, 8, 24},
      {"empty last line adds height, odd grows", "A\n", 0, 0, 0, 1, {{-4, -12}}, 8, 26},
      {"left aligned", "AB\nA", 1, 2, 2, 0, {{0, 1}, {10, 1}, {0, 13}}, 18, 24},
      {"right aligned", "AB\nA", 2, 2, 2, 0, {{-18, 1}, {-8, 1}, {-8, 13}}, 18, 24},
      {"bottom edge at the position", "AB", 0, 1, 0, 0, {{-8, -11}, {0, -11}}, 16, 12},
      {"negative line spacing", "A\nA\nA", 0, 2, 0, -4, {{-4, 1}, {-4, 9}, {-4, 17}}, 8, 28},
      {"odd width grows by one pixel", "AB", 1, 0, 1, 0, {{0, -5}, {9, -5}}, 18, 12},
      {"missing characters take no room", "AzB", 1, 2, 0, 0, {{0, 1}, {8, 1}}, 16, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RenderEnv env;
    WriteTestFont(env, "T", "AB?");
    TIndexedTextureFont font(FontsDir + "\\T.itf");
    TTexLabelExParams p;
    p.Font = &font;
    p.Text = c.text;
    p.HorzAlign = c.horz;
    p.VertAlign = c.vert;
    p.LetterSpacing = c.letterSpacing;
    p.LineSpacing = c.lineSpacing;
    TTexLabelEx l(p);
    // Room is reserved for one quad per character of the text, line breaks and missing characters
    // included: "A\nB" has 18 vertices though it draws two quads.
    EXPECT_EQ(l.VertexCount, 6 * static_cast<int32_t>(std::string(c.text).size()));
    for (size_t q = 0; q < c.quads.size(); ++q) {
      Quad got = QuadOf(l, static_cast<int>(q));
      EXPECT_NEAR(got.x0, c.quads[q].first, 1e-3) << "quad " << q;
      EXPECT_NEAR(got.y0, c.quads[q].second, 1e-3) << "quad " << q;
      EXPECT_NEAR(got.x1 - got.x0, 8, 1e-3);
    }
    if (6 * static_cast<int32_t>(c.quads.size()) < l.VertexCount) {
      EXPECT_EQ(QuadOf(l, static_cast<int>(c.quads.size())).x1, 0);  // the rest stays zero
    }
    EXPECT_EQ(l.BoxWidth, c.boxW);
    EXPECT_EQ(l.BoxHeight, c.boxH);
  }
}

TEST(TexLabelEx, TextColourAndMouseBox) {
  RenderEnv env;
  WriteTestFont(env, "T", "AB?");
  TIndexedTextureFont font(FontsDir + "\\T.itf");
  TTexLabelExParams p;
  p.Font = &font;
  TTexLabelEx l(p);
  EXPECT_EQ(l.Text, "?");
  EXPECT_EQ(l.LineCount, 1);
  EXPECT_EQ(l.StateBlock1, sbBlend_T_T);
  EXPECT_EQ(l.Color, 0u);
  l.SetText("AB\nAB\nA");
  EXPECT_EQ(l.LineCount, 3);
  // Here SetText also puts "?" in place of empty text, where TTexLabel hides itself.
  l.SetText("");
  EXPECT_EQ(l.Text, "?");
  l.SetColor(0x80FF0000);
  EXPECT_EQ(l.VerticesAs<TColorTexVertex>()[3].Color, 0x80FF0000u);

  // A right-aligned block whose top edge is at the position (400, 300): 16 x 12 pixels.
  p.Text = "AB";
  p.HorzAlign = 2;
  p.VertAlign = 2;
  TTexLabelEx r(p);
  r.CentreX = PixelX(400);
  r.CentreY = PixelY(300) - UnitsPerPixel;  // the centre of row 300
  TMyMouse mouse;
  // MouseOver reads the global MyMouse. The old pointer is put back at the end, since mouse is a
  // local and later tests would be left with a dangling pointer.
  TMyMouse* keep = MyMouse;
  MyMouse = &mouse;
  struct Hit {
    int32_t x, y;
    bool inside;
  };
  // Left and top edges belong to the box, right and bottom edges do not: x runs from 400 - 16 =
  // 384 to 399 and y from 300 to 311.
  const Hit hits[] = {{384, 300, true},  {399, 311, true},  {400, 300, false},
                      {383, 305, false}, {390, 312, false}, {390, 299, false}};
  for (const auto& h : hits) {
    mouse.SetPos(h.x, h.y);
    EXPECT_EQ(r.MouseOver(), h.inside) << h.x << "," << h.y;
  }
  MyMouse = keep;
}

}  // namespace
