// A first start without Options.txt on a display of another size than the layout: the start-up dialog
// accepted with Desktop, the resource builder's picture scaled to the display's height and centred
// between black bars, and a click on its bar where the bar is shown on the display. A display
// smaller than the layout (too small for the dialog: the options name its size) shows it scaled down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "game/uGameDat.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The builder's bar, in layout pixels.
constexpr int kBarCentreX = 402, kBarCentreY = 531;
constexpr int kLayoutW = 800, kLayoutH = 600;

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(int(a >> s & 255) - int(b >> s & 255)) > tolerance) return false;
  return true;
}

struct Display {
  int w, h;
  bool dialog;  // false: the options name a window of the display's size
};

class ScaledPicture : public ::testing::TestWithParam<Display> {};

TEST_P(ScaledPicture, DesktopModeShowsTheWholeLayoutScaledCentredAndTakesAClickAtItsScaledPlace) {
  const Display disp = GetParam();
  testsupport::TempDataDir d;
  const std::string dir = d.Path();
  e2e::CopySampleData(dir);
  fs::remove(fs::path(dir) / "Options.txt");
  if (!disp.dialog)
    d.Write("Options.txt", "Windowed             1\r\nWidth                " + std::to_string(disp.w) +
                               "\r\nHeight               " + std::to_string(disp.h) +
                               "\r\nFormat               X8R8G8B8\r\nSoundEnabled         0\r\n");
  fs::create_directories(fs::path(dir) / "fb");
  // Where the layout lands: scaled to the display's height or width, whichever is less.
  const double s = std::min(double(disp.w) / kLayoutW, double(disp.h) / kLayoutH);
  const int shownW = int(std::lround(kLayoutW * s)), shownH = int(std::lround(kLayoutH * s));
  const int ox = (disp.w - shownW) / 2, oy = (disp.h - shownH) / 2;
  const int barX = ox + int((kBarCentreX + 0.5) * s), barY = oy + int((kBarCentreY + 0.5) * s);

  // The builder's own frame at 560 (its 399 steps are done), the screen once 600 frames are
  // shown, then a press and a release on the bar; the logo proves the press was taken.
  d.Write("screens.txt", "9 0 560 shot builder.tga\n10 0 20 shot logo.tga\n10 0 25 close\n");
  const std::string probe =
      "while ! grep -q '^600 ' '" + dir + "/frames.txt' 2>/dev/null; do\n"
      "  kill -0 $GAME_PID 2>/dev/null || exit 0; sleep 0.05; done\n"
      "sleep 0.3; cp '" + dir + "/fb/Xvfb_screen0' '" + dir + "/screen.xwd'\n"
      "xdotool mousemove " + std::to_string(barX) + " " + std::to_string(barY) + "; sleep 0.3\n"
      "xdotool mousedown 1; sleep 0.3; xdotool mouseup 1\n";
  auto r = e2e::RunGame(dir,
                        {{"SELV_ACCEPT_STARTUP_DIALOG", "1"},
                         {"NO_AT_BRIDGE", "1"},
                         {"SELV_HEADLESS_BOXES", "1"},
                         {"SELV_VIEWER_SOCKET", dir + "/no-viewer"},
                         {"SELV_SCREEN_SCRIPT", dir + "/screens.txt"},
                         {"SELV_FRAME_LOG", dir + "/frames.txt"},
                         {"SELV_FIXED_TIME_FACTOR", "1"},
                         {"SDL_AUDIODRIVER", "dummy"}},
                        120, probe,
                        std::to_string(disp.w) + "x" + std::to_string(disp.h) + "x24 -fbdir " + dir + "/fb");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  // The dialog saved the display's own mode.
  if (disp.dialog) {
    EXPECT_NE(d.Read("Options.txt").find(std::to_string(disp.w)), std::string::npos);
  }

  const std::string out = (fs::path(SELV_BUILD_DIR) / "screenshots").string();
  fs::create_directories(out);
  const std::string tag = std::to_string(disp.w) + "x" + std::to_string(disp.h);
  ASSERT_TRUE(fs::exists(dir + "/builder.tga"));
  ASSERT_TRUE(fs::exists(dir + "/screen.xwd"));
  fs::copy_file(dir + "/builder.tga", out + "/scaled_builder_" + tag + ".tga", fs::copy_options::overwrite_existing);
  // The capture and the screenshots keep the layout's own size.
  e2e::Shot layout(dir + "/builder.tga");
  ASSERT_EQ(layout.img.Width, kLayoutW);
  ASSERT_EQ(layout.img.Height, kLayoutH);

  e2e::ScreenImage screen(dir + "/screen.xwd");
  ASSERT_EQ(screen.width, disp.w);
  ASSERT_EQ(screen.height, disp.h);
  {
    selv::TTgaImage keep;
    selv::CreateImage(keep, screen.width, screen.height);
    for (size_t i = 0; i < screen.px.size(); ++i) keep.Px()[i] = screen.px[i] | 0xFF000000u;
    selv::SaveTga(out + "/scaled_screen_" + tag + ".tga", keep, 1);
  }
  // Every layout pixel is where the scale puts it (away from sharp edges the filter blurs).
  int same = 0, total = 0;
  for (int y = 4; y < kLayoutH - 4; y += 6)
    for (int x = 4; x < kLayoutW - 4; x += 6) {
      const uint32_t want = layout.img.At(x, y) & 0xFFFFFF;
      bool flat = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) flat = flat && Near(layout.img.At(x + dx, y + dy) & 0xFFFFFF, want, 8);
      if (!flat) continue;
      ++total;
      same += Near(screen.At(ox + int((x + 0.5) * s), oy + int((y + 0.5) * s)), want, 24);
    }
  ASSERT_GT(total, 1000);
  EXPECT_GT(same, total * 97 / 100) << same << " of " << total;
  // The bars beside (or above and below) the picture are black.
  int lit = 0;
  for (int y = 0; y < disp.h; y += 3)
    for (int x = 0; x < disp.w; x += 3) {
      const bool inside = x >= ox && x < ox + shownW && y >= oy && y < oy + shownH;
      if (!inside) lit += screen.At(x, y) != 0;
    }
  EXPECT_EQ(lit, 0);
  // The press on the bar led on to the logo.
  EXPECT_TRUE(fs::exists(dir + "/logo.tga"));
}

INSTANTIATE_TEST_SUITE_P(Displays, ScaledPicture, ::testing::Values(Display{1024, 768, true}, Display{1920, 1080, true}, Display{640, 480, false}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace

namespace {

// Numbers after the first '=' (or ':') of the first line that holds key.
std::vector<long> Numbers(const std::vector<std::string>& lines, const std::string& key) {
  std::vector<long> out;
  for (const std::string& l : lines) {
    if (l.find(key) == std::string::npos) continue;
    size_t at = l.find_first_of("=:", l.find(key) + key.size() - 1);
    std::string rest = at == std::string::npos ? std::string() : l.substr(at + 1);
    for (char& ch : rest)
      if (ch == ',') ch = ' ';
    std::istringstream in(rest);
    for (long v; in >> v;) out.push_back(v);
    break;
  }
  return out;
}

// A window of the desktop's own size under a window manager: the client area is capped to the work
// area less the frame with its aspect kept, the framed window lies inside the work area, the whole
// picture shows in it scaled and centred, and a click lands at its scaled place.
TEST(ScaledPictureUnderAWindowManager, AWindowOfTheDesktopsSizeStaysInsideTheWorkArea) {
  testsupport::TempDataDir d;
  const std::string dir = d.Path();
  e2e::CopySampleData(dir);
  d.Write("Options.txt",
          "Windowed             1\r\nWidth                1280\r\nHeight               800\r\n"
          "Format               X8R8G8B8\r\nSoundEnabled         0\r\n");
  selv::TGameDat dat;  // no player; the full-screen wish off, so the window stays
  dat.SoundVolume = dat.MusicVolume = 0.5f;
  dat.FullScreen = 0;
  fs::create_directories(fs::path(dir) / "PlayerData");
  d.Write("PlayerData/Game.dat", selv::GameDatToImage(dat));
  fs::create_directories(fs::path(dir) / "fb");
  d.Write("screens.txt", "9 0 560 shot builder.tga\n10 0 20 shot logo.tga\n10 0 25 close\n");
  // Once 600 frames are shown and the window manager has framed the window: the window's geometry,
  // its frame and the work area, the screen, then a press and a release on the bar where the
  // letterboxed picture shows it. The press leads to the logo, whose shot comes at its 20th frame; a
  // loaded machine may place the window again after it was read, so a press that led nowhere in
  // ten seconds is made again, from the window as it is then.
  const std::string probe =
      "while ! grep -q '^600 ' '" + dir + "/frames.txt' 2>/dev/null; do\n"
      "  kill -0 $GAME_PID 2>/dev/null || exit 0; sleep 0.05; done\n"
      "g='" + dir + "/geometry.txt'\n"
      "for try in 1 2 3; do\n"
      "  for i in $(seq 600); do\n"
      "    id=$(xwininfo -name Selvanoth 2>/dev/null | awk '/Window id:/{print $4}')\n"
      "    [ -n \"$id\" ] && xprop -id $id _NET_FRAME_EXTENTS 2>/dev/null | grep -q '=' && break\n"
      "    kill -0 $GAME_PID 2>/dev/null || exit 0; sleep 0.05; done\n"
      "  sleep 0.3\n"
      "  xwininfo -id $id > $g; xprop -id $id _NET_FRAME_EXTENTS >> $g; xprop -root _NET_WORKAREA >> $g\n"
      "  cp '" + dir + "/fb/Xvfb_screen0' '" + dir + "/screen.xwd'\n"
      "  set -- $(awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2}"
      " END{s=w/800; if (h/600<s) s=h/600; printf \"%d %d\", x+int((w-800*s)/2)+int(402.5*s), y+int((h-600*s)/2)+int(531.5*s)}' $g)\n"
      "  xdotool mousemove $1 $2; sleep 0.3; xdotool mousedown 1; sleep 0.3; xdotool mouseup 1\n"
      "  for i in $(seq 200); do\n"
      "    [ -f '" + dir + "/logo.tga' ] && exit 0; kill -0 $GAME_PID 2>/dev/null || exit 0; sleep 0.05; done\n"
      "done\n";
  auto r = e2e::RunGame(dir,
                        {{"SELV_HEADLESS_BOXES", "1"},
                         {"SELV_VIEWER_SOCKET", dir + "/no-viewer"},
                         {"SELV_SCREEN_SCRIPT", dir + "/screens.txt"},
                         {"SELV_FRAME_LOG", dir + "/frames.txt"},
                         {"SELV_FIXED_TIME_FACTOR", "1"},
                         {"SDL_AUDIODRIVER", "dummy"}},
                        120, probe, "1280x800x24 -fbdir " + dir + "/fb", e2e::kOpenbox);
  ASSERT_FALSE(r.timedOut) << "the press on the bar did not lead to the logo; the window read:\n"
                           << d.Read("geometry.txt") << d.Read("Error.log");
  EXPECT_EQ(r.exitStatus, 0);

  const std::vector<std::string> g = e2e::ReadLines(dir + "/geometry.txt");
  const std::vector<long> x = Numbers(g, "Absolute upper-left X"), y = Numbers(g, "Absolute upper-left Y"),
                          w = Numbers(g, "Width"), h = Numbers(g, "Height"), frame = Numbers(g, "_NET_FRAME_EXTENTS"),
                          work = Numbers(g, "_NET_WORKAREA");
  ASSERT_TRUE(x.size() == 1 && y.size() == 1 && w.size() == 1 && h.size() == 1) << d.Read("geometry.txt");
  ASSERT_GE(frame.size(), 4u) << d.Read("geometry.txt");
  ASSERT_GE(work.size(), 4u) << d.Read("geometry.txt");
  EXPECT_GT(frame[2], 0) << "openbox gives the window a title bar";
  // The frame (left, right, top, bottom) around the client lies inside the work area.
  EXPECT_GE(x[0] - frame[0], work[0]);
  EXPECT_GE(y[0] - frame[2], work[1]);
  EXPECT_LE(x[0] + w[0] + frame[1], work[0] + work[2]);
  EXPECT_LE(y[0] + h[0] + frame[3], work[1] + work[3]);
  // Capped with the options' aspect, and no more than it must.
  EXPECT_NEAR(double(w[0]) / h[0], 1280.0 / 800.0, 0.01);
  EXPECT_GT(w[0], 1280 - 80);

  ASSERT_TRUE(fs::exists(dir + "/builder.tga"));
  ASSERT_TRUE(fs::exists(dir + "/screen.xwd"));
  const std::string out = (fs::path(SELV_BUILD_DIR) / "screenshots").string();
  fs::create_directories(out);
  e2e::Shot layout(dir + "/builder.tga");
  ASSERT_EQ(layout.img.Width, kLayoutW);
  e2e::ScreenImage screen(dir + "/screen.xwd");
  ASSERT_EQ(screen.width, 1280);
  ASSERT_EQ(screen.height, 800);
  {
    selv::TTgaImage keep;
    selv::CreateImage(keep, screen.width, screen.height);
    for (size_t i = 0; i < screen.px.size(); ++i) keep.Px()[i] = screen.px[i] | 0xFF000000u;
    selv::SaveTga(out + "/workarea_screen_1280x800.tga", keep, 1);
  }
  // The whole picture shows in the client area, scaled and centred.
  const double s = std::min(double(w[0]) / kLayoutW, double(h[0]) / kLayoutH);
  const int shownW = int(std::lround(kLayoutW * s)), shownH = int(std::lround(kLayoutH * s));
  const int ox = int(x[0]) + (int(w[0]) - shownW) / 2, oy = int(y[0]) + (int(h[0]) - shownH) / 2;
  int same = 0, total = 0;
  for (int ly = 4; ly < kLayoutH - 4; ly += 6)
    for (int lx = 4; lx < kLayoutW - 4; lx += 6) {
      const uint32_t want = layout.img.At(lx, ly) & 0xFFFFFF;
      bool flat = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) flat = flat && Near(layout.img.At(lx + dx, ly + dy) & 0xFFFFFF, want, 8);
      if (!flat) continue;
      ++total;
      same += Near(screen.At(ox + int((lx + 0.5) * s), oy + int((ly + 0.5) * s)), want, 24);
    }
  ASSERT_GT(total, 1000);
  EXPECT_GT(same, total * 97 / 100) << same << " of " << total;
  // The press on the bar led on to the logo.
  EXPECT_TRUE(fs::exists(dir + "/logo.tga"));
}

}  // namespace
