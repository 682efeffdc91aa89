#include <gtest/gtest.h>

#include "core/uApp.h"
#include "core/uTime.h"
#include "core/uTimer.h"
#include "platform/win/Sys.h"
#include "tests/support/TestSupport.h"

using namespace selv;

namespace {
// The application's own frames on a clock the test moves: the counter runs at 1 MHz and each
// frame's stamp is taken inside FrameMove.
struct FrameClock {
  int64_t now = 1000000;
  TMyApp app;
  testsupport::Override<float> keepFactor{TimeFactor, 1.0f};
  testsupport::Override<float> keepSquare{TimeFactorSq, 1.0f};
  testsupport::Override<float> keepTotal{TotalTime};
  testsupport::Override<int32_t> keepFrames{FrameCounter};
  FrameClock() {
    QpcFrequency = 1000000;
    plat::SetClockHook([this] { return now; }, 1000000);
    app.ResetTiming();
  }
  ~FrameClock() {
    plat::SetClockHook(nullptr, 0);
    QpcFrequency = 0;
  }
  // Frames at a fixed counter step; a jump before frame `at` adds `gap` counter ticks. Answers the
  // game time those frames took in (the sum of the factors they ran with).
  float Run(int64_t step, int frames, int at = -1, int64_t gap = 0) {
    float taken = 0;
    for (int i = 0; i < frames; ++i) {
      taken += TimeFactor;
      now += step + (i == at ? gap : 0);
      app.FrameMove();
    }
    return taken;
  }
};
}  // namespace

TEST(Timer, TimeFactorSettlesAtFrameRate) {
  struct Case {
    int64_t step;
    float expect;
  } cases[] = {{1000000 / 30, 2.0f}, {1000000 / 120, 0.5f}, {1000000 / 60, 1.0f}};
  for (const auto& c : cases) {
    FrameClock clock;
    clock.Run(c.step, 300);
    EXPECT_NEAR(TimeFactor, c.expect, 0.01f) << c.step;
    EXPECT_FLOAT_EQ(TimeFactorSq, TimeFactor * TimeFactor);
  }
  // First frame after a reset: one stamp, a = 0, the factor shrinks by 12 %.
  FrameClock clock;
  clock.Run(1000000 / 60, 1);
  EXPECT_FLOAT_EQ(TimeFactor, 0.88f);
}

// A machine stopped or suspended for 10 s in the middle of a level: the frames around the gap take
// in no more game time than the same frames without it, give or take one normal frame.
TEST(Timer, AStallBetweenTwoFramesCostsNoGameTime) {
  const int64_t frame = 1000000 / 60;
  struct Case {
    const char* what;
    int64_t gap;
    bool restarts;  // the gap is past the limit
  } cases[] = {
      {"stopped for 10 s", 10 * 1000000, true},
      {"just past the limit", 510000, true},
      {"a slow frame of 0.3 s", 300000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One clock at a time: the factor and the counter are the process's.
    auto taken = [&](int at, int64_t gap, float* factorAfter) {
      FrameClock clock;
      clock.Run(frame, 120);
      const float t = clock.Run(frame, 120, at, gap);
      *factorAfter = TimeFactor;
      return t;
    };
    float factor = 0;
    const float controlTaken = taken(-1, 0, &factor);
    const float stalledTaken = taken(30, c.gap, &factor);
    if (c.restarts) {
      EXPECT_NEAR(stalledTaken, controlTaken, 1.0f);
      EXPECT_NEAR(factor, 1.0f, 0.01f) << "back at the frame rate";
    } else {
      EXPECT_GT(stalledTaken, controlTaken + 5.0f) << "a slow frame is taken in";
    }
  }
  // A machine slower than the limit at every frame keeps its factor instead of grinding to a halt.
  FrameClock slow;
  slow.Run(frame, 120);
  slow.Run(600000, 20);
  EXPECT_NEAR(TimeFactor, 1.0f, 0.01f);
}

TEST(Timer, ClockSteppingBackGivesZeroInterval) {
  // Given back at the end: later tests time real frames with the real counter's frequency.
  testsupport::Override<int64_t> frequency{QpcFrequency, 1000};
  TTimeArray ta;
  ta.MarkAt(500);
  ta.MarkAt(520);
  EXPECT_FLOAT_EQ(ta.AverageInterval(3), 0.02f);
  ta.MarkAt(400);  // clock went back
  EXPECT_FLOAT_EQ(ta.AverageInterval(3), 0.0f);
  EXPECT_EQ(ta.Count, 3);
  for (int i = 0; i < 300; ++i) ta.MarkAt(1000 + i);
  EXPECT_EQ(ta.Count, 256);
  EXPECT_EQ(ta.Samples[0], 1299);
  EXPECT_EQ(ta.Samples[255], 1299 - 255);
}

TEST(Timer, TickCountsWholePeriods) {
  int64_t now = 0;
  plat::SetClockHook([&] { return now; }, 1000);
  testsupport::Override<int64_t> frequency{QpcFrequency, 1000};
  TQpcTimer t;
  TimerInit(t, 0);
  now = 77;
  EXPECT_EQ(TimerTick(t), 1);  // no period: always one
  TimerInit(t, 0.01f);         // 10 counter ticks
  now += 35;
  EXPECT_EQ(TimerTick(t), 3);
  now += 6;
  EXPECT_EQ(TimerTick(t), 1);
  plat::SetClockHook(nullptr, 0);
}
