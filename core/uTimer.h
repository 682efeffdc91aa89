#pragma once
#include <cstdint>

// Performance-counter timing: the frame-stamp history and the period ticker.
namespace selv {

extern int64_t QpcFrequency;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the performance counter's frequency, read once; tests set their own

struct TQpcTimer {
  int64_t LastCount = 0;
  float Period = 0;  // counter ticks; 0 = none
  float Accum = 0;
};

void TimerInit(TQpcTimer& t, float seconds);
void TimerSetPeriod(TQpcTimer& t, float seconds);
int32_t TimerTick(TQpcTimer& t);

class TTimeArray {
 public:
  int64_t Samples[256] = {};
  int32_t Count = 0;
  void Mark();
  void MarkAt(int64_t counter);
  float AverageInterval(int32_t n) const;
};

// A gap between two frames longer than this is a machine that stood still (stopped, suspended),
// never a real frame: timing restarts there as on activation, so the gap costs no game time.
constexpr float kFrameStallSeconds = 0.5f;

// The smoothed frame length: factor += (a x 60 - factor) x 0.12, a in seconds.
float NextTimeFactor(float factor, float averageInterval);

}  // namespace selv
