// The mouse as a person uses it: clicks made with xdotool through the X server, on the real
// program under Xvfb, from a fresh data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/uLanguage.h"
#include "game/uGameDat.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

std::string FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

// xdotool's click is a press and a release in one go, so both arrive before the next frame
// update. The bar must take it, and the first click on Start must open the player window (no
// player yet: its name window at once), where the typed name makes the first player. SIGTERM ends
// the run whatever the screen.
TEST(RealMouse, AFreshStartTakesInstantClicksOnTheBarAndOnStart) {
  testsupport::TempDataDir d;
  e2e::CopySampleData(d.Path());
  fs::remove(d.Path() + "/PlayerData/Game.dat");
  const std::string dir = d.Path();
  // The window: 800x600 on a 1280x1024 screen, so the game's pixels sit at (240, 212) and up, but
  // the default player data asks for full screen (1280x960 letterboxed: x 1.6, y 32 + 1.6 y).
  // Each step waits for a number of presents, at a fixed tick a frame (the builder's 399 steps take
  // one a frame). A window manager runs from before the start, as on a desktop: one that starts
  // after the window is up leaves the focus on its own window, and the game idles at two presents
  // a second until it is clicked.
  const std::string probe =
      "at() { while ! grep -q \"^$1 \" '" + dir + "/frames.txt' 2>/dev/null; do\n"
      "  kill -0 $GAME_PID 2>/dev/null || exit 0; sleep 0.02; done; }\n"
      "at 480; xdotool mousemove 640 882; sleep 0.2; xdotool click 1\n"
      "at 1200; xdotool mousemove 613 386; sleep 0.2; xdotool click 1\n"
      "at 1320; xdotool type mira; xdotool key Return\n"
      "at 1500; kill -TERM $GAME_PID\n";
  auto r = e2e::RunGame(dir,
                        {{"SELV_HEADLESS_BOXES", "1"},
                         {"SELV_VIEWER_SOCKET", dir + "/no-viewer"},
                         {"SELV_FRAME_LOG", dir + "/frames.txt"},
                         {"SELV_FIXED_TIME_FACTOR", "1"},
                         {"SDL_AUDIODRIVER", "dummy"}},
                        240, probe, "1280x1024x24", e2e::kOpenbox);
  ASSERT_FALSE(r.timedOut) << "the program did not end";
  EXPECT_EQ(r.exitStatus, 0);
  const std::string dat = FileBytes(dir + "/PlayerData/Game.dat");
  ASSERT_EQ(dat.size(), 100032u);
  EXPECT_EQ(uint8_t(dat[0x10]), 1) << "one player, made in the name window that the first click on Start opened";
  EXPECT_EQ(dat.substr(0x18, 5), std::string("\x04mira", 5));
}

// In a level, in an 800x600 window: quick clicks on the hammer's slot (press and release in one go,
// as a light tap gives, so both arrive before the next frame update) and one slow click, each
// followed by a quick click on a chip. Every click takes the hammer out, and every hammer strikes:
// six of the seven are spent.
TEST(RealMouse, QuickClicksOnTheHammersSlotTakeItOutOnce) {
  using namespace selv;
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  testsupport::TempDataDir d;
  e2e::CopySampleData(d.Path());
  LoadLanguageTable();
  DefaultGameDat();
  GameDat.FullScreen = 0;
  GameDat.PlayerCount = 1;
  GameDat.CurrentPlayer = 1;
  ResetPlayer(1);
  TPlayerRec& p = GameDat.Players[1];
  p.Name = "tapper";
  p.Level = 1;
  p.HintShown.fill(1);  // no hint bubble between the mouse and the board
  p.Bonuses[1] = p.StartBonuses[1] = 7;
  d.Write("PlayerData/Game.dat", GameDatToImage(GameDat));
  const std::string dir = d.Path();
  // Chips of the fifth row in columns 1-6 (the level's board at the test seed), one a round.
  const std::string probe =
      "at() { while ! grep -q \"^$1 \" '" + dir + "/frames.txt' 2>/dev/null; do\n"
      "  kill -0 $GAME_PID 2>/dev/null || exit 0; sleep 0.01; done; }\n"
      "at 20; W=$(xdotool search --name Selvanoth | head -n1)\n"
      "xdotool mousemove --window $W 700 560 click 1\n"
      "f=200; for x in 408 448 488 528 568 608; do\n"
      "  at $f; if [ $x = 608 ]; then xdotool mousemove --window $W 400 556 mousedown 1 sleep 0.1 mouseup 1\n"
      "  else xdotool mousemove --window $W 400 556 mousedown 1 mouseup 1; fi\n"
      "  at $((f + 20)); xdotool mousemove --window $W $x 313 mousedown 1 mouseup 1\n"
      "  f=$((f + 200)); done\n"
      "at $f; kill -TERM $GAME_PID\n";
  auto r = e2e::RunGame(dir,
                        {{"SELV_HEADLESS_BOXES", "1"},
                         {"SELV_VIEWER_SOCKET", dir + "/no-viewer"},
                         {"SELV_FRAME_LOG", dir + "/frames.txt"},
                         {"SELV_FRAME_LOG_EVERY", "10"},
                         {"SELV_NO_PACING", "0"},
                         {"SELV_FIRST_SCREEN", "4"},
                         {"SELV_RANDOM_SEED", testworld::World::kSeed},
                         {"SELV_FIXED_TIME_FACTOR", "1"},
                         {"SDL_AUDIODRIVER", "dummy"}},
                        240, probe, "1280x1024x24", e2e::kOpenbox);
  ASSERT_FALSE(r.timedOut) << "the program did not end";
  EXPECT_EQ(r.exitStatus, 0);
  TGameDat disk;
  ASSERT_TRUE(ImageToGameDat(FileBytes(dir + "/PlayerData/Game.dat"), disk));
  EXPECT_EQ(disk.Players[1].Bonuses[1], 1) << "one hammer taken and spent per click";
}
