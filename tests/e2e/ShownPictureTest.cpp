// What the X server shows of the game, paced as a player runs it, where frames are drawn and shown
// only where they changed (the changed boxes copied into the window): after another window is
// dragged over the game's and away, the game loses the focus and takes it back, is minimised and
// restored, is stopped for 2 s, and switches to full screen and back (Ctrl+Enter, and the switch to
// the player's mode at the start), the screen is that of the same run with every frame drawn and
// shown whole (SELV_GL_WHOLE_FRAMES=1), pixel for pixel: none is left stale. The run is a first
// start: the resource builder's bar grows for a few hundred frames, then stands still.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game/uGameDat.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

struct Desktop {
  int w, h;
  bool fullScreen;  // the player data asks for full screen: the game switches to it at the start
};

// The screens taken: once the builder's bar stands full after the disturbances made while it grew,
// and after the same again while it stands still.
const char* const kShots[] = {"built", "still"};

// The pointer stays in the screen's bottom right corner, where no other window comes; the X server
// draws the cursor into its screen.
constexpr int kPointerBox = 32;

// Ctrl+Enter at the game's frames 60 and 200: to the other mode and back.
const char* const kToggles =
    "* 0 60 keydown 17\n* 0 60 keydown 13\n* 0 61 keyup 13\n* 0 61 keyup 17\n"
    "* 0 200 keydown 17\n* 0 200 keydown 13\n* 0 201 keyup 13\n* 0 201 keyup 17\n"
    "9 0 700 shot built.tga\n";

// The disturbances, from beside the game under openbox; then the screen at each point named.
std::string Probe(const std::string& dir, const Desktop& desk) {
  return "dir='" + dir + "'\n"
         "alive() { kill -0 $GAME_PID 2>/dev/null || exit 0; }\n"
         "presented() { until awk -v n=$1 '$1 ~ /^[0-9]+$/ && $1 >= n { f = 1 } END { exit !f }' \"$dir/frames.txt\" "
         "2>/dev/null; do alive; sleep 0.05; done; }\n"
         "game() { xdotool search --name Selvanoth 2>/dev/null | head -n1; }\n"
         "disturb() {\n"
         "  g=$(game)\n"
         "  xmessage -geometry 240x160+0+0 'another window' & m=$!\n"
         "  w=; until [ -n \"$w\" ]; do alive; sleep 0.05; w=$(xdotool search --class xmessage 2>/dev/null | head -n1); done\n"
         "  xdotool windowactivate $w; sleep 0.3\n"
         "  for x in 0 100 200 300 400 500 600 700 800 900 1000; do xdotool windowmove $w $x $((x / 2)); sleep 0.08; done\n"
         "  kill $m; sleep 0.3\n"
         "  xdotool windowactivate $g; sleep 0.3\n"
         "  xdotool windowminimize $g; sleep 0.5; xdotool windowactivate $g; sleep 0.5\n"
         "  kill -STOP $GAME_PID; sleep 2; kill -CONT $GAME_PID; sleep 0.3\n"
         "}\n"
         "shot() { xdotool windowactivate --sync $(game); sleep 1; alive; cp \"$dir/fb/Xvfb_screen0\" \"$dir/$1.xwd\"; }\n"
         "xdotool mousemove " + std::to_string(desk.w - 1) + " " + std::to_string(desk.h - 1) + "\n"
         "presented 250; disturb\n"
         "until [ -e \"$dir/built.tga\" ]; do alive; sleep 0.05; done; shot built\n"
         "disturb; shot still\n"
         "kill -TERM $GAME_PID\n";
}

// One run on a fresh copy of the sample data; the screens taken, by name.
std::vector<e2e::ScreenImage> RunShown(const Desktop& desk, bool whole, std::string& log) {
  testsupport::TempDataDir d;
  const std::string dir = d.Path();
  e2e::CopySampleData(dir);
  d.Write("Options.txt", "Windowed             1\r\nWidth                800\r\nHeight               600\r\n"
                         "Format               X8R8G8B8\r\nSoundEnabled         0\r\n");
  if (!desk.fullScreen) {
    selv::TGameDat dat;  // no player; the full-screen wish off
    dat.SoundVolume = dat.MusicVolume = 0.5f;
    dat.FullScreen = 0;
    fs::create_directories(fs::path(dir) / "PlayerData");
    d.Write("PlayerData/Game.dat", selv::GameDatToImage(dat));
  }
  d.Write("input.txt", kToggles);
  fs::create_directories(fs::path(dir) / "fb");
  const std::string screen = std::to_string(desk.w) + "x" + std::to_string(desk.h) + "x24 -fbdir " + dir + "/fb";
  const auto r = e2e::RunGame(dir,
                              {{"SELV_HEADLESS_BOXES", "1"},
                               {"SELV_VIEWER_SOCKET", dir + "/no-viewer"},
                               {"SELV_SCREEN_SCRIPT", dir + "/input.txt"},
                               {"SELV_FRAME_LOG", dir + "/frames.txt"},
                               {"SELV_FRAME_LOG_EVERY", "1"},
                               {"SELV_FIXED_TIME_FACTOR", "1"},
                               {"SELV_NO_PACING", "0"},  // presents wait for the display, as a player's do
                               {"SELV_GL_WHOLE_FRAMES", whole ? "1" : ""},
                               {"SDL_AUDIODRIVER", "dummy"}},
                              150, Probe(dir, desk), screen, e2e::kOpenbox);
  if (r.timedOut) log += std::string(whole ? "whole frames" : "held frames") + ": timed out\n";
  std::vector<e2e::ScreenImage> shots;
  for (const char* name : kShots) shots.emplace_back(dir + "/" + name + ".xwd");
  return shots;
}

// The two screens kept beside the other tests' screenshots, to be looked at.
void Keep(const e2e::ScreenImage& a, const std::string& name) {
  const fs::path out = fs::path(SELV_BUILD_DIR) / "screenshots";
  fs::create_directories(out);
  selv::TTgaImage img;
  selv::CreateImage(img, a.width, a.height);
  for (size_t i = 0; i < a.px.size(); ++i) img.Px()[i] = a.px[i] | 0xFF000000u;
  selv::SaveTga((out / (name + ".tga")).string(), img, 1);
}

class ShownPicture : public ::testing::TestWithParam<Desktop> {};

TEST_P(ShownPicture, NoPixelIsLeftStaleByOtherWindowsTheFocusMinimisingAStopOrAModeSwitch) {
  const Desktop desk = GetParam();
  std::vector<e2e::ScreenImage> held, whole;
  std::string heldLog, wholeLog;
  // Each under an X server of its own, side by side.
  std::thread other([&] { whole = RunShown(desk, true, wholeLog); });
  held = RunShown(desk, false, heldLog);
  other.join();
  ASSERT_TRUE(heldLog.empty() && wholeLog.empty()) << heldLog << wholeLog;
  for (size_t i = 0; i < held.size(); ++i) {
    const e2e::ScreenImage& a = held[i];
    const e2e::ScreenImage& b = whole[i];
    ASSERT_EQ(a.width, desk.w) << kShots[i];
    ASSERT_EQ(b.width, desk.w) << kShots[i];
    // The builder's bar is on the screen.
    int gold = 0;
    for (uint32_t c : a.px) gold += e2e::Gold({int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)});
    EXPECT_GT(gold, 2000) << kShots[i];
    // The pointer's corner is left out: the X server draws the cursor the game shows there, which
    // the game sets on its own clock.
    int differing = 0;
    for (int y = 0; y < a.height && y < b.height; ++y)
      for (int x = 0; x < a.width; ++x)
        differing += a.At(x, y) != b.At(x, y) && (x < desk.w - kPointerBox || y < desk.h - kPointerBox);
    EXPECT_EQ(differing, 0) << kShots[i];
    if (differing) {
      const std::string tag = "shown_" + std::to_string(desk.w) + "x" + std::to_string(desk.h) + "_" + kShots[i];
      Keep(a, tag + "_held");
      Keep(b, tag + "_whole");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Desktops, ShownPicture,
                         ::testing::Values(Desktop{1366, 768, false}, Desktop{1920, 1080, true}),
                         [](const auto& info) {
                           return std::string(info.param.fullScreen ? "FullScreen" : "Window") +
                                  std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
