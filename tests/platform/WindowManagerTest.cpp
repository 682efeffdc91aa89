#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/win/WindowManager.h"

// After gtest, whose names Xlib's macros (None) would take.
#include <X11/Xlib.h>

using namespace plat;

TEST(KeepInside, AFramedWindowIsMovedAndScaledUntilItsFrameLiesInsideTheWorkArea) {
  struct Case {
    ScreenBox work;
    FrameSize frame;  // left, right, top, bottom
    ScreenBox client, kept;
  } cases[] = {
      {{0, 0, 1280, 800}, {1, 1, 20, 4}, {100, 100, 800, 600}, {100, 100, 800, 600}},
      {{0, 0, 1280, 800}, {1, 1, 20, 4}, {-50, 5, 800, 600}, {1, 20, 800, 600}},
      {{0, 0, 1280, 800}, {1, 1, 20, 4}, {700, 500, 800, 600}, {479, 196, 800, 600}},
      // A panel along the top: the work area starts below it.
      {{0, 30, 1280, 770}, {1, 1, 20, 4}, {100, 0, 800, 600}, {100, 50, 800, 600}},
      // Too wide, then too tall: scaled by the tighter side, aspect kept.
      {{0, 0, 804, 1000}, {2, 2, 20, 4}, {0, 0, 1600, 1200}, {2, 20, 800, 600}},
      {{0, 0, 1000, 424}, {0, 0, 20, 4}, {10, 10, 1000, 800}, {10, 20, 500, 400}},
      // A side scaled below one pixel keeps one.
      {{0, 0, 100, 100}, {0, 0, 0, 0}, {0, 0, 1, 1000}, {0, 0, 1, 100}},
      // No room inside the frame: left as it is.
      {{0, 0, 30, 30}, {20, 20, 20, 20}, {5, 5, 800, 600}, {5, 5, 800, 600}},
  };
  for (const Case& c : cases) {
    const ScreenBox k = KeepInside(c.work, c.frame, c.client);
    EXPECT_EQ((std::array{k.x, k.y, k.w, k.h}), (std::array{c.kept.x, c.kept.y, c.kept.w, c.kept.h}))
        << "client " << c.client.x << "," << c.client.y << " " << c.client.w << "x" << c.client.h << " in work "
        << c.work.x << "," << c.work.y << " " << c.work.w << "x" << c.work.h;
  }
}

namespace {

// An X server of the test's own: the redirect that a window manager takes would hold the windows of
// every other test on a shared one.
class OwnXServer {
 public:
  OwnXServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      dup2(fds[1], 3);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset", nullptr);
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~OwnXServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// A window manager that takes the root's redirect and carries out a map request only once it has
// dropped the first `drops` of them.
class DroppingManager {
 public:
  DroppingManager(const std::string& display, int drops) : d_(XOpenDisplay(display.c_str())), drops_(drops) {
    if (!d_) return;
    XSelectInput(d_, DefaultRootWindow(d_), SubstructureRedirectMask);
    XSync(d_, False);
    thread_ = std::thread([this] {
      while (!stop_) {
        while (XPending(d_)) {
          XEvent e;
          XNextEvent(d_, &e);
          if (e.type == MapRequest && ++requests_ > drops_) XMapWindow(d_, e.xmaprequest.window);
        }
        XFlush(d_);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  ~DroppingManager() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (d_) XCloseDisplay(d_);
  }
  bool Up() const { return d_ != nullptr; }
  int Requests() const { return requests_; }

 private:
  Display* d_;
  int drops_;
  std::atomic<int> requests_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

// The wait for the map is bounded whatever the window manager does: a manager that drops the request
// (as one does while it starts up) is asked again and maps the window; one that answers none is left
// after the limit, the window unmapped.
TEST(MapWithin, AMapRequestIsAskedAgainUntilAnsweredAndNeverWaitedOnPastItsLimit) {
  OwnXServer server;
  ASSERT_FALSE(server.Name().empty());
  constexpr int kLimitMs = 1500, kAgainMs = 200, kNever = 1 << 30;
  struct Case {
    const char* manager;
    int drops;  // -1: no window manager
    bool mapped;
  } cases[] = {{"none", -1, true}, {"answers at once", 0, true}, {"drops the first", 1, true},
               {"drops three", 3, true}, {"answers none", kNever, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.manager);
    std::optional<DroppingManager> manager;
    if (c.drops >= 0) {
      manager.emplace(server.Name(), c.drops);
      ASSERT_TRUE(manager->Up());
    }
    Display* d = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(d, nullptr);
    const ::Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 100, 100, 0, 0, 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(MapWithin(d, w, kLimitMs, kAgainMs), c.mapped);
    const auto took = std::chrono::steady_clock::now() - start;
    XWindowAttributes a;
    ASSERT_NE(XGetWindowAttributes(d, w, &a), 0);
    EXPECT_EQ(a.map_state != IsUnmapped, c.mapped);
    if (c.mapped && manager) {
      EXPECT_GE(manager->Requests(), c.drops + 1);
    }
    if (!c.mapped) {
      EXPECT_GE(took, std::chrono::milliseconds(kLimitMs));
      EXPECT_LT(took, std::chrono::milliseconds(kLimitMs + 2000));
      EXPECT_GE(manager->Requests(), kLimitMs / kAgainMs - 1);
    }
    XCloseDisplay(d);
  }
}
