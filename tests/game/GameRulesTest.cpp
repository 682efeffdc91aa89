/*
 * Table checks of two functions that turn plain values into text, run without a world or a data
 * set: the key of the label that ends a level, and a play time in seconds as digits.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/uW_Game.h"
#include "game/uW_Stats.h"

using namespace selv;

namespace {

// The rating is the shown fraction times five: 0.6 gives 3, the Good label, while 4 and 5 share
// Best. The result is looked at before the level, so a loss on level 23 keeps the ordinary losing
// label.
TEST(EndLabel, KeyByResultLevelAndTheRatingRoundedHalfToEven) {
  struct {
    uint8_t result;
    int32_t level;
    double shown;
    const char* key;
  } cases[] = {
      {ResultWin, 23, 1.0, "TEXT_MainLabel_AngryChip"},        // level 23 whatever the time
      {ResultWin, 5, 0.05, "TEXT_MainLabel_Congratulations_Bad"},
      {ResultWin, 5, 0.1, "TEXT_MainLabel_Congratulations_Bad"},   // 0.5 rounds to 0
      {ResultWin, 5, 0.3, "TEXT_MainLabel_Congratulations_Norm"},  // 1.5 rounds to 2
      {ResultWin, 5, 0.5, "TEXT_MainLabel_Congratulations_Norm"},  // 2.5 rounds to 2
      {ResultWin, 5, 0.7, "TEXT_MainLabel_Congratulations_Best"},  // 3.5 rounds to 4
      {ResultWin, 5, 0.6, "TEXT_MainLabel_Congratulations_Good"},
      {ResultWin, 5, 1.0, "TEXT_MainLabel_Congratulations_Best"},
      {ResultLose, 23, 0.5, "TEXT_MainLabel_YouLoseTheGame"},
      {ResultGameOver, 5, 0.5, "TEXT_MainLabel_GameOver"},
      {ResultRestart, 5, 0.5, "TEXT_MainLabel_Restart"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::string(TW_Game::EndLabelKey(c.result, c.level, c.shown)), c.key) << int(c.result) << " " << c.shown;
}

// The hours field appears from 3600 seconds on and grows past two digits: 360000 gives 100 hours.
TEST(StatsPanel, PlayTimesAsMinutesBelowAnHour) {
  struct {
    int32_t s;
    const char* text;
  } cases[] = {{0, "00:00"},       {59, "00:59"},       {75, "01:15"},          {3599, "59:59"},
               {3600, "01:00:00"}, {3725, "01:02:05"}, {360000, "100:00:00"}};
  for (const auto& c : cases) EXPECT_EQ(FormatPlayTime(c.s), c.text) << c.s;
}

}  // namespace
