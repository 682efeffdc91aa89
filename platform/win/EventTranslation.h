#pragma once
#include <cstdint>

#include "platform/win/Messages.h"

// SDL's events as window messages, and window pixels as back-buffer pixels.
namespace plat {

class Window;

// Maps an SDL scancode to a virtual-key code, 0 when the key has none.
uint32_t ScancodeToVirtualKey(int scancode, bool numLock);

// The message an SDL event (an SDL_Event) stands for in the window; false when it stands for none.
// Mouse positions are mapped to the window's back-buffer pixels.
bool TranslateSdlEvent(const void* sdlEvent, const Window* win, Msg& out);

// A position in the window's client pixels to back-buffer pixels: the back buffer is letterboxed
// into the window (aspect kept, centred). Clamped to 0..65535.
void WindowToBackBuffer(const Window* win, int x, int y, int& bx, int& by);
// The window pixel over the centre of back-buffer pixel (x, y).
void BackBufferToWindow(const Window& win, int x, int y, int& wx, int& wy);

// Test input through the real SDL event path (the video subsystem must be up).
bool PushSdlKey(int scancode, bool down, bool alt = false);
bool PushSdlMouseMove(int x, int y);
bool PushSdlMouseButton(int button /*1 left, 3 right*/, bool down, int x, int y);
// Scancodes used by tests.
enum : int { SC_A = 4, SC_X = 27, SC_RETURN = 40, SC_ESCAPE = 41, SC_LCTRL = 224, SC_LSHIFT = 225, SC_LALT = 226 };

}  // namespace plat
