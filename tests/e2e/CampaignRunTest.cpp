// The campaign played through the real program on OpenGL under Xvfb, in two runs that are two
// tests. The first from a fresh copy of the sample data (no options file, no player data, none of
// the builder's pictures): the start-up dialog accepted with the desktop's mode, the resource
// builder, the logo, the main menu's Start, a new player's name, the story, the map, the
// instructions and level 1 won by the automatic player through the mouse, its statistics, the
// gallery and the map of level 2, left through the exit dialog. The second from the folder the
// first leaves, made without it: started as a player starts it, with nothing left to build,
// through the high-score table and the main menu's Continue on with the same record into level 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/uGameDat.h"
#include "render/uTGA.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/support/TestWorld.h"
#include "tests/support/TestSupport.h"
#include "core/uLanguage.h"
#include "screens/uW_ResCreator.h"
#include "tests/screens/MenuFixture.h"
#include "ui/uGroup.h"

using namespace selv;

namespace {

// The button at the bottom right of the story, the map, the instructions and the gallery.
constexpr int kNextX = 716, kNextY = 567;
// The statistics panel's Ok, the main menu's Start and HiScores, the high-score table's Ok and the
// name window's Ok.
constexpr int kStatsOkX = 554, kStatsOkY = 378;
constexpr int kMenuStartX = 384, kMenuStartY = 222;
constexpr int kMenuHiScoresX = 383, kMenuHiScoresY = 347;
constexpr int kTableOkX = 402, kTableOkY = 567;
constexpr int kNameOkX = 305, kNameOkY = 335;
constexpr int kEnter = 13;
// Level 1 of the sample data: its art pieces and its time in seconds.
constexpr int kLevelOnePieces = 3, kLevelOneSeconds = 265;

namespace fs = std::filesystem;

// The test server's screen: the desktop mode the start-up dialog offers, the game's own size.
constexpr int kDesktopW = 800, kDesktopH = 600;
const std::string kDesktop = std::to_string(kDesktopW) + "x" + std::to_string(kDesktopH) + "x24";
// The refresh rate the start-up dialog finds for that screen and writes.
const std::string kDesktopHz = "0";

std::map<std::string, std::string> Env(const std::string& dir) {
  return {{"SELV_ACCEPT_STARTUP_DIALOG", "1"},
          {"NO_AT_BRIDGE", "1"},  // no accessibility bus in the test session
          {"SELV_HEADLESS_BOXES", "1"},
          {"SELV_VIEWER_SOCKET", dir + "/no-viewer"},
          {"SELV_SCREEN_SCRIPT", dir + "/screens.txt"},
          {"SELV_AUTO_PLAYER", "1"},
          {"SELV_RANDOM_SEED", testworld::World::kSeed},
          {"SELV_FIXED_TIME_FACTOR", "1"},  // one tick a frame: the level's clock counts frames, however busy the machine
          {"SDL_AUDIODRIVER", "dummy"}};
}

std::vector<std::string> ErrorLines(const std::string& log) {
  std::vector<std::string> bad;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    for (const char* w : {"rror", "ailed", "not exist", "No window", "Invalid", "damaged", "Unknown", "not accepted"})
      if (line.find(w) != std::string::npos) {
        bad.push_back(line);
        break;
      }
  }
  return bad;
}

using e2e::Gold;
using e2e::Shot;
bool Yellow(const std::array<int, 3>& c) { return c[0] > 180 && c[1] > 140 && c[2] < 90; }

// Keeps a screenshot under build/screenshots/ and answers whether it is a whole frame of the
// desktop's size that is not one colour.
bool KeepShot(const std::string& dir, const std::string& name) {
  const fs::path from = fs::path(dir) / name;
  if (!fs::exists(from)) return false;
  const fs::path out = fs::path(SELV_BUILD_DIR) / "screenshots";
  fs::create_directories(out);
  fs::copy_file(from, out / ("campaign_run_" + name), fs::copy_options::overwrite_existing);
  Shot s(from.string());
  if (s.img.Width != kDesktopW || s.img.Height != kDesktopH) return false;
  const uint32_t first = s.img.At(0, 0);
  for (int y = 0; y < s.img.Height; y += 7)
    for (int x = 0; x < s.img.Width; x += 7)
      if ((s.img.At(x, y) & 0xFFFFFF) != (first & 0xFFFFFF)) return true;
  return false;
}

// The logo's gold letters in a shot of it.
int LogoGold(const std::string& file) { return Shot(file).Count(150, 650, 250, 310, Gold); }
bool White(const std::array<int, 3>& c) { return c[0] > 250 && c[1] > 250 && c[2] > 250; }

// The shots and records a run has written so far, by time: how far a run that did not end got.
std::string Written(const std::string& dir) {
  std::vector<std::pair<fs::file_time_type, std::string>> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".tga" || e.path().extension() == ".dat") files.emplace_back(e.last_write_time(), e.path().filename().string());
  std::sort(files.begin(), files.end());
  std::string out;
  for (const auto& f : files) out += f.second + " ";
  return out;
}

TGameDat Disk(const testsupport::TempDataDir& d) {
  TGameDat disk;
  EXPECT_TRUE(ImageToGameDat(d.Read("PlayerData/Game.dat"), disk));
  return disk;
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
  Script& Next(uint8_t screen, int opening, int frame) {
    return At(screen, opening, frame, "click " + std::to_string(kNextX) + " " + std::to_string(kNextY));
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
  // Ctrl+X on the game screen: the program ends at once and stores the running level.
  Script& CloseGame(int opening, int frame) {
    return At(scGame, opening, frame, "keydown 17").At(scGame, opening, frame, "keydown 88");
  }
};

// The builder's pictures, with the times they were written.
std::map<std::string, fs::file_time_type> BuiltPictures(const std::string& dir) {
  std::map<std::string, fs::file_time_type> out;
  for (const char* f : {"Textures/Glares1.tga", "Textures/Glares2.tga", "Textures/Logo/Logo.tga",
                        "Textures/MenuBack/Tiger.tga", "Textures/Arts/Greece/Body.tga",
                        "Textures/Arts/Greece/001/Coords.txt", "Textures/Arts/Greece/001/Slice.tga",
                        "Textures/Arts/Greece/001/Glow.tga"}) {
    std::error_code e;
    const auto t = fs::last_write_time(dir + "/" + f, e);
    EXPECT_FALSE(e) << f << " is missing";
    out[f] = t;
  }
  return out;
}

// The options file the start-up dialog writes on a first start with Desktop: the desktop's mode
// full screen and the dialog's defaults, nothing else; hz stands for the desktop's refresh rate.
std::vector<std::string> DialogOptionLines(const std::string& hz) {
  auto line = [](const std::string& key, const std::string& value) { return key + std::string(20 - key.size(), ' ') + " " + value; };
  return {line("Preset", "1"), line("Windowed", "0"), line("Width", std::to_string(kDesktopW)),
          line("Height", std::to_string(kDesktopH)), line("Format", "X8R8G8B8"), line("RefreshRate", hz),
          line("WindowBorder", "0"), line("VSync", "1"), line("SoundEnabled", "1"), line("WaitGPU", "0"),
          line("AdvancedOpt", "0"), line("SpiralType", "1"), line("SpiralCount", "8"), line("BlendMode", "0")};
}

void ExpectDialogOptions(const std::string& dir) {
  const std::vector<std::string> options = e2e::ReadLines(dir + "/Options.txt");
  ASSERT_EQ(options.size(), 14u);
  const std::vector<std::string> expect = DialogOptionLines("");
  for (size_t i = 0; i < expect.size(); ++i) {
    if (expect[i].rfind("RefreshRate", 0) != 0) {
      EXPECT_EQ(options[i], expect[i]);
      continue;
    }
    EXPECT_EQ(options[i].rfind(expect[i], 0), 0u) << options[i];
    const std::string hz = options[i].substr(std::min(expect[i].size(), options[i].size()));
    EXPECT_TRUE(!hz.empty() && hz.find_first_not_of("0123456789") == std::string::npos) << options[i];
  }
}

// The player data once the name window's Ok has begun a new player's campaign: the defaults of a
// first start and one new player at level 1.
TGameDat NewPlayerRecord() {
  LoadLanguageTable();
  DefaultGameDat();
  GameDat.PlayerCount = 1;
  GameDat.CurrentPlayer = 1;
  ResetPlayer(1);
  GameDat.Players[1].Name = "walker";
  GameDat.Players[1].Level = 1;
  return GameDat;
}

// That record in the file, field by field, then the whole image.
void ExpectNewPlayer(const std::string& image) {
  TGameDat disk;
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
  for (int k = 2; k <= kMaxPlayers; ++k) EXPECT_EQ(disk.Players[k].Level, 0) << "player " << k;
  const TGameDat fresh = NewPlayerRecord();
  for (int i = 1; i <= kHiScoreRows; ++i) {
    EXPECT_EQ(disk.HiScores[i].Name, fresh.HiScores[i].Name) << "row " << i;
    EXPECT_EQ(disk.HiScores[i].Level, 0) << "row " << i;
    EXPECT_EQ(disk.HiScores[i].Score, fresh.HiScores[i].Score) << "row " << i;
  }
  const std::string want = GameDatToImage(fresh);
  size_t at = 0;
  while (at < want.size() && want[at] == image[at]) ++at;
  EXPECT_EQ(at, want.size()) << "the file differs from the new player's record at byte " << at;
}

// The folder run 1 leaves, made without it: the sample data with the pictures the builder makes
// (built by the builder itself, in-process), the options file of the start-up dialog and the record
// of level 1 won as the automatic player wins it with the test seed.
TGameDat WriteFolderAfterRunOne(const testsupport::TempDataDir& d) {
  {
    menutest::MenuRun run(false);
    run.NoSystemPointer();
    auto* b = run.Find<TW_ResCreator>();
    EXPECT_NE(b, nullptr);
    while (b && b->WorkStep()) {
    }
  }
  fs::copy(menutest::SharedData(), d.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::remove(d.Path() + "/Error.log");
  fs::remove(d.Path() + "/PlayerData/Game.dat");
  std::string options;
  for (const std::string& l : DialogOptionLines(kDesktopHz)) options += l + "\r\n";
  d.Write("Options.txt", options);
  TGameDat dat = NewPlayerRecord();
  TPlayerRec& p = dat.Players[1];
  p.Level = 2;
  p.StartLives = p.Lives;
  p.Score = 9095;
  p.LevelChips = p.TotalChips = 435;
  p.LevelChains = p.TotalChains = 108;
  p.LevelMaxChain = p.BestChain = 6;
  p.LevelSlices = p.TotalSlices = kLevelOnePieces;
  p.LevelBonuses = p.TotalBonuses = 1;
  p.TotalTime = 98;
  p.TotalLives = p.Lives;
  p.SavedTime = 10891;
  for (int i = 1; i <= kLevelOnePieces; ++i) p.SliceStates[i] = 1;
  // The hints level 1 showed.
  for (int h : {0, 4, 15, 22}) p.HintShown[h] = 1;
  d.Write("PlayerData/Game.dat", GameDatToImage(dat));
  return dat;
}

TEST(CampaignRun, FromAFreshFolderThroughTheStartUpDialogAndLevelOneWonToTheMapOfLevelTwo) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  testsupport::TempDataDir d;
  e2e::CopySampleData(d.Path());
  fs::remove(d.Path() + "/Options.txt");
  ASSERT_FALSE(d.Exists("PlayerData/Game.dat"));
  ASSERT_FALSE(d.Exists("Textures/Glares1.tga")) << "the builder's pictures are not in the sample data";

  // Run 1: the start-up dialog (accepted by the test hook); the builder builds, its bar is pressed
  // once it waits; the logo; the main menu's Start with no player opens the player window and its
  // name window, "walker" is typed and Ok pressed; the story's first scene (three pages, Next
  // each); the map's Start; the instructions' Start; the automatic player wins level 1 by the
  // mouse; the statistics panel's Ok; the gallery's Next; the map of level 2, where a close request
  // opens the exit dialog and Enter answers its Yes.
  Script run1;
  run1.At(scResCreator, 1, 310, "shot builder.tga");
  for (int f : {320, 520, 720}) run1.Bar(1, f);
  run1.At(scLogo, 1, 200, "shot logo.tga");
  run1.At(scMainMenu, 1, 100, "shot menu.tga").At(scMainMenu, 1, 110, "mousemove " + std::to_string(kMenuStartX) + " " + std::to_string(kMenuStartY));
  run1.At(scMainMenu, 1, 120, "click " + std::to_string(kMenuStartX) + " " + std::to_string(kMenuStartY));
  run1.Type(scPlayer, 1, 40, "walker").At(scPlayer, 1, 90, "shot name.tga");
  run1.At(scPlayer, 1, 95, "mousemove " + std::to_string(kNameOkX) + " " + std::to_string(kNameOkY));
  run1.At(scPlayer, 1, 100, "click " + std::to_string(kNameOkX) + " " + std::to_string(kNameOkY));
  run1.At(scHistory, 1, 60, "dat story.dat").At(scHistory, 1, 70, "shot story.tga");
  for (int page = 0; page < 3; ++page) run1.Next(scHistory, 1, 80 + 60 * page);
  run1.At(scMap, 1, 70, "shot map.tga").Next(scMap, 1, 80);
  run1.At(scHelp, 1, 90, "shot help.tga").Next(scHelp, 1, 100);
  run1.At(scGame, 1, 20, "click 700 560").At(scGame, 1, 600, "shot game.tga");
  run1.At(scStats, 1, 60, "shot stats.tga").At(scStats, 1, 70, "click " + std::to_string(kStatsOkX) + " " + std::to_string(kStatsOkY));
  run1.At(scArtefacts, 1, 60, "shot gallery.tga").Next(scArtefacts, 1, 70);
  run1.At(scMap, 2, 70, "shot map_level2.tga").At(scMap, 2, 80, "close").Key(scMap, 2, 110, kEnter);
  d.Write("screens.txt", run1.s.str());
  auto r = e2e::RunGame(d.Path(), Env(d.Path()), 480, std::string(), kDesktop);
  ASSERT_FALSE(r.timedOut) << "written: " << Written(d.Path()) << "\n" << d.Read("Error.log");
  EXPECT_EQ(r.exitStatus, 0);
  std::string log = d.Read("Error.log");
  EXPECT_EQ(ErrorLines(log), std::vector<std::string>{}) << log;
  EXPECT_NE(log.find("Project: No options file"), std::string::npos);
  ExpectDialogOptions(d.Path());
  const auto built = BuiltPictures(d.Path());
  for (const char* shot : {"builder.tga", "logo.tga", "menu.tga", "name.tga", "story.tga", "map.tga", "help.tga", "game.tga",
                           "stats.tga", "gallery.tga", "map_level2.tga"})
    EXPECT_TRUE(KeepShot(d.Path(), shot)) << shot;
  {
    Shot bar(d.Path() + "/builder.tga");
    EXPECT_TRUE(Gold(bar.Rgb(200, 531))) << "the bar's filled start";
    EXPECT_LT(bar.Rgb(605, 531)[0], 60) << "the bar stops short of its end after a build";
    EXPECT_GT(LogoGold(d.Path() + "/logo.tga"), 2000) << "the logo's letters";
    EXPECT_LT(Shot(d.Path() + "/logo.tga").Count(0, 799, 0, 599, White), 50000) << "the white fade has gone";
    Shot menu(d.Path() + "/menu.tga");
    const auto start = menu.Rgb(310, 235);
    EXPECT_GT(start[1], start[0] + 20) << "the green Start button";
    EXPECT_GT(menu.Count(330, 470, 120, 155, Gold), 300) << "the MENU title";
    Shot name(d.Path() + "/name.tga");
    EXPECT_GT(name.Count(258, 330, 262, 290, Yellow), 40) << "the typed name in yellow";
    EXPECT_GT(name.Count(240, 520, 140, 175, Gold), 200) << "the name window's title";
  }
  // The record as the story began: nothing but the new player at level 1.
  ExpectNewPlayer(d.Read("story.dat"));
  TGameDat before;
  ASSERT_TRUE(ImageToGameDat(d.Read("story.dat"), before));
  const TPlayerRec& p0 = before.Players[1];

  // The record after run 1: level 1 won and booked, level 2 next.
  const TGameDat one = Disk(d);
  ASSERT_EQ(one.PlayerCount, 1);
  EXPECT_EQ(one.CurrentPlayer, 1);
  const TPlayerRec& p = one.Players[1];
  EXPECT_EQ(p.Name, "walker");
  EXPECT_EQ(p.Level, 2) << "level 1 was won";
  EXPECT_EQ(p.SavedGame, 0) << "the result was booked";
  EXPECT_GT(p.Score, 0);
  EXPECT_EQ(p.StartScore, 0);
  EXPECT_EQ(p.StartLives, p0.Lives);
  EXPECT_GE(p.Lives, p0.Lives);
  EXPECT_EQ(p.TotalLives, p.Lives) << "lives: the three a new player has and those the score earned";
  EXPECT_EQ(p.LevelSlices, kLevelOnePieces);
  EXPECT_GT(p.LevelChips, 0);
  EXPECT_GT(p.LevelChains, 0);
  EXPECT_GE(p.LevelMaxChain, 1);
  EXPECT_EQ(p.CurrentChain, 0);
  // The campaign totals were empty: now the level's counters.
  EXPECT_EQ(p.TotalChips, p.LevelChips);
  EXPECT_EQ(p.TotalChains, p.LevelChains);
  EXPECT_EQ(p.TotalBonuses, p.LevelBonuses);
  EXPECT_EQ(p.TotalSlices, kLevelOnePieces);
  EXPECT_EQ(p.BestChain, p.LevelMaxChain);
  EXPECT_GT(p.TotalTime, 0);
  EXPECT_LT(p.TotalTime, kLevelOneSeconds) << "won within the level's time";
  EXPECT_GT(p.SavedTime, 0) << "time was left at the win";
  for (int i = 1; i <= 128; ++i) EXPECT_EQ(p.SliceStates[i], i <= kLevelOnePieces ? 1 : 0) << "piece " << i;
  EXPECT_EQ(p.Bonuses, p0.Bonuses) << "level 1 holds no tool";
  EXPECT_EQ(p.StartBonuses, p0.Bonuses);
  EXPECT_EQ(p.ShowHelp, 1);
  EXPECT_EQ(p.DragNDrop, 0);
  EXPECT_EQ(one.ShowHelp, 1) << "the instructions' box was left unticked";
  EXPECT_EQ(one.DragNDrop, before.DragNDrop);
  EXPECT_EQ(one.FullScreen, before.FullScreen);
  EXPECT_EQ(one.SoundVolume, before.SoundVolume);
  EXPECT_EQ(one.MusicVolume, before.MusicVolume);
  for (int row = 1; row <= kHiScoreRows; ++row) {
    EXPECT_EQ(one.HiScores[row].Name, before.HiScores[row].Name) << "row " << row;
    EXPECT_EQ(one.HiScores[row].Score, before.HiScores[row].Score) << "row " << row;
  }
}

TEST(CampaignRun, FromTheFolderOfLevelOneWonThroughTheHighScoresAndContinueIntoLevelTwo) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  testsupport::TempDataDir d;
  const TGameDat one = WriteFolderAfterRunOne(d);
  const TPlayerRec& p = one.Players[1];
  const auto built = BuiltPictures(d.Path());

  // Run 2 starts as a player starts it: the builder has nothing left to build and waits at once
  // with its bar full; the logo; the main menu's high-score table and its Ok back to the menu;
  // Start, Continue (Enter answers the dialog's first button); the map's Start; the instructions
  // once more (the main menu was built); level 2 played a while by the automatic player; Ctrl+X
  // ends the program and stores the running level.
  Script run2;
  run2.At(scResCreator, 1, 10, "shot builder_again.tga");
  for (int f : {20, 120}) run2.Bar(1, f);
  run2.At(scLogo, 1, 200, "shot logo_again.tga");
  run2.At(scMainMenu, 1, 100, "mousemove " + std::to_string(kMenuHiScoresX) + " " + std::to_string(kMenuHiScoresY));
  run2.At(scMainMenu, 1, 110, "click " + std::to_string(kMenuHiScoresX) + " " + std::to_string(kMenuHiScoresY));
  run2.At(scHiScores, 1, 60, "shot hiscores.tga").At(scHiScores, 1, 70, "mousemove " + std::to_string(kTableOkX) + " " + std::to_string(kTableOkY));
  run2.At(scHiScores, 1, 80, "click " + std::to_string(kTableOkX) + " " + std::to_string(kTableOkY));
  run2.At(scMainMenu, 2, 70, "shot menu_again.tga").At(scMainMenu, 2, 80, "click " + std::to_string(kMenuStartX) + " " + std::to_string(kMenuStartY));
  run2.At(scMainMenu, 2, 115, "shot continue.tga").Key(scMainMenu, 2, 120, kEnter);
  run2.At(scMap, 1, 70, "shot map_again.tga").Next(scMap, 1, 80);
  run2.Next(scHelp, 1, 100);
  run2.At(scGame, 1, 20, "click 700 560").At(scGame, 1, 600, "shot game_level2.tga").CloseGame(1, 610);
  d.Write("screens.txt", run2.s.str());
  auto r = e2e::RunGame(d.Path(), Env(d.Path()), 300, std::string(), kDesktop);
  ASSERT_FALSE(r.timedOut) << "written: " << Written(d.Path()) << "\n" << d.Read("Error.log");
  EXPECT_EQ(r.exitStatus, 0);
  const std::string log = d.Read("Error.log");
  EXPECT_EQ(ErrorLines(log), std::vector<std::string>{}) << log;
  EXPECT_EQ(log.find("Project: No options file"), std::string::npos);
  ExpectDialogOptions(d.Path());
  EXPECT_EQ(BuiltPictures(d.Path()), built) << "nothing was built again";
  for (const char* shot : {"builder_again.tga", "logo_again.tga", "hiscores.tga", "menu_again.tga", "continue.tga", "map_again.tga", "game_level2.tga"})
    EXPECT_TRUE(KeepShot(d.Path(), shot)) << shot;
  {
    Shot bar(d.Path() + "/builder_again.tga");
    EXPECT_TRUE(Gold(bar.Rgb(200, 531))) << "the bar's start";
    EXPECT_TRUE(Gold(bar.Rgb(605, 531))) << "the bar stands full when nothing was built";
    EXPECT_GT(LogoGold(d.Path() + "/logo_again.tga"), 2000) << "the logo's letters";
    Shot table(d.Path() + "/hiscores.tga");
    EXPECT_GT(table.Count(250, 550, 20, 70, Gold), 200) << "the table's title";
    EXPECT_GT(table.Count(40, 760, 130, 480, [](auto c) { return c[0] > 100 && c[0] - c[2] < 40 && c[1] - c[2] < 40; }), 500)
        << "the rows in gray";
    Shot box(d.Path() + "/continue.tga");
    EXPECT_GT(box.Count(240, 560, 190, 225, Gold), 300) << "the new-game box's title";
  }

  // The record after run 2: level 2 running and saved as it ran, begun from run 1's result.
  const TGameDat two = Disk(d);
  ASSERT_EQ(two.PlayerCount, 1);
  EXPECT_EQ(two.CurrentPlayer, 1);
  const TPlayerRec& q = two.Players[1];
  EXPECT_EQ(q.Name, "walker");
  EXPECT_EQ(q.Level, 2);
  EXPECT_EQ(q.SavedGame, 1) << "the level was saved as it ran";
  EXPECT_EQ(q.StartScore, p.Score);
  EXPECT_GT(q.Score, p.Score) << "the automatic player's swaps scored";
  EXPECT_EQ(q.StartLives, p.Lives);
  EXPECT_GE(q.Lives, p.Lives);
  EXPECT_GT(q.LevelChips, 0) << "the level counters began anew";
  EXPECT_GT(q.SavedTime, 0);
  // The totals grow only when a level ends.
  EXPECT_EQ(q.TotalChips, p.TotalChips);
  EXPECT_EQ(q.TotalChains, p.TotalChains);
  EXPECT_EQ(q.TotalBonuses, p.TotalBonuses);
  EXPECT_EQ(q.TotalSlices, p.TotalSlices);
  EXPECT_EQ(q.BestChain, p.BestChain);
  EXPECT_EQ(q.TotalTime, p.TotalTime);
  EXPECT_EQ(q.TotalLives, p.TotalLives);
  EXPECT_EQ(q.ShowHelp, 1);
  EXPECT_EQ(two.ShowHelp, 1);
}

}  // namespace
