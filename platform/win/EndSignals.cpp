#include "platform/win/EndSignals.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <initializer_list>
#include <new>

namespace plat {

namespace {
// Shared with the box's process (a page mapped shared before the fork): whichever of the two comes
// second, the end signal's handler or the box's process naming itself, ends the box.
struct BoxSlot {
  std::atomic<int> ending{0};
  std::atomic<pid_t> pid{0};
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free);

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the end signal, set by its handler, and whether its message went out; the box's slot, whether a box is being shown and by which process
volatile std::sig_atomic_t g_endSignal = 0;
bool g_endDelivered = false;
BoxSlot* g_box = nullptr;
std::atomic<bool> g_boxWatched{false};
pid_t g_boxParent = 0;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

void EndBox() {
  if (!g_box) return;
  g_box->ending.store(1);
  const pid_t box = g_box->pid.load();
  if (box > 0) ::kill(box, SIGKILL);
}

void OnEndSignal(int) {
  g_endSignal = 1;
  EndBox();
}

// In every fork of this process, between fork and the child's own code: only async-signal-safe calls.
void AfterForkInChild() {
  if (!g_boxWatched.load() || !g_box) return;
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &dfl, nullptr);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != g_boxParent) ::_exit(1);
  g_box->pid.store(::getpid());
  if (g_box->ending.load()) ::_exit(1);
}
}  // namespace

BoxProcessWatch::BoxProcessWatch() {
  if (!g_box) {
    void* page = ::mmap(nullptr, sizeof(BoxSlot), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) return;
    g_box = new (page) BoxSlot;
    if (g_endSignal) g_box->ending.store(1);
    ::pthread_atfork(nullptr, nullptr, AfterForkInChild);
  }
  g_box->pid.store(0);
  g_boxParent = ::getpid();
  g_boxWatched.store(true);
}

BoxProcessWatch::~BoxProcessWatch() {
  g_boxWatched.store(false);
  if (g_box) g_box->pid.store(0);
}

void CatchEndSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnEndSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &sa, nullptr);
}

bool EndSignalled() { return g_endSignal != 0; }

void NoteEndSignal() {
  g_endSignal = 1;
  EndBox();
}

void LeaveEndSignalsToTheSystem() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  for (int s : {SIGTERM, SIGINT, SIGHUP}) std::signal(s, SIG_DFL);
}

bool EndSessionPending() { return g_endSignal != 0 && !g_endDelivered; }

void EndSessionDelivered() { g_endDelivered = true; }

}  // namespace plat
