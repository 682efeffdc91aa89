#pragma once
#include <cstdint>
#include <functional>
#include <string>

// The game window and its message queue. SDL events are translated into window messages
// with the numbers and parameter packing the game's window procedure expects.
namespace plat {

// Message numbers.
enum : uint32_t {
  WM_NULL = 0x0000,
  WM_SIZE = 0x0005,
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_ENDSESSION = 0x0016,  // wParam 1: the session ends (a signal asked the process to end)
  WM_QUIT = 0x0012,
  WM_ACTIVATEAPP = 0x001C,
  WM_GETMINMAXINFO = 0x0024,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_CHAR = 0x0102,
  WM_COMMAND = 0x0111,
  WM_SYSCOMMAND = 0x0112,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_POWERBROADCAST = 0x0218,
  WM_ENTERSIZEMOVE = 0x0231,
  WM_EXITSIZEMOVE = 0x0232,
};
enum : uint32_t { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXHIDE = 4 };

// Virtual-key codes used by the game.
enum : uint32_t {
  VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18, VK_PAUSE = 19,
  VK_CAPITAL = 20, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36,
  VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46,
  VK_NUMPAD0 = 96, VK_MULTIPLY = 106, VK_ADD = 107, VK_SUBTRACT = 109, VK_DECIMAL = 110, VK_DIVIDE = 111,
  VK_F1 = 112, VK_NUMLOCK = 144, VK_SCROLL = 145,
};

struct Msg {
  uint32_t message = WM_NULL;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

inline intptr_t MakeLParam(uint32_t lo, uint32_t hi) { return static_cast<intptr_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)); }
inline uint32_t LoWord(intptr_t v) { return static_cast<uint32_t>(v) & 0xFFFF; }
inline uint32_t HiWord(intptr_t v) { return (static_cast<uint32_t>(v) >> 16) & 0xFFFF; }

using WindowProc = std::function<intptr_t(const Msg&)>;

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
void QuitVideo();
DisplayMode DesktopMode();

// The one game window. SDL_WINDOW_OPENGL is always set so the device can attach a context.
class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates the window with the given client size at the given client position.
  bool Create(const std::string& titleUtf8, WindowStyle style, int x, int y, int clientWidth, int clientHeight,
              WindowProc proc);
  void Destroy();
  bool Exists() const { return sdl_ != nullptr; }
  void* SdlWindow() const { return sdl_; }

  void SetTitle(const std::string& titleUtf8);
  void SetStyle(WindowStyle style);
  WindowStyle Style() const { return style_; }
  void SetBounds(const Rect& windowRect);
  Rect WindowRect() const;
  Rect ClientRect() const;  // (0, 0, width, height)
  void SetMinimumSize(int w, int h);
  // Desktop full screen on or off; the back buffer keeps its size and is scaled into the window.
  // Without a window manager the window itself is laid over the whole display.
  bool SetFullscreen(bool on);
  bool IsFullscreen() const;
  // Size of the back buffer that mouse positions are mapped into (0 = client size).
  void SetBackBufferSize(int w, int h);
  int BackBufferWidth() const { return bbW_; }
  int BackBufferHeight() const { return bbH_; }

  intptr_t SendMessage(const Msg& m) { return proc_ ? proc_(m) : 0; }

 private:
  void* sdl_ = nullptr;
  WindowProc proc_;
  WindowStyle style_ = WindowStyle::Windowed;
  int bbW_ = 0, bbH_ = 0;
  bool emulatedFullscreen_ = false;
  Rect restore_;  // window bounds before an emulated full screen
  friend bool PeekMessage(Msg&, bool);
  friend bool GetMessage(Msg&);
  friend void DispatchMessage(const Msg&);
  friend bool TranslateSdlEvent(const void* ev, Msg& out);
};

Window* MainWindow();

// SIGTERM, SIGINT and SIGHUP no longer end the process at once: the handler only notes the
// signal, and the queue then delivers one WM_ENDSESSION (wParam 1) before any other message.
// Call before the video system starts, so that SDL keeps its own handlers out.
void CatchEndSignals();
bool EndSignalled();
// Takes an end signal that another process met for this one's (the start-up dialog's process).
void NoteEndSignal();
// A helper process (the start-up dialog's): SIGTERM, SIGINT and SIGHUP end it at once, and the
// video and audio systems install no handlers of their own for them. Call before either starts.
void LeaveEndSignalsToTheSystem();

// Queue: posted messages come before translated SDL events.
bool PeekMessage(Msg& m, bool remove);
bool GetMessage(Msg& m);  // blocks until a message is there
void PostMessage(const Msg& m);
void DispatchMessage(const Msg& m);

// Current cursor position in client pixels mapped to the back buffer.
// False (and 0, 0) while there is no game window to read it from.
bool GetCursorClientPos(int& x, int& y);

// Maps an SDL scancode to a virtual-key code, 0 when the key has none.
uint32_t ScancodeToVirtualKey(int scancode, bool numLock);

// Scripted input for whole-program tests: when SELV_INPUT_SCRIPT names a file, its lines
// "<frame> <event> [args]" are fed at the given frame numbers. Events: keydown <vk>, keyup <vk>,
// mousemove <x> <y>, lbuttondown, lbuttonup, rbuttondown, rbuttonup, close.
void ScriptFrame(int32_t frame);
// A scripted move: the system pointer is warped over back-buffer pixel (x, y) and the move posted.
void ScriptMouseMove(int x, int y);

}  // namespace plat

namespace plat {
// Test input through the real SDL event path (the video subsystem must be up).
bool PushSdlKey(int scancode, bool down, bool alt = false);
bool PushSdlMouseMove(int x, int y);
bool PushSdlMouseButton(int button /*1 left, 3 right*/, bool down, int x, int y);
bool PushSdlWindowEvent(int sdlWindowEventId);
// Scancodes used by tests.
enum : int { SC_A = 4, SC_X = 27, SC_RETURN = 40, SC_ESCAPE = 41, SC_LCTRL = 224, SC_LSHIFT = 225, SC_LALT = 226 };
}  // namespace plat
