// Frames of the campaign's screens drawn on the OpenGL device (under Xvfb), written to
// build/screenshots/ and checked at chosen pixels.
#include <gtest/gtest.h>

#include <array>

#include "render/uTexLabels.h"
#include "render/uVisualTiles.h"
#include "screens/uW_Artefacts.h"
#include "screens/uW_HiScores.h"
#include "screens/uW_History.h"
#include "screens/uW_MenuMap.h"
#include "tests/screens/CampaignWorld.h"
#include "ui/uScrollBar.h"
#include "game/uCountries.h"

using namespace selv;
using campaignworld::World;

namespace {

std::array<int, 3> Rgb(const TTgaImage& img, int x, int y) {
  uint32_t c = img.At(x, y);
  return {int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)};
}

// Pixels of a box that pass a colour test.
template <class F>
int Count(const TTgaImage& img, int x1, int y1, int x2, int y2, F test) {
  int n = 0;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) n += test(Rgb(img, x, y));
  return n;
}
bool Yellow(const std::array<int, 3>& c) { return c[0] > 180 && c[1] > 130 && c[2] < 90; }
bool Light(const std::array<int, 3>& c) { return c[0] + c[1] + c[2] > 450; }
bool Gold(const std::array<int, 3>& c) { return c[0] > 170 && c[1] > 130 && c[2] < 120 && c[0] > c[2] + 80; }

class CampaignShots : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!campaignworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  }
};

// Bright yellow pixels of a town's marker box beyond its pin's head (the current town's ring of
// light), of a yellow that no map's land has.
int Shine(const TTgaImage& img, TTownCoord t) {
  int n = 0;
  for (int y = t.Y - 9; y <= t.Y + 10; ++y)
    for (int x = t.X - 8; x <= t.X + 9; ++x) {
      const auto c = Rgb(img, x, y);
      n += (x - t.X) * (x - t.X) + (y - t.Y) * (y - t.Y) > 36 && c[0] > 220 && c[1] > 170 && c[2] < 110;
    }
  return n;
}
bool RedPin(const std::array<int, 3>& c) { return c[0] > c[1] + 70 && c[0] > c[2] + 70; }

TEST_F(CampaignShots, Map) {
  World w;
  World::WritePlayer(15);
  ASSERT_TRUE(w.Start(scMap, {}, true));
  w.Frames(30);
  // Level 15 is town 5 of country 2: town 1 shows the played (red) pin, town 6 the later (grey) one;
  // town 5 blinks between the played pin and that pin in a ring of light, so in both looks it shows
  // its pin, and only the ring look shines.
  ASSERT_EQ(MapWindow->CurrentIndex, 5);
  const TTownCoord played = MapWindow->TownPos[1], later = MapWindow->TownPos[6], current = MapWindow->TownPos[5];
  TTexRect* blinking = MapWindow->Markers[5];
  ASSERT_TRUE(w.RunUntil([&] { return blinking->TexIndex == txMapMarkCurrent; }, 60));
  const TTgaImage ring = w.Shot("campaign_map_current.tga");
  ASSERT_TRUE(w.RunUntil([&] { return blinking->TexIndex == txMapMarkDone; }, 60));
  const TTgaImage img = w.Shot("campaign_map.tga");
  ASSERT_EQ(img.Width, 800);
  const auto grey = Rgb(img, later.X, later.Y);
  EXPECT_TRUE(RedPin(Rgb(img, played.X, played.Y))) << "played pin";
  EXPECT_LT(std::abs(grey[0] - grey[1]) + std::abs(grey[1] - grey[2]), 12) << "later pin";
  EXPECT_GT(grey[0], 120);
  for (const TTgaImage* shot : {&ring, &img}) {
    EXPECT_TRUE(RedPin(Rgb(*shot, current.X, current.Y))) << "the current town's pin";
    EXPECT_EQ(Shine(*shot, played), 0) << "a played town";
  }
  EXPECT_GT(Shine(ring, current), 15) << "the ring look";
  EXPECT_EQ(Shine(img, current), 0) << "the pin look";
  // The map picture fills the frame between the borders (no white of the cleared back buffer).
  EXPECT_LT(Count(img, 13, 76, 779, 518, [](auto c) { return c[0] > 250 && c[1] > 250 && c[2] > 250; }), 400);
  // The country's name in gold letters at the top left, the buttons at the bottom.
  EXPECT_GT(Count(img, 50, 10, 230, 45, Yellow), 100);
  EXPECT_GT(Count(img, 650, 544, 782, 590, Yellow), 30) << "Start caption";
}

TEST_F(CampaignShots, Story) {
  World w;
  World::WritePlayer(11);
  ASSERT_TRUE(w.Start(scHistory, {.HistoryScene = 3}, true));
  // A click completes the page at once.
  w.Frames(5);
  w.Click(400, 250);
  w.Frames(3);
  ASSERT_EQ(HistoryWindow->State, hsWaitClick);
  TTgaImage img = w.Shot("campaign_story.tga");
  ASSERT_EQ(img.Width, 800);
  // Scene 3: the Greek artefact in the first frame, the map of Babylon in the second.
  auto vase = Rgb(img, 190, 190);
  EXPECT_GT(vase[0], vase[2] + 80) << "the first picture";
  auto frame = Rgb(img, 40, 150);
  EXPECT_GT(frame[0], 180) << "the golden border";
  EXPECT_GT(Count(img, 486, 320, 766, 484, [](auto c) { return c[0] > 150 && c[1] > 120 && c[2] < 140; }), 20000)
      << "the second picture, a sandy map";
  // The first text ends at column 707, the second starts at column 44 with its last line at row 465.
  EXPECT_GT(Count(img, 480, 92, 708, 110, Light), 50);
  EXPECT_EQ(Count(img, 709, 92, 760, 110, Light), 0);
  EXPECT_GT(Count(img, 44, 467, 400, 485, Light), 50);
  EXPECT_EQ(Count(img, 20, 467, 43, 485, Light), 0);
}

TEST_F(CampaignShots, ScoreWithANewEntry) {
  World w;
  World::WritePlayer(12);
  PendingHiScore = {"Newcomer", 12, 130000};
  ASSERT_TRUE(w.Start(scHiScores, {.HiScoreMode = 1}, true));
  w.Frames(10);
  TTgaImage img = w.Shot("campaign_score.tga");
  ASSERT_EQ(img.Width, 800);
  // 130000 enters as row 4: its labels are yellow, every other row grey.
  ASSERT_EQ(HiScoresWindow->NewRow, 4);
  for (int32_t i = 1; i <= 10; ++i) {
    const int top = HiScoreRowTop(i), yellow = Count(img, 40, top, 760, top + 24, Yellow);
    if (i == 4)
      EXPECT_GT(yellow, 300) << "row " << i;
    else
      EXPECT_EQ(yellow, 0) << "row " << i;
  }
  EXPECT_GT(Count(img, 40, 90, 760, 112, Yellow), 200) << "the headers";
}

TEST_F(CampaignShots, GalleryMidScroll) {
  World w;
  World::WritePlayer(35);
  ASSERT_TRUE(w.Start(scArtefacts, {}, true));
  ArtefactsWindow->ScrollBar->SetPosition(0.5f);
  w.Frames(10);
  TTgaImage img = w.Shot("campaign_gallery.tga");
  ASSERT_EQ(img.Width, 800);
  // Level 34 won (country 5), the bar half way: row 3, the broken mask, lies in the middle.
  TW_Artefacts* g = ArtefactsWindow;
  ASSERT_EQ(g->Count, 5);
  EXPECT_NEAR(g->Rows[3].ShadOrBroken->CentreY, 0, 1e-5);
  EXPECT_GT(Count(img, 60, 200, 260, 400, Yellow), 3000) << "the mask's gold";
  // The thumb half way down the track, the track dark above it.
  const int thumbY = g->ScrollBar->ThumbRect.Y + g->ScrollBar->ThumbRect.Height / 2;
  EXPECT_GT(thumbY, 250);
  EXPECT_LT(thumbY, 350);
  auto thumb = Rgb(img, 777, thumbY), track = Rgb(img, 777, 150);
  EXPECT_GT(thumb[0], track[0] + 60);
  // Row titles in gold beside the pictures.
  EXPECT_GT(Count(img, 300, 160, 700, 200, Yellow), 300);
  // The frame's gold edge runs round the rows unbroken, and no line of it crosses the pictures
  // that reach under the left column (x 30 on).
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{11, 300}, {200, 68}, {400, 68}, {600, 517}, {789, 450}})
    EXPECT_TRUE(Gold(Rgb(img, x, y))) << x << "," << y;
  for (int x = 30; x < 200; ++x) EXPECT_LT(Count(img, x, 69, x + 1, 517, Gold), 300) << "a line down column " << x;
}

// The title of the gallery lies on the top strip, centred on the screen, and the strip is plain
// beneath it: shot with the title hidden, the strip shows nothing but its own shade under the
// title's box.
TEST_F(CampaignShots, GalleryTitleOnAPlainStrip) {
  World w;
  World::WritePlayer(2);
  ASSERT_TRUE(w.Start(scArtefacts, {}, true));
  w.Frames(10);
  TTexLabelEx* title = ArtefactsWindow->TitleLabel;
  ASSERT_NE(title, nullptr);
  const int left = 400 - title->BoxWidth / 2, right = 400 + title->BoxWidth / 2;
  ASSERT_GT(right - left, 150);
  EXPECT_GT(Count(w.Shot("campaign_gallery_title.tga"), left, 10, right, 55, Yellow), 300) << "the title";
  title->Visible = false;
  w.Frames(2);
  const TTgaImage bare = w.Shot("campaign_gallery_strip.tga");
  auto mark = [](auto c) { return c[0] > c[2] + 20; };  // gold over the strip's blue
  EXPECT_EQ(Count(bare, left - 16, 0, right + 17, 67, mark), 0) << "columns " << left << ".." << right;
  EXPECT_GT(Count(bare, 64, 0, left - 16, 67, mark), 20) << "the strip's diamonds beside the title";
  EXPECT_GT(Count(bare, right + 17, 0, 736, 67, mark), 20) << "the strip's diamonds beside the title";
}

}  // namespace
