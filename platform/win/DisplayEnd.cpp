#include "platform/win/DisplayEnd.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <csignal>

namespace plat {

namespace {
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the program's handler, its process and whether the end is being handled, read inside Xlib's error path
void (*g_handler)() = nullptr;
pid_t g_owner = 0;
volatile std::sig_atomic_t g_ending = 0;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

[[noreturn]] void EndProcess() {
  // A fork of the program (the process that shows a message box) inherits the handler, not the
  // program's part: it ends at once and leaves the logging and saving to the program.
  if (::getpid() != g_owner) _exit(1);
  g_handler();
  _exit(0);
}

// Xlib's IO error handler (every display of the process). A call on the dead display made while
// the handler runs comes back here: it returns, and the display's exit handler below lets the
// failed call return too.
int OnIoError(Display*) {
  if (g_ending) return 0;
  g_ending = 1;
  EndProcess();
}

void OnIoErrorExit(Display*, void*) {
  if (g_ending) return;
  g_ending = 1;
  EndProcess();
}
}  // namespace

void OnDisplayEnd(void (*handler)()) {
  g_handler = handler;
  g_owner = ::getpid();
}

bool DisplayEnded() { return g_ending != 0; }

void WatchDisplayOf(void* sdlWindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!g_handler || !sdlWindow || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) ||
      info.subsystem != SDL_SYSWM_X11)
    return;
  XSetIOErrorHandler(OnIoError);
  XSetIOErrorExitHandler(info.info.x11.display, OnIoErrorExit, nullptr);
}

}  // namespace plat
