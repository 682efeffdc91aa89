#include "core/uTime.h"

namespace selv {

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the frame clock, advanced by the shell once a frame and read by every animation
float TimeFactor = 1.0f;
float TimeFactorSq = 1.0f;
int32_t FrameCounter = 0;
float TotalTime = 0.0f;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

}  // namespace selv
