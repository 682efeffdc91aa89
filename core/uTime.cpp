#include "core/uTime.h"

namespace selv {

float TimeFactor = 1.0f;
float TimeFactorSq = 1.0f;
int32_t FrameCounter = 0;
float TotalTime = 0.0f;

}  // namespace selv
