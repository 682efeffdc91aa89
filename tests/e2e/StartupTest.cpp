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
          {"SDL_AUDIODRIVER", "dummy"}, {"SELV_SHELL_ONLY", "1"}};
}

void WriteOpener(const testsupport::TempDataDir& d) {
  d.Write("opener.sh", "#!/bin/sh\necho \"$@\" >> \"" + d.Path() + "/opened.txt\"\n");
  chmod((d.Path() + "/opener.sh").c_str(), 0755);
}

const char* kOptions =
    "Windowed             1\r\nWidth                800\r\nHeight               600\r\n"
    "Format               X8R8G8B8\r\nSoundEnabled         0\r\nWaitGPU              1\r\n";

}  // namespace

TEST(Startup, LogsTheStartBlockAndQuitsOnCtrlX) {
  testsupport::TempDataDir d;
  d.Write("Options.txt", kOptions);
  WriteOpener(d);
  // Ctrl+Enter twice (to full screen and back), then Ctrl+X.
  d.Write("input.txt",
          "20 keydown 17\n20 keydown 13\n21 keyup 13\n21 keyup 17\n"
          "40 keydown 17\n40 keydown 13\n41 keyup 13\n41 keyup 17\n"
          "60 keydown 17\n60 keydown 88\n");
  auto r = e2e::RunGame(d.Path(), BaseEnv(d.Path()), 60);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);

  auto log = e2e::ReadLines(d.Path() + "/Error.log");
  ASSERT_GT(log.size(), 20u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(log[i], std::string(64, '*'));
  EXPECT_EQ(log[5], "****-----------------------Options.txt----------------------****");
  EXPECT_EQ(log[6], "Windowed             1");

  // The shell's own lines in order, the adapter block between the first two groups.
  std::vector<std::string> expect = {
      "TD3DApplication.Create_: ----->>start",
      "TD3DApplication.Create_: Interface creation succeeded",
      "//----------- START Adapter information -----------//",
      "//------------- END Adapter information -----------//",
      "TD3DApplication.Create_: Build device list succeeded",
      "TD3DApplication.Create_: CreateWindow succeeded",
      "TD3DApplication.Create_: Save window properties succeeded",
      "TD3DApplication.Initialize3DEnvironment: ----->>start",
      "TD3DApplication.CreateRenderTargets: Device.GetRenderTarget(DefaultRenderTarget) succeeded",
      "TD3DApplication.CreateRenderTargets: Device.CreateRenderTarget Surf1 succeeded",
      "TD3DApplication.CreateRenderTargets: Device.CreateRenderTarget Surf2 succeeded",
      "TD3DApplication.Initialize3DEnvironment: InitDeviceObjects succeeded",
      "TD3DApplication.Initialize3DEnvironment: RestoreDeviceObjects succeeded",
      "TD3DApplication.Initialize3DEnvironment: DeviceStats=\"\"",
      "TD3DApplication.Initialize3DEnvironment: <<-----end",
      "TD3DApplication.Create_: Initialize3DEnvironment succeeded",
  };
  size_t at = 0;
  for (const std::string& e : expect) {
    auto it = std::find(log.begin() + static_cast<long>(at), log.end(), e);
    ASSERT_NE(it, log.end()) << "missing or out of order: " << e;
    at = static_cast<size_t>(it - log.begin()) + 1;
  }
  auto it = std::find(log.begin(), log.end(), "TD3DApplication.Create_: OneTimeSceneInit succeeded");
  ASSERT_NE(it, log.end());
  ASSERT_NE(it + 1, log.end());
  EXPECT_EQ(*(it + 1), "TD3DApplication.Create_: <<-----end");
  ASSERT_NE(it + 2, log.end());
  EXPECT_EQ(*(it + 2), "");
  EXPECT_FALSE(d.Exists("opened.txt"));
  // The reset walk ran for the start-up switch to the player's full-screen preference and for
  // each Ctrl+Enter.
  EXPECT_EQ(std::count(log.begin(), log.end(), "TGroup.RestoreDeviceObjects: ----->>start"), 3);
  EXPECT_EQ(std::count(log.begin(), log.end(), "TGroup.RestoreDeviceObjects: <<-----end"), 3);
}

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
