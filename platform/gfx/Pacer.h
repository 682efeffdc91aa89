#pragma once
#include <functional>

// Paces presents to the display's refresh rate where the swap itself does not wait for the
// retrace (no swap control, a virtual display, a driver that ignores the interval): the device
// sleeps until each frame's deadline instead of running as fast as it can.
namespace plat::gfx {

class Pacer {
 public:
  using Clock = std::function<double()>;             // monotonic seconds
  using Sleeper = std::function<void(double seconds)>;

  // refreshHz <= 0 stands for a display that reports no rate (60 Hz is taken). swapWaits: the
  // driver accepted a swap interval of 1; pacing then starts only once swaps are seen to return
  // faster than the display refreshes.
  Pacer(double refreshHz, bool swapWaits, Clock clock = {}, Sleeper sleeper = {});

  // A new display rate (after a mode switch); the cadence starts anew.
  void SetRefreshRate(double refreshHz);
  // Before the swap: sleeps until this frame's deadline when pacing.
  void BeforeSwap();
  // After the swap: notices swaps that did not wait and moves the deadline on.
  void AfterSwap();
  // In place of a swap (a present that shows nothing new, or one shown by copying boxes into the
  // window, which does not wait): sleeps until the refresh the swap would have waited for (the
  // next deadline when pacing, else the next refresh after the last swap's).
  void WaitInsteadOfSwap();

  bool Pacing() const { return pacing_; }
  double Period() const { return period_; }

  // How many frames late a present may be and still be caught up with.
  static constexpr int kCatchUpFrames = 2;
  // Swaps seen returning this much faster than a refresh, in a row, before pacing starts.
  static constexpr int kFastSwapsToPace = 8;
  // False when the test-only setting SELV_NO_PACING is set (to anything but empty or "0"): presents
  // neither wait for the retrace nor sleep (whole-program tests that count frames).
  static bool Enabled();

 private:
  Clock clock_;
  Sleeper sleep_;
  double period_ = 1.0 / 60;
  bool pacing_ = false;
  double next_ = -1;      // deadline of the next present; < 0: none yet
  double lastSwap_ = -1;  // when the last swap returned; < 0: none yet
  double refresh_ = -1;   // a refresh seen (a swap that waited returned) or waited for; < 0: none
  int fastSwaps_ = 0;
};

}  // namespace plat::gfx
