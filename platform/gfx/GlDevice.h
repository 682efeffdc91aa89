#pragma once
#include "platform/gfx/Device.h"

// The OpenGL 2.1 compatibility-profile back-end on an SDL2 window.
namespace plat::gfx {

// Starts SDL video when needed; none when it cannot start.
Object* CreateGlObject();

}  // namespace plat::gfx
