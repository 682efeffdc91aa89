/*
 * Checks how a match becomes points and points become lives, and how the score display, the hearts
 * and the level clock follow step by step. The score and heart objects take their starting values
 * from the current player when built, so the tests set the player first. TimeFactor, FrameCounter
 * and the mouse are globals too, moved by hand. The links double supplies the multiplier and the
 * hint bubble and counts coins, losses and warnings.
 */
#include <gtest/gtest.h>

#include "core/uInput.h"
#include "core/uOptions.h"
#include "core/uTime.h"
#include "game/uGameDat.h"
#include "game/uGameLinks.h"
#include "tests/game/ScreenLinksDouble.h"
#include "game/uNet.h"
#include "game/uScores.h"
#include "render/uTexLabels.h"
#include "tests/render/RenderFixtures.h"

using namespace selv;
using rendertest::RenderEnv;

namespace {

class ScoreRules : public ::testing::Test {
 protected:
  void SetUp() override {
    TimeFactor = 1;
    GameDat = TGameDat{};
    Options.CONST_BonusLifeScore = 1000;
  }
  void TearDown() override {
    // Clock points MyMouse at a member of its own, which is gone once the fixture is destroyed.
    MyMouse = nullptr;
  }
  RenderEnv env;
  gametest::ScreenLinksDouble links;
};

TEST(Scoring, PointsAndTextsByRunChainAndMultiplier) {
  struct {
    int32_t run, chain, m, total;
    const char* text;
  } cases[] = {{3, 0, 1, 15, "+5"}, {4, 0, 1, 40, "+10"}, {5, 0, 1, 75, "+15"}, {3, 1, 1, 30, "+10"},
               {5, 2, 2, 250, "+25*2"}, {3, 0, 6, 90, "+5*6"}};
  for (const auto& c : cases) {
    // The base is per piece of the run: run 5 with chain 2 gives 25, and 25 * 5 * 2 makes 250,
    // while the text shows only base and multiplier.
    const int32_t base = MatchPoints(c.run, c.chain);
    EXPECT_EQ(base * c.run * c.m, c.total) << c.run << " " << c.chain;
    EXPECT_EQ(MatchPointsText(base, c.m), c.text);
  }
  // Several steps crossed at once; no step in the options grants nothing instead of dividing by 0.
  EXPECT_EQ(LivesEarned(999, 3001, 1000), 3);
  // A step already reached does not count again: the old score stands on 1000 and 2000 is not
  // reached.
  EXPECT_EQ(LivesEarned(1000, 1999, 1000), 0);
  EXPECT_EQ(LivesEarned(0, 50000, 0), 0);
}

TEST_F(ScoreRules, ScoreGainsMultiplyGrantLivesAndRollTheDisplay) {
  CurPlayer().Score = 900;
  CurPlayer().Lives = 3;
  THeartMaster hearts;
  TScores scores;
  EXPECT_EQ(scores.ShownScore, 900);
  links.multiplier = 2;
  scores.AddScore(60);  // 120 points: over 1000, one extra life
  EXPECT_EQ(scores.Score, 1020);
  EXPECT_EQ(hearts.Lives, 4);
  EXPECT_EQ(links.coins, 1);
  EXPECT_EQ(hearts.CountLabel->Text, "*4") << "from 4 lives one heart and a count";
  EXPECT_TRUE(hearts.SingleHeart->Visible);
  EXPECT_FALSE(hearts.Hearts[0]->Visible);
  // The display closes about a tenth of the gap per step, at least one point, never past the score.
  std::vector<int32_t> shown;
  while (scores.ShownScore < scores.Score) {
    scores.StepMe();
    shown.push_back(scores.ShownScore);
  }
  // The gap is 120 and a tenth of it 12, so the first step shows 912.
  EXPECT_EQ(shown.front(), 912);
  EXPECT_EQ(shown.back(), 1020);
  const size_t n = shown.size();
  // The loop below reads back to shown[n - 4].
  ASSERT_GE(n, 4u);
  for (size_t i = n - 3; i < n; ++i) EXPECT_EQ(shown[i] - shown[i - 1], 1) << "small gaps move by one";
  // At TimeFactor 2 a step closes twice as much.
  scores.SetScore(2020);
  TimeFactor = 2;
  scores.StepMe();
  // The gap is 1000: a tenth is 100, doubled 200, on top of 1020.
  EXPECT_EQ(scores.ShownScore, 1220);
}

TEST_F(ScoreRules, HeartsShowTheLivesAndTheNewestBlinks) {
  for (int32_t lives = 0; lives <= 5; ++lives) {
    CurPlayer().Lives = lives;
    THeartMaster h;
    int visible = 0;
    for (TTexRect* t : h.Hearts) visible += t->Visible;
    EXPECT_EQ(visible, lives >= 4 ? 0 : lives) << lives;
    EXPECT_EQ(h.SingleHeart->Visible, lives >= 4);
  }
  CurPlayer().Lives = 1;
  THeartMaster h;
  h.SetLives(2);
  EXPECT_FLOAT_EQ(h.BlinkTime, 300);
  int hidden = 0;
  for (int i = 0; i < 300; ++i) {
    h.StepMe();
    // Going from one life to two makes Hearts[1] the newest; it is hidden for half of the 300
    // steps and ends visible.
    hidden += !h.Hearts[1]->Visible;
    EXPECT_TRUE(h.Hearts[0]->Visible);
  }
  EXPECT_EQ(hidden, 150);
  EXPECT_TRUE(h.Hearts[1]->Visible);
}

class Clock : public ScoreRules {
 protected:
  void SetUp() override {
    ScoreRules::SetUp();
    MyMouse = &mouse;
    timer.StartClock(10, false, 0);  // 600 ticks
  }
  void Click() { mouse.ButtonFrame = FrameCounter; }
  void Frame() {
    ++FrameCounter;
    timer.StepMe();
  }
  TMyMouse mouse;
  TTimer timer;
  // These refer into the double, which belongs to the base class and so exists before them.
  int& losses = links.losses;
  int& warnings = links.warnings;
};

TEST_F(Clock, WaitsForTheFirstClickStandsStillForABubbleAndLosesTheFrameAfterZero) {
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_FLOAT_EQ(timer.Remaining, 600) << "no countdown before the first mouse button message";
  // Frame would raise the counter after the click; done by hand, the click's stamp and the step
  // share one frame.
  ++FrameCounter;
  Click();
  timer.StepMe();
  EXPECT_FLOAT_EQ(timer.Remaining, 599);
  bool& bubble = links.bubble;
  bubble = true;
  Frame();
  EXPECT_FLOAT_EQ(timer.Remaining, 599);
  bubble = false;
  for (int i = 0; i < 89; ++i) Frame();
  EXPECT_EQ(timer.ElapsedSeconds(), 2) << "90 ticks round to 2 seconds";
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_EQ(timer.ElapsedSeconds(), 2) << "150 ticks round half to even";
  // One warning per dip to 15 %; a gain above re-arms it.
  while (timer.Remaining > 80) Frame();
  // 15 % of 600 ticks is 90, so the warning is due on the way down to 80 and must not repeat here.
  Frame();
  EXPECT_EQ(warnings, 1);
  timer.AddSeconds(5);
  EXPECT_FLOAT_EQ(timer.FollowRate, 0.001665f);
  Frame();
  EXPECT_EQ(warnings, 1);
  // The gain of 300 ticks had lifted the clock from 79 far above 90, so 85 is a second dip.
  timer.SetRemaining(85);
  Frame();
  EXPECT_EQ(warnings, 2);
  timer.AddSeconds(50);
  EXPECT_FLOAT_EQ(timer.Remaining, 600) << "a gain is cut to the level's time";
  timer.SetRemaining(1);
  Frame();
  EXPECT_EQ(losses, 0);
  Frame();
  EXPECT_EQ(losses, 1) << "the loss comes in the frame after zero";
}

}  // namespace
