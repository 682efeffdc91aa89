/*
 * Reads back what the X server really shows of an SDL window, and draws on that window behind
 * SDL's back. Both entry points first get the X display and window from SDL, and do nothing more
 * if the window is not an X one. Reading waits for the server, checks the stacking order, copies
 * the pixels and checks the stacking again; an empty result means that no trustworthy picture
 * could be had, not that the window is black.
 */
#include "tests/platform/WindowImage.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testsupport {

namespace {

// SDL compares the version in the struct with its own, so it must be filled in before the query.
// The outputs are set on success alone.
bool X11Of(void* sdlWindow, Display*& dpy, ::Window& win) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) || info.subsystem != SDL_SYSWM_X11) return false;
  dpy = info.info.x11.display;
  win = info.info.x11.window;
  return true;
}

// Whether a window of another program (or test) lies over the top-level window, where the X server
// shows that window's pixels instead of its own.
bool Covered(Display* dpy, ::Window win) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  XWindowAttributes mine;
  // A failed query counts as covered, so the caller gets no picture rather than a doubtful one.
  if (!XGetWindowAttributes(dpy, win, &mine) || !XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n))
    return true;
  // Windows listed before this one lie below it and cannot hide it. If it is not a direct child of
  // the root, it is never met, "above" stays false and the answer is covered.
  bool above = false, covered = false;
  for (unsigned int i = 0; i < n && !covered; ++i) {  // bottom first
    if (children[i] == win) {
      above = true;
      continue;
    }
    XWindowAttributes a;
    if (!above || !XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable) continue;
    // Edges that merely touch do not overlap: a window at x 100 beside one spanning 0 to 100 fails
    // the strict comparison.
    covered = a.x < mine.x + mine.width && mine.x < a.x + a.width && a.y < mine.y + mine.height && mine.y < a.y + a.height;
  }
  if (children) XFree(children);
  return covered || !above;
}

}  // namespace

std::vector<uint32_t> WindowImage(void* sdlWindow, int w, int h) {
  Display* dpy = nullptr;
  ::Window win = 0;
  if (!X11Of(sdlWindow, dpy, win)) return {};
  XSync(dpy, False);
  if (Covered(dpy, win)) return {};
  XImage* img = XGetImage(dpy, win, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!img) return {};
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = XGetPixel(img, x, y) & 0xFFFFFFu;
  XDestroyImage(img);
  // Another window may have been raised while the pixels were being copied, so the first check
  // alone does not vouch for them.
  if (Covered(dpy, win)) return {};
  return px;
}

void SpoilWindow(void* sdlWindow, int x, int y, int w, int h, uint32_t rgb) {
  Display* dpy = nullptr;
  ::Window win = 0;
  if (!X11Of(sdlWindow, dpy, win)) return;
  GC gc = XCreateGC(dpy, win, 0, nullptr);
  XSetForeground(dpy, gc, rgb);
  XFillRectangle(dpy, win, gc, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
  XFreeGC(dpy, gc);
  // Waits until the server has carried out the fill, so a caller that reads the window next sees
  // it.
  XSync(dpy, False);
}

}  // namespace testsupport
