/*
 * Turns SDL events into window messages and converts positions between window and back-buffer
 * pixels. TranslateSdlEvent handles one event at a time and keeps no state: keys go through
 * ScancodeToVirtualKey and mouse positions through WindowToBackBuffer. Both position conversions
 * take their scale and offset from LetterboxOf, which reads the window's sizes anew on each call.
 * The Push functions only queue SDL events, which become messages once something takes them off
 * the queue and has them translated.
 */
#include "platform/win/EventTranslation.h"

#include <SDL.h>

#include <algorithm>

#include "platform/win/Window.h"

namespace plat {

namespace {
// How the back buffer lies in the window: scaled by s, its corner at (ox, oy) in window pixels.
struct Letterbox {
  double s = 1, ox = 0, oy = 0;
  bool identity = true;
};

Letterbox LetterboxOf(const Window& win) {
  Letterbox l;
  const Rect c = win.ClientRect();
  const int bw = win.BackBufferWidth(), bh = win.BackBufferHeight();
  // A missing size on either side also counts as identity, which keeps s above 0 for the division
  // in WindowToBackBuffer.
  if (bw <= 0 || bh <= 0 || c.Width() <= 0 || c.Height() <= 0 || (bw == c.Width() && bh == c.Height())) return l;
  l.identity = false;
  // The smaller ratio keeps the whole buffer visible: 800x600 in 1920x1080 gives min(2.4, 1.8) =
  // 1.8, an image 1440 wide and bars of 240 on the left and right.
  l.s = std::min(static_cast<double>(c.Width()) / bw, static_cast<double>(c.Height()) / bh);
  l.ox = (c.Width() - bw * l.s) / 2;
  l.oy = (c.Height() - bh * l.s) / 2;
  return l;
}
}  // namespace

void WindowToBackBuffer(const Window* win, int x, int y, int& bx, int& by) {
  bx = x;
  by = y;
  // Without a window the position passes through unchanged and unclamped.
  if (!win || !win->SdlWindow()) return;
  const Letterbox l = LetterboxOf(*win);
  if (!l.identity) {
    // With that 1.8 scale and 240 offset, window x 1000 becomes 760 / 1.8, cut to 422.
    bx = static_cast<int>((x - l.ox) / l.s);
    by = static_cast<int>((y - l.oy) / l.s);
  }
  // MakeLParam keeps 16 bits per coordinate, so -1 from the left bar would otherwise arrive as
  // 65535. The limit is not the buffer's size: x 1900 on the right bar gives 922, past a width of
  // 800.
  bx = std::clamp(bx, 0, 0xFFFF);
  by = std::clamp(by, 0, 0xFFFF);
}

void BackBufferToWindow(const Window& win, int x, int y, int& wx, int& wy) {
  const Letterbox l = LetterboxOf(win);
  // Aiming at the centre makes the round trip hold when scaling up: 422 gives 240 + 422.5 * 1.8 =
  // 1000.5, cut to 1000, which maps back to 422.
  wx = static_cast<int>(l.ox + (x + 0.5) * l.s);
  wy = static_cast<int>(l.oy + (y + 0.5) * l.s);
}

// Scancodes name key positions, not characters, so the result does not follow the user's keyboard
// layout.
uint32_t ScancodeToVirtualKey(int sc, bool numLock) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 65 + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return 49 + (sc - SDL_SCANCODE_1);
  // SDL numbers 0 after 9 while virtual keys put it before 1, so it cannot join the range above.
  if (sc == SDL_SCANCODE_0) return 48;
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return 112 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) {
    // Indexed from keypad 1 to 9, so the order matters: keypad 7 is nav[6], VK_HOME, or 97 + 6 =
    // 103 with Num Lock on.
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
    // Left and right modifiers share one code, so the message does not tell which side was
    // pressed.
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

// out is written only when the result is true. win may be null: sizes then come from a default
// Rect and mouse positions stay in window pixels.
bool TranslateSdlEvent(const void* evp, const Window* win, Msg& out) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(evp);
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
          // The size is what the window reports at translation time, not the one carried by the
          // event.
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
      // Alt's own press is tested by key as well, because its event may not carry the Alt
      // modifier: PushSdlKey without alt sends none.
      if (vk == 0 || (down && vk == VK_MENU)) return false;
      out = {down ? WM_KEYDOWN : WM_KEYUP, vk, 0};
      return true;
    }
    case SDL_MOUSEMOTION: {
      int bx, by;
      WindowToBackBuffer(win, e.motion.x, e.motion.y, bx, by);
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
      WindowToBackBuffer(win, e.button.x, e.button.y, bx, by);
      out = {m, 0, MakeLParam(bx, by)};
      return true;
    }
    default: return false;
  }
}

// Translation reads modifiers from the event itself, so alt must be set here to make a press count
// as an Alt combination. Num Lock is never set, so keypad keys pushed this way translate to their
// navigation codes.
bool PushSdlKey(int scancode, bool down, bool alt) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  e.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
  e.key.keysym.mod = alt ? KMOD_LALT : KMOD_NONE;
  // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative value on
  // error.
  return SDL_PushEvent(&e) == 1;
}

// x and y are window pixels and still pass through the letterbox mapping; to hit a given
// back-buffer pixel, convert it with BackBufferToWindow first.
bool PushSdlMouseMove(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return SDL_PushEvent(&e) == 1;
}

// A button other than left or right is queued all the same, but TranslateSdlEvent then yields no
// message for it.
bool PushSdlMouseButton(int button, bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = static_cast<Uint8>(button);
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return SDL_PushEvent(&e) == 1;
}

}  // namespace plat
