#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "platform/win/EndSignals.h"

using namespace plat;

namespace {

enum class When { EndSignalBefore, EndSignalWhileShown, ProgramKilled, NoBoxShown };

// True when process pid (a child, or an orphan this process collects) ends within limit.
bool EndsWithin(pid_t pid, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// The program's side (this process, or a child standing for it): forks a stand-in for SDL's box
// process, which waits without end, inside a watch unless there is no box; writes its id to out.
pid_t ForkBox(When when, int out) {
  if (when == When::EndSignalBefore) ::raise(SIGTERM);
  pid_t box;
  {
    std::optional<BoxProcessWatch> watch;
    if (when != When::NoBoxShown) watch.emplace();
    box = ::fork();
    if (box == 0)
      for (;;) ::pause();
    if (out >= 0) (void)!::write(out, &box, sizeof box);
    if (when == When::EndSignalWhileShown || when == When::NoBoxShown) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ::raise(SIGTERM);
    }
    if (when != When::ProgramKilled) return box;
    for (;;) ::pause();  // the program waits on its box until it is killed
  }
}

// One case in this process: 0 when the box's process ends within a second (none shown: when the
// fork made outside a watch is still there), 1 otherwise.
int RunCase(When when) {
  CatchEndSignals();
  // A program killed leaves its box's process to this one, which collects it.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  pid_t box = -1;
  if (when == When::ProgramKilled) {
    int fds[2];
    if (::pipe(fds) != 0) return 1;
    const pid_t program = ::fork();
    if (program < 0) return 1;
    if (program == 0) ForkBox(when, fds[1]);
    if (::read(fds[0], &box, sizeof box) != sizeof box || box <= 0) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
  } else {
    box = ForkBox(when, -1);
  }
  if (box <= 0) return 1;  // no fork: never a kill of every process
  const bool ended = EndsWithin(box, std::chrono::seconds(1));
  if (!ended) ::kill(box, SIGKILL);
  return ended == (when != When::NoBoxShown) ? 0 : 1;
}

}  // namespace

// SDL shows a box from a fork of the program and waits for that process to end. The box's process
// ends at an end signal to the program, whether the signal came before its fork or while it is
// shown, and when the program is killed; a fork made while no box is shown is left alone. Each case
// runs in a fresh process: an end signal stays noted for the life of the process.
TEST(BoxProcess, TheBoxesProcessEndsWithTheProgramAndAtAnEndSignal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* what;
    When when;
  } cases[] = {{"an end signal before the box", When::EndSignalBefore},
               {"an end signal while the box is shown", When::EndSignalWhileShown},
               {"the program killed while the box is shown", When::ProgramKilled},
               {"no box shown", When::NoBoxShown}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(std::exit(RunCase(c.when)), ::testing::ExitedWithCode(0), "");
  }
}
