#include "core/uDeviceCaps.h"

namespace selv {

TFormat TextureFormat = FMT_UNKNOWN;
uint8_t CapsSquareOnly = 0;
uint8_t CapsMirror = 0;

}  // namespace selv
