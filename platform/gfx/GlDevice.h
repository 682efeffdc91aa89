#pragma once
#include "platform/gfx/Device.h"
#include "platform/gfx/GlApi.h"
#include "platform/gfx/GlDeviceMake.h"

// The OpenGL 2.1 compatibility-profile back-end on an SDL2 window.
namespace plat::gfx {

// Starts SDL video when needed; none when it cannot start. Without options its devices take
// GlDeviceOptions::FromEnvironment().
Object* CreateGlObject();
Object* CreateGlObject(const GlDeviceOptions& options);

// What the last present of a GL device drew: frames are held until Present, which draws only
// the boxes of the picture that differ from the frame before, where the picture they are drawn
// over is kept.
struct GlFrameStats {
  bool window = false;      // drawn straight into the window, else into the off-screen target
  bool whole = false;       // every command was drawn over the whole picture
  int boxes = 0;            // boxes drawn when not whole
  uint64_t pixels = 0;      // picture pixels the boxes (or the whole frame) hold
  bool held = false;        // the frame's commands were held (else drawn as they came)
  uint64_t swaps = 0;       // swaps the device has made so far
  uint64_t copies = 0;      // presents shown by copying boxes into the window, so far
};
// The figures of a device made by CreateGlObject's object; zeros for any other device.
GlFrameStats LastFrameStats(Device* device);
// The GL calls and draws a device made by CreateGlObject's object has sent; zeros for any other.
// SELV_GL_COUNT=<file> logs them for every 60 frames (GlCountLog).
GlCounts GlCallCounts(Device* device);

}  // namespace plat::gfx
