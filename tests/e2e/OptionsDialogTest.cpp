#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "game/uGameDat.h"
#include "render/uTGA.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/support/TestSupport.h"

namespace {

bool HasLine(const std::vector<std::string>& log, const std::string& part) {
  return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// The sample data, alone in the folder, without an options file.
void FreshDataWithoutOptions(const std::string& dir) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  e2e::CopySampleData(dir);
  std::filesystem::remove(dir + "/Options.txt");
}

}  // namespace

// No options file and boxes answered on stderr, as in every whole-program test: the start-up
// dialog is not shown, the log says why, and the game starts with the defaults of a present
// file (a window of 1024 x 768, showing the 800 x 600 picture scaled) without writing one.
TEST(OptionsDialog, HeadlessStartWithoutOptionsFileLogsAndStartsWithTheDefaults) {
  testsupport::TempDataDir d;
  e2e::CopySampleData(d.Path());
  std::filesystem::remove(d.Path() + "/Options.txt");
  d.Write("input.txt", "* 0 20 keydown 17\n* 0 20 keydown 88\n");
  std::map<std::string, std::string> env = {{"SELV_HEADLESS_BOXES", "1"},
                                            {"SELV_VIEWER_SOCKET", d.Path() + "/no-viewer"},
                                            {"SELV_SCREEN_SCRIPT", d.Path() + "/input.txt"},
                                            {"SELV_SCREENSHOT", "10:" + d.Path() + "/shot.tga"},
                                            {"SDL_AUDIODRIVER", "dummy"}, {"SELV_SHELL_ONLY", "1"}};
  auto r = e2e::RunGame(d.Path(), env, 90);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);

  auto log = e2e::ReadLines(d.Path() + "/Error.log");
  auto skipped = std::find(log.begin(), log.end(),
                           "TForm1: the start-up dialog is not shown with headless boxes; the options take their "
                           "defaults");
  auto start = std::find(log.begin(), log.end(), "TD3DApplication.Create_: ----->>start");
  ASSERT_NE(skipped, log.end());
  ASSERT_NE(start, log.end());
  EXPECT_LT(skipped, start) << "the dialog's turn comes before the game window";
  EXPECT_FALSE(d.Exists("Options.txt"));

  selv::TTgaImage shot;
  selv::LoadTga(d.Path() + "/shot.tga", shot, 1);
  EXPECT_EQ(shot.Width, 800);
  EXPECT_EQ(shot.Height, 600);
}

// Without an options file and without the dialog the game starts windowed at 1024 x 768, or at the
// desktop's size when that is smaller; the default player data then switches the root to full
// screen at that size, which the display can show, and the picture keeps the layout's size.
TEST(OptionsDialog, TheFallbackSizeNeverAsksForMoreThanTheDesktop) {
  struct Case {
    const char* screen;
    int width, height;
  };
  for (const Case& c : {Case{"800x600x24", 800, 600}, Case{"1280x1024x24", 800, 600}}) {
    SCOPED_TRACE(c.screen);
    testsupport::TempDataDir d;
    e2e::CopySampleData(d.Path());
    std::filesystem::remove(d.Path() + "/Options.txt");
    // The builder takes every key; closing the window ends the run at once.
    d.Write("input.txt", "* 0 90 close\n");
    std::map<std::string, std::string> env = {{"SELV_HEADLESS_BOXES", "1"},
                                              {"SELV_VIEWER_SOCKET", d.Path() + "/no-viewer"},
                                              {"SELV_SCREEN_SCRIPT", d.Path() + "/input.txt"},
                                              {"SELV_SCREENSHOT", "60:" + d.Path() + "/shot.tga"},
                                              {"SDL_AUDIODRIVER", "dummy"}};
    auto r = e2e::RunGame(d.Path(), env, 120, std::string(), c.screen);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_FALSE(d.Exists("Options.txt"));
    auto log = e2e::ReadLines(d.Path() + "/Error.log");
    EXPECT_TRUE(HasLine(log, "TD3DApplication.Create_: <<-----end"));
    EXPECT_FALSE(HasLine(log, "invalid")) << "a mode switch the display refused";
    EXPECT_FALSE(HasLine(log, "failed"));

    e2e::Shot shot(d.Path() + "/shot.tga");
    EXPECT_EQ(shot.img.Width, c.width);
    EXPECT_EQ(shot.img.Height, c.height);
  }
}

// The dialog runs in a process of its own: when that process crashes or is killed while the
// dialog is open, the game starts with the fallback, says why in the log and keeps the player data.
TEST(OptionsDialog, ADialogProcessThatDiesLeavesTheFallbackAReasonInTheLogAndThePlayerData) {
  struct Case {
    const char* signal;
    std::vector<int> numbers;  // a sanitizer runtime turns the crash into an abort
  };
  for (const Case& c : {Case{"KILL", {9}}, Case{"SEGV", {11, 6}}}) {
    SCOPED_TRACE(c.signal);
    testsupport::TempDataDir d;
    // The real dialog (boxes are not headless) waits for a user; the probe finds the game's child
    // that runs it, waits for its window and ends it.
    const std::string probe =
        "child=''\n"
        "while [ -z \"$child\" ]; do kill -0 $GAME_PID 2>/dev/null || exit 0\n"
        "  for p in $GAME_PID $(pgrep -P $GAME_PID); do child=$(pgrep -P $p -f startup-dialog); [ -n \"$child\" ] && break; done\n"
        "  sleep 0.05; done\n"
        "until xwininfo -root -tree | grep -q 'Vandrimor Options'; do kill -0 $child 2>/dev/null || exit 0; sleep 0.05; done\n"
        "kill -" + std::string(c.signal) + " $child\n";
    std::map<std::string, std::string> env = {{"SELV_HEADLESS_BOXES", ""}, {"NO_AT_BRIDGE", "1"},
                                              {"SELV_VIEWER_SOCKET", d.Path() + "/no-viewer"},
                                              {"SELV_SCREEN_SCRIPT", d.Path() + "/input.txt"},
                                              {"SELV_SCREENSHOT", "60:" + d.Path() + "/shot.tga"},
                                              {"SDL_AUDIODRIVER", "dummy"}};
    // A start the X server refused under load is tried again: the run is about the dialog's end.
    e2e::RunResult r;
    for (int attempt = 0; attempt < 3; ++attempt) {
      FreshDataWithoutOptions(d.Path());
      selv::TGameDat dat;
      dat.SoundVolume = dat.MusicVolume = 0.5f;
      dat.FullScreen = 1;
      dat.PlayerCount = 1;
      dat.CurrentPlayer = 1;
      dat.Players[1].Name = "keeper";
      dat.Players[1].Level = 5;
      dat.Players[1].Lives = 3;
      std::filesystem::create_directories(d.Path() + "/PlayerData");
      d.Write("PlayerData/Game.dat", selv::GameDatToImage(dat));
      d.Write("input.txt", "* 0 90 close\n");
      r = e2e::RunGame(d.Path(), env, 120, probe, "800x600x24");
      if (!HasLine(e2e::ReadLines(d.Path() + "/Error.log"), "(GTK could not open the display)")) break;
    }
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitStatus, 0);

    auto log = e2e::ReadLines(d.Path() + "/Error.log");
    auto ended = std::find_if(log.begin(), log.end(), [&](const std::string& l) {
      for (int n : c.numbers)
        if (l.rfind("Project: The start-up dialog ended by signal " + std::to_string(n) + " (", 0) == 0) return true;
      return false;
    });
    auto start = std::find(log.begin(), log.end(), "TD3DApplication.Create_: ----->>start");
    std::string all;
    for (const std::string& l : log) all += l + "\n";
    ASSERT_NE(ended, log.end()) << all;
    ASSERT_NE(start, log.end());
    EXPECT_LT(ended, start);
    EXPECT_NE(ended->find("); the options take their defaults"), std::string::npos) << *ended;
    EXPECT_TRUE(HasLine(log, "TD3DApplication.Create_: <<-----end"));
    EXPECT_FALSE(d.Exists("Options.txt"));
    e2e::Shot shot(d.Path() + "/shot.tga");
    EXPECT_EQ(shot.img.Width, 800);
    EXPECT_EQ(shot.img.Height, 600);

    selv::TGameDat after;
    ASSERT_TRUE(selv::ImageToGameDat(d.Read("PlayerData/Game.dat"), after));
    EXPECT_EQ(after.PlayerCount, 1);
    EXPECT_EQ(after.Players[1].Name, "keeper");
    EXPECT_EQ(after.Players[1].Level, 5);
  }
}

// The dialog never outlives the game, and an end signal while it is open ends both at once without
// an options file: SIGTERM to the game, Ctrl+C in a terminal (SIGINT to both processes at once), and
// the game killed outright. "At once" is within five seconds: a run that hangs never ends, and a
// loaded machine has taken more than two to schedule the two processes' last steps.
TEST(OptionsDialog, EndSignalsWhileTheDialogIsOpenEndTheGameAndTheDialogAtOnce) {
  struct Case {
    const char* what;
    const char* kill;      // the probe's kill line
    const char* logLine;   // the game's last word, or nullptr when it cannot have one
  } cases[] = {
      {"SIGTERM to the game", "kill -TERM $GAME_PID",
       "Project: The game was asked to end during the start-up dialog; the options were not read"},
      {"SIGINT to both", "kill -INT $GAME_PID $child", nullptr},
      {"SIGTERM to the dialog", "kill -TERM $child",
       "Project: The start-up dialog ended by signal 15 (Terminated); the game ends too"},
      {"SIGKILL to the game", "kill -KILL $GAME_PID", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDataDir d;
    // A dialog that never shows its window ends the run at once ("no dialog"), so that a start the
    // X server refused under load is tried again rather than left to the run's time limit.
    const std::string probe =
        "gone() { [ ! -e /proc/$1 ] || grep -q ') Z' /proc/$1/stat; }\n"
        "child=''\n"
        "while [ -z \"$child\" ]; do kill -0 $GAME_PID 2>/dev/null || exit 0\n"
        "  child=$(pgrep -P $GAME_PID -f startup-dialog); sleep 0.05; done\n"
        "until xwininfo -root -tree | grep -q 'Vandrimor Options'; do\n"
        "  kill -0 $child 2>/dev/null || { echo no dialog > ended; kill -KILL $GAME_PID; exit 0; }; sleep 0.05; done\n"
        "sleep 0.3\n" +
        std::string(c.kill) +
        "\n"
        "n=0; until gone $GAME_PID && gone $child || [ $n -ge 100 ]; do sleep 0.05; n=$((n+1)); done\n"
        "{ gone $GAME_PID && echo game gone || echo game runs; gone $child && echo dialog gone || echo dialog runs; } > ended\n";
    std::map<std::string, std::string> env = {{"SELV_HEADLESS_BOXES", ""}, {"NO_AT_BRIDGE", "1"},
                                              {"SELV_VIEWER_SOCKET", d.Path() + "/no-viewer"},
                                              {"SDL_AUDIODRIVER", "dummy"}};
    e2e::RunResult r;
    for (int attempt = 0; attempt < 3; ++attempt) {
      FreshDataWithoutOptions(d.Path());
      r = e2e::RunGame(d.Path(), env, 120, probe, "800x600x24");
      const bool noDisplay = e2e::ReadLines(d.Path() + "/ended") == std::vector<std::string>{"no dialog"} &&
                             HasLine(e2e::ReadLines(d.Path() + "/Error.log"),
                                     "TForm1: the start-up dialog cannot run (GTK could not open the display); "
                                     "the options take their defaults");
      if (!noDisplay) break;
    }
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(e2e::ReadLines(d.Path() + "/ended"), (std::vector<std::string>{"game gone", "dialog gone"}));
    EXPECT_FALSE(d.Exists("Options.txt"));
    auto log = e2e::ReadLines(d.Path() + "/Error.log");
    EXPECT_FALSE(HasLine(log, "TD3DApplication.Create_: ----->>start")) << "the game window was not made";
    if (c.logLine) {
      EXPECT_TRUE(HasLine(log, c.logLine));
      EXPECT_EQ(r.exitStatus, 0);
    }
  }
}

// The start-up dialog's keys, as a player presses them with the focus where the dialog puts it
// (on the Desktop choice): Enter presses Ok, Esc presses Cancel. Either asks first, for the form
// shows the desktop's mode, not the options of a missing file; Enter answers Yes. Ok then saves
// the options file; Cancel leaves none, and the game starts on the defaults either way.
TEST(OptionsDialog, EnterPressesOkAndEscPressesCancel) {
  struct Case {
    const char* key;
    bool saved;
  } cases[] = {{"Return", true}, {"Escape", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    testsupport::TempDataDir d;
    // Each key goes to the window that has the focus; the probe gives the dialog up after 15 s so
    // that a key that did nothing ends the run rather than waiting for its time limit.
    const std::string probe =
        "child=''\n"
        "while [ -z \"$child\" ]; do kill -0 $GAME_PID 2>/dev/null || exit 0\n"
        "  child=$(pgrep -P $GAME_PID -f startup-dialog); sleep 0.05; done\n"
        // press <window name> <key>: waits for the window, gives it the focus, presses the key.
        "press() {\n"
        "  n=0; until w=$(xdotool search --onlyvisible --name \"$1\" | head -n1) && [ -n \"$w\" ]; do\n"
        "    kill -0 $child 2>/dev/null || return 1; [ $n -ge 300 ] && return 1; n=$((n+1)); sleep 0.05; done\n"
        "  xdotool windowactivate --sync $w >/dev/null 2>&1; sleep 0.3; xdotool key $2; }\n"
        "press 'Vandrimor Options' " + std::string(c.key) + " && echo key >> '" + d.Path() + "/probe.txt'\n"
        "press '^Selvanoth$' Return && echo box >> '" + d.Path() + "/probe.txt'\n"
        "n=0; while kill -0 $child 2>/dev/null && [ $n -lt 300 ]; do n=$((n+1)); sleep 0.05; done\n"
        "kill -KILL $child 2>/dev/null\n";
    std::map<std::string, std::string> env = {{"SELV_HEADLESS_BOXES", ""}, {"NO_AT_BRIDGE", "1"},
                                              {"SELV_VIEWER_SOCKET", d.Path() + "/no-viewer"},
                                              {"SELV_SCREEN_SCRIPT", d.Path() + "/input.txt"},
                                              {"SDL_AUDIODRIVER", "dummy"}};
    e2e::RunResult r;
    for (int attempt = 0; attempt < 3; ++attempt) {
      FreshDataWithoutOptions(d.Path());
      d.Write("input.txt", "* 0 90 close\n");
      r = e2e::RunGame(d.Path(), env, 120, probe, "800x600x24", e2e::kOpenbox);
      if (!HasLine(e2e::ReadLines(d.Path() + "/Error.log"), "(GTK could not open the display)")) break;
    }
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(e2e::ReadLines(d.Path() + "/probe.txt"), (std::vector<std::string>{"key", "box"}))
        << "the key brought no box";
    auto log = e2e::ReadLines(d.Path() + "/Error.log");
    EXPECT_FALSE(HasLine(log, "The start-up dialog ended by signal")) << "the dialog did not close";
    EXPECT_TRUE(HasLine(log, "TD3DApplication.Create_: <<-----end"));
    ASSERT_EQ(d.Exists("Options.txt"), c.saved);
    if (c.saved) {
      const std::vector<std::string> opts = e2e::ReadLines(d.Path() + "/Options.txt");
      for (const char* want : {"Preset 1", "Width 800", "Height 600"}) {
        const std::string key = std::string(want).substr(0, std::string(want).find(' '));
        const std::string value = std::string(want).substr(key.size() + 1);
        EXPECT_TRUE(std::any_of(opts.begin(), opts.end(), [&](const std::string& l) {
          return l.rfind(key + " ", 0) == 0 && l.substr(l.find_last_of(' ') + 1) == value;
        })) << want;
      }
    }
  }
}
