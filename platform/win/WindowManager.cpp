/*
 * Asks the X server, through SDL's own connection, whether a window manager runs and how wide its
 * frame around a window is, and gets a window mapped within a time limit. To show a window,
 * ShowWithin has MapWithin poll the server and turns to SDL only once the window is mapped. The
 * frame that FrameExtents reads is what KeepInside needs to fit a client area into the work area,
 * by arithmetic alone. On a driver other than X11 both queries return false and ShowWithin leaves
 * the showing to SDL.
 */
#include "platform/win/WindowManager.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/win/EndSignals.h"

namespace plat {

namespace {
// A map request asked again after this long unanswered.
constexpr int kAskAgainMs = 500;
}  // namespace

// False also when the window is not on X11, so a caller then goes on as if a manager were there.
bool NoWindowManager(void* sdlWindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  Display* d = info.info.x11.display;
  Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  // The manager's check window names itself in the same property.
  auto checkWindow = [&](::Window of, ::Window& out) {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, left = 0;
    unsigned char* data = nullptr;
    bool ok = XGetWindowProperty(d, of, check, 0, 1, False, XA_WINDOW, &type, &format, &n, &left, &data) == Success &&
              type == XA_WINDOW && format == 32 && n == 1 && data;
    if (ok) out = *reinterpret_cast<::Window*>(data);
    if (data) XFree(data);
    return ok;
  };
  ::Window wm = 0, self = 0;
  if (!checkWindow(DefaultRootWindow(d), wm)) return true;
  // A stale property left by a manager that has gone names a window that no longer answers.
  XErrorHandler old = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  bool alive = checkWindow(wm, self) && self == wm;
  // Xlib's error handler is shared by the whole process and its default one exits. Pending errors
  // are drawn in here, before the old handler is put back.
  XSync(d, False);
  XSetErrorHandler(old);
  return !alive;
}

// On false, frame is left untouched.
bool FrameExtents(void* sdlWindow, FrameSize& frame) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  Display* d = info.info.x11.display;
  const ::Window xw = info.info.x11.window;
  const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
  auto read = [&] {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, rest = 0;
    unsigned char* data = nullptr;
    const bool ok = XGetWindowProperty(d, xw, extents, 0, 4, False, XA_CARDINAL, &type, &format, &n, &rest, &data) ==
                        Success &&
                    type == XA_CARDINAL && format == 32 && n == 4 && data;
    if (ok) {
      // Xlib hands over format 32 data as an array of long, even where long has 64 bits. The order
      // is left, right, top, bottom.
      const auto* v = reinterpret_cast<const long*>(data);
      frame.left = static_cast<int>(v[0]), frame.right = static_cast<int>(v[1]), frame.top = static_cast<int>(v[2]),
      frame.bottom = static_cast<int>(v[3]);
    }
    if (data) XFree(data);
    return ok;
  };
  if (read()) return true;
  if (NoWindowManager(sdlWindow)) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = xw;
  e.xclient.message_type = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
  e.xclient.format = 32;
  // The manager answers by setting the property on the window, so it is polled, for about 250 ms
  // (25 times 10 ms).
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  for (int i = 0; i < 25; ++i) {
    XSync(d, False);
    if (read()) return true;
    SDL_Delay(10);
  }
  return false;
}

// Example: work area 1920x1080 at 0,0, frame top 30 and client 1600x1200 give maxH 1050 and s
// 0.875, so the client becomes 1400x1050 with y at 30.
ScreenBox KeepInside(const ScreenBox& work, const FrameSize& frame, const ScreenBox& client) {
  const int maxW = work.w - frame.left - frame.right, maxH = work.h - frame.top - frame.bottom;
  if (maxW <= 0 || maxH <= 0) return client;
  int nw = client.w, nh = client.h;
  if (client.w > maxW || client.h > maxH) {
    // Scaled down with its aspect kept; the picture is letterboxed into it as into any size.
    const double s = std::min(static_cast<double>(maxW) / client.w, static_cast<double>(maxH) / client.h);
    nw = std::clamp(static_cast<int>(client.w * s), 1, maxW);
    nh = std::clamp(static_cast<int>(client.h * s), 1, maxH);
  }
  // Since nw and nh never exceed maxW and maxH, each lower bound stays at or below its upper one,
  // as std::clamp requires.
  return {std::clamp(client.x, work.x + frame.left, work.x + work.w - frame.right - nw),
          std::clamp(client.y, work.y + frame.top, work.y + work.h - frame.bottom - nh), nw, nh};
}

// With limitMs 0 it asks once, checks once and returns without sleeping.
bool MapWithin(Display* d, ::Window window, int limitMs, int againMs) {
  using Clock = std::chrono::steady_clock;
  auto mapped = [&] {
    XWindowAttributes a;
    return XGetWindowAttributes(d, window, &a) != 0 && a.map_state != IsUnmapped;
  };
  XMapRaised(d, window);
  const auto start = Clock::now();
  auto asked = start;
  while (!mapped()) {
    // The program is ending: the window need not be shown.
    if (EndSignalled()) return false;
    const auto now = Clock::now();
    if (now - start >= std::chrono::milliseconds(limitMs)) return false;
    if (now - asked >= std::chrono::milliseconds(againMs)) {
      XMapRaised(d, window);
      asked = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

bool ShowWithin(void* sdlWindow, int limitMs) {
  auto* w = static_cast<SDL_Window*>(sdlWindow);
  if (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) return true;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11 &&
      !MapWithin(info.info.x11.display, info.info.x11.window, limitMs, kAskAgainMs))
    return false;
  // Mapped by now, so SDL marks it shown without a wait of its own.
  SDL_ShowWindow(w);
  return true;
}

}  // namespace plat
