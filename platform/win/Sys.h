#pragma once
#include <cstdint>
#include <functional>
#include <string>

// System services of the windowing layer that need no window: message boxes,
// the performance counter, sleeping, processes and the debug viewer channel.
namespace plat {

enum class BoxIcon { None, Error, Warning, Information };
enum class BoxButtons { Ok, YesNo, OkCancel };
enum class BoxAnswer { Ok, Cancel, Yes, No };

// Text is UTF-8 here; callers convert from the game's code page. After an end signal or the
// display's end no box is shown (nor the hook's): the text goes to standard error and the default
// answer (Ok, Yes) comes back at once.
BoxAnswer MessageBox(const std::string& title, const std::string& text, BoxIcon icon,
                     BoxButtons buttons = BoxButtons::Ok);

// Tests (and headless runs) replace the box: the hook records and answers.
using MessageBoxHook = std::function<BoxAnswer(const std::string& title, const std::string& text, BoxIcon icon)>;
void SetMessageBoxHook(MessageBoxHook hook);
// When SELV_HEADLESS_BOXES is set in the environment, boxes are written to stderr and answered Ok.
bool HeadlessBoxes();

// Performance counter; tests may replace it.
int64_t PerformanceCounter();
int64_t PerformanceFrequency();
using ClockHook = std::function<int64_t()>;
void SetClockHook(ClockHook counter, int64_t frequency);
void SleepMs(uint32_t ms);

// Starts a program found on PATH with one optional argument; no shell is involved.
bool StartProgram(const std::string& program, const std::string& arg = std::string());
// Runs this program's own binary (/proc/self/exe) with one fixed argument and the same
// environment, and waits for it to end. No shell is involved. The child is killed when this process
// ends, however it ends; an end signal (EndSignalled) while waiting ends the child: SIGTERM, and
// SIGKILL half a second later.
struct ChildEnd {
  bool started = false;   // false: why says what failed
  bool signalled = false; // ended by a signal (a crash, or killed)
  int status = 0;         // exit status, or the signal's number
  std::string why;
};
ChildEnd RunOwnBinary(const std::string& arg);
// "Segmentation fault" and the like; the number alone when the system has no name for it.
std::string SignalName(int signal);
// Opens a file with the desktop's opener (xdg-open, or SELV_OPENER when set).
bool OpenWithDesktop(const std::string& realPath);

// Debug viewer: a local datagram socket stands in for the viewer window.
// The socket path is $SELV_VIEWER_SOCKET or "$XDG_RUNTIME_DIR/TReceiveMessageForm" (or /tmp/...).
std::string ViewerSocketPath();
// True when a viewer is listening; then one datagram holds data[0..size).
bool ViewerSend(const void* data, size_t size);

// Converts 8-bit text of the given code page (1251 or 1252) to UTF-8.
std::string CodePageToUtf8(const std::string& bytes, int codePage);

}  // namespace plat
