// The game screen fades in over the previous screen's capture during its intro.
#include <gtest/gtest.h>

#include "core/uPaths.h"
#include "render/uWindowCapture.h"
#include "tests/support/TestWorld.h"
#include "ui/uPassageEffect.h"

using namespace selv;
using testworld::World;

TEST(GameScreenFade, TheIntroStepsTheFadeUntilItEndsAndTheCaptureIsGone) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  testsupport::Override transitions(ScreenTransitions, true);
  World w;
  World::WritePlayer();
  w.Start();
  w.mem->Clear(plat::gfx::CLEAR_TARGET, 0xFF305070u, 0, 0);
  ASSERT_TRUE(CaptureWindowToTga(CaptureFileName()));
  w.Frame();
  ASSERT_NE(CurrentGame, nullptr);
  ASSERT_NE(PassageEffect, nullptr);
  EXPECT_EQ(CurrentGame->LastChild, PassageEffect);
  EXPECT_EQ(CurrentGame->State, GameStateIntro);
  int frames = 0;
  while (PassageEffect && frames < 100) {
    w.Frame();
    ++frames;
  }
  EXPECT_NEAR(frames, 31, 1);  // 30 ticks of fade, then it is freed
  EXPECT_EQ(CurrentGame->State, GameStateIntro);
  EXPECT_FALSE(FileExists(CaptureFileName()));
  ASSERT_TRUE(w.RunUntil([&] { return w.InPlay(); }, 1000));
}

// A click skips the intro and the start fall; the fade from the previous screen still runs its
// 30 ticks to the end, whether the click lands in the intro or in the start fall.
TEST(GameScreenFade, AClickSkipsTheIntroAndTheFadeStillRunsToItsEnd) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  const struct {
    const char* what;
    int clickAt;  // frames into the fade
    bool inStartFall;
  } cases[] = {{"a click in the intro", 5, false}, {"a click in the start fall", 5, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::Override transitions(ScreenTransitions, true);
    World w;
    World::WritePlayer();
    w.Start();
    w.mem->Clear(plat::gfx::CLEAR_TARGET, 0xFF305070u, 0, 0);
    ASSERT_TRUE(CaptureWindowToTga(CaptureFileName()));
    w.Frame();
    ASSERT_NE(CurrentGame, nullptr);
    ASSERT_NE(PassageEffect, nullptr);
    int frames = 0;
    if (c.inStartFall) {
      // The intro ends at once (as if it were over), with the fade still on in the start fall.
      CurrentGame->Progress = 0;
      w.Frame();
      ++frames;
      ASSERT_EQ(CurrentGame->State, GameStateStartFall);
      ASSERT_NE(PassageEffect, nullptr);
    }
    for (; frames < c.clickAt; ++frames) w.Frame();
    World::MouseAt(100, 100);
    World::Button(true);
    w.Frame();
    World::Button(false);
    frames += 1;
    EXPECT_EQ(CurrentGame->SkipIntro, 1);
    while (PassageEffect && frames < 100) {
      w.Frame();
      ++frames;
    }
    EXPECT_NEAR(frames, 31, 2);
    EXPECT_FALSE(FileExists(CaptureFileName()));
    ASSERT_TRUE(w.RunUntil([&] { return w.InPlay(); }, 50));
  }
}
