// Read-back tests of where the drawables land on the OpenGL device (under Xvfb with Mesa).
#include <gtest/gtest.h>

#include "core/uMaster.h"
#include "render/uTex.h"
#include "render/uTexLabels.h"
#include "render/uVisual.h"
#include "render/uVisualRects.h"
#include "render/uVisualTiles.h"
#include "tests/render/GlFixture.h"
#include "tests/render/RenderFixtures.h"

using namespace selv;
using rendertest::CoordPixels;
using rendertest::GlScreen;
using rendertest::RenderEnv;
using rendertest::TgaBytes;
using Look = GlScreen::Look;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

// The texel of a CoordPixels picture.
uint32_t Texel(int32_t x, int32_t y) { return 0xFF000000u | (x << 12) | y; }
int32_t TexelX(uint32_t p) { return static_cast<int32_t>((p & 0x00FFFFFF) >> 12); }
int32_t TexelY(uint32_t p) { return static_cast<int32_t>(p & 0xFFF); }

class GlPixels : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gl.Open(800, 600)) << gl.Error; }

  // One frame: clear to white, then the drawables with one look each.
  std::vector<uint32_t> Frame(std::initializer_list<std::pair<TVisual*, Look>> items) {
    gl.Clear(kWhite);
    gl.Begin();
    for (auto [v, look] : items) {
      gl.SetLook(look);
      v->Draw();
    }
    gl.End();
    return gl.Read();
  }

  // Every pixel of the rectangle shows the texel of the picture at the same offset.
  void ExpectPicture(const std::vector<uint32_t>& px, int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t tx0,
                     int32_t ty0) {
    int bad = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        if (gl.At(px, x0 + x, y0 + y) != Texel(tx0 + x, ty0 + y) && ++bad <= 3)
          ADD_FAILURE() << "pixel (" << x0 + x << ", " << y0 + y << ") shows texel ("
                        << TexelX(gl.At(px, x0 + x, y0 + y)) << ", " << TexelY(gl.At(px, x0 + x, y0 + y)) << ")";
    EXPECT_EQ(bad, 0);
  }

  // A pixel centre on a top or left edge is inside, on a bottom or right edge outside.
  void ExpectBox(const std::vector<uint32_t>& px, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    GlScreen::Box b = gl.Covered(px, kWhite);
    EXPECT_EQ(b.x0, x0);
    EXPECT_EQ(b.x1, x1);
    EXPECT_EQ(b.y0, y0);
    EXPECT_EQ(b.y1, y1);
    EXPECT_EQ(b.count, (x1 - x0 + 1) * (b.y1 - b.y0 + 1));  // a full rectangle
  }

  RenderEnv env{800, 600, false};
  GlScreen gl;
};

TEST_F(GlPixels, TexturedRectanglesByPixelCornerAndByPixelX) {
  env.Dir.Write("c.tga", TgaBytes(32, 32, CoordPixels(32, 32)));
  TTexArr table(0);
  table.CreateTex(5, "c.tga");
  TTexRect corner, pixelX;
  corner.TexIndex = pixelX.TexIndex = 5;
  corner.SetupFromTexture(10, 20, false);
  corner.UploadVertices();
  pixelX.SetRect(10, 20, 42, 52);
  pixelX.SetUV01();
  pixelX.UploadVertices();

  auto px = Frame({{&corner, Look::Texture}});
  ExpectBox(px, 10, 20, 41, 51);
  ExpectPicture(px, 10, 20, 32, 32, 0, 0);
  px = Frame({{&pixelX, Look::Texture}});
  ExpectBox(px, 11, 20, 42, 51);  // one pixel further right, the same rows
  ExpectPicture(px, 11, 20, 32, 32, 0, 0);
}

TEST_F(GlPixels, RotatedAndFlippedRectanglesTurnThePicture) {
  env.Dir.Write("c.tga", TgaBytes(32, 32, CoordPixels(32, 32)));
  TTexArr table(0);
  table.CreateTex(5, "c.tga");
  // Laid out around the screen centre, as their users do: the centre the quad also sets moves it
  // half a pixel up and left, so it covers (383..414, 283..314).
  struct Case {
    const char* name;
    int rotation;  // -1: flipped
    // The texel expected at offset (dx, dy) of the covered square.
    int32_t (*tx)(int32_t dx, int32_t dy);
    int32_t (*ty)(int32_t dx, int32_t dy);
  };
  const Case cases[] = {
      {"upright", 0, [](int32_t dx, int32_t) { return dx; }, [](int32_t, int32_t dy) { return dy; }},
      {"quarter turn counter-clockwise", 1, [](int32_t, int32_t dy) { return 31 - dy; },
       [](int32_t dx, int32_t) { return dx; }},
      {"half turn", 2, [](int32_t dx, int32_t) { return 31 - dx; }, [](int32_t, int32_t dy) { return 31 - dy; }},
      {"upside down", -1, [](int32_t dx, int32_t) { return dx; }, [](int32_t, int32_t dy) { return 31 - dy; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTexRect r;
    r.TexIndex = 5;
    r.SetUV01();
    if (c.rotation >= 0)
      r.SetRectRotated(384, 284, 416, 316, static_cast<uint8_t>(c.rotation));
    else
      r.SetRectFlipped(384, 284, 416, 316, false);
    r.UploadVertices();
    auto px = Frame({{&r, Look::Texture}});
    ExpectBox(px, 383, 283, 414, 314);
    const int32_t top = gl.Covered(px, kWhite).y0;
    // Texel edges meet pixel edges here, so a sample may fall on either side of a boundary.
    for (int32_t dy : {2, 9, 16, 29})
      for (int32_t dx : {3, 12, 20, 28}) {
        uint32_t p = gl.At(px, 383 + dx, top + dy);
        EXPECT_NEAR(TexelX(p), c.tx(dx, dy), 1) << dx << "," << dy;
        EXPECT_NEAR(TexelY(p), c.ty(dx, dy), 1) << dx << "," << dy;
      }
  }
}

TEST_F(GlPixels, TiledPictureHasNoSeamsAndCentresByPixelX) {
  env.Dir.Write("p.tga", TgaBytes(150, 100, CoordPixels(150, 100)));
  TTexRect256 placed(50, 60, "p.tga", false, 64);
  auto px = Frame({{&placed, Look::Texture}});
  ExpectBox(px, 50, 60, 199, 159);
  ExpectPicture(px, 50, 60, 150, 100, 0, 0);  // across the tile edges at 64 and 128

  TTexRect256 centred(0, 0, "p.tga", true, 64);
  px = Frame({{&centred, Look::Texture}});
  ExpectBox(px, 326, 250, 475, 349);  // PixelX of column 325: one pixel right of the corner
  ExpectPicture(px, 326, 250, 150, 100, 0, 0);
}

TEST_F(GlPixels, SpriteFromASheetDescriptor) {
  env.Dir.Write("Textures/Sheet.tga", TgaBytes(64, 64, CoordPixels(64, 64)));
  env.Dir.Write("Textures/Sheet.dscr", "[Head]\n64 64\n[Body]\n0 0 4 4 0 0\n8 4 16 12 100 50\n");
  TTexArr table(0);
  table.CreateTex(txArtefactsControls, "\\Textures\\Sheet.tga");
  TTexMultiRect sheet(1, "Textures\\Sheet.dscr");
  sheet.TexIndex = txArtefactsControls;
  sheet.ShowRect(1, 2);
  sheet.UpdateVertices();
  auto px = Frame({{&sheet, Look::Texture}});
  ExpectBox(px, 101, 50, 116, 61);  // PixelX / PixelY of (100, 50)
  ExpectPicture(px, 101, 50, 16, 12, 8, 4);
}

TEST_F(GlPixels, ColouredRectangleCoversItsPixelsAndShades) {
  TColorRect r;
  r.SetRect(10, 20, 30, 40);
  r.SetVerticesColor(0xFF00FF00);
  r.UploadVertices();
  auto px = Frame({{&r, Look::Diffuse}});
  ExpectBox(px, 10, 20, 39, 59);  // its edges run through pixel centres: the top row is in, the bottom one out
  EXPECT_EQ(gl.At(px, 25, 40), 0xFF00FF00u);

  r.SetCornerColors(0xFFFF0000, 0xFFFF0000, 0xFF000000, 0xFF000000);  // red on top, black below
  r.UploadVertices();
  px = Frame({{&r, Look::Diffuse}});
  const uint32_t top = gl.At(px, 25, 20), middle = gl.At(px, 25, 40), bottom = gl.At(px, 25, 59);
  EXPECT_GT((top >> 16) & 0xFF, 0xF0u);
  EXPECT_NEAR(static_cast<int>((middle >> 16) & 0xFF), 128, 8);
  EXPECT_LT((bottom >> 16) & 0xFF, 0x10u);
  EXPECT_EQ(middle & 0xFFFF, 0u);
  px = Frame({{&r, Look::DiffuseFlat}});  // flat: each triangle takes its first vertex, red
  EXPECT_EQ(gl.At(px, 11, 58), 0xFFFF0000u);
  EXPECT_EQ(gl.At(px, 38, 58), 0xFFFF0000u);
}

// Glyphs 'A' at (0, 0) and 'B' at (8, 0) of a 64-pixel picture, 8 x 10, one pixel below the line top.
void WriteFont(const RenderEnv& env) {
  TItfData d;
  d.Charset = "AB?";
  d.LineHeight = 12;
  for (int i = 0; i < 3; ++i) d.Glyphs[i] = {8 * i, 0, 8, 10, 1, 0};
  env.Dir.Write("Fonts/F.itf", WriteItf(d));
  env.Dir.Write("Fonts/F.tga", TgaBytes(64, 64, CoordPixels(64, 64)));
}

TEST_F(GlPixels, LabelsPutTheirGlyphsOnThePixelGrid) {
  WriteFont(env);
  TTexArr table(0);
  TIndexedTextureFont font(FontsDir + "\\F.itf");

  TTexLabel line(&font, 0, "AB");
  line.SetPosPx(100, 100);  // the block's corner half a pixel before pixel (100, 100)
  auto px = Frame({{&line, Look::Texture}});
  ExpectBox(px, 100, 101, 115, 110);
  ExpectPicture(px, 100, 101, 16, 10, 0, 0);

  // Right aligned, the block's top at the position: the lines end on the same column.
  TTexLabelExParams p;
  p.Font = &font;
  p.Text = "AB\nA";
  p.HorzAlign = 2;
  p.VertAlign = 2;
  TTexLabelEx block(p);
  PixelToWorldCorner(300, 200, block.CentreX, block.CentreY);
  px = Frame({{&block, Look::Texture}});
  GlScreen::Box b = gl.Covered(px, kWhite);
  EXPECT_EQ(b.x0, 284);
  EXPECT_EQ(b.x1, 299);
  EXPECT_EQ(b.y0, 202);
  EXPECT_EQ(b.y1, 223);
  EXPECT_EQ(b.count, 16 * 10 + 8 * 10);
  ExpectPicture(px, 284, 202, 16, 10, 0, 0);  // "AB"
  ExpectPicture(px, 292, 214, 8, 10, 0, 0);   // "A", one line height below
}

// A page whose sides are not powers of two sits in a larger texture: glyphs still show their own
// texels, since their coordinates are fractions of the texture.
TEST_F(GlPixels, GlyphsOfAPageOfAnySizeShowTheirTexels) {
  TItfData d;
  d.Charset = "AB";
  d.LineHeight = 12;
  d.Glyphs[0] = {37, 3, 8, 10, 1, 0};
  d.Glyphs[1] = {83, 21, 8, 10, 1, 0};
  env.Dir.Write("Fonts/Odd.itf", WriteItf(d));
  env.Dir.Write("Fonts/Odd.tga", TgaBytes(100, 40, CoordPixels(100, 40)));
  TTexArr table(0);
  TIndexedTextureFont font(FontsDir + "\\Odd.itf");
  ASSERT_EQ(font.ImageWidth, 100);
  ASSERT_GT(font.TexWidth, 100);
  TTexLabel line(&font, 0, "AB");
  line.SetPosPx(100, 100);
  auto px = Frame({{&line, Look::Texture}});
  ExpectBox(px, 100, 101, 115, 110);
  ExpectPicture(px, 100, 101, 8, 10, 37, 3);
  ExpectPicture(px, 108, 101, 8, 10, 83, 21);
}

TEST_F(GlPixels, DeviceResetInTheMiddleGivesTheSameFrame) {
  env.Dir.Write("c.tga", TgaBytes(32, 32, CoordPixels(32, 32)));
  env.Dir.Write("p.tga", TgaBytes(150, 100, CoordPixels(150, 100)));
  WriteFont(env);
  TTexArr table(0);
  table.CreateTex(5, "c.tga");
  TMaster scene;
  auto* font = Make<TIndexedTextureFont>(scene, FontsDir + "\\F.itf");
  auto* rect = Make<TTexRect>(scene);
  rect->TexIndex = 5;
  rect->SetupFromTexture(400, 30, false);
  rect->UploadVertices();
  auto* tiles = Make<TTexRect256>(scene, 20, 300, "p.tga", false, 64);
  auto* label = Make<TTexLabel>(scene, font, 1, "ABBA");
  label->SetPosPx(600, 500);
  auto* color = Make<TColorRect>(scene);
  color->SetRect(700, 100, 50, 20);
  color->SetCornerColors(0xFF0000FF, 0xFF0000FF, 0xFF00FF00, 0xFF00FF00);
  color->UploadVertices();
  auto frame = [&] {
    return Frame({{rect, Look::Texture}, {tiles, Look::Texture}, {label, Look::Texture}, {color, Look::Diffuse}});
  };
  const auto before = frame();

  // Half the scene drawn, then the reset walk and the reset.
  gl.Clear(kWhite);
  gl.Begin();
  gl.SetLook(Look::Texture);
  rect->Draw();
  gl.End();
  auto walk = [&](bool restore) {
    TBasic* node = &scene;
    do restore ? (void)node->RestoreDeviceObjects() : node->InvalidateDeviceObjects();
    while (scene.NextInTree(node));
  };
  walk(false);
  table.InvalidateDeviceObjects();
  plat::gfx::PresentParams pp;
  pp.BackBufferWidth = 800;
  pp.BackBufferHeight = 600;
  pp.BackBufferFormat = plat::gfx::FMT_A8R8G8B8;
  pp.Windowed = true;
  ASSERT_EQ(gl.Dev->Reset(pp), 0);
  gl.SetCamera();
  table.RestoreDeviceObjects();
  table.CreateTex(5, "c.tga");
  walk(true);

  const auto after = frame();
  ASSERT_EQ(after.size(), before.size());
  int differ = 0;
  for (size_t i = 0; i < before.size(); ++i) differ += (before[i] | 0xFF000000u) != (after[i] | 0xFF000000u);
  EXPECT_EQ(differ, 0);
  EXPECT_GT(gl.Covered(after, kWhite).count, 150 * 100);
  EXPECT_EQ(env.Log(), "");
}

}  // namespace
