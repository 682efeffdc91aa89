#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "tests/e2e/E2eSupport.h"
#include "tests/support/TestSupport.h"

namespace {

std::map<std::string, std::string> BaseEnv(const std::string& dir) {
  return {{"SELV_HEADLESS_BOXES", "1"},
          {"SELV_VIEWER_SOCKET", dir + "/no-viewer"},
          {"SELV_INPUT_SCRIPT", dir + "/input.txt"},
          {"SELV_OPENER", dir + "/opener.sh"},
          {"SDL_AUDIODRIVER", "dummy"}};
}

void WriteOpener(const testsupport::TempDataDir& d) {
  d.Write("opener.sh", "#!/bin/sh\necho \"$@\" >> \"" + d.Path() + "/opened.txt\"\n");
  chmod((d.Path() + "/opener.sh").c_str(), 0755);
}

const char* kOptions =
    "Windowed             1\r\nWidth                800\r\nHeight               600\r\n"
    "Format               X8R8G8B8\r\nSoundEnabled         0\r\nWaitGPU              1\r\n";

}  // namespace

TEST(Startup, OpensThePageAtExitButRunsNoProgram) {
  testsupport::TempDataDir d;
  d.Write("Options.txt", kOptions);
  d.Write("play.url", "[InternetShortcut]\r\nURL=https://example.org/\r\n");
  d.Write("fscommand/vurdo.exe", "MZ");
  WriteOpener(d);
  d.Write("input.txt", "5 keydown 17\n5 keydown 88\n");
  auto r = e2e::RunGame(d.Path(), BaseEnv(d.Path()), 60);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  auto opened = e2e::ReadLines(d.Path() + "/opened.txt");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], d.Path() + "/play.url");
}
