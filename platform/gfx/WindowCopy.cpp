/*
 * Copies changed boxes from a window's back buffer to its front through a GLX extension. Find
 * records the entry point, display and drawable current at that moment, and Copy works from those
 * three, so it must follow a successful Find. ServerSize keeps no state and asks about whichever
 * drawable is current when called.
 */
#include "platform/gfx/WindowCopy.h"

#include <GL/glx.h>

#include <cstring>

namespace plat::gfx {

namespace {

// Matches whole words only: a bare strstr would also accept a name that merely begins a longer
// one.
bool HasWord(const char* list, const char* word) {
  if (!list) return false;
  const size_t n = std::strlen(word);
  for (const char* p = list; (p = std::strstr(p, word)) != nullptr; p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

}  // namespace

bool WindowCopy::Find() {
  // Cleared first, so a failed Find leaves Copy doing nothing even after an earlier success.
  copy_ = nullptr;
  // No GLX context current (an EGL one, another video driver): nothing is copied.
  Display* dpy = glXGetCurrentDisplay();
  const GLXDrawable drawable = glXGetCurrentDrawable();
  if (!dpy || !drawable || !glXGetCurrentContext()) return false;
  if (!HasWord(glXQueryExtensionsString(dpy, DefaultScreen(dpy)), "GLX_MESA_copy_sub_buffer")) return false;
  using Fn = void (*)(Display*, GLXDrawable, int, int, int, int);
  // A non-null address does not prove support, which is why the extension list is checked first.
  auto fn = reinterpret_cast<Fn>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
  if (!fn) return false;
  copy_ = reinterpret_cast<CopyFn>(fn);
  display_ = dpy;
  drawable_ = drawable;
  return true;
}

bool WindowCopy::ServerSize(int& w, int& h) {
  Display* dpy = glXGetCurrentDisplay();
  const GLXDrawable drawable = glXGetCurrentDrawable();
  if (!dpy || !drawable) return false;
  ::Window root = 0;
  int x = 0, y = 0;
  unsigned int dw = 0, dh = 0, border = 0, depth = 0;
  if (!XGetGeometry(dpy, drawable, &root, &x, &y, &dw, &dh, &border, &depth)) return false;
  w = static_cast<int>(dw), h = static_cast<int>(dh);
  return true;
}

void WindowCopy::Copy(const std::vector<PixelBox>& boxes, int height) const {
  if (!copy_) return;
  using Fn = void (*)(Display*, GLXDrawable, int, int, int, int);
  // Box corners are inclusive, hence the + 1 below: in a window 100 high, rows 10 to 19 give y =
  // 100 - 1 - 19 = 80 and a height of 10.
  auto fn = reinterpret_cast<Fn>(copy_);
  // GLX counts the window's rows bottom up.
  for (const PixelBox& b : boxes)
    if (!b.Empty()) fn(static_cast<Display*>(display_), drawable_, b.x0, height - 1 - b.y1, b.x1 - b.x0 + 1, b.y1 - b.y0 + 1);
}

}  // namespace plat::gfx
