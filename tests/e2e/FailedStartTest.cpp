#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "tests/e2e/E2eSupport.h"
#include "tests/support/TestSupport.h"

namespace {

std::map<std::string, std::string> Env(const std::string& dir) {
  return {{"SELV_HEADLESS_BOXES", "1"},
          {"SELV_VIEWER_SOCKET", dir + "/no-viewer"},
          {"SELV_SCREEN_SCRIPT", dir + "/input.txt"},
          {"SDL_AUDIODRIVER", "dummy"}, {"SELV_SHELL_ONLY", "1"}};
}

bool HasLine(const std::vector<std::string>& log, const std::string& part) {
  return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

}  // namespace

// A screen size the system cannot give ends the start with a non-zero status and a log line
// naming the size.
TEST(FailedStart, EndsWithStatusOneAndNamesTheSize) {
  struct Case {
    const char* options;
    const char* named;
  };
  const Case cases[] = {
      {"Windowed             1\r\nWidth                99999\r\nHeight               600\r\n", "No window of 99999x600"},
      {"Windowed             0\r\nWidth                12345\r\nHeight               77\r\n",
       "CreateDevice failed for full screen of 12345x77"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    testsupport::TempDataDir d;
    d.Write("Options.txt", std::string(c.options) + "Format               X8R8G8B8\r\nSoundEnabled         0\r\n");
    d.Write("input.txt", "* 0 5 keydown 17\n* 0 5 keydown 88\n");
    auto r = e2e::RunGame(d.Path(), Env(d.Path()), 60);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitStatus, 1);
    auto log = e2e::ReadLines(d.Path() + "/Error.log");
    EXPECT_TRUE(HasLine(log, c.named));
  }
}

// An Error.log that cannot be opened does not stop the game: it starts and quits on Ctrl+X.
TEST(FailedStart, RunsOnWhenTheLogCannotBeOpened) {
  testsupport::TempDataDir d;
  d.Write("Options.txt",
          "Windowed             1\r\nWidth                800\r\nHeight               600\r\n"
          "Format               X8R8G8B8\r\nSoundEnabled         0\r\n");
  std::filesystem::create_directory(d.Path() + "/Error.log");
  d.Write("input.txt", "* 0 10 keydown 17\n* 0 10 keydown 88\n");
  auto r = e2e::RunGame(d.Path(), Env(d.Path()), 60);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
}

// No X display to show the window on (none named, or one where no server answers): the start ends
// at once with status 1, one line in the log and the same line on standard error, both naming the
// display; SDL's off-screen driver, which would play on unseen, is not taken.
TEST(FailedStart, NoUsableDisplayEndsTheGameAtOnceWithTheDisplayNamed) {
  struct Case {
    const char* display;  // nullptr: DISPLAY not set
    const char* named;
  } cases[] = {{nullptr, "DISPLAY is not set"}, {":9876", "no X server answers at DISPLAY \":9876\""}};
  const std::string appPath = e2e::AppPath();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    testsupport::TempDataDir d;
    d.Write("Options.txt",
            "Windowed             1\r\nWidth                800\r\nHeight               600\r\n"
            "Format               X8R8G8B8\r\nSoundEnabled         0\r\n");
    const std::string dir = d.Path();
    const std::string command = "cd '" + dir + "' && env -u WAYLAND_DISPLAY -u SELV_OFFSCREEN_VIDEO " +
                                (c.display ? "DISPLAY='" + std::string(c.display) + "'" : std::string("-u DISPLAY")) +
                                " SELV_HEADLESS_BOXES=1 SELV_VIEWER_SOCKET='" + dir +
                                "/no-viewer' SDL_AUDIODRIVER=dummy timeout -s KILL 30 '" + appPath + "' 2>'" + dir +
                                "/stderr.txt'; echo $? > '" + dir + "/status.txt'";
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(std::system(command.c_str()), 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(d.Read("status.txt"), "1\n");
    EXPECT_LT(seconds, 1.0) << "the start did not end at once";
    const std::string want = "TD3DApplication.Create_: No usable display: " + std::string(c.named) + "; the game ends";
    const auto log = e2e::ReadLines(dir + "/Error.log");
    EXPECT_EQ(std::count(log.begin(), log.end(), want), 1) << d.Read("Error.log");
    EXPECT_FALSE(HasLine(log, "Project:")) << "no second line about the failed start";
    // Standard error may hold the video system's own words before it.
    const auto err = e2e::ReadLines(dir + "/stderr.txt");
    EXPECT_EQ(std::count(err.begin(), err.end(), want), 1) << d.Read("stderr.txt");
  }
}
