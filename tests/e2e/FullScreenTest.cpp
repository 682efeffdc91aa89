#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/e2e/E2eSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// The game window's geometry in one line of `xwininfo -root -tree`: "... WxH+X+Y  +AX+AY".
struct Geometry {
  int w = -1, h = -1, x = 0, y = 0;
};
Geometry GameWindow(const std::string& file) {
  Geometry g;
  for (const std::string& line : e2e::ReadLines(file)) {
    if (line.find("\"Selvanoth\":") == std::string::npos) continue;
    size_t at = line.find(")  ");
    if (at == std::string::npos) continue;
    std::sscanf(line.c_str() + at + 3, "%dx%d+%d+%d", &g.w, &g.h, &g.x, &g.y);
  }
  return g;
}

}  // namespace

TEST(FullScreen, WithoutAWindowManagerTheStartUpSwitchCoversTheDisplay) {
  testsupport::TempDataDir d;
  // An 800x600 window first; the default player data asks for full screen, so the root switches
  // once at start. Ctrl+Enter at frame 100 goes back to the window, Ctrl+X ends the run (late
  // enough that the probe reads the window back at 180 even where frames take no time).
  d.Write("Options.txt",
          "Windowed             1\r\nWidth                800\r\nHeight               600\r\n"
          "Format               X8R8G8B8\r\nSoundEnabled         0\r\nWaitGPU              1\r\n");
  d.Write("input.txt",
          "* 0 100 keydown 17\n* 0 100 keydown 13\n* 0 101 keyup 13\n* 0 101 keyup 17\n"
          "* 0 3000 keydown 17\n* 0 3000 keydown 88\n");
  const std::string dir = d.Path();
  // The window tree is read once 60 and once 180 frames are presented.
  const std::string probe =
      "snap() { while ! grep -q \"^$1 \" '" + dir + "/frames.txt' 2>/dev/null; do\n"
      "  kill -0 $GAME_PID 2>/dev/null || return; sleep 0.02; done\n"
      "  xwininfo -root -tree > '" + dir + "/'$2; }\n"
      "snap 60 full.txt; snap 180 windowed.txt\n";
  auto r = e2e::RunGame(dir,
                        {{"SELV_HEADLESS_BOXES", "1"},
                         {"SELV_VIEWER_SOCKET", dir + "/no-viewer"},
                         {"SELV_SCREEN_SCRIPT", dir + "/input.txt"},
                         {"SELV_FRAME_LOG", dir + "/frames.txt"},
                         {"SDL_AUDIODRIVER", "dummy"}, {"SELV_SHELL_ONLY", "1"}},
                        60, probe);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);

  // The test server's screen is 1280x1024.
  Geometry full = GameWindow(dir + "/full.txt");
  EXPECT_EQ(full.x, 0);
  EXPECT_EQ(full.y, 0);
  EXPECT_EQ(full.w, 1280);
  EXPECT_EQ(full.h, 1024);
  // Back in the window: the client size the options ask for, centred on the display.
  Geometry win = GameWindow(dir + "/windowed.txt");
  EXPECT_EQ(win.w, 800);
  EXPECT_EQ(win.h, 600);
  EXPECT_EQ(win.x, 640 - 400);
  EXPECT_EQ(win.y, 512 - 300);
}

// A display mode no display has, with the player's full-screen wish on (a fresh player data
// record): the start-up switch is refused, the game goes on in the window and says which mode.
TEST(FullScreen, AModeTheDeviceRefusesKeepsTheGameInTheWindow) {
  testsupport::TempDataDir d;
  e2e::CopySampleData(d.Path());
  std::remove((d.Path() + "/PlayerData/Game.dat").c_str());
  d.Write("Options.txt",
          "Windowed             1\r\nWidth                9000\r\nHeight               9000\r\n"
          "Format               X8R8G8B8\r\nSoundEnabled         0\r\n");
  d.Write("input.txt", "* 0 32 close\n");  // the builder closes at once
  const std::string dir = d.Path();
  auto r = e2e::RunGame(dir,
                        {{"SELV_HEADLESS_BOXES", "1"},
                         {"SELV_VIEWER_SOCKET", dir + "/no-viewer"},
                         {"SELV_SCREEN_SCRIPT", dir + "/input.txt"},
                         {"SELV_SCREENSHOT", "30:" + dir + "/builder.tga"},
                         {"SDL_AUDIODRIVER", "dummy"}},
                        90, std::string(), "1024x768x24");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  const std::vector<std::string> log = e2e::ReadLines(dir + "/Error.log");
  int refused = 0;
  for (const std::string& l : log) {
    refused += l.rfind("TD3DApplication.ToggleFullscreen: Full screen of 9000x9000 X8R8G8B8 refused (", 0) == 0;
    EXPECT_EQ(l.find("Could not reset"), std::string::npos) << l;
  }
  EXPECT_EQ(refused, 1);
  // The builder's bar, begun in gold.
  e2e::Shot shot(dir + "/builder.tga");
  ASSERT_EQ(shot.img.Width, 800);
  EXPECT_GT(shot.Count(195, 605, 531, 531, e2e::Gold), 0);
}
