#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <X11/Xlib.h>

// An X server and a window manager of a test's own (header only; include it after gtest, whose
// names Xlib's macros, None among them, would take).
namespace standinx {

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
  OwnXServer(const OwnXServer&) = delete;
  OwnXServer& operator=(const OwnXServer&) = delete;
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// A window manager that takes the root's redirect and carries out a map request only once it has
// dropped the first `drops` of them (kNever: it maps nothing).
class DroppingManager {
 public:
  static constexpr int kNever = 1 << 30;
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
  DroppingManager(const DroppingManager&) = delete;
  DroppingManager& operator=(const DroppingManager&) = delete;
  bool Up() const { return d_ != nullptr; }
  int Requests() const { return requests_; }

 private:
  Display* d_;
  int drops_;
  std::atomic<int> requests_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace standinx
