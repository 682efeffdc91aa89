#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/E2eSupport.h"
#include "tests/support/TestSupport.h"

// After gtest, whose names Xlib's macros (None) would take.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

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

namespace {

// Beside a run: once the game has presented `at` frames (its frame log's line), asks the window
// manager of the run's X server (named in `displayFile`) to take the game's window out of full
// screen and, `at` frames later, to put it back, as a player's or a desktop's request would: the
// window manager's resizes arrive late, long after the game asked for full screen.
void ToggleFullScreenOnce(const std::string& displayFile, const std::string& frames, int at,
                          const std::atomic<bool>& done, std::atomic<bool>& toggled) {
  auto waitFor = [&](const std::string& what) {
    while (!done) {
      for (const std::string& l : e2e::ReadLines(frames))
        if (l.rfind(what, 0) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  };
  std::string name;
  while (!done && name.empty()) {
    const std::vector<std::string> lines = e2e::ReadLines(displayFile);
    if (!lines.empty()) name = lines[0];
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!waitFor(std::to_string(at) + " ")) return;
  Display* d = XOpenDisplay(name.c_str());
  if (!d) return;
  const ::Window root = DefaultRootWindow(d);
  const Atom clients = XInternAtom(d, "_NET_CLIENT_LIST", False), state = XInternAtom(d, "_NET_WM_STATE", False),
             full = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
  // The game's window, once the window manager lists it.
  ::Window game = 0;
  while (!done && !game) {
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, root, clients, 0, 16, False, XA_WINDOW, &type, &format, &n, &left, &data) == Success &&
        data && n > 0)
      game = reinterpret_cast<::Window*>(data)[0];
    if (data) XFree(data);
    if (!game) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  auto width = [&] {
    ::Window r = 0;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, b = 0, depth = 0;
    return XGetGeometry(d, game, &r, &x, &y, &w, &h, &b, &depth) ? static_cast<int>(w) : -1;
  };
  // Asked again every half second until the window's width is (or is not) the display's.
  auto ask = [&](long add) {
    for (int tries = 0; !done && tries < 20; ++tries) {
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = game;
      e.xclient.message_type = state;
      e.xclient.format = 32;
      e.xclient.data.l[0] = add;
      e.xclient.data.l[1] = static_cast<long>(full);
      e.xclient.data.l[3] = 1;
      XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
      XFlush(d);
      for (int k = 0; k < 25; ++k) {
        if ((width() == 1920) == (add == 1)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    return false;
  };
  if (game && ask(0) && waitFor(std::to_string(2 * at) + " ") && ask(1)) toggled = true;
  XCloseDisplay(d);
}

}  // namespace

// Started full screen at 1920x1080 under openbox, ten times. Openbox's resize to the display's size
// may land in the middle of the device's start, after SDL already reports that size; later in each
// run the window manager takes the window out of full screen and puts it back. Each start ends
// with the back buffer found kept at the display's size, probed again at each size the window
// manager gave, and never found lost.
TEST(FullScreen, EveryStartFindsTheBackBufferKeptAtEachSizeTheWindowManagerGives) {
  // The sample data, the options screen first: it draws every frame. One folder for every start.
  testsupport::TempDataDir d;
  e2e::CopySampleData(d.Path());
  for (int start = 0; start < 10; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    std::remove((d.Path() + "/frames.txt").c_str());
    std::remove((d.Path() + "/display.txt").c_str());
    d.Write("Options.txt",
            "Windowed             0\r\nWidth                1920\r\nHeight               1080\r\n"
            "Format               X8R8G8B8\r\nSoundEnabled         0\r\nWaitGPU              1\r\n");
    d.Write("input.txt", "* 0 80 keydown 17\n* 0 80 keydown 88\n");
    const std::string dir = d.Path();
    const std::string before = std::string(e2e::kOpenbox) + "echo \"$DISPLAY\" > '" + dir + "/display.txt'\n";
    std::atomic<bool> done{false}, toggled{false};
    std::thread toggle(ToggleFullScreenOnce, dir + "/display.txt", dir + "/frames.txt", 20, std::cref(done),
                       std::ref(toggled));
    auto r = e2e::RunGame(dir,
                          {{"SELV_HEADLESS_BOXES", "1"},
                           {"SELV_VIEWER_SOCKET", dir + "/no-viewer"},
                           {"SELV_SCREEN_SCRIPT", dir + "/input.txt"},
                           {"SELV_FRAME_LOG", dir + "/frames.txt"},
                           {"SELV_FRAME_LOG_EVERY", "10"},
                           {"SELV_NO_PACING", "0"},
                           {"SELV_FIRST_SCREEN", "12"},
                           {"SDL_AUDIODRIVER", "dummy"}},
                          180, std::string(), "1920x1080x24", before);
    done = true;
    toggle.join();
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_TRUE(toggled.load()) << "the window manager took the window out of full screen and back";
    std::vector<std::string> probes;
    std::string all;
    for (const std::string& l : e2e::ReadLines(dir + "/frames.txt"))
      if (l.rfind("probe ", 0) == 0) {
        probes.push_back(l);
        all += l + "; ";
      }
    ASSERT_FALSE(probes.empty());
    EXPECT_EQ(probes.back(), "probe kept 1920x1080") << all;
    EXPECT_GE(std::count(probes.begin(), probes.end(), "probe kept 1920x1080"), 2) << all;
    EXPECT_GE(probes.size(), 3u) << "probed at the window's size out of full screen: " << all;
    for (const std::string& l : probes) EXPECT_EQ(l.find("lost"), std::string::npos) << all;
  }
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
