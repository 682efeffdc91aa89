#pragma once
#include <SDL.h>

#include "platform/gfx/Device.h"
#include "platform/gfx/GlApi.h"
#include "platform/gfx/GlDevice.h"

// Between the GL object and the device it makes.
namespace plat::gfx {

// A device on the window's current context (which it then owns) and the entry points loaded in
// it; none when the device cannot start.
Device* MakeGlDevice(const PresentParams& pp, SDL_Window* win, SDL_GLContext ctx, const GlApi& api,
                     const GlDeviceOptions& options);

}  // namespace plat::gfx
