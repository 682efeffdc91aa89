// One frame with some of every drawable, drawn on the OpenGL device from the sample data set,
// with the recorded state blocks, saved as build/screenshots/render_frame.tga and checked at chosen
// pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "core/uMaster.h"
#include "render/uBlocks.h"
#include "render/uDebug.h"
#include "render/uTGA.h"
#include "render/uTex.h"
#include "render/uTexLabels.h"
#include "render/uVisual.h"
#include "render/uVisualRects.h"
#include "render/uVisualTiles.h"
#include "tests/render/GlFixture.h"
#include "tests/render/RenderFixtures.h"

using namespace selv;
using rendertest::GlScreen;
using rendertest::RenderEnv;

namespace {

TEST(Screenshot, OneFrameOfEveryDrawable) {
  const std::filesystem::path data = std::filesystem::path(SELV_BUILD_DIR) / "data";
  if (!std::filesystem::exists(data / "Fonts") || !std::filesystem::exists(data / "Textures"))
    GTEST_SKIP() << "no sample data set in " << data;
  // No memory device here, because GlScreen brings its own. It is declared after env and therefore
  // closed before env is torn down.
  RenderEnv env(800, 600, false);
  for (const char* sub : {"Textures", "Fonts"})
    std::filesystem::create_directory_symlink(data / sub, std::filesystem::path(env.Dir.Path()) / sub);
  GlScreen gl;
  ASSERT_TRUE(gl.Open(800, 600)) << gl.Error;

  TStateBlockDepot depot;
  // The global points at a local object, so it must be cleared before the test returns. The checks
  // from here on use EXPECT, which carries on after a failure, so the last line is still reached.
  StateBlockDepot = &depot;
  SetDefaultStates();
  depot.RestoreDeviceObjects();
  TTexArr table(tmGame);
  table.RestoreDeviceObjects();
  table.CreateTex(txArtefactsControls, "\\Textures\\Artefacts_Controls.tga");
  TMaster scene;
  std::vector<TVisual*> items;
  // Each drawable with its first state block.
  auto add = [&](auto* v, int32_t block) {
    if (block) v->StateBlock1 = block;
    items.push_back(v);
    return v;
  };

  auto* panel = static_cast<TTexRect256*>(
      add(Make<TTexRect256>(scene, 20, 20, "\\Textures\\MainMenu_Panel.tga", false, 128), sbBlend_T_T));
  panel->SetColor(0xFFFFFFFF);

  // Twelve chips in a row, 40 x 40 by the pixel corner, each with its cell of the sheet.
  std::vector<TTexRect*> chips;
  for (int i = 0; i < 12; ++i) {
    auto* c = static_cast<TTexRect*>(add(Make<TTexRect>(scene), sbBlend_T_T));
    c->TexIndex = txChips;
    c->SetWidth(40 * UnitsPerPixel);
    c->SetHeight(40 * UnitsPerPixel);
    // Chip i covers columns 20 + 48 * i to 59 + 48 * i, which leaves 8 free pixels between
    // neighbours; the last one ends at column 587.
    c->MoveTo(20 + 48 * i, 500);
    c->SetUVRect(ChipUV[i + 1]);
    c->UploadVertices();
    chips.push_back(c);
  }

  auto* button = static_cast<TTexRect*>(add(Make<TTexRect>(scene), sbBlend_T_T));
  button->TexIndex = txMainMenuButtonBig;
  button->SetupFromTexture(420, 40, false);
  button->UploadVertices();

  auto* gradient = static_cast<TColorRect*>(add(Make<TColorRect>(scene), sbBlend_D_D));
  gradient->SetRect(600, 300, 160, 100);
  // The corners go top left, top right, bottom left, bottom right, as the pixel checks below
  // confirm.
  gradient->SetCornerColors(0xFFFF0000, 0xFF0000FF, 0xFFFFFF00, 0xFF00FF00);
  gradient->UploadVertices();

  auto* sheet =
      static_cast<TTexMultiRect*>(add(Make<TTexMultiRect>(scene, 7, "Textures\\Artefacts_Controls.dscr"), sbBlend_T_T));
  sheet->TexIndex = txArtefactsControls;
  for (int s = 1; s <= 7; ++s) sheet->ShowRect(s, s);
  sheet->UpdateVertices();

  auto* batch = static_cast<TTexRecter*>(add(Make<TTexRecter>(scene), sbBlend_T_T));
  batch->TexIndex = txChips;
  // Cells 1 to 12 went to the single chips, so the batch takes 13 to 15.
  for (int i = 0; i < 3; ++i) batch->AddRect(420 + 50 * i, 420, 40, 40, 0xFFFFFFFF, ChipUV[13 + i]);
  batch->Build();

  auto* title = Make<TIndexedTextureFont>(scene, FontsDir + "\\MenuTitle.itf");
  auto* history = Make<TIndexedTextureFont>(scene, FontsDir + "\\History.itf");
  auto* courier = Make<TIndexedTextureFont>(scene, FontsDir + "\\WhiteCourier11.itf");
  TTexLabelExParams p;
  p.Font = title;
  p.Text = "render check";
  auto* caption = static_cast<TTexLabelEx*>(add(Make<TTexLabelEx>(scene, p), sbBlend_T_T));
  PixelToWorldCorner(600, 200, caption->CentreX, caption->CentreY);
  // The second block reuses p, so fields not set again keep their values. With both alignments at
  // 2 the position is the block's top right corner, and the text grows left and down from it.
  p.Font = history;
  p.Text = "three lines,\nright aligned\nat x 760";
  p.HorzAlign = 2;
  p.VertAlign = 2;
  p.LineSpacing = 2;
  auto* story = static_cast<TTexLabelEx*>(add(Make<TTexLabelEx>(scene, p), sbBlend_T_T));
  PixelToWorldCorner(760, 230, story->CentreX, story->CentreY);
  auto* line = static_cast<TTexLabel*>(add(Make<TTexLabel>(scene, courier, 0, "TTexLabel 0123456789"), 0));
  line->SetPosPx(420, 160);

  // The scan for the last text column below compares with this same colour, so change both
  // together.
  gl.Clear(0xFF203040);
  gl.Begin();
  for (TVisual* v : items) v->Draw();
  gl.End();
  const std::vector<uint32_t> px = gl.Read();

  TTgaImage shot;
  CreateImage(shot, 800, 600);
  // Blending may leave any alpha in the frame, so the saved picture is made opaque.
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) shot.At(x, y) = px[static_cast<size_t>(y) * 800 + x] | 0xFF000000u;
  std::filesystem::create_directories(std::filesystem::path(SELV_BUILD_DIR) / "screenshots");
  SaveTga(std::string(SELV_BUILD_DIR) + "/screenshots/render_frame.tga", shot, 1);
  // The whole log is compared, so any further message fails the test, and so does a different
  // order of these two.
  EXPECT_EQ(env.Log(),
            "TTexArr.LoadTexIndex: File not exists \"\\Textures\\Glares1.tga\"\r\n"
            "TTexArr.LoadTexIndex: File not exists \"\\Textures\\Glares2.tga\"\r\n");

  // A chip's middle shows the middle texel of its cell (opaque there).
  TTgaImage sheetPic;
  LoadTga("Textures/Chips.tga", sheetPic, 1);
  for (int i : {0, 5, 11}) {
    // The sheet has six cells of 40 x 40 in a row. Chip 11 is in column 5 of row 1, so its middle
    // is texel (220, 60), expected at screen pixel (568, 520).
    const int cx = (i % 6) * 40 + 20, cy = (i / 6) * 40 + 20;
    const uint32_t texel = sheetPic.At(cx, cy);
    // A translucent texel would be mixed with what lies behind it and could not match exactly, so
    // it is passed over.
    if ((texel >> 24) == 0xFF) {
      EXPECT_EQ(gl.At(px, 20 + 48 * i + 20, 520), texel) << "chip " << i;
    }
  }
  // The gradient's corners and its middle.
  auto near = [](uint32_t a, uint32_t b) {
    for (int s : {16, 8, 0})
      if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > 12) return false;
    return true;
  };
  EXPECT_TRUE(near(gl.At(px, 601, 302), 0xFFFF0000)) << std::hex << gl.At(px, 601, 302);
  EXPECT_TRUE(near(gl.At(px, 758, 302), 0xFF0000FF)) << std::hex << gl.At(px, 758, 302);
  EXPECT_TRUE(near(gl.At(px, 601, 398), 0xFFFFFF00)) << std::hex << gl.At(px, 601, 398);
  EXPECT_TRUE(near(gl.At(px, 758, 398), 0xFF00FF00)) << std::hex << gl.At(px, 758, 398);
  // The right-aligned block ends at column 759 (its position is the corner before pixel 760).
  int lastInk = -1;
  for (int y = 231; y < 231 + story->BoxHeight; ++y)
    for (int x = 600; x < 800; ++x)
      if (gl.At(px, x, y) != 0xFF203040u && x > lastInk) lastInk = x;
  EXPECT_LE(lastInk, 759);
  EXPECT_GE(lastInk, 750);
  // The depot dies with this test, and later tests must not find a pointer to it.
  StateBlockDepot = nullptr;
}

}  // namespace
