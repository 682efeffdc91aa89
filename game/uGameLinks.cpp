#include "game/uGameLinks.h"

namespace selv {

TGameLinks GameLinks;

}  // namespace selv
