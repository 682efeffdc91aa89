/*
 * Checks the plain calculations behind the story pages, the country map and the high-score table
 * without opening a window. Inputs go straight into the functions and the answers are compared
 * with fixed lists. The text split alone needs a temporary data folder, because it writes to
 * Error.log when a text has too many lines.
 */
#include <gtest/gtest.h>

#include "screens/uW_HiScores.h"
#include "screens/uW_History.h"
#include "screens/uW_MenuMap.h"
#include "render/uTexUV.h"
#include "tests/support/TestSupport.h"

using namespace selv;

namespace {

TEST(StoryLines, EmptyLinesCloseUpAndTrailingLineFeedsAddNoRow) {
  testsupport::TempDataDir d;
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"one", {"one"}},
      {"one\ntwo", {"one", "two"}},
      {"one\n\ntwo", {"one", "two", ""}},      // an empty line closes up; its row stays at the end
      {"one\n\n\ntwo\nthree", {"one", "two", "three", "", ""}},
      {"one\ntwo\n\n", {"one", "two"}},        // trailing line feeds add no row
      {"\nlater", {"later", ""}},              // nor does a leading one take the first row
      {"a\r\nb", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "b", ""}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(StoryLines(c.text), c.lines) << c.text;
  EXPECT_EQ(d.Read("Error.log"), "");
  // More than ten lines: the first ten, and a log line.
  std::string twelve;
  for (int i = 1; i <= 12; ++i) twelve += std::to_string(i) + (i < 12 ? "\n" : "");
  std::vector<std::string> shown = StoryLines(twelve);
  ASSERT_EQ(shown.size(), 10u);
  EXPECT_EQ(shown.back(), "10");
  EXPECT_NE(d.Read("Error.log").find("12 lines shows its first 10"), std::string::npos);
}

TEST(StoryScenes, LargePagesAreTheSunAndTheEpilogue) {
  for (int s = 0; s < kStoryScenes; ++s) {
    const bool large = s == 1 || s >= 11;
    EXPECT_EQ(kStoryTable[s].State, large ? hsLargePicture : hsTwoPictures) << s;
    EXPECT_EQ(kStoryTable[s].Picture2 == nullptr, large) << s;
  }
}

// The time over 20 is rounded; an even result shows the done mark, an odd one the current mark. 30
// / 20 = 1.5 and 50 / 20 = 2.5 both round to 2, so done, while 91 / 20 = 4.55 rounds to 5, so
// current.
TEST(MapMarkers, CurrentTownBlinksEveryTwentyTicksRoundingHalfToEven) {
  struct Case {
    float time;
    int32_t tex;
  } cases[] = {{0, txMapMarkDone},  {9, txMapMarkDone},  {11, txMapMarkCurrent}, {20, txMapMarkCurrent},
               {30, txMapMarkDone}, {40, txMapMarkDone}, {50, txMapMarkDone},    {70, txMapMarkDone},
               {90, txMapMarkDone}, {91, txMapMarkCurrent}};
  for (const Case& c : cases) EXPECT_EQ(MarkerTexture(3, 3, c.time), c.tex) << c.time;
  EXPECT_EQ(MarkerTexture(2, 3, 20), txMapMarkDone);
  EXPECT_EQ(MarkerTexture(4, 3, 20), txMapMarkVirgin);
}

TEST(HiScoreRows, TopsAreSpacedByThirtyFivePointSixPixels) {
  const int32_t tops[] = {135, 171, 206, 242, 277, 313, 349, 384, 420, 455};
  // The sum is rounded, not the step: row 3 is 135 + 2 * 35.6 = 206.2, so 206.
  for (int32_t i = 1; i <= 10; ++i) EXPECT_EQ(HiScoreRowTop(i), tops[i - 1]) << i;
}

}  // namespace
