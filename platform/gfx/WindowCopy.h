#pragma once
#include <vector>

#include "platform/gfx/PixelBox.h"

// Boxes of the window's back buffer copied into the window (GLX_MESA_copy_sub_buffer), leaving
// the back buffer as it is. Where the swap copies the whole back buffer into the window (a
// renderer on the CPU), a frame that changed a few boxes then costs the X server only those.
namespace plat::gfx {

class WindowCopy {
 public:
  // With the window's GLX context current: whether its drawable takes copies of boxes.
  bool Find();
  // Copies the boxes (window pixels, rows top down) of the back buffer of a window `height`
  // pixels high into it; each is one request to the X server.
  void Copy(const std::vector<PixelBox>& boxes, int height) const;
  // The size the X server gives the current GLX drawable now; false without one.
  static bool ServerSize(int& w, int& h);

 private:
  using CopyFn = void (*)(void* display, unsigned long drawable, int x, int y, int w, int h);
  CopyFn copy_ = nullptr;
  void* display_ = nullptr;
  unsigned long drawable_ = 0;
};

}  // namespace plat::gfx
