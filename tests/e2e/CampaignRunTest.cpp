// The campaign played through the real program on OpenGL under Xvfb: a new player's story, the
// map, the instructions and level 1 won by the automatic player through the mouse, its
// statistics, the gallery and the map of level 2, left through the exit dialog; then a second
// run that goes on from the main menu with the same record into level 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/uGameDat.h"
#include "platform/gfx/Jpeg.h"
#include "render/uTGA.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/game/GameWorld.h"
#include "tests/support/TestSupport.h"
#include "core/uLanguage.h"
#include "ui/uGroup.h"

using namespace selv;

namespace {

// The button at the bottom right of the story, the map, the instructions and the gallery.
constexpr int kNextX = 716, kNextY = 567;
// The statistics panel's Ok and the main menu's Start.
constexpr int kStatsOkX = 554, kStatsOkY = 378;
constexpr int kMenuStartX = 384, kMenuStartY = 222;
constexpr int kEnter = 13;
// Level 1 of the sample data: its art pieces and its time in seconds.
constexpr int kLevelOnePieces = 3, kLevelOneSeconds = 265;

std::map<std::string, std::string> Env(const std::string& dir, const std::string& firstScreen) {
  return {{"SELV_FIRST_SCREEN", firstScreen},
          {"SELV_HEADLESS_BOXES", "1"},
          {"SELV_VIEWER_SOCKET", dir + "/no-viewer"},
          {"SELV_SCREEN_SCRIPT", dir + "/screens.txt"},
          {"SELV_AUTO_PLAYER", "1"},
          {"SELV_RANDOM_SEED", gameworld::World::kSeed},
          {"SELV_FIXED_TIME_FACTOR", "1"},  // one tick a frame: the level's clock counts frames, however busy the machine
          {"SDL_AUDIODRIVER", "dummy"}};
}

std::vector<std::string> ErrorLines(const std::string& log) {
  std::vector<std::string> bad;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    // Pictures the resource builder derives (it has not run in this data folder).
    if (line.find("Glares") != std::string::npos || line.find("Blick") != std::string::npos) continue;
    for (const char* w : {"rror", "ailed", "not exist", "No window", "Invalid", "damaged", "Unknown"})
      if (line.find(w) != std::string::npos) {
        bad.push_back(line);
        break;
      }
  }
  return bad;
}

// Keeps a screenshot under build/screenshots/ and answers whether it is a real frame (neither
// missing nor one colour).
bool KeepShot(const std::string& dir, const std::string& name) {
  const std::filesystem::path from = std::filesystem::path(dir) / name;
  if (!std::filesystem::exists(from)) return false;
  const std::filesystem::path out = std::filesystem::path(SELV_BUILD_DIR) / "screenshots";
  std::filesystem::create_directories(out);
  std::filesystem::copy_file(from, out / ("campaign_run_" + name), std::filesystem::copy_options::overwrite_existing);
  TTgaImage img;
  LoadTga(from.string(), img, 1);
  if (img.Width != 800) return false;
  const uint32_t first = img.At(0, 0);
  for (int y = 0; y < img.Height; y += 7)
    for (int x = 0; x < img.Width; x += 7)
      if ((img.At(x, y) & 0xFFFFFF) != (first & 0xFFFFFF)) return true;
  return false;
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
  // The builder's bar, pressed and held until it takes the press.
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

// The pictures the resource builder makes from their JPEG files (it does not run in this folder).
void BuildPictures(const std::string& dir) {
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir + "/Textures")) {
    if (e.path().extension() != ".jpg") continue;
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    std::string err;
    std::ifstream f(e.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << f.rdbuf();
    if (!plat::DecodeJpeg(bytes.str(), w, h, rgb, err)) continue;
    TTgaImage img;
    CreateImage(img, w, h);
    for (int i = 0; i < w * h; ++i)
      img.Px()[i] = 0xFF000000u | uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    SaveTga(std::filesystem::path(e.path()).replace_extension(".tga").string(), img, 1);
  }
}

// The record a new player has once the name window's Ok has begun the campaign.
void WriteNewPlayer() {
  LoadLanguageTable();
  DefaultGameDat();
  GameDat.PlayerCount = 1;
  GameDat.CurrentPlayer = 1;
  ResetPlayer(1);
  GameDat.Players[1].Name = "walker";
  GameDat.Players[1].Level = 1;
  SaveGameDat();
}

TEST(CampaignRun, FromTheStoryThroughLevelOneWonToTheMapOfLevelTwoThenOnFromTheMainMenu) {
  if (!gameworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  testsupport::TempDataDir d;
  e2e::CopySampleData(d.Path());
  BuildPictures(d.Path());
  std::filesystem::create_directories(d.Path() + "/PlayerData");
  gameworld::World::WritePlayer();  // the paths of the data folder
  WriteNewPlayer();
  const TGameDat before = Disk(d);
  ASSERT_EQ(before.ShowHelp, 1) << "instructions on by default";
  const TPlayerRec& p0 = before.Players[1];

  // Run 1: the story's first scene (three pages, Next each); the map's Start; the instructions'
  // Start; the automatic player wins level 1 by the mouse; the statistics panel's Ok; the
  // gallery's Next; the map of level 2, where a close request opens the exit dialog and Enter
  // answers its Yes.
  Script run1;
  run1.At(scHistory, 1, 70, "shot story.tga");
  for (int page = 0; page < 3; ++page) run1.Next(scHistory, 1, 80 + 60 * page);
  run1.At(scMap, 1, 70, "shot map.tga").Next(scMap, 1, 80);
  run1.At(scHelp, 1, 90, "shot help.tga").Next(scHelp, 1, 100);
  run1.At(scGame, 1, 20, "click 700 560").At(scGame, 1, 600, "shot game.tga");
  run1.At(scStats, 1, 60, "shot stats.tga").At(scStats, 1, 70, "click " + std::to_string(kStatsOkX) + " " + std::to_string(kStatsOkY));
  run1.At(scArtefacts, 1, 60, "shot gallery.tga").Next(scArtefacts, 1, 70);
  run1.At(scMap, 2, 70, "shot map_level2.tga").At(scMap, 2, 80, "close").Key(scMap, 2, 110, kEnter);
  d.Write("screens.txt", run1.s.str());
  auto r = e2e::RunGame(d.Path(), Env(d.Path(), std::to_string(scHistory)), 480);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(ErrorLines(d.Read("Error.log")), std::vector<std::string>{}) << d.Read("Error.log");
  for (const char* shot : {"story.tga", "map.tga", "help.tga", "game.tga", "stats.tga", "gallery.tga", "map_level2.tga"})
    EXPECT_TRUE(KeepShot(d.Path(), shot)) << shot;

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

  // Run 2 goes on with the same record from the main menu: Start, Continue (Enter answers the
  // dialog's first button); the map's Start; the instructions once more (the main menu was
  // built); level 2 played a while by the automatic player; Ctrl+X ends the program and stores
  // the running level.
  Script run2;
  run2.At(scMainMenu, 1, 70, "shot menu.tga").At(scMainMenu, 1, 80, "click " + std::to_string(kMenuStartX) + " " + std::to_string(kMenuStartY));
  run2.Key(scMainMenu, 1, 120, kEnter);
  run2.At(scMap, 1, 70, "shot map_again.tga").Next(scMap, 1, 80);
  run2.Next(scHelp, 1, 100);
  run2.At(scGame, 1, 20, "click 700 560").At(scGame, 1, 600, "shot game_level2.tga").CloseGame(1, 610);
  d.Write("screens.txt", run2.s.str());
  std::filesystem::remove(d.Path() + "/Error.log");
  r = e2e::RunGame(d.Path(), Env(d.Path(), std::to_string(scMainMenu)), 300);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(ErrorLines(d.Read("Error.log")), std::vector<std::string>{}) << d.Read("Error.log");
  for (const char* shot : {"menu.tga", "map_again.tga", "game_level2.tga"}) EXPECT_TRUE(KeepShot(d.Path(), shot)) << shot;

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
