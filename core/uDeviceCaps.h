#pragma once
#include <cstdint>

#include "core/uFormats.h"

// What the device set-up chose and found; read by the texture code and the default states.
namespace selv {

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): what the opened device can do, read by every texture load
extern TFormat TextureFormat;   // format of every texture the program creates; FMT_UNKNOWN until chosen
extern uint8_t CapsSquareOnly;  // textures must be square
extern uint8_t CapsMirror;      // mirror texture addressing is available
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

}  // namespace selv
