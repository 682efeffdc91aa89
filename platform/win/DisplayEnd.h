#pragma once

// The end of the X server (killed, or gone with the session) while the game runs: Xlib meets the
// broken connection inside whatever call it was making, where its own handler would end the
// process with nothing saved.
namespace plat {

// The program's last step when the display has gone: called once, from inside that Xlib call, on
// the main thread; it must neither draw nor call on the display. The process then ends with
// status 0. Register it before the window is made, from the program's own process: a fork of it
// that meets the end ends at once without calling it. Without one Xlib's own handling stays.
void OnDisplayEnd(void (*handler)());

// True from the moment the display's end is met until the process ends.
bool DisplayEnded();

// Takes the end of the display the window (an SDL_Window) is on, when a handler is registered; the
// window calls it when it is made.
void WatchDisplayOf(void* sdlWindow);

}  // namespace plat
