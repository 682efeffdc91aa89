// The road from a fresh data folder to a new player's campaign, and a second run through the
// options and the player window, on the real program under Xvfb. Screenshots of each screen go to
// build/screenshots/.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "render/uTGA.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string ShotDir() {
  std::string d = std::string(SELV_BUILD_DIR) + "/screenshots";
  fs::create_directories(d);
  return d;
}

using e2e::Gold;
using e2e::Shot;

std::map<std::string, std::string> Env(const testsupport::TempDataDir& d, const std::string& shots) {
  return {{"SELV_HEADLESS_BOXES", "1"},
          {"SELV_VIEWER_SOCKET", d.Path() + "/no-viewer"},
          {"SELV_SCREEN_SCRIPT", d.Path() + "/input.txt"},
          {"SELV_SCREENSHOT", shots},
          {"SDL_AUDIODRIVER", "dummy"},
          // The logo and the fades run by time: one tick a frame keeps the script's frame numbers on them.
          {"SELV_FIXED_TIME_FACTOR", "1"}};
}

// The log lines written after the program's start-up report.
std::vector<std::string> LinesAfterStart(const std::string& log) {
  std::vector<std::string> all = e2e::ReadLines(log), out;
  bool started = false;
  for (const std::string& l : all) {
    if (l.find("OneTimeSceneInit succeeded") != std::string::npos)
      started = true;
    else if (started && !l.empty() && l.find("TD3DApplication.Create_: <<-----end") == std::string::npos &&
             l.find("TGroup.RestoreDeviceObjects: ") != 0)  // the display mode's reset
      out.push_back(l);
  }
  return out;
}

// Player record fields of Game.dat: name (Pascal string) and level of player k.
std::string FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}
int32_t I32(const std::string& b, size_t at) {
  return int32_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24);
}
float F32(const std::string& b, size_t at) {
  int32_t i = I32(b, at);
  float f;
  std::memcpy(&f, &i, 4);
  return f;
}
std::string NameOf(const std::string& b, int k) {
  size_t at = 0x18 + size_t(k - 1) * 24952;
  return b.substr(at + 1, size_t(uint8_t(b[at])));
}

TEST(MenuFlow, FreshFolderToANewPlayersCampaignThenOptionsRenameAndDelete) {
  testsupport::TempDataDir d;
  e2e::CopySampleData(d.Path());
  fs::remove(d.Path() + "/PlayerData/Game.dat");
  const std::string shots = ShotDir();
  // Run 1: the builder works one step a frame (about 400 steps), then waits; a press on the bar leads to the logo and
  // the main menu; Start with no player opens the player window and its name window; "mira" and
  // Enter create the player and continue the campaign at the first story page; the exit dialog
  // ends the program.
  d.Write("input.txt",
          "* 0 500 mousemove 400 531\n* 0 502 lbuttondown\n* 0 512 lbuttonup\n"
          "* 0 1100 mousemove 384 222\n* 0 1102 lbuttondown\n* 0 1106 lbuttonup\n"
          "* 0 1150 keydown 77\n* 0 1151 keyup 77\n* 0 1155 keydown 73\n* 0 1156 keyup 73\n* 0 1160 keydown 82\n* 0 1161 keyup 82\n"
          "* 0 1165 keydown 65\n* 0 1166 keyup 65\n* 0 1200 keydown 13\n* 0 1201 keyup 13\n"
          "* 0 1260 close\n* 0 1280 keydown 13\n* 0 1281 keyup 13\n");
  // The logo runs by time: on a busy machine frames are longer and it ends in fewer of them, so it
  // is shot at several frames and the shot showing most of it is kept.
  std::string logoShots;
  for (int f = 510; f <= 900; f += 10) logoShots += std::to_string(f) + ":" + d.Path() + "/logo" + std::to_string(f) + ".tga,";
  auto r = e2e::RunGame(d.Path(),
                        Env(d, logoShots + "490:" + shots + "/menus_builder.tga,1080:" + shots +
                                   "/menus_main.tga,1190:" + shots + "/menus_name.tga,1250:" + shots +
                                   "/menus_story.tga"),
                        180);
  ASSERT_FALSE(r.timedOut) << "the program did not end";
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(LinesAfterStart(d.Path() + "/Error.log"), std::vector<std::string>{});
  std::string dat = FileBytes(d.Path() + "/PlayerData/Game.dat");
  ASSERT_EQ(dat.size(), 100032u);
  EXPECT_EQ(I32(dat, 0x10), 1) << "player count";
  EXPECT_EQ(I32(dat, 0x14), 1) << "current player";
  EXPECT_EQ(NameOf(dat, 1), "mira") << "the typed bytes";
  EXPECT_EQ(I32(dat, 0x18 + 12), 1) << "the campaign continued at level 1";
  EXPECT_EQ(uint8_t(dat[0x0C]), 1) << "a new player data record asks for full screen";
  // Everything the builder makes is there.
  for (const char* f : {"Textures/Glares1.tga", "Textures/Glares2.tga", "Textures/Logo/Logo.tga",
                        "Textures/MenuBack/Tiger.tga", "Textures/Arts/Greece/Body.tga",
                        "Textures/Arts/Greece/001/Coords.txt", "Textures/Arts/Greece/001/Slice.tga"})
    EXPECT_TRUE(fs::exists(d.Path() + "/" + f)) << f;

  {
    Shot bar(shots + "/menus_builder.tga");
    EXPECT_TRUE(Gold(bar.Rgb(200, 531))) << "the bar's filled start";
    EXPECT_TRUE(Gold(bar.Rgb(605, 531))) << "the bar ends full after a build";
    int best = -1, bestGold = -1;
    for (int f = 510; f <= 900; f += 10) {
      const std::string file = d.Path() + "/logo" + std::to_string(f) + ".tga";
      if (!fs::exists(file)) continue;
      int gold = Shot(file).Count(150, 650, 250, 310, Gold);
      if (gold > bestGold) best = f, bestGold = gold;
    }
    ASSERT_GE(best, 0);
    fs::copy_file(d.Path() + "/logo" + std::to_string(best) + ".tga", shots + "/menus_logo.tga",
                  fs::copy_options::overwrite_existing);
    Shot logo(shots + "/menus_logo.tga");
    EXPECT_GT(logo.Count(150, 650, 250, 310, Gold), 2000) << "the logo's letters";
    EXPECT_LT(logo.Count(0, 799, 0, 599, [](auto c) { return c[0] > 250 && c[1] > 250 && c[2] > 250; }), 50000)
        << "the logo is not covered by the white fade";
    Shot menu(shots + "/menus_main.tga");
    auto start = menu.Rgb(310, 235);
    EXPECT_GT(start[1], start[0] + 20) << "the green Start button";
    EXPECT_GT(menu.Count(330, 470, 120, 155, Gold), 300) << "the MENU title";
    auto water = menu.Rgb(20, 300);
    EXPECT_GT(water[2], water[0] + 40) << "the blue water of the background";
    Shot name(shots + "/menus_name.tga");
    EXPECT_GT(name.Count(258, 330, 262, 290, [](auto c) { return c[0] > 180 && c[1] > 140 && c[2] < 90; }), 40)
        << "the typed name in yellow";
  }

  // Run 2: everything is built, so the bar waits at once. Options: the music slider, the full-screen box (back to a window),
  // Ok. The welcome label opens the player window: Rename to "zo", Delete with Yes, Cancel; Esc and
  // Yes end the program.
  d.Write("input.txt",
          "* 0 30 mousemove 400 531\n* 0 32 lbuttondown\n* 0 60 lbuttonup\n"
          "* 0 520 mousemove 383 288\n* 0 522 lbuttondown\n* 0 524 lbuttonup\n"
          "* 0 560 mousemove 300 137\n* 0 562 lbuttondown\n* 0 564 mousemove 320 137\n* 0 566 lbuttonup\n"
          "* 0 580 mousemove 285 210\n* 0 582 lbuttondown\n* 0 584 lbuttonup\n"
          "* 0 620 mousemove 313 330\n* 0 622 lbuttondown\n* 0 624 lbuttonup\n"
          "* 0 680 mousemove 380 45\n* 0 682 lbuttondown\n* 0 684 lbuttonup\n"
          "* 0 720 mousemove 466 275\n* 0 722 lbuttondown\n* 0 724 lbuttonup\n"
          "* 0 760 keydown 8\n* 0 761 keyup 8\n* 0 763 keydown 8\n* 0 764 keyup 8\n* 0 766 keydown 8\n* 0 767 keyup 8\n"
          "* 0 769 keydown 8\n* 0 770 keyup 8\n* 0 780 keydown 90\n* 0 781 keyup 90\n* 0 785 keydown 79\n* 0 786 keyup 79\n"
          "* 0 800 keydown 13\n* 0 801 keyup 13\n"
          "* 0 840 mousemove 332 275\n* 0 842 lbuttondown\n* 0 844 lbuttonup\n* 0 880 keydown 13\n* 0 881 keyup 13\n"
          "* 0 920 mousemove 466 330\n* 0 922 lbuttondown\n* 0 924 lbuttonup\n"
          "* 0 980 keydown 27\n* 0 981 keyup 27\n* 0 1020 keydown 13\n* 0 1021 keyup 13\n");
  fs::remove(d.Path() + "/Error.log");
  r = e2e::RunGame(d.Path(), Env(d, "610:" + shots + "/menus_options.tga,700:" + shots + "/menus_player.tga"), 180);
  ASSERT_FALSE(r.timedOut) << "the program did not end";
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(LinesAfterStart(d.Path() + "/Error.log"), std::vector<std::string>{});
  dat = FileBytes(d.Path() + "/PlayerData/Game.dat");
  ASSERT_EQ(dat.size(), 100032u);
  EXPECT_GT(F32(dat, 0x08), 0.1f) << "music volume";
  EXPECT_LT(F32(dat, 0x08), 0.4f) << "music volume";
  EXPECT_EQ(uint8_t(dat[0x0C]), 0) << "the full-screen box was clicked once";
  EXPECT_EQ(I32(dat, 0x10), 0) << "the player was deleted";
  EXPECT_EQ(I32(dat, 0x14), 0) << "no player is current after Cancel";
  // The deleted last record stays in the file uncounted, with the renamed name.
  EXPECT_EQ(NameOf(dat, 1), "zo");
  {
    Shot options(shots + "/menus_options.tga");
    EXPECT_GT(options.Count(300, 500, 40, 80, Gold), 200) << "the OPTIONS title";
    Shot player(shots + "/menus_player.tga");
    EXPECT_GT(player.Count(300, 500, 60, 100, Gold), 200) << "the PLAYER title";
    EXPECT_GT(player.Count(290, 510, 150, 170, [](auto c) { return c[0] > 180 && c[1] > 140 && c[2] < 90; }), 20)
        << "the selected player in yellow";
    // Slot 0's "new player" in gray ends above slot 1's highlight, which starts at row 147.
    auto gray = [](auto c) { return c[0] > 110 && std::abs(c[0] - c[1]) < 20 && std::abs(c[1] - c[2]) < 20; };
    EXPECT_GT(player.Count(320, 480, 128, 146, gray), 50) << "the new player slot";
    EXPECT_EQ(player.Count(320, 480, 147, 154, gray), 0) << "its letters reach into the highlight";
  }
}

}  // namespace

// With the fixed seed and time factor, two runs with the same input draw the same pictures: the main
// menu's fish, bubbles and the bursts the mouse leaves, shot at frames 30 and 150, byte for byte.
TEST(MenuFlow, TheFixedSeedAndTimeFactorDrawTheSamePicturesEveryRun) {
  std::string shots[2][2];
  for (auto& run : shots) {
    testsupport::TempDataDir d;
    e2e::CopySampleData(d.Path());
    std::string script;
    for (int f = 4; f <= 140; f += 4)
      script += "* 0 " + std::to_string(f) + " mousemove " + std::to_string(100 + 4 * f) + " " +
                std::to_string(300 + (f % 40) * 3) + "\n";
    d.Write("input.txt", script + "* 0 160 close\n* 0 180 keydown 13\n* 0 181 keyup 13\n");
    auto env = Env(d, "30:" + d.Path() + "/f30.tga,150:" + d.Path() + "/f150.tga");
    env["SELV_FIRST_SCREEN"] = "11";
    env["SELV_RANDOM_SEED"] = "20261215";
    auto r = e2e::RunGame(d.Path(), env, 120);
    ASSERT_FALSE(r.timedOut);
    run[0] = FileBytes(d.Path() + "/f30.tga");
    run[1] = FileBytes(d.Path() + "/f150.tga");
    ASSERT_GT(run[0].size(), 800u * 600 * 4);
    ASSERT_EQ(run[1].size(), run[0].size());
  }
  EXPECT_TRUE(shots[0][0] == shots[1][0]) << "frame 30";
  EXPECT_TRUE(shots[0][1] == shots[1][1]) << "frame 150";
  EXPECT_TRUE(shots[0][0] != shots[0][1]) << "the menu moves between the frames";
}
