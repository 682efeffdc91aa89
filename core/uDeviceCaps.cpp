#include "core/uDeviceCaps.h"

namespace selv {

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): what the opened device can do, read by every texture load
TFormat TextureFormat = FMT_UNKNOWN;
uint8_t CapsSquareOnly = 0;
uint8_t CapsMirror = 0;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

}  // namespace selv
