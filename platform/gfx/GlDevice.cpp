#include "platform/gfx/GlDevice.h"

namespace plat::gfx {

Object* CreateGlObject() { return nullptr; }

}  // namespace plat::gfx
