#include "platform/win/Window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/win/DisplayEnd.h"
#include "platform/win/EventTranslation.h"
#include "platform/win/WindowManager.h"

namespace plat {

namespace {
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the state of the one message loop: posted messages, the main window, the video subsystem
std::deque<Msg> g_posted;
Window* g_main = nullptr;
bool g_videoUp = false;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

bool ShowsWindows(const char* driver) {
  return !driver || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0);
}

// Whether an X server answers at DISPLAY.
bool XServerAnswers() {
  Display* d = XOpenDisplay(nullptr);
  if (d) XCloseDisplay(d);
  return d != nullptr;
}
}  // namespace

bool InitVideo() {
  if (g_videoUp) return true;
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return false;
  // On a loaded machine SDL's X11 driver sometimes fails to open a server that has just started and
  // falls back to one that shows nothing. While a server answers at DISPLAY, and no driver was asked
  // for by name, video is started again (at most 20 times, 50 ms apart).
  const char* named = std::getenv("SDL_VIDEODRIVER");
  for (int i = 0; i < 20 && !ShowsWindows(SDL_GetCurrentVideoDriver()) && !(named && *named) && XServerAnswers(); ++i) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Delay(50);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  }
  g_videoUp = true;
  return true;
}

bool VideoShowsWindows(std::string& displayName) {
  const char* display = std::getenv("DISPLAY");
  displayName = display ? display : "";
  return ShowsWindows(g_videoUp ? SDL_GetCurrentVideoDriver() : nullptr);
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

Window::~Window() { Destroy(); }

bool Window::Create(const std::string& title, WindowStyle style, int x, int y, int w, int h, WindowProc proc) {
  if (!g_videoUp || sdl_) return false;
  // Made hidden and then shown with a bounded wait: SDL's own show waits for the map without end.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  flags |= style == WindowStyle::Windowed ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_BORDERLESS;
  SDL_Window* win = SDL_CreateWindow(title.c_str(), x, y, w, h, flags);
  if (!win) return false;
  sdl_ = win;
  proc_ = std::move(proc);
  style_ = style;
  g_main = this;
  WatchDisplayOf(win);
  Show();
  KeepInsideWorkArea();
  // Without a window manager no focus event arrives; the window counts as activated once shown.
  PostMessage(Msg{WM_ACTIVATEAPP, 1, 0});
  return true;
}

void Window::Show() {
  awaitingShow_ = !ShowWithin(sdl_, kShowSeconds * 1000);
  askedAt_ = SDL_GetTicks64();
}

bool Window::Shown() const { return sdl_ && (SDL_GetWindowFlags(static_cast<SDL_Window*>(sdl_)) & SDL_WINDOW_SHOWN); }

void Window::AskAgainToShow() {
  if (!awaitingShow_) return;
  // Shown once the manager mapped it: a window the player minimizes after that is not asked for.
  if (!sdl_ || Shown()) awaitingShow_ = false;
  if (!awaitingShow_ || SDL_GetTicks64() - askedAt_ < 1000) return;
  awaitingShow_ = !ShowWithin(sdl_, 0);
  askedAt_ = SDL_GetTicks64();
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
  Show();
  KeepInsideWorkArea();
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

void Window::KeepInsideWorkArea() {
  if (!sdl_ || style_ != WindowStyle::Windowed || emulatedFullscreen_) return;
  auto* w = static_cast<SDL_Window*>(sdl_);
  if (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) return;
  const int display = SDL_GetWindowDisplayIndex(w);
  SDL_Rect work;
  if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &work) != 0 || work.w <= 0 || work.h <= 0) return;
  // The frame as the window manager last announced it for this window while framed: a frame just
  // put back after full screen is not yet announced.
  FrameSize f;
  if (FrameExtents(w, f) && (f.top > 0 || f.left > 0 || f.bottom > 0 || f.right > 0)) frame_ = f;
  ScreenBox client;
  SDL_GetWindowSize(w, &client.w, &client.h);
  SDL_GetWindowPosition(w, &client.x, &client.y);
  const ScreenBox kept = KeepInside({work.x, work.y, work.w, work.h}, frame_, client);
  const bool resized = kept.w != client.w || kept.h != client.h;
  if (resized) SDL_SetWindowSize(w, kept.w, kept.h);
  // A move asks the window manager for the frame's corner (the client's position less the frame).
  if (resized || kept.x != client.x || kept.y != client.y) SDL_SetWindowPosition(w, kept.x - frame_.left, kept.y - frame_.top);
}

void Window::SetBackBufferSize(int w, int h) {
  bbW_ = w;
  bbH_ = h;
}

bool PeekMessage(Msg& m, bool remove) {
  if (g_main) g_main->AskAgainToShow();
  if (EndSessionPending()) {
    m = {WM_ENDSESSION, 1, 0};
    if (remove) EndSessionDelivered();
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
    if (TranslateSdlEvent(&e, g_main, t)) {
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
      if (TranslateSdlEvent(&e, g_main, t)) {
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
  WindowToBackBuffer(g_main, px, py, x, y);
  return true;
}

void ScriptMouseMove(int x, int y) {
  // The pointer itself goes there too, so that a read of the system position agrees.
  if (g_main && g_main->SdlWindow()) {
    int wx = 0, wy = 0;
    BackBufferToWindow(*g_main, x, y, wx, wy);
    SDL_WarpMouseInWindow(static_cast<SDL_Window*>(g_main->SdlWindow()), wx, wy);
  }
  PostMessage({WM_MOUSEMOVE, 0, MakeLParam(x, y)});
}

}  // namespace plat
