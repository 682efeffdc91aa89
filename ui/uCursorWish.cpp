#include "ui/uCursorWish.h"

namespace selv {

TCursorKind RequestedCursor = ckNormal;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the cursor asked for this frame, read by the cursor object after the screens have updated

}  // namespace selv
