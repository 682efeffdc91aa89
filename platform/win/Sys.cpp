#include "platform/win/Sys.h"

#include "platform/win/DisplayEnd.h"
#include "platform/win/EndSignals.h"
#include "platform/win/Window.h"

#include <SDL.h>
#include <spawn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the process environment, declared by the C library

namespace plat {

namespace {
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the test hooks of the message boxes and the clock, and the hooked clock's frequency
MessageBoxHook g_boxHook;
ClockHook g_clock;
int64_t g_clockFreq = 0;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)
}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) { g_boxHook = std::move(hook); }

bool HeadlessBoxes() { return std::getenv("SELV_HEADLESS_BOXES") != nullptr; }

BoxAnswer MessageBox(const std::string& title, const std::string& text, BoxIcon icon, BoxButtons buttons) {
  BoxAnswer def = buttons == BoxButtons::YesNo ? BoxAnswer::Yes : BoxAnswer::Ok;
  // Ending by an end signal or the display's end, a box would hold the exit until answered (a logout
  // waits on it) and outlive a game killed meanwhile; none is shown, whatever replaces it in tests.
  if (EndSignalled() || DisplayEnded()) {
    std::fprintf(stderr, "[box] %s: %s\n", title.c_str(), text.c_str());
    return def;
  }
  if (g_boxHook) return g_boxHook(title, text, icon);
  if (HeadlessBoxes()) {
    std::fprintf(stderr, "[box] %s: %s\n", title.c_str(), text.c_str());
    return def;
  }
  Uint32 flags = icon == BoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
                 : icon == BoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                            : SDL_MESSAGEBOX_INFORMATION;
  std::vector<SDL_MessageBoxButtonData> b;
  switch (buttons) {
    case BoxButtons::Ok: b = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"}}; break;
    case BoxButtons::YesNo:
      b = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 3, "Yes"}, {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 4, "No"}};
      break;
    case BoxButtons::OkCancel:
      b = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"}, {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "Cancel"}};
      break;
  }
  SDL_MessageBoxData data{};
  data.flags = flags;
  data.title = title.c_str();
  data.message = text.c_str();
  data.numbuttons = static_cast<int>(b.size());
  data.buttons = b.data();
  int hit = 0;
  int shown;
  {
    const BoxProcessWatch watch;
    shown = SDL_ShowMessageBox(&data, &hit);
  }
  // Not shown, or closed by an end signal: the text goes to standard error.
  if (shown != 0) {
    std::fprintf(stderr, "[box] %s: %s\n", title.c_str(), text.c_str());
    return def;
  }
  switch (hit) {
    case 2: return BoxAnswer::Cancel;
    case 3: return BoxAnswer::Yes;
    case 4: return BoxAnswer::No;
    default: return BoxAnswer::Ok;
  }
}

int64_t PerformanceCounter() {
  if (g_clock) return g_clock();
  return static_cast<int64_t>(SDL_GetPerformanceCounter());
}

int64_t PerformanceFrequency() {
  if (g_clock) return g_clockFreq;
  return static_cast<int64_t>(SDL_GetPerformanceFrequency());
}

void SetClockHook(ClockHook counter, int64_t frequency) {
  g_clock = std::move(counter);
  g_clockFreq = frequency;
}

void SleepMs(uint32_t ms) {
  if (ms == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

static bool Spawn(const std::vector<std::string>& argv, bool wait) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return false;
  if (wait) {
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) && WEXITSTATUS(st) != 127;
  }
  return true;
}

namespace {

// The child's side of RunOwnBinary, between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecOwnBinary(char* const* args, pid_t parent, int errorPipe) {
  // The child never outlives the game: it is killed when the game ends, however the game ends, and
  // a game already gone before this line is not waited for.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);
  ::execve("/proc/self/exe", args, environ);
  const int e = errno;
  (void)!::write(errorPipe, &e, sizeof e);
  ::_exit(127);
}

// Waits for the child; an end signal to this process ends the child as well: SIGTERM, then SIGKILL
// when it is still there after kEndGraceMs. The end signals are blocked except inside the wait, so
// none is lost between the check and the wait.
constexpr int kEndGraceMs = 500;

bool WaitForChild(pid_t pid, int& status, std::string& why) {
  sigset_t endSet, old;
  sigemptyset(&endSet);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&endSet, s);
  ::sigprocmask(SIG_BLOCK, &endSet, &old);
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  int endedFor = -1;  // ms since the child was asked to end
  bool ok = true;
  for (;;) {
    const pid_t w = ::waitpid(pid, &status, WNOHANG);
    if (w == pid) break;
    if (w < 0 && errno != EINTR) {
      why = std::strerror(errno);
      ok = false;
      break;
    }
    if (EndSignalled()) {
      if (endedFor < 0) {
        ::kill(pid, SIGTERM);
        endedFor = 0;
      } else if (endedFor >= kEndGraceMs) {
        ::kill(pid, SIGKILL);
      }
    }
    // Without a process descriptor (an old kernel) the wait wakes every 20 ms to look again.
    pollfd p{pidfd, POLLIN, 0};
    const int stepMs = endedFor >= 0 || pidfd < 0 ? 20 : -1;
    const timespec step{0, stepMs * 1000000L};
    ::ppoll(pidfd >= 0 ? &p : nullptr, pidfd >= 0 ? 1 : 0, stepMs < 0 ? nullptr : &step, &old);
    if (endedFor >= 0) endedFor += 20;
  }
  if (pidfd >= 0) ::close(pidfd);
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  return ok;
}

}  // namespace

ChildEnd RunOwnBinary(const std::string& arg) {
  ChildEnd end;
  std::string name = "selvanoth";
  char* args[] = {name.data(), const_cast<char*>(arg.c_str()), nullptr};
  int errorPipe[2];
  if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
    end.why = std::strerror(errno);
    return end;
  }
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) ExecOwnBinary(args, parent, errorPipe[1]);
  const int forkError = errno;
  ::close(errorPipe[1]);
  if (pid < 0) {
    ::close(errorPipe[0]);
    end.why = std::strerror(forkError);
    return end;
  }
  // The pipe closes at the exec; an errno on it says the exec failed.
  int execError = 0;
  ssize_t got;
  while ((got = ::read(errorPipe[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
  }
  ::close(errorPipe[0]);
  int st = 0;
  if (got == static_cast<ssize_t>(sizeof execError)) {
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    end.why = std::strerror(execError);
    return end;
  }
  end.started = true;
  if (!WaitForChild(pid, st, end.why)) {
    end.started = false;
    return end;
  }
  end.signalled = WIFSIGNALED(st);
  end.status = end.signalled ? WTERMSIG(st) : WEXITSTATUS(st);
  return end;
}

std::string SignalName(int signal) {
  const char* s = sigdescr_np(signal);
  return s ? s : std::to_string(signal);
}

bool StartProgram(const std::string& program, const std::string& arg) {
  std::vector<std::string> argv{program};
  if (!arg.empty()) argv.push_back(arg);
  return Spawn(argv, false);
}

bool OpenWithDesktop(const std::string& realPath) {
  const char* opener = std::getenv("SELV_OPENER");
  return Spawn({opener && *opener ? opener : "xdg-open", realPath}, true);
}

std::string ViewerSocketPath() {
  if (const char* p = std::getenv("SELV_VIEWER_SOCKET")) return p;
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  return std::string(run && *run ? run : "/tmp") + "/TReceiveMessageForm";
}

bool ViewerSend(const void* data, size_t size) {
  std::string path = ViewerSocketPath();
  sockaddr_un addr{};
  if (path.size() >= sizeof addr.sun_path) return false;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = ::sendto(fd, data, size, 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == static_cast<ssize_t>(size);
  ::close(fd);
  return ok;
}

std::string CodePageToUtf8(const std::string& bytes, int codePage) {
  static const uint16_t k1252[32] = {0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                     0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                     0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  static const uint16_t k1251[64] = {
      0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
      0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x98,   0x2122,
      0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
      0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
      0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};
  std::string out;
  for (unsigned char c : bytes) {
    uint32_t u = c;
    if (c >= 0x80) {
      if (codePage == 1251)
        u = c >= 0xC0 ? 0x0410 + (c - 0xC0) : k1251[c - 0x80];
      else if (c < 0xA0)
        u = k1252[c - 0x80];
    }
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

}  // namespace plat
