#include "core/uRandom.h"

#include <chrono>
#include <cstdlib>

namespace selv {

uint32_t RandSeed = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the program's one random generator; tests set its seed

static uint32_t NextSeed() {
  RandSeed = RandSeed * 134775813u + 1u;
  return RandSeed;
}

void Randomize() {
  // Whole-program tests fix the seed the clock would give.
  if (const char* fixed = std::getenv("SELV_RANDOM_SEED")) {
    RandSeed = static_cast<uint32_t>(std::strtoul(fixed, nullptr, 10));
    return;
  }
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  RandSeed = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SetRandSeed(uint32_t seed) { RandSeed = seed; }

int32_t Random(int32_t range) {
  uint32_t s = NextSeed();
  if (range <= 0) return 0;
  return static_cast<int32_t>((static_cast<uint64_t>(s) * static_cast<uint32_t>(range)) >> 32);
}

double RandomFloat() { return static_cast<double>(NextSeed()) / 4294967296.0; }

}  // namespace selv
