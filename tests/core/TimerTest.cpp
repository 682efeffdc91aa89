#include <gtest/gtest.h>

#include "core/uTimer.h"
#include "platform/win/Sys.h"

using namespace selv;

namespace {
// Runs frames at a fixed counter step through the stamp history and returns the final factor.
float Settle(int64_t step, int frames, float start = 1.0f) {
  TTimeArray ta;
  int64_t now = 1000000;
  float tf = start;
  for (int i = 0; i < frames; ++i) {
    ta.MarkAt(now);
    tf = NextTimeFactor(tf, ta.AverageInterval(3));
    now += step;
  }
  return tf;
}
}  // namespace

TEST(Timer, TimeFactorSettlesAtFrameRate) {
  QpcFrequency = 1000000;
  struct Case {
    int64_t step;
    float expect;
  } cases[] = {{1000000 / 30, 2.0f}, {1000000 / 120, 0.5f}, {1000000 / 60, 1.0f}};
  for (const auto& c : cases) EXPECT_NEAR(Settle(c.step, 300), c.expect, 0.01f) << c.step;
  // First frame after a reset: one stamp, a = 0, the factor shrinks by 12 %.
  EXPECT_FLOAT_EQ(Settle(1000000 / 60, 1), 0.88f);
}

TEST(Timer, ClockSteppingBackGivesZeroInterval) {
  QpcFrequency = 1000;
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
  QpcFrequency = 1000;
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
  QpcFrequency = 0;
}
