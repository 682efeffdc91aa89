#pragma once
#include <cstdint>

#include "core/uFormats.h"

// What the device set-up chose and found; read by the texture code and the default states.
namespace selv {

extern TFormat TextureFormat;   // format of every texture the program creates; FMT_UNKNOWN until chosen
extern uint8_t CapsSquareOnly;  // textures must be square
extern uint8_t CapsMirror;      // mirror texture addressing is available

}  // namespace selv
