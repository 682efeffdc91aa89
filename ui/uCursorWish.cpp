#include "ui/uCursorWish.h"

namespace selv {

TCursorKind RequestedCursor = ckNormal;

}  // namespace selv
