/*
 * Turns readings of the performance counter into elapsed periods, average intervals and a smoothed
 * frame factor. A timer's period is held in counter ticks, so TimerInit has to stamp LastCount
 * before the first TimerTick measures from it. Conversions between ticks and seconds share one
 * cached frequency.
 */
#include "core/uTimer.h"

#include <cstring>

#include "platform/win/Sys.h"

namespace selv {

int64_t QpcFrequency = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the performance counter's frequency, read once; tests set their own

static int64_t Frequency() {
  if (QpcFrequency <= 0) QpcFrequency = plat::PerformanceFrequency();
  return QpcFrequency > 0 ? QpcFrequency : 1;
}

void TimerSetPeriod(TQpcTimer& t, float seconds) { t.Period = static_cast<float>(Frequency() * static_cast<double>(seconds)); }

void TimerInit(TQpcTimer& t, float seconds) {
  t.LastCount = plat::PerformanceCounter();
  TimerSetPeriod(t, seconds);
  t.Accum = 0;
}

int32_t TimerTick(TQpcTimer& t) {
  int64_t now = plat::PerformanceCounter();
  t.Accum = static_cast<float>(t.Accum + static_cast<double>(now - t.LastCount));
  t.LastCount = now;
  if (t.Period == 0) return 1;
  int32_t n = 0;
  // The remainder carries over to the next call: 250 ticks against a period of 100 return 2 and
  // leave 50.
  while (t.Accum > t.Period) {
    t.Accum -= t.Period;
    ++n;
  }
  return n;
}

void TTimeArray::Mark() { MarkAt(plat::PerformanceCounter()); }

void TTimeArray::MarkAt(int64_t counter) {
  std::memmove(&Samples[1], &Samples[0], sizeof(int64_t) * 255);
  Samples[0] = counter;
  if (Count < 256) ++Count;
}

float TTimeArray::AverageInterval(int32_t n) const {
  // Averaging k intervals takes k + 1 stamps, so 4 stamps give at most 3 intervals.
  int32_t k = Count - 1 < n - 1 ? Count - 1 : n - 1;
  if (k <= 0) return 0;
  int64_t sum = Samples[0] - Samples[k];
  if (sum < 0) sum = 0;
  return static_cast<float>(static_cast<double>(sum) / k / Frequency());
}

float NextTimeFactor(float factor, float a) {
  long double f = factor;
  return static_cast<float>(f + (static_cast<long double>(a) * 60 - f) * 0.12L);
}

}  // namespace selv
