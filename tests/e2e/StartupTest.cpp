/*
 * Starts the game on a temporary data directory and checks what the start and the exit leave
 * behind: the exit status, the order of the lines in Error.log, and the files written by the
 * opener script and the window probe. Each test first writes Options.txt, an input script and a
 * recording opener into its own directory, and BaseEnv then points the game at those paths, so the
 * files must be there before RunGame. The results are read back after RunGame returns and the run
 * is known not to have timed out. Two tests quit through a scripted Ctrl+X, the third through a
 * signal from its shell probe.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "tests/e2e/E2eSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// The paths lie inside the test's own directory, so runs share no files. A test that needs more
// settings adds them to the returned map, as the window manager test does with the frame log.
std::map<std::string, std::string> BaseEnv(const std::string& dir) {
  return {{"SELV_HEADLESS_BOXES", "1"},
          {"SELV_VIEWER_SOCKET", dir + "/no-viewer"},
          {"SELV_SCREEN_SCRIPT", dir + "/input.txt"},
          {"SELV_OPENER", dir + "/opener.sh"},
          {"SDL_AUDIODRIVER", "dummy"}, {"SELV_SHELL_ONLY", "1"}};
}

// The script appends its arguments as one line per call, so the number of lines in opened.txt is
// the number of openings, and no file at all means nothing was opened.
void WriteOpener(const testsupport::TempDataDir& d) {
  d.Write("opener.sh", "#!/bin/sh\necho \"$@\" >> \"" + d.Path() + "/opened.txt\"\n");
  // Without the execute bit the script could not be started by its path, and an opening would
  // leave no trace.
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
          "* 0 20 keydown 17\n* 0 20 keydown 13\n* 0 21 keyup 13\n* 0 21 keyup 17\n"
          "* 0 40 keydown 17\n* 0 40 keydown 13\n* 0 41 keyup 13\n* 0 41 keyup 17\n"
          "* 0 60 keydown 17\n* 0 60 keydown 88\n");
  auto r = e2e::RunGame(d.Path(), BaseEnv(d.Path()), 60);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);

  // The start block line for line: the banner with the options file, the shell's lines around the
  // adapter report (its own test checks its contents) and the root's construction, and nothing else.
  const std::vector<std::string> log = e2e::ReadLines(d.Path() + "/Error.log");
  // The expected lines carry no line ends: the options are listed here without the \r\n they have
  // in kOptions.
  std::vector<std::string> banner(5, std::string(64, '*'));
  banner.push_back("****-----------------------Options.txt----------------------****");
  for (const char* l : {"Windowed             1", "Width                800", "Height               600",
                        "Format               X8R8G8B8", "SoundEnabled         0", "WaitGPU              1"})
    banner.push_back(l);
  banner.push_back("****--------------------------------------------------------****");
  banner.push_back("");
  banner.push_back("TD3DApplication.Create_: ----->>start");
  banner.push_back("TD3DApplication.Create_: Interface creation succeeded");
  banner.push_back("");
  banner.push_back("//----------- START Adapter information -----------//");
  // Checked first because the next line builds a range of banner.size() lines from the log's
  // start, which would run past the end of a shorter log.
  ASSERT_GT(log.size(), banner.size());
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + static_cast<long>(banner.size())), banner);
  // The adapter report is skipped by searching for its closing line, so its length does not matter
  // here.
  const auto adapterEnd = std::find(log.begin(), log.end(), "//------------- END Adapter information -----------//");
  ASSERT_NE(adapterEnd, log.end());
  const std::vector<std::string> shell = {
      "",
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
  const auto shellAt = adapterEnd + 1;
  // The same guard as for the banner: the range below needs shell.size() lines after the report.
  ASSERT_GE(log.end() - shellAt, static_cast<long>(shell.size()));
  EXPECT_EQ(std::vector<std::string>(shellAt, shellAt + static_cast<long>(shell.size())), shell);
  // The root's construction: none of the shell's lines among them, then the block's end.
  const auto rootAt = shellAt + static_cast<long>(shell.size());
  const auto sceneInit = std::find(rootAt, log.end(), "TD3DApplication.Create_: OneTimeSceneInit succeeded");
  ASSERT_NE(sceneInit, log.end());
  // rfind with position 0 matches only at the start of the line, so a line that merely mentions
  // the prefix further on passes.
  for (auto it = rootAt; it != sceneInit; ++it) EXPECT_NE(it->rfind("TD3DApplication.", 0), 0u) << *it;
  // Three lines are needed: the one found, and the two compared next. It also keeps sceneInit + 3
  // a valid start for the last loop.
  ASSERT_GE(log.end() - sceneInit, 3);
  EXPECT_EQ(std::vector<std::string>(sceneInit + 1, sceneInit + 3),
            (std::vector<std::string>{"TD3DApplication.Create_: <<-----end", ""}));
  for (auto it = sceneInit + 3; it != log.end(); ++it)
    EXPECT_EQ(it->find("TD3DApplication.Create_"), std::string::npos) << "a stray line after the block: " << *it;
  EXPECT_FALSE(d.Exists("opened.txt"));
  // The reset walk ran for the start-up switch to the player's full-screen preference and for
  // each Ctrl+Enter.
  EXPECT_EQ(std::count(log.begin(), log.end(), "TGroup.RestoreDeviceObjects: ----->>start"), 3);
  // As many ends as starts: no reset walk broke off halfway.
  EXPECT_EQ(std::count(log.begin(), log.end(), "TGroup.RestoreDeviceObjects: <<-----end"), 3);
}

// An executable lies in fscommand beside the page, so there is something that could be started.
// The single line in opened.txt then shows that the opener was called once, for play.url.
TEST(Startup, OpensThePageAtExitButRunsNoProgram) {
  testsupport::TempDataDir d;
  d.Write("Options.txt", kOptions);
  d.Write("play.url", "[InternetShortcut]\r\nURL=https://example.org/\r\n");
  d.Write("fscommand/vurdo.exe", "MZ");
  WriteOpener(d);
  d.Write("input.txt", "* 0 5 keydown 17\n* 0 5 keydown 88\n");
  auto r = e2e::RunGame(d.Path(), BaseEnv(d.Path()), 60);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  auto opened = e2e::ReadLines(d.Path() + "/opened.txt");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], d.Path() + "/play.url");
}

// A window manager that holds off (stopped here, as one that is busy or hung) answers no map
// request: the start waits a bounded time for the window, says so in the log and goes on, and the
// window is shown once the manager carries out the request it holds.
TEST(Startup, AWindowManagerThatHoldsOffDelaysTheWindowButNotTheStart) {
  testsupport::TempDataDir d;
  d.Write("Options.txt", kOptions);
  d.Write("input.txt", "");
  WriteOpener(d);
  const std::string dir = d.Path();
  // Runs before the game. The property is polled for up to 600 x 0.05 = 30 s, because openbox must
  // have taken over as window manager before it is stopped: with no manager registered, the X
  // server would map the window itself and nothing would be held back.
  const std::string before = "openbox >/dev/null 2>&1 & echo $! > '" + dir +
                             "/wm.pid'\n"
                             "for i in $(seq 600); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "
                             "'window id' && break; sleep 0.05; done\n"
                             "kill -STOP $(cat '" + dir + "/wm.pid')\n";
  // The trap resumes openbox however the probe ends, also when the game dies early. A non-empty
  // frames.txt means that the game draws while the manager is still stopped; the first map state
  // is taken at that moment, the second after up to 400 x 0.05 = 20 s of waiting for the window.
  const std::string probe = "wm=$(cat '" + dir + "/wm.pid'); trap 'kill -CONT $wm' EXIT\n"
                            "until [ -s '" + dir + "/frames.txt' ]; do kill -0 $GAME_PID 2>/dev/null || exit 0; "
                            "sleep 0.05; done\n"
                            "xwininfo -name Selvanoth | grep 'Map State' > '" + dir + "/held.txt'\n"
                            "kill -CONT $wm\n"
                            "for i in $(seq 400); do xwininfo -name Selvanoth | grep -q IsViewable && break; "
                            "sleep 0.05; done\n"
                            "xwininfo -name Selvanoth | grep 'Map State' > '" + dir + "/resumed.txt'\n"
                            "kill -TERM $GAME_PID\n";
  auto env = BaseEnv(dir);
  // The probe waits for this file, so without it the manager would not be resumed until the game
  // ended.
  env["SELV_FRAME_LOG"] = dir + "/frames.txt";
  auto r = e2e::RunGame(dir, env, 120, probe, "1280x1024x24", before);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_NE(d.Read("held.txt").find("IsUnMapped"), std::string::npos) << d.Read("held.txt");
  EXPECT_NE(d.Read("resumed.txt").find("IsViewable"), std::string::npos) << d.Read("resumed.txt");
  const std::vector<std::string> log = e2e::ReadLines(dir + "/Error.log");
  const auto made = std::find(log.begin(), log.end(), "TD3DApplication.Create_: CreateWindow succeeded");
  ASSERT_NE(made, log.end());
  // made[1] below is the line after the one found, so that line has to exist.
  ASSERT_NE(made + 1, log.end());
  EXPECT_EQ(made[1],
            "TD3DApplication.Create_: The window is not shown: no window manager mapped it within 5 s; the game goes "
            "on and asks again");
  // The notice appears once in the whole log, although the game asks for the window again.
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.find("not shown") != l.npos; }),
            1);
}
