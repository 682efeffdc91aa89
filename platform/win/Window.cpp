#include "platform/win/Window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <signal.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace plat {

namespace {
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the state of the one message loop: posted messages, the main window, the video subsystem, the end signal
std::deque<Msg> g_posted;
Window* g_main = nullptr;
bool g_videoUp = false;
volatile std::sig_atomic_t g_endSignal = 0;
bool g_endDelivered = false;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

void OnEndSignal(int) { g_endSignal = 1; }
}  // namespace

void CatchEndSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnEndSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &sa, nullptr);
}

bool EndSignalled() { return g_endSignal != 0; }

void NoteEndSignal() { g_endSignal = 1; }

void LeaveEndSignalsToTheSystem() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  for (int s : {SIGTERM, SIGINT, SIGHUP}) std::signal(s, SIG_DFL);
}

bool InitVideo() {
  if (g_videoUp) return true;
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return false;
  g_videoUp = true;
  return true;
}

void QuitVideo() {
  if (!g_videoUp) return;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
  g_videoUp = false;
}

DisplayMode DesktopMode() {
  DisplayMode d;
  SDL_DisplayMode m;
  if (g_videoUp && SDL_GetDesktopDisplayMode(0, &m) == 0) {
    d.Width = m.w;
    d.Height = m.h;
    d.RefreshRate = m.refresh_rate;
    d.BitsPerPixel = static_cast<int32_t>(SDL_BITSPERPIXEL(m.format));
  }
  return d;
}

Window* MainWindow() { return g_main; }

Window::~Window() { Destroy(); }

bool Window::Create(const std::string& title, WindowStyle style, int x, int y, int w, int h, WindowProc proc) {
  if (!g_videoUp || sdl_) return false;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
  flags |= style == WindowStyle::Windowed ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_BORDERLESS;
  SDL_Window* win = SDL_CreateWindow(title.c_str(), x, y, w, h, flags);
  if (!win) return false;
  sdl_ = win;
  proc_ = std::move(proc);
  style_ = style;
  g_main = this;
  // Without a window manager no focus event arrives; the window counts as activated once shown.
  PostMessage(Msg{WM_ACTIVATEAPP, 1, 0});
  return true;
}

void Window::Destroy() {
  if (!sdl_) return;
  SDL_DestroyWindow(static_cast<SDL_Window*>(sdl_));
  sdl_ = nullptr;
  if (g_main == this) g_main = nullptr;
}

void Window::SetTitle(const std::string& title) {
  if (sdl_) SDL_SetWindowTitle(static_cast<SDL_Window*>(sdl_), title.c_str());
}

void Window::SetStyle(WindowStyle style) {
  style_ = style;
  if (!sdl_) return;
  auto* w = static_cast<SDL_Window*>(sdl_);
  SDL_SetWindowBordered(w, style == WindowStyle::Windowed ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowResizable(w, style == WindowStyle::Windowed ? SDL_TRUE : SDL_FALSE);
}

void Window::SetBounds(const Rect& r) {
  if (!sdl_) return;
  auto* w = static_cast<SDL_Window*>(sdl_);
  SDL_SetWindowPosition(w, r.Left, r.Top);
  SDL_SetWindowSize(w, r.Width(), r.Height());
  SDL_ShowWindow(w);
}

Rect Window::WindowRect() const {
  Rect r;
  if (!sdl_) return r;
  auto* w = static_cast<SDL_Window*>(sdl_);
  int x, y, cw, ch;
  SDL_GetWindowPosition(w, &x, &y);
  SDL_GetWindowSize(w, &cw, &ch);
  r = {x, y, x + cw, y + ch};
  return r;
}

Rect Window::ClientRect() const {
  Rect r;
  if (!sdl_) return r;
  int cw, ch;
  SDL_GetWindowSize(static_cast<SDL_Window*>(sdl_), &cw, &ch);
  r = {0, 0, cw, ch};
  return r;
}

void Window::SetMinimumSize(int w, int h) {
  if (sdl_) SDL_SetWindowMinimumSize(static_cast<SDL_Window*>(sdl_), w, h);
}

// True on an X display where no window manager announces itself: nobody would carry out a
// full-screen request there, so the window is placed over the display by hand.
static bool NoWindowManager(SDL_Window* w) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return false;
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
  XSync(d, False);
  XSetErrorHandler(old);
  return !alive;
}

bool Window::SetFullscreen(bool on) {
  if (!sdl_) return false;
  auto* w = static_cast<SDL_Window*>(sdl_);
  if (on && !emulatedFullscreen_ && !(SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) && NoWindowManager(w)) {
    SDL_Rect b;
    int display = SDL_GetWindowDisplayIndex(w);
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &b) != 0) return false;
    SDL_GetWindowPosition(w, &restore_.Left, &restore_.Top);
    int cw = 0, ch = 0;
    SDL_GetWindowSize(w, &cw, &ch);
    restore_.Right = restore_.Left + cw;
    restore_.Bottom = restore_.Top + ch;
    SDL_SetWindowBordered(w, SDL_FALSE);
    SDL_SetWindowPosition(w, b.x, b.y);
    SDL_SetWindowSize(w, b.w, b.h);
    SDL_RaiseWindow(w);
    emulatedFullscreen_ = true;
    return true;
  }
  if (!on && emulatedFullscreen_) {
    emulatedFullscreen_ = false;
    SDL_SetWindowPosition(w, restore_.Left, restore_.Top);
    SDL_SetWindowSize(w, restore_.Width(), restore_.Height());
    return true;
  }
  if (emulatedFullscreen_) return true;
  return SDL_SetWindowFullscreen(w, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

bool Window::IsFullscreen() const {
  return sdl_ && (emulatedFullscreen_ || (SDL_GetWindowFlags(static_cast<SDL_Window*>(sdl_)) & SDL_WINDOW_FULLSCREEN) != 0);
}

void Window::SetBackBufferSize(int w, int h) {
  bbW_ = w;
  bbH_ = h;
}

// Window coordinates to back-buffer pixels: the back buffer is letterboxed into the window.
static void MapToBackBuffer(const Window* win, int x, int y, int& bx, int& by) {
  bx = x;
  by = y;
  if (!win || !win->SdlWindow()) return;
  Rect c = win->ClientRect();
  int bw = win->BackBufferWidth(), bh = win->BackBufferHeight();
  if (bw <= 0 || bh <= 0 || c.Width() <= 0 || c.Height() <= 0 || (bw == c.Width() && bh == c.Height())) {
  } else {
    double s = std::min(static_cast<double>(c.Width()) / bw, static_cast<double>(c.Height()) / bh);
    double ox = (c.Width() - bw * s) / 2, oy = (c.Height() - bh * s) / 2;
    bx = static_cast<int>((x - ox) / s);
    by = static_cast<int>((y - oy) / s);
  }
  if (bx < 0) bx = 0;
  if (by < 0) by = 0;
  if (bx > 0xFFFF) bx = 0xFFFF;
  if (by > 0xFFFF) by = 0xFFFF;
}


uint32_t ScancodeToVirtualKey(int sc, bool numLock) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 65 + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return 49 + (sc - SDL_SCANCODE_1);
  if (sc == SDL_SCANCODE_0) return 48;
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return 112 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) {
    static const uint32_t nav[9] = {VK_END, VK_DOWN, VK_NEXT, VK_LEFT, 12, VK_RIGHT, VK_HOME, VK_UP, VK_PRIOR};
    return numLock ? 97u + static_cast<uint32_t>(sc - SDL_SCANCODE_KP_1) : nav[sc - SDL_SCANCODE_KP_1];
  }
  switch (sc) {
    case SDL_SCANCODE_KP_0: return numLock ? uint32_t{VK_NUMPAD0} : uint32_t{VK_INSERT};
    case SDL_SCANCODE_KP_PERIOD: return numLock ? VK_DECIMAL : VK_DELETE;
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_SEMICOLON: return 186;
    case SDL_SCANCODE_EQUALS: return 187;
    case SDL_SCANCODE_COMMA: return 188;
    case SDL_SCANCODE_MINUS: return 189;
    case SDL_SCANCODE_PERIOD: return 190;
    case SDL_SCANCODE_SLASH: return 191;
    case SDL_SCANCODE_GRAVE: return 192;
    case SDL_SCANCODE_LEFTBRACKET: return 219;
    case SDL_SCANCODE_BACKSLASH: return 220;
    case SDL_SCANCODE_RIGHTBRACKET: return 221;
    case SDL_SCANCODE_APOSTROPHE: return 222;
    case SDL_SCANCODE_NONUSBACKSLASH: return 226;
    default: return 0;
  }
}

bool TranslateSdlEvent(const void* evp, Msg& out) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(evp);
  Window* win = g_main;
  switch (e.type) {
    case SDL_QUIT:
      out = {WM_CLOSE, 0, 0};
      return true;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: out = {WM_CLOSE, 0, 0}; return true;
        case SDL_WINDOWEVENT_MINIMIZED: out = {WM_SIZE, SIZE_MINIMIZED, 0}; return true;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          Rect c = win ? win->ClientRect() : Rect{};
          out = {WM_SIZE, SIZE_RESTORED, MakeLParam(c.Width(), c.Height())};
          return true;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED: out = {WM_ACTIVATEAPP, 1, 0}; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: out = {WM_ACTIVATEAPP, 0, 0}; return true;
        case SDL_WINDOWEVENT_EXPOSED: out = {WM_PAINT, 0, 0}; return true;
        default: return false;
      }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Alt and Alt combinations are system keys the game does not see. A release always comes
      // through, so a key let go while Alt is held leaves the key set.
      const bool down = e.type == SDL_KEYDOWN;
      if (down && (e.key.keysym.mod & KMOD_ALT)) return false;
      uint32_t vk = ScancodeToVirtualKey(e.key.keysym.scancode, (e.key.keysym.mod & KMOD_NUM) != 0);
      if (vk == 0 || (down && vk == VK_MENU)) return false;
      out = {down ? WM_KEYDOWN : WM_KEYUP, vk, 0};
      return true;
    }
    case SDL_MOUSEMOTION: {
      int bx, by;
      MapToBackBuffer(win, e.motion.x, e.motion.y, bx, by);
      out = {WM_MOUSEMOVE, 0, MakeLParam(bx, by)};
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      uint32_t m;
      if (e.button.button == SDL_BUTTON_LEFT)
        m = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
      else if (e.button.button == SDL_BUTTON_RIGHT)
        m = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
      else
        return false;
      int bx, by;
      MapToBackBuffer(win, e.button.x, e.button.y, bx, by);
      out = {m, 0, MakeLParam(bx, by)};
      return true;
    }
    default: return false;
  }
}

bool PeekMessage(Msg& m, bool remove) {
  if (g_endSignal && !g_endDelivered) {
    m = {WM_ENDSESSION, 1, 0};
    if (remove) g_endDelivered = true;
    return true;
  }
  if (!g_posted.empty()) {
    m = g_posted.front();
    if (remove) g_posted.pop_front();
    return true;
  }
  if (!g_videoUp) return false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    Msg t;
    if (TranslateSdlEvent(&e, t)) {
      if (remove) {
        m = t;
      } else {
        g_posted.push_back(t);
        m = t;
      }
      return true;
    }
  }
  return false;
}

bool GetMessage(Msg& m) {
  for (;;) {
    if (PeekMessage(m, true)) return true;
    if (!g_videoUp) return false;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 100)) {
      Msg t;
      if (TranslateSdlEvent(&e, t)) {
        m = t;
        return true;
      }
    }
  }
}

void PostMessage(const Msg& m) { g_posted.push_back(m); }

void DispatchMessage(const Msg& m) {
  if (g_main) g_main->SendMessage(m);
}

// The pointer in window pixels, asked of the X server: SDL's global mouse state is a cache that
// can still hold the position from before the latest move.
static bool PointerInWindow(SDL_Window* w, int& x, int& y) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  ::Window root = 0, child = 0;
  int rx = 0, ry = 0;
  unsigned int mask = 0;
  return XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &rx, &ry, &x, &y, &mask) != 0;
}

bool GetCursorClientPos(int& x, int& y) {
  x = y = 0;
  if (!g_main || !g_main->SdlWindow()) return false;
  auto* w = static_cast<SDL_Window*>(g_main->SdlWindow());
  int px, py;
  if (!PointerInWindow(w, px, py)) {
    int gx, gy, wx, wy;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(w, &wx, &wy);
    px = gx - wx;
    py = gy - wy;
  }
  MapToBackBuffer(g_main, px, py, x, y);
  return true;
}

bool PushSdlKey(int scancode, bool down, bool alt) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  e.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
  e.key.keysym.mod = alt ? KMOD_LALT : KMOD_NONE;
  return SDL_PushEvent(&e) == 1;
}

bool PushSdlMouseMove(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return SDL_PushEvent(&e) == 1;
}

bool PushSdlMouseButton(int button, bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = static_cast<Uint8>(button);
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return SDL_PushEvent(&e) == 1;
}

bool PushSdlWindowEvent(int id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = static_cast<Uint8>(id);
  return SDL_PushEvent(&e) == 1;
}

namespace {
// Moves the system pointer over back-buffer pixel (x, y) of the main window.
void WarpPointerToBackBuffer(int x, int y) {
  if (!g_main || !g_main->SdlWindow()) return;
  Rect c = g_main->ClientRect();
  int bw = g_main->BackBufferWidth(), bh = g_main->BackBufferHeight();
  double s = 1, ox = 0, oy = 0;
  if (bw > 0 && bh > 0 && c.Width() > 0 && c.Height() > 0 && (bw != c.Width() || bh != c.Height())) {
    s = std::min(static_cast<double>(c.Width()) / bw, static_cast<double>(c.Height()) / bh);
    ox = (c.Width() - bw * s) / 2, oy = (c.Height() - bh * s) / 2;
  }
  SDL_WarpMouseInWindow(static_cast<SDL_Window*>(g_main->SdlWindow()), static_cast<int>(ox + (x + 0.5) * s),
                        static_cast<int>(oy + (y + 0.5) * s));
}

}  // namespace

void ScriptMouseMove(int x, int y) {
  // The pointer itself goes there too, so that a read of the system position agrees.
  WarpPointerToBackBuffer(x, y);
  PostMessage({WM_MOUSEMOVE, 0, MakeLParam(x, y)});
}

namespace {
struct ScriptEvent {
  std::string kind;
  int a = 0, b = 0;
};
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): a whole-program test's scripted input, loaded once and read frame by frame
std::multimap<int32_t, ScriptEvent> g_script;
bool g_scriptLoaded = false;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)
}  // namespace

void ScriptFrame(int32_t frame) {
  if (!g_scriptLoaded) {
    g_scriptLoaded = true;
    const char* path = std::getenv("SELV_INPUT_SCRIPT");
    if (path && *path) {
      std::ifstream f(path);
      std::string line;
      while (std::getline(f, line)) {
        std::istringstream ss(line);
        int32_t at;
        ScriptEvent ev;
        if (!(ss >> at >> ev.kind)) continue;
        ss >> ev.a >> ev.b;
        g_script.emplace(at, ev);
      }
    }
  }
  auto range = g_script.equal_range(frame);
  for (auto it = range.first; it != range.second; ++it) {
    const ScriptEvent& ev = it->second;
    if (ev.kind == "keydown") PostMessage({WM_KEYDOWN, static_cast<uintptr_t>(ev.a), 0});
    else if (ev.kind == "keyup") PostMessage({WM_KEYUP, static_cast<uintptr_t>(ev.a), 0});
    else if (ev.kind == "mousemove") ScriptMouseMove(ev.a, ev.b);
    else if (ev.kind == "lbuttondown") PostMessage({WM_LBUTTONDOWN, 0, 0});
    else if (ev.kind == "lbuttonup") PostMessage({WM_LBUTTONUP, 0, 0});
    else if (ev.kind == "rbuttondown") PostMessage({WM_RBUTTONDOWN, 0, 0});
    else if (ev.kind == "rbuttonup") PostMessage({WM_RBUTTONUP, 0, 0});
    else if (ev.kind == "close") PostMessage({WM_CLOSE, 0, 0});
  }
}

}  // namespace plat
