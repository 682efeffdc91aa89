#pragma once
#include <SDL.h>

#include <functional>

#include "platform/gfx/Device.h"
#include "platform/gfx/GlApi.h"

// Between the GL object and the device it makes: how it holds frames, and the making.
namespace plat::gfx {

// How the devices of a GL object hold frames.
enum class FrameHolding {
  kWhereKept,   // where the picture drawn over is kept, as a swap is seen to do with the back buffer
  kAlways,      // the window's back buffer taken as kept through a swap
  kScaledOnly,  // the window's back buffer taken as lost in a swap: only scaled frames are held
};
struct GlDeviceOptions {
  FrameHolding holding = FrameHolding::kWhereKept;
  bool wholeFrames = false;  // every held frame drawn whole (in the same target), for comparison
  // Tests: runs after each step of the probe of what a swap does with the window's back buffer.
  std::function<void(int step)> afterProbeStep;
  // The defaults, with wholeFrames set by SELV_GL_WHOLE_FRAMES=1.
  static GlDeviceOptions FromEnvironment();
};

// A device on the window's current context (which it then owns) and the entry points loaded in
// it; none when the device cannot start.
Device* MakeGlDevice(const PresentParams& pp, SDL_Window* win, SDL_GLContext ctx, const GlApi& api,
                     const GlDeviceOptions& options);

}  // namespace plat::gfx
