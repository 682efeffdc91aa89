#pragma once

struct _XDisplay;

// The X window manager's side of the game window: whether one runs, the frame it puts around the
// window, where a framed window fits inside the work area, and the window shown through it.
namespace plat {

// Both in desktop pixels.
struct ScreenBox {
  int x = 0, y = 0, w = 0, h = 0;
};
struct FrameSize {
  int left = 0, right = 0, top = 0, bottom = 0;
};

// True on an X display where no window manager announces itself (sdlWindow: an SDL_Window): nobody
// would carry out a full-screen request there.
bool NoWindowManager(void* sdlWindow);

// The frame the window manager puts around the window (_NET_FRAME_EXTENTS), asked for when it has not
// been announced yet. False without an X window manager that announces it.
bool FrameExtents(void* sdlWindow, FrameSize& frame);

// The client box of a framed window kept inside the work area: its size capped to the work area less
// the frame, scaled down with its aspect kept, and moved so that the frame lies inside the work area.
// A work area with no room inside the frame leaves the client as it is.
ScreenBox KeepInside(const ScreenBox& work, const FrameSize& frame, const ScreenBox& client);

// Asks the X server to map the window and waits at most limitMs for it, asking again every againMs
// while it stays unmapped: a window manager that is starting up can drop the request, and one that
// is held up answers none. True once the window is mapped (by the server, or by the manager); false
// at once when an end signal is pending.
bool MapWithin(_XDisplay* display, unsigned long window, int limitMs, int againMs);

// Shows the window (an SDL_Window), waiting at most limitMs for an X window to be mapped; SDL's own
// show waits for it without end. True once it is shown; until then SDL keeps it hidden, and takes the
// map as the window's showing when the window manager carries it out later.
bool ShowWithin(void* sdlWindow, int limitMs);

}  // namespace plat
