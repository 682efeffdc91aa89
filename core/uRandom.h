#pragma once
#include <cstdint>

// The program's one random generator: a 32-bit linear congruential generator.
namespace selv {

extern uint32_t RandSeed;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the program's one random generator; tests set its seed

void Randomize();                 // seed from the clock
void SetRandSeed(uint32_t seed);
int32_t Random(int32_t range);    // 0 .. range-1 (0 for range <= 0)
double RandomFloat();             // 0 <= x < 1

}  // namespace selv
