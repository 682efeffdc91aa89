#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "render/uTGA.h"

// Runs the real program in a data folder with a scripted input and a time limit.
namespace e2e {

struct RunResult {
  int exitStatus = -1;  // -1 when killed by the time limit or a signal
  bool timedOut = false;
};

// env is added to the test's environment; a key given an empty value is left out of it.
// Presents are not paced (SELV_NO_PACING=1) unless env gives SELV_NO_PACING itself ("0" paces).
// probe: a shell script run beside the game in the same X session (no window manager), with the
// game's process id in $GAME_PID and the X server's in $XPID; the run ends when the game does. screen: the X server's screen
// (width x height x depth), the desktop the game finds. before: a shell script run in the X session
// before the game starts (a window manager).
RunResult RunGame(const std::string& dataDir, const std::map<std::string, std::string>& env, int timeoutSeconds,
                  const std::string& probe = std::string(), const std::string& screen = "1280x1024x24",
                  const std::string& before = std::string());

// A script for RunGame's before: openbox, waited for until it announces itself on the root window.
extern const char* const kOpenbox;

// For a probe run in the data folder with SELV_FRAME_LOG=frames.txt: at N waits for the game's
// present number N (the frame log counts by 60), and ends the probe if the game has ended.
extern const char* const kAt;

std::vector<std::string> ReadLines(const std::string& path);

// Copies the sample data set (build/data) into dir.
void CopySampleData(const std::string& dir);

// The game RunGame starts: $SELV_APP, or the build's own.
std::string AppPath();

// The sample data in dir with a player on level 1 who has seen every hint.
void WriteFolderWithPlayer(const std::string& dir);

// A screenshot (TGA) and its colours.
struct Shot {
  selv::TTgaImage img;
  explicit Shot(const std::string& file) { selv::LoadTga(file, img, 1); }
  std::array<int, 3> Rgb(int x, int y) const {
    uint32_t c = img.At(x, y);
    return {int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)};
  }
  // Pixels of a row range whose colour passes the test.
  template <class F>
  int Count(int x1, int x2, int y1, int y2, F test) const {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += test(Rgb(x, y));
    return n;
  }
};

// The X server's own picture of its screen (Xvfb -fbdir writes it as an XWD file); no pixels when
// the file is not one.
struct ScreenImage {
  int width = 0, height = 0;
  std::vector<uint32_t> px;  // 0x00RRGGBB
  explicit ScreenImage(const std::string& file);
  uint32_t At(int x, int y) const { return px[size_t(y) * width + x]; }
};

inline bool Gold(const std::array<int, 3>& c) { return c[0] > 170 && c[1] > 110 && c[2] < 110; }

}  // namespace e2e
