#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/gfx/Pacer.h"

using plat::gfx::Pacer;

namespace {

// A fake clock that only sleeping and swapping move on.
struct FakeTime {
  double now = 100.0;
  std::vector<double> sleeps;
  Pacer Make(double hz, bool swapWaits) {
    return Pacer(hz, swapWaits, [this] { return now; }, [this](double s) {
      sleeps.push_back(s);
      now += s;
    });
  }
};

// One present: the frame's own work, then the swap (which may block until the next retrace).
void Present(Pacer& p, FakeTime& t, double work, double swapCost) {
  t.now += work;
  p.BeforeSwap();
  t.now += swapCost;
  p.AfterSwap();
}

}  // namespace

TEST(Pacer, WithoutSwapControlPresentsLandOnTheRefreshCadence) {
  struct Case {
    double hz, period;
  } cases[] = {{60, 1.0 / 60}, {0, 1.0 / 60}, {75, 1.0 / 75}};  // 0: the display reports no rate
  for (const Case& c : cases) {
    FakeTime t;
    Pacer p = t.Make(c.hz, false);
    EXPECT_TRUE(p.Pacing());
    EXPECT_DOUBLE_EQ(p.Period(), c.period);
    std::vector<double> swaps;
    for (int i = 0; i < 20; ++i) {
      Present(p, t, 0.002, 0.0005);
      swaps.push_back(t.now);
    }
    // From the second present on, one period apart however short the frame's work is.
    for (size_t i = 2; i < swaps.size(); ++i) EXPECT_NEAR(swaps[i] - swaps[i - 1], c.period, 1e-9) << c.hz;
    EXPECT_EQ(t.sleeps.size(), 19u);
  }
}

TEST(Pacer, ASwapThatWaitsForTheRetraceIsNeverSleptOn) {
  FakeTime t;
  Pacer p = t.Make(60, true);
  // The swap blocks until the next retrace: 3 ms of work, 13.7 ms of waiting.
  for (int i = 0; i < 100; ++i) Present(p, t, 0.003, 1.0 / 60 - 0.003);
  EXPECT_FALSE(p.Pacing());
  EXPECT_TRUE(t.sleeps.empty());
  // A slow frame renders slower than the display and is not slept on either.
  for (int i = 0; i < 20; ++i) Present(p, t, 0.030, 0.0);
  EXPECT_FALSE(p.Pacing());
  EXPECT_TRUE(t.sleeps.empty());
}

TEST(Pacer, SwapsThatDoNotWaitStartPacingAfterARunOfThem) {
  FakeTime t;
  Pacer p = t.Make(60, true);
  // A few fast swaps between waiting ones (a queue draining after a stall) do not count.
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < Pacer::kFastSwapsToPace - 1; ++i) Present(p, t, 0.001, 0.0);
    Present(p, t, 1.0 / 60, 0.0);
  }
  EXPECT_FALSE(p.Pacing());
  // The driver ignores the interval: pacing starts after the run, and the cadence holds.
  for (int i = 0; i <= Pacer::kFastSwapsToPace; ++i) Present(p, t, 0.001, 0.0);
  EXPECT_TRUE(p.Pacing());
  double last = t.now;
  for (int i = 0; i < 10; ++i) {
    Present(p, t, 0.001, 0.0);
    EXPECT_NEAR(t.now - last, 1.0 / 60, 1e-9);
    last = t.now;
  }
}

TEST(Pacer, ALateFrameIsCaughtUpWithAndAStallRestartsTheCadence) {
  FakeTime t;
  Pacer p = t.Make(60, false);
  const double period = 1.0 / 60;
  for (int i = 0; i < 5; ++i) Present(p, t, 0.001, 0.0);
  // A frame that takes two and a half periods: it and the next go out without sleeping, and
  // the one after is back on the old cadence, three periods on.
  double onCadence = t.now + 3 * period;
  size_t sleeps = t.sleeps.size();
  Present(p, t, 2.5 * period, 0.0);
  Present(p, t, 0.001, 0.0);
  EXPECT_EQ(t.sleeps.size(), sleeps);
  Present(p, t, 0.001, 0.0);
  EXPECT_EQ(t.sleeps.size(), sleeps + 1);
  EXPECT_NEAR(t.now, onCadence, 1e-9);
  // Half a second late (the inactive window's pass): presented at once, then a period apart.
  t.now += 0.5;
  sleeps = t.sleeps.size();
  Present(p, t, 0.001, 0.0);
  EXPECT_EQ(t.sleeps.size(), sleeps);
  double start = t.now;
  Present(p, t, 0.001, 0.0);
  EXPECT_NEAR(t.now - start, 1.0 / 60, 1e-9);
  // A new display rate starts a new cadence at that rate.
  p.SetRefreshRate(50);
  Present(p, t, 0.001, 0.0);
  start = t.now;
  Present(p, t, 0.001, 0.0);
  EXPECT_NEAR(t.now - start, 1.0 / 50, 1e-9);
}

TEST(Pacer, TheTestSettingTurnsPacingOff) {
  struct Case {
    const char* value;
    bool enabled;
  } cases[] = {{nullptr, true}, {"", true}, {"0", true}, {"1", false}, {"yes", false}};
  for (const Case& c : cases) {
    if (c.value)
      setenv("SELV_NO_PACING", c.value, 1);
    else
      unsetenv("SELV_NO_PACING");
    EXPECT_EQ(Pacer::Enabled(), c.enabled) << (c.value ? c.value : "(unset)");
  }
  unsetenv("SELV_NO_PACING");
}

// A present that shows nothing new sleeps to the refresh its swap would have waited for, paced
// or not, so that a still screen keeps the display's cadence without swapping; a swap that waits
// is not taken for one that does not when it comes right after such a wait.
TEST(Pacer, APresentWithoutASwapSleepsToTheNextRefresh) {
  for (bool swapWaits : {false, true}) {
    FakeTime t;
    Pacer p = t.Make(60, swapWaits);
    const double period = 1.0 / 60;
    for (int i = 0; i < 3; ++i) Present(p, t, 0.002, swapWaits ? period - 0.002 : 0.0005);
    std::vector<double> shown;
    for (int i = 0; i < 10; ++i) {
      t.now += 0.001;
      p.WaitInsteadOfSwap();
      shown.push_back(t.now);
    }
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_NEAR(shown[i] - shown[i - 1], period, 1e-9) << swapWaits;
    // After a stall the cadence starts anew from its end, without catching up.
    t.now += 1.0;
    const double before = t.now;
    p.WaitInsteadOfSwap();
    const double first = t.now;
    p.WaitInsteadOfSwap();
    EXPECT_LE(first - before, period + 1e-9) << swapWaits;
    EXPECT_NEAR(t.now - first, period, 1e-9) << swapWaits;
    if (swapWaits) {
      // A waiting swap right after a wait returns sooner than a period after the last swap.
      for (int i = 0; i < 2 * Pacer::kFastSwapsToPace; ++i) {
        p.WaitInsteadOfSwap();
        Present(p, t, 0.002, 0.004);
      }
      EXPECT_FALSE(p.Pacing());
    }
  }
}
