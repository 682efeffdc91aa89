// The help pages drawn on the OpenGL device (under Xvfb) at a moment of each page's script,
// written to build/screenshots/ and checked at chosen pixels.
#include <gtest/gtest.h>

#include <array>

#include "core/uV.h"
#include "render/uVisual.h"
#include "render/uVisualTiles.h"
#include "screens/uHelpPages.h"
#include "screens/uW_Help.h"
#include "tests/screens/CampaignWorld.h"

using namespace selv;
using campaignworld::World;

namespace {

std::array<int, 3> Rgb(const TTgaImage& img, int x, int y) {
  uint32_t c = img.At(x, y);
  return {int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)};
}
int Sum(const std::array<int, 3>& c) { return c[0] + c[1] + c[2]; }
bool Gold(const std::array<int, 3>& c) { return c[0] > 150 && c[1] > 110 && c[2] < 110 && c[0] > c[2] + 60; }

// Pixels of a page's box that are not black.
int Lit(const TTgaImage& img, const THelpPageGeometry& g) {
  int n = 0;
  for (int y = g.Y + 4; y < g.Y + g.Height - 4; y += 2)
    for (int x = g.X + 4; x < g.X + g.Width - 4; x += 2) n += Sum(Rgb(img, x, y)) > 60;
  return n;
}

TEST(HelpShots, EachPageAtAMomentOfItsScript) {
  if (!campaignworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  World w;
  World::WritePlayer(1);
  ASSERT_TRUE(w.Start(scGameTextures, {}, true));
  RegisterHelpScreen();
  SwitchToHelp(0);
  w.Frame();
  ASSERT_NE(HelpWindow, nullptr);
  const struct {
    const char* file;
    std::function<bool()> when;
    TCustomHelpWin* page;
  } shots[] = {
      {"help_page1_drag.tga", [] { return HelpPage1->State == hsAction1 && HelpPage1->Progress < 0.5f; }, HelpPage1},
      {"help_page2_fall.tga", [] { return HelpPage2->State == hsAction2 && HelpPage2->Progress < 0.7f; }, HelpPage2},
      {"help_page3_slice.tga", [] { return HelpPage3->State == hsSliceFall && HelpPage3->Progress < 0.5f; }, HelpPage3},
      {"help_page4_bonuses.tga", [] { return HelpPage4->State == hsShow; }, HelpPage4},
  };
  for (const auto& s : shots) {
    SCOPED_TRACE(s.file);
    ASSERT_TRUE(w.RunUntil(s.when, 3000));
    TTgaImage img = w.Shot(s.file);
    ASSERT_EQ(img.Width, 800);
    const THelpPageGeometry& g = s.page->Geometry;
    // The page's cover is gone: its panel and text show through.
    EXPECT_GT(Lit(img, g), 500);
    if (s.page != HelpPage4) {
      // The cursor sprite is drawn where the script put it.
      const int cx = WorldToPixelX(s.page->CursorPos().X), cy = WorldToPixelY(s.page->CursorPos().Y);
      EXPECT_TRUE(s.page->Cursor->Visible);
      // The sprite is centred on that point, its arrow in the upper left quarter.
      int white = 0;
      for (int y = cy - 16; y < cy; ++y)
        for (int x = cx - 16; x < cx; ++x) white += Sum(Rgb(img, x, y)) > 700;
      EXPECT_GT(white, 10) << cx << "," << cy;
    }
    if (s.page == HelpPage4) {
      // Opened from the main menu (mode 0): the plain patch at (27, 556) hides the printed check
      // box whole, so the panel between its frame and the pages shows no gold (the frame's corner
      // starts below row 575 and left of column 20).
      int gold = 0;
      for (int y = 540; y <= 575; ++y)
        for (int x = 20; x <= 70; ++x) gold += Gold(Rgb(img, x, y));
      EXPECT_EQ(gold, 0);
    }
    if (s.page == HelpPage1) {
      // A chip that does not move: the yellow one of cell (1, 3), on the board 40 px a cell.
      const auto chip = Rgb(img, 13 + 83 + 20, 69 + 35 + 2 * 40 + 20);
      EXPECT_TRUE(chip[0] > 170 && chip[1] > 120 && chip[2] < 100) << chip[0] << " " << chip[1] << " " << chip[2];
      // The later pages are still black (page 3's vase and art piece lie over its cover).
      for (TCustomHelpWin* later : std::vector<TCustomHelpWin*>{HelpPage2, HelpPage4})
        EXPECT_LT(Lit(img, later->Geometry), 20);
    }
  }
}

}  // namespace
