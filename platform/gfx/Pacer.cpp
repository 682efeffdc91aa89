#include "platform/gfx/Pacer.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace plat::gfx {

namespace {
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
void SleepSeconds(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }
}  // namespace

Pacer::Pacer(double refreshHz, bool swapWaits, Clock clock, Sleeper sleeper)
    : clock_(clock ? std::move(clock) : Clock(SteadySeconds)),
      sleep_(sleeper ? std::move(sleeper) : Sleeper(SleepSeconds)),
      pacing_(!swapWaits) {
  SetRefreshRate(refreshHz);
}

bool Pacer::Enabled() {
  const char* v = std::getenv("SELV_NO_PACING");
  return !v || !*v || (v[0] == '0' && !v[1]);
}

void Pacer::SetRefreshRate(double refreshHz) {
  period_ = 1.0 / (refreshHz > 0 ? refreshHz : 60.0);
  next_ = -1;
  lastSwap_ = -1;
  refresh_ = -1;
  fastSwaps_ = 0;
}

void Pacer::BeforeSwap() {
  if (!pacing_) return;
  const double now = clock_();
  // A frame or two late (a busy machine): the cadence is kept, so the presents after it come
  // without sleeping until they are back on it. First paced frame, or later than that (a
  // stall, the inactive window's slow pass): the cadence starts from now instead of rushing.
  if (next_ < 0 || now > next_ + kCatchUpFrames * period_) {
    next_ = now;
    return;
  }
  if (now < next_) sleep_(next_ - now);
}

void Pacer::AfterSwap() {
  const double now = clock_();
  refresh_ = now;
  if (pacing_) {
    next_ += period_;
    return;
  }
  // A swap that waits for the retrace never returns much sooner than a refresh after the last.
  if (lastSwap_ >= 0 && now - lastSwap_ < 0.75 * period_) {
    if (++fastSwaps_ >= kFastSwapsToPace) {
      pacing_ = true;
      next_ = now + period_;
    }
  } else {
    fastSwaps_ = 0;
  }
  lastSwap_ = now;
}

void Pacer::WaitInsteadOfSwap() {
  if (pacing_) {
    BeforeSwap();
    next_ += period_;
    return;
  }
  const double now = clock_();
  // The next refresh on the cadence of the last one seen; after a stall, one period from now.
  double due = refresh_ + period_;
  if (refresh_ < 0 || now > due + kCatchUpFrames * period_) {
    due = now + period_;
  } else {
    while (due <= now) due += period_;
  }
  sleep_(due - now);
  refresh_ = due;
  lastSwap_ = -1;  // a swap right after this one returns early without saying the driver does not wait
}

}  // namespace plat::gfx
