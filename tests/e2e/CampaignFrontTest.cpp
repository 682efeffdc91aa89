// The front of the campaign through the real program on OpenGL under Xvfb, from a fresh copy of
// the sample data (no options file, no player data, none of the builder's pictures): the start-up
// dialog accepted with the desktop's mode, the resource builder, the logo, the main menu's Start,
// the player window and its name window, a name typed, Ok, and the story's first scene.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sstream>

#include "core/uLanguage.h"
#include "game/uGameDat.h"
#include "render/uTGA.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/game/GameWorld.h"
#include "tests/support/TestSupport.h"
#include "ui/uGroup.h"

using namespace selv;

namespace {

namespace fs = std::filesystem;

// The test server's screen: the desktop mode the dialog offers.
constexpr int kDesktopW = 800, kDesktopH = 600;

std::vector<std::string> ErrorLines(const std::string& log) {
  std::vector<std::string> bad;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    for (const char* w : {"rror", "ailed", "not exist", "No window", "Invalid", "damaged", "Unknown", "not accepted"})
      if (line.find(w) != std::string::npos) {
        bad.push_back(line);
        break;
      }
  return bad;
}

struct Shot {
  TTgaImage img;
  explicit Shot(const std::string& file) { LoadTga(file, img, 1); }
  std::array<int, 3> Rgb(int x, int y) const {
    uint32_t c = img.At(x, y);
    return {int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)};
  }
  template <class F>
  int Count(int x1, int x2, int y1, int y2, F test) const {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += test(Rgb(x, y));
    return n;
  }
};

bool Gold(const std::array<int, 3>& c) { return c[0] > 170 && c[1] > 110 && c[2] < 110; }
bool Yellow(const std::array<int, 3>& c) { return c[0] > 180 && c[1] > 140 && c[2] < 90; }

// Keeps a screenshot under build/screenshots/ and answers whether it is a whole frame of the
// desktop's size that is not one colour.
bool KeepShot(const std::string& dir, const std::string& name) {
  const fs::path from = fs::path(dir) / name;
  if (!fs::exists(from)) return false;
  const fs::path out = fs::path(SELV_BUILD_DIR) / "screenshots";
  fs::create_directories(out);
  fs::copy_file(from, out / ("campaign_front_" + name), fs::copy_options::overwrite_existing);
  Shot s(from.string());
  if (s.img.Width != kDesktopW || s.img.Height != kDesktopH) return false;
  const uint32_t first = s.img.At(0, 0);
  for (int y = 0; y < s.img.Height; y += 7)
    for (int x = 0; x < s.img.Width; x += 7)
      if ((s.img.At(x, y) & 0xFFFFFF) != (first & 0xFFFFFF)) return true;
  return false;
}

// Screen-keyed input: "<screen> <opening> <frame> <event> [args]".
struct Script {
  std::ostringstream s;
  Script& At(uint8_t screen, int opening, int frame, const std::string& event) {
    s << int{screen} << " " << opening << " " << frame << " " << event << "\n";
    return *this;
  }
  Script& Key(uint8_t screen, int opening, int frame, int vk) {
    return At(screen, opening, frame, "keydown " + std::to_string(vk)).At(screen, opening, frame + 1, "keyup " + std::to_string(vk));
  }
  // Letters by their keys, one every five frames.
  Script& Type(uint8_t screen, int opening, int frame, const std::string& letters) {
    for (char c : letters) Key(screen, opening, frame, c - 'a' + 'A'), frame += 5;
    return *this;
  }
  // The builder's bar, pressed and held until it takes the press; a press while it still builds is
  // not taken, so it is tried again later.
  Script& Bar(int opening, int frame) {
    return At(scResCreator, opening, frame, "mousemove 400 531")
        .At(scResCreator, opening, frame + 2, "lbuttondown")
        .At(scResCreator, opening, frame + 30, "lbuttonup");
  }
};

TEST(CampaignFront, FreshFolderThroughTheStartUpDialogBuilderLogoAndMenuToANewPlayersStory) {
  if (!gameworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  testsupport::TempDataDir d;
  e2e::CopySampleData(d.Path());
  fs::remove(d.Path() + "/Options.txt");
  ASSERT_FALSE(d.Exists("PlayerData/Game.dat"));
  ASSERT_FALSE(d.Exists("Textures/Glares1.tga")) << "the builder's pictures are not in the sample data";

  Script s;
  s.At(scResCreator, 1, 310, "shot builder.tga");
  for (int f : {320, 520, 720}) s.Bar(1, f);
  // The logo runs by time: it is shot every ten frames and the shot showing most of it is kept.
  for (int f = 10; f <= 400; f += 10) s.At(scLogo, 1, f, "shot logo" + std::to_string(f) + ".tga");
  s.At(scMainMenu, 1, 100, "shot menu.tga").At(scMainMenu, 1, 110, "mousemove 384 222").At(scMainMenu, 1, 120, "click 384 222");
  // Start with no player: the player window and its name window over it.
  s.Type(scPlayer, 1, 40, "walker").At(scPlayer, 1, 90, "shot name.tga").At(scPlayer, 1, 95, "mousemove 305 335");
  s.At(scPlayer, 1, 100, "click 305 335");
  s.At(scHistory, 1, 70, "shot story.tga").At(scHistory, 1, 80, "keydown 17").At(scHistory, 1, 80, "keydown 88");
  d.Write("screens.txt", s.s.str());
  const auto r = e2e::RunGame(d.Path(),
                              {{"SELV_ACCEPT_STARTUP_DIALOG", "1"},
                               {"NO_AT_BRIDGE", "1"},  // no accessibility bus in the test session
                               {"SELV_HEADLESS_BOXES", "1"},
                               {"SELV_VIEWER_SOCKET", d.Path() + "/no-viewer"},
                               {"SELV_SCREEN_SCRIPT", d.Path() + "/screens.txt"},
                               {"SELV_NO_PACING", "0"},
                               {"SDL_AUDIODRIVER", "dummy"}},
                              300, std::string(), std::to_string(kDesktopW) + "x" + std::to_string(kDesktopH) + "x24");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  const std::string log = d.Read("Error.log");
  EXPECT_EQ(ErrorLines(log), std::vector<std::string>{}) << log;
  EXPECT_NE(log.find("Project: No options file"), std::string::npos);

  // The dialog's own save: the desktop preset and the fields it writes, nothing else.
  const std::vector<std::string> options = e2e::ReadLines(d.Path() + "/Options.txt");
  auto line = [](const std::string& key, const std::string& value) { return key + std::string(20 - key.size(), ' ') + " " + value; };
  ASSERT_EQ(options.size(), 14u) << d.Read("Options.txt");
  const std::vector<std::string> expect = {
      line("Preset", "1"), line("Windowed", "0"), line("Width", std::to_string(kDesktopW)),
      line("Height", std::to_string(kDesktopH)), line("Format", "X8R8G8B8"), "RefreshRate",
      line("WindowBorder", "0"), line("VSync", "1"), line("SoundEnabled", "1"), line("WaitGPU", "0"),
      line("AdvancedOpt", "0"), line("SpiralType", "1"), line("SpiralCount", "8"), line("BlendMode", "0")};
  for (size_t i = 0; i < expect.size(); ++i) {
    if (expect[i] == "RefreshRate") {
      EXPECT_EQ(options[i].rfind(line("RefreshRate", ""), 0), 0u) << options[i];
      const std::string hz = options[i].substr(line("RefreshRate", "").size());
      EXPECT_TRUE(!hz.empty() && hz.find_first_not_of("0123456789") == std::string::npos) << options[i];
    } else {
      EXPECT_EQ(options[i], expect[i]);
    }
  }

  // Everything the builder makes is there.
  for (const char* f : {"Textures/Glares1.tga", "Textures/Glares2.tga", "Textures/Logo/Logo.tga",
                        "Textures/MenuBack/Tiger.tga", "Textures/Arts/Greece/Body.tga",
                        "Textures/Arts/Greece/001/Coords.txt", "Textures/Arts/Greece/001/Slice.tga",
                        "Textures/Arts/Greece/001/Glow.tga"})
    EXPECT_TRUE(d.Exists(f)) << f;

  // The screens.
  for (const char* shot : {"builder.tga", "menu.tga", "name.tga", "story.tga"}) EXPECT_TRUE(KeepShot(d.Path(), shot)) << shot;
  {
    Shot bar(d.Path() + "/builder.tga");
    EXPECT_TRUE(Gold(bar.Rgb(200, 531))) << "the bar's filled start";
    EXPECT_LT(bar.Rgb(605, 531)[0], 60) << "the bar stops short of its end after a build";
    int best = -1, bestGold = -1;
    for (int f = 10; f <= 400; f += 10) {
      const std::string file = d.Path() + "/logo" + std::to_string(f) + ".tga";
      if (!fs::exists(file)) continue;
      const int gold = Shot(file).Count(150, 650, 250, 310, Gold);
      if (gold > bestGold) best = f, bestGold = gold;
    }
    ASSERT_GE(best, 0) << "no shot of the logo";
    fs::copy_file(d.Path() + "/logo" + std::to_string(best) + ".tga", d.Path() + "/logo.tga");
    EXPECT_TRUE(KeepShot(d.Path(), "logo.tga"));
    EXPECT_GT(bestGold, 2000) << "the logo's letters";
    Shot menu(d.Path() + "/menu.tga");
    const auto start = menu.Rgb(310, 235);
    EXPECT_GT(start[1], start[0] + 20) << "the green Start button";
    EXPECT_GT(menu.Count(330, 470, 120, 155, Gold), 300) << "the MENU title";
    Shot name(d.Path() + "/name.tga");
    EXPECT_GT(name.Count(258, 330, 262, 290, Yellow), 40) << "the typed name in yellow";
    EXPECT_GT(name.Count(300, 500, 140, 180, Gold), 200) << "the name window's title";
  }

  // The player data: the defaults of a first start and one new player, whose Ok began the
  // campaign at level 1. Nothing else in the file differs from that record.
  TGameDat disk;
  const std::string image = d.Read("PlayerData/Game.dat");
  ASSERT_EQ(image.size(), kGameDatSize);
  ASSERT_TRUE(ImageToGameDat(image, disk));
  EXPECT_EQ(disk.SoundVolume, 0.75f);
  EXPECT_EQ(disk.MusicVolume, 0.75f);
  EXPECT_EQ(disk.FullScreen, 1);
  EXPECT_EQ(disk.ShowHelp, 1) << "the new player's instructions flag";
  EXPECT_EQ(disk.DragNDrop, 0) << "the new player's click swapping";
  EXPECT_EQ(disk.PlayerCount, 1);
  EXPECT_EQ(disk.CurrentPlayer, 1);
  const TPlayerRec& p = disk.Players[1];
  EXPECT_EQ(p.Name, "walker") << "the typed keys";
  EXPECT_EQ(p.Level, 1) << "the campaign continued at level 1";
  EXPECT_EQ(p.Lives, 3);
  EXPECT_EQ(p.StartLives, 0);
  EXPECT_EQ(p.Score, 0);
  EXPECT_EQ(p.SavedGame, 0);
  EXPECT_EQ(p.ShowHelp, 1);
  EXPECT_EQ(p.DragNDrop, 0);
  EXPECT_EQ(p.TotalLives, 0);
  for (int k = 2; k <= kMaxPlayers; ++k) EXPECT_EQ(disk.Players[k].Level, 0) << "player " << k;
  LoadLanguageTable();
  DefaultGameDat();
  for (int i = 1; i <= kHiScoreRows; ++i) {
    EXPECT_EQ(disk.HiScores[i].Name, GameDat.HiScores[i].Name) << "row " << i;
    EXPECT_EQ(disk.HiScores[i].Level, 0) << "row " << i;
    EXPECT_EQ(disk.HiScores[i].Score, GameDat.HiScores[i].Score) << "row " << i;
  }
  GameDat.PlayerCount = 1;
  GameDat.CurrentPlayer = 1;
  ResetPlayer(1);
  GameDat.Players[1].Name = "walker";
  GameDat.Players[1].Level = 1;
  const std::string want = GameDatToImage(GameDat);
  size_t at = 0;
  while (at < want.size() && want[at] == image[at]) ++at;
  EXPECT_EQ(at, want.size()) << "the file differs from the new player's record at byte " << at;
}

}  // namespace
