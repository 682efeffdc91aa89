#pragma once
#include <cstdint>
#include <string>

#include "platform/win/EndSignals.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowManager.h"

// The game window and its message queue. SDL events are translated into window messages
// (platform/win/EventTranslation); an end signal comes first (platform/win/EndSignals).
namespace plat {

struct Rect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
};

enum class WindowStyle { Windowed, Popup };

struct DisplayMode {
  int32_t Width = 0, Height = 0, RefreshRate = 0, BitsPerPixel = 0;
};

// Starts the video subsystem; false stands for a missing graphics runtime.
bool InitVideo();
DisplayMode DesktopMode();
// False while the video subsystem runs SDL's off-screen or dummy driver, which shows nothing: no
// DISPLAY, or no X server answers there. displayName: DISPLAY's value, empty when it is not set.
bool VideoShowsWindows(std::string& displayName);

// The one game window. SDL_WINDOW_OPENGL is always set so the device can attach a context.
class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates the window with the given client size at the given client position, and shows it: a window
  // that no window manager maps within kShowSeconds is made all the same, and asked for again as
  // messages are read until it is shown.
  static constexpr int kShowSeconds = 5;
  bool Create(const std::string& titleUtf8, WindowStyle style, int x, int y, int clientWidth, int clientHeight,
              WindowProc proc);
  void Destroy();
  bool Exists() const { return sdl_ != nullptr; }
  void* SdlWindow() const { return sdl_; }
  bool Shown() const;

  void SetTitle(const std::string& titleUtf8);
  void SetStyle(WindowStyle style);
  WindowStyle Style() const { return style_; }
  // Places and shows the window; a framed window is then kept inside the work area (KeepInsideWorkArea).
  void SetBounds(const Rect& windowRect);
  Rect WindowRect() const;
  Rect ClientRect() const;  // (0, 0, width, height)
  void SetMinimumSize(int w, int h);
  // Desktop full screen on or off; the back buffer keeps its size and is scaled into the window.
  // Without a window manager the window itself is laid over the whole display.
  bool SetFullscreen(bool on);
  // A framed window that is not full screen is kept inside the display's work area: its client
  // area is capped to the work area less the window's frame, scaled down with its aspect kept,
  // and the window moved inside it. The back buffer keeps its size and is scaled into the window.
  void KeepInsideWorkArea();
  // Size of the back buffer that mouse positions are mapped into (0 = client size).
  void SetBackBufferSize(int w, int h);
  int BackBufferWidth() const { return bbW_; }
  int BackBufferHeight() const { return bbH_; }

  intptr_t SendMessage(const Msg& m) { return proc_ ? proc_(m) : 0; }
  // A window not shown when it was made or placed is asked for again, once a second.
  void AskAgainToShow();

 private:
  void Show();

  void* sdl_ = nullptr;
  WindowProc proc_;
  WindowStyle style_ = WindowStyle::Windowed;
  int bbW_ = 0, bbH_ = 0;
  bool emulatedFullscreen_ = false;
  bool awaitingShow_ = false;  // asked to be shown, and not mapped yet
  uint64_t askedAt_ = 0;       // SDL ticks of the latest ask
  Rect restore_;  // window bounds before an emulated full screen
  FrameSize frame_;  // the window manager's frame, as last announced while the window was framed
};

// Queue: an end signal's WM_ENDSESSION first, then posted messages, then translated SDL events.
bool PeekMessage(Msg& m, bool remove);
bool GetMessage(Msg& m);  // blocks until a message is there
void PostMessage(const Msg& m);
void DispatchMessage(const Msg& m);

// Current cursor position in client pixels mapped to the back buffer.
// False (and 0, 0) while there is no game window to read it from.
bool GetCursorClientPos(int& x, int& y);

// A scripted move (whole-program tests): the system pointer is warped over back-buffer pixel
// (x, y) and the move posted.
void ScriptMouseMove(int x, int y);

}  // namespace plat
