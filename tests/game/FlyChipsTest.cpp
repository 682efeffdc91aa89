#include <gtest/gtest.h>

#include <cmath>

#include "core/uInput.h"
#include "core/uRandom.h"
#include "core/uTime.h"
#include "game/uFlyChips.h"
#include "game/uGameDat.h"
#include "render/uTex.h"
#include "render/uVisual.h"
#include "tests/game/NetTestBoard.h"
#include "tests/game/ScreenLinksDouble.h"
#include "tests/render/RenderFixtures.h"

using namespace selv;
using rendertest::RenderEnv;

namespace {

class FlyChips : public ::testing::Test {
 protected:
  void SetUp() override {
    TimeFactor = 1;
    nettest::SetBoard(net, {"1 2 3", "4 5 6", "A1 B3 7"});
    net.Info().Width = 3;
    GameDat.DragNDrop = 0;
  }
  void TearDown() override {
    MyMouse = nullptr;
  }
  // The fraction of the way from a to b that x lies at (1-D, along the axis they differ in).
  static double Along(float x, float a, float b) { return (x - a) / (b - a); }
  RenderEnv env;
  gametest::ScreenLinksDouble links;
  TNet net;
};

TEST(FlyCurves, FallRestsForAQuarterThenEasesInAndStartFlightsWaitPartWay) {
  struct {
    float p, fall;
  } fall[] = {{1, 0}, {0.76f, 0}, {0.75f, 0}, {0.5f, 1 - std::sin(1.5707963f + 1.5707963f / 3)}, {0, 1}};
  for (const auto& c : fall) EXPECT_NEAR(FallFraction(c.p), c.fall, 1e-6) << c.p;
  EXPECT_NEAR(StartFraction(30), 1 - std::sqrt(0.5), 1e-6);  // about 29.3 % while it waits
  EXPECT_NEAR(StartFraction(15), 1 - std::sin(1.5707963 * 1.75), 1e-6);
  EXPECT_NEAR(StartFraction(0), 1, 1e-6);
}

TEST(FlyCurves, GlintFramesAndSheetsByPhaseAndColour) {
  struct {
    float phase;
    int32_t frame;
  } frames[] = {{1, 1}, {0.84f, 1}, {0.83f, 2}, {0.5f, 4}, {0.17f, 6}, {0.01f, 6}, {0, 6}};
  for (const auto& f : frames) EXPECT_EQ(GlintFrame(f.phase), f.frame) << f.phase;
  struct {
    int32_t value;
    float phase;
    int32_t tex, uv;
  } uvs[] = {{1, 1, txGlares1, 0}, {6, 1, txGlares1, 5}, {7, 1, txGlares2, 0}, {12, 0.5f, txGlares2, 23}};
  for (const auto& u : uvs) {
    int32_t tex = 0, uv = 0;
    ASSERT_TRUE(GlintUV(u.value, u.phase, tex, uv)) << u.value;
    EXPECT_EQ(tex, u.tex);
    EXPECT_EQ(uv, u.uv);
  }
  // A hole or a bonus kind has no glint (its entry would lie outside the sheets).
  int32_t tex = 0, uv = 0;
  EXPECT_FALSE(GlintUV(0, 1, tex, uv));
  EXPECT_FALSE(GlintUV(13, 1, tex, uv));
}

TEST_F(FlyChips, SwapAndRefusedSwapFollowTheBoardsProgressAndEndWhenIdle) {
  net.SetAState(NetSwap);
  auto* fly = Make<TFlyChip>(net, net, 1, 1, 2, 1);
  auto* bounce = Make<TInvalidChip>(net, net, 1, 2, 2, 2);
  net.Grid.At(2, 1).Fly = fly;
  net.Grid.At(1, 2).Fly = bounce;
  EXPECT_GT(bounce->Serial, fly->Serial);
  float x1, y1, x2, y2;
  net.CellCenter(1, 1, x1, y1);
  net.CellCenter(2, 1, x2, y2);
  for (float p : {1.0f, 0.75f, 0.5f, 0.25f, 0.0f}) {
    net.Progress = p;
    fly->StepMe();
    bounce->StepMe();
    EXPECT_NEAR(Along(fly->X, x1, x2), 1 - p, 1e-5) << p;
    // Out to the other cell in the first half, back home in the second.
    EXPECT_NEAR(Along(bounce->X, x1, x2), p >= 0.5f ? 1 - (p - 0.5f) * 2 : p * 2, 1e-5) << p;
  }
  net.AState = NetIdle;
  fly->StepMe();
  bounce->StepMe();
  EXPECT_TRUE(fly->Dead);
  EXPECT_EQ(net.Grid.At(2, 1).Fly, nullptr);
  EXPECT_EQ(net.Grid.At(1, 2).Fly, nullptr);
  // A newer object that took the cell meanwhile keeps it.
  auto* fall = Make<TFallChip>(net, net, 3, 1, 2, false);
  TFly other;
  net.Grid.At(3, 2).Fly = &other;
  fall->StepMe();
  EXPECT_TRUE(fall->Dead);
  EXPECT_EQ(net.Grid.At(3, 2).Fly, &other);
  net.Grid.At(3, 2).Fly = nullptr;
}

TEST_F(FlyChips, DroppedChipStartsItsFlightAtTheMouse) {
  TMyMouse mouse;
  MyMouse = &mouse;
  GameDat.DragNDrop = 1;
  mouse.X = net.OriginX() + 40 + 5;  // inside cell (2, 1), off its centre
  mouse.Y = net.OriginY() + 7;
  TFlyChip dropped(net, 1, 1, 2, 1), partner(net, 2, 1, 1, 1);
  EXPECT_FLOAT_EQ(dropped.StartX, mouse.WorldX());
  EXPECT_FLOAT_EQ(dropped.StartY, mouse.WorldY());
  float x, y;
  net.CellCenter(2, 1, x, y);
  EXPECT_FLOAT_EQ(partner.StartX, x);  // the partner starts at its own centre
}

TEST_F(FlyChips, StartFlightsRevealTheirPieceAtTheDelayAndLeaveItWholeHoweverTheyEnd) {
  // The piece's alpha as the screen keeps it: a reveal makes it whole, the board's fade-in of the
  // flight (1 - Countdown / 30) lowers it again.
  float alpha = 0;
  bool& passage = links.passage;
  passage = true;
  links.revealed = [&](int32_t piece) {
    if (piece == 1) alpha = 1;
  };
  {
    TStartChip chip(net, 1, -1, 3, 20, 30);  // into the art piece's cell (1, 3)
    for (int i = 0; i < 50; ++i) chip.StepMe();
    EXPECT_FLOAT_EQ(chip.Delay, 20) << "a running passage effect holds the delay";
    EXPECT_EQ(alpha, 0);
    passage = false;
    int tick = 0;
    while (chip.Delay > 0) {
      chip.StepMe();
      ++tick;
    }
    EXPECT_EQ(tick, 19) << "the reveal comes a frame before the delay has run out";
    EXPECT_EQ(alpha, 1);
    for (int i = 0; i < 30; ++i) chip.StepMe();
    EXPECT_FLOAT_EQ(chip.Countdown, 0);
    EXPECT_FLOAT_EQ(chip.Y, chip.EndY);
    alpha = 0;
  }
  EXPECT_EQ(alpha, 1) << "a flight that ran its course";
  const struct {
    const char* what;
    int ticks;  // of the 20-tick delay and the 30-tick flight
  } cut[] = {{"cut short while it waits", 5}, {"cut short in the air", 35}};
  for (const auto& c : cut) {
    alpha = 0;
    {
      TStartChip chip(net, 1, -1, 3, 20, 30);
      for (int i = 0; i < c.ticks; ++i) chip.StepMe();
      alpha = 1 - chip.Countdown / 30;  // as the board last drew it
      ASSERT_LT(alpha, 1) << c.what;
    }
    EXPECT_EQ(alpha, 1) << c.what;
  }
}

TEST_F(FlyChips, IdleGlareOverARemovedChipEndsUnseenAndHintGlaresLoopWhileTheBubbleIsOpen) {
  SetRandSeed(7);
  TMaster holder;
  auto* idle = Make<TGlare>(holder, net, 1, 1, false);
  ASSERT_GT(idle->Phase, 1.0f);
  holder.UpdateChildren();
  EXPECT_FALSE(idle->Sprite->Visible) << "an idle glare waits before it shows";
  net.Grid.At(1, 1).Kind = CellEmpty;
  holder.UpdateChildren();
  EXPECT_EQ(holder.ChildCount, 0);

  bool& bubble = links.bubble;
  bubble = true;
  net.SetAState(NetIdle);
  // It loops in passes of 20 frames while the bubble is open and goes, mid-pass, in the first
  // frame in which it is older than 240 ticks and no bubble is open.
  const struct {
    int closesAt;  // frame at which the bubble closes (0: never open)
    int endsAfter;
  } cases[] = {{0, 242}, {230, 242}, {300, 301}, {311, 312}};
  for (const auto& c : cases) {
    bubble = c.closesAt > 0;
    Make<TGlare>(holder, net, 2, 1, true);
    int frames = 0;
    while (holder.ChildCount > 0 && frames < 1000) {
      if (frames == c.closesAt) bubble = false;
      holder.UpdateChildren();
      ++frames;
    }
    EXPECT_EQ(frames, c.endsAfter) << "bubble closing at frame " << c.closesAt;
  }
  // A hint glare ends as soon as the board leaves idle.
  auto* h2 = Make<TGlare>(holder, net, 2, 1, true);
  net.AState = NetSwap;
  holder.UpdateChildren();
  EXPECT_EQ(holder.ChildCount, 0);
  (void)h2;
}

TEST_F(FlyChips, BlinkFlagDropsWhenThePreviewIsFreedEarly) {
  BlinkRunning = 0;
  {
    TBlinkChip blink(net, 1, 1);
    EXPECT_EQ(BlinkRunning, 1);
  }
  EXPECT_EQ(BlinkRunning, 0);
}

}  // namespace
