// The campaign played through the real program on OpenGL under Xvfb: the story's first scene, the
// map, the instructions, level 1 won by the automatic player through the mouse, the statistics
// panel, the gallery and the map of level 2; then a second run that goes on with the same record.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "game/uGameDat.h"
#include "render/uTGA.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/game/GameWorld.h"
#include "tests/support/TestSupport.h"
#include "ui/uGroup.h"

using namespace selv;

namespace {

// The button at the bottom right of the story, the map, the instructions and the gallery.
constexpr int kNextX = 716, kNextY = 567;

std::map<std::string, std::string> Env(const std::string& dir, const std::string& firstScreen) {
  return {{"SELV_HEADLESS_BOXES", "1"},
          {"SELV_VIEWER_SOCKET", dir + "/no-viewer"},
          {"SELV_SCREEN_SCRIPT", dir + "/screens.txt"},
          {"SELV_AUTO_PLAYER", "1"},
          {"SELV_FIRST_SCREEN", firstScreen},
          {"SELV_RANDOM_SEED", gameworld::World::kSeed},
          {"SELV_NO_PACING", "0"},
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

// The record a new player starts from, as the name window leaves it once the campaign has begun.
void WriteNewPlayer() {
  DefaultGameDat();
  GameDat.PlayerCount = 1;
  GameDat.CurrentPlayer = 1;
  ResetPlayer(1);
  GameDat.Players[1].Name = "walker";
  GameDat.Players[1].Level = 1;
  SaveGameDat();
}

TEST(CampaignRun, LevelOneFromTheStoryToTheMapOfLevelTwoThenOnFromTheMap) {
  if (!gameworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  testsupport::TempDataDir d;
  e2e::CopySampleData(d.Path());
  std::filesystem::create_directories(d.Path() + "/PlayerData");
  gameworld::World::WritePlayer();  // sets the paths of the data folder
  WriteNewPlayer();
  const TGameDat before = Disk(d);
  ASSERT_EQ(before.ShowHelp, 1) << "instructions on by default";

  // "<screen> <opening> <frame> <event>": every screen is left by its own button once its fade
  // is over; the game by the automatic player; the statistics panel by Esc once the tally ends.
  std::ostringstream s;
  s << int{scHistory} << " 1 70 shot story.tga\n";
  for (int page = 0; page < 3; ++page) s << int{scHistory} << " 1 " << 80 + 60 * page << " click " << kNextX << " " << kNextY << "\n";
  s << int{scMap} << " 1 70 shot map1.tga\n" << int{scMap} << " 1 80 click " << kNextX << " " << kNextY << "\n";
  s << int{scHelp} << " 1 90 shot help.tga\n" << int{scHelp} << " 1 100 click " << kNextX << " " << kNextY << "\n";
  s << int{scGame} << " 1 20 click 700 560\n" << int{scGame} << " 1 400 shot game.tga\n";
  s << int{scStats} << " 1 300 shot stats.tga\n" << int{scStats} << " 1 310 keydown 27\n" << int{scStats} << " 1 311 keyup 27\n";
  s << int{scArtefacts} << " 1 120 shot gallery.tga\n" << int{scArtefacts} << " 1 130 click " << kNextX << " " << kNextY << "\n";
  s << int{scMap} << " 2 70 shot map2.tga\n" << int{scMap} << " 2 80 close\n" << int{scMap} << " 2 100 keydown 13\n"
    << int{scMap} << " 2 101 keyup 13\n";
  d.Write("screens.txt", s.str());
  auto r = e2e::RunGame(d.Path(), Env(d.Path(), std::to_string(scHistory)), 900);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(ErrorLines(d.Read("Error.log")), std::vector<std::string>{}) << d.Read("Error.log");
  for (const char* shot : {"story.tga", "map1.tga", "help.tga", "game.tga", "stats.tga", "gallery.tga", "map2.tga"})
    EXPECT_TRUE(KeepShot(d.Path(), shot)) << shot;

  // The record after the first run: level 1 won and booked, nothing left running.
  const TGameDat one = Disk(d);
  ASSERT_EQ(one.PlayerCount, 1);
  EXPECT_EQ(one.CurrentPlayer, 1);
  const TPlayerRec& p = one.Players[1];
  EXPECT_EQ(p.Name, "walker");
  EXPECT_EQ(p.Level, 2);
  EXPECT_EQ(p.Lives, before.Players[1].Lives) << "a won level costs no life";
  EXPECT_EQ(p.StartLives, p.Lives);
  EXPECT_GT(p.Score, 0);
  EXPECT_EQ(p.StartScore, p.Score) << "the next level starts from the booked score";
  EXPECT_EQ(p.SavedGame, 0);
  EXPECT_EQ(p.StartBonuses, p.Bonuses);
  EXPECT_GT(p.TotalChips, 0);
  EXPECT_GT(p.TotalChains, 0);
  EXPECT_GE(p.BestChain, 1);
  EXPECT_GT(p.TotalTime, 0);
  EXPECT_EQ(p.TotalLives, before.Players[1].TotalLives);
  EXPECT_GT(p.TotalSlices, 0);
  EXPECT_EQ(one.ShowHelp, 1) << "the instructions' box was left unticked";
  EXPECT_EQ(one.HiScores[1].Name, before.HiScores[1].Name) << "no game over, no new high score";

  // The second run goes on from the map of level 2 with the same record and is closed there.
  std::ostringstream s2;
  s2 << int{scMap} << " 1 70 shot map_again.tga\n" << int{scMap} << " 1 80 close\n" << int{scMap} << " 1 100 keydown 13\n"
     << int{scMap} << " 1 101 keyup 13\n";
  d.Write("screens.txt", s2.str());
  std::filesystem::remove(d.Path() + "/Error.log");
  r = e2e::RunGame(d.Path(), Env(d.Path(), std::to_string(scMap)), 300);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(ErrorLines(d.Read("Error.log")), std::vector<std::string>{}) << d.Read("Error.log");
  EXPECT_TRUE(KeepShot(d.Path(), "map_again.tga"));
  const TGameDat two = Disk(d);
  EXPECT_EQ(two.Players[1].Level, 2);
  EXPECT_EQ(two.Players[1].Score, p.Score);
  EXPECT_EQ(two.Players[1].SavedGame, 0);
}

}  // namespace
