#include "platform/win/EndSignals.h"

#include <SDL.h>
#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace plat {

namespace {
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the end signal, set by its handler, and whether its message went out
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

bool EndSessionPending() { return g_endSignal != 0 && !g_endDelivered; }

void EndSessionDelivered() { g_endDelivered = true; }

}  // namespace plat
