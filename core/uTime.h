#pragma once
#include <cstdint>

// Frame timing shared by everything that moves: ticks are 1/60 s.
namespace selv {

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the frame clock, advanced by the shell once a frame and read by every animation
extern float TimeFactor;      // smoothed frame length in ticks; 1 at 60 frames per second
extern float TimeFactorSq;    // TimeFactor squared
extern int32_t FrameCounter;  // frames since start
extern float TotalTime;       // sum of TimeFactor over all frames
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

}  // namespace selv
