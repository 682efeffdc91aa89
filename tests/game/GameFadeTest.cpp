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
