// The campaign played through the real program on OpenGL under Xvfb: a new player's story, the
// map, the instructions and level 1 played by the automatic player through the mouse; then a
// second run that goes on from the map with the same record.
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

std::map<std::string, std::string> Env(const std::string& dir, const std::string& firstScreen) {
  return {{"SELV_FIRST_SCREEN", firstScreen},
          {"SELV_HEADLESS_BOXES", "1"},
          {"SELV_VIEWER_SOCKET", dir + "/no-viewer"},
          {"SELV_SCREEN_SCRIPT", dir + "/screens.txt"},
          {"SELV_AUTO_PLAYER", "1"},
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

TEST(CampaignRun, FromTheStoryIntoLevelOneThenOnFromTheMapWithTheSameRecord) {
  if (!gameworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  testsupport::TempDataDir d;
  e2e::CopySampleData(d.Path());
  BuildPictures(d.Path());
  std::filesystem::create_directories(d.Path() + "/PlayerData");
  gameworld::World::WritePlayer();  // the paths of the data folder
  WriteNewPlayer();
  const TGameDat before = Disk(d);
  ASSERT_EQ(before.ShowHelp, 1) << "instructions on by default";

  // Run 1: the story's first scene (three pages, Next each); the map's Start; the instructions'
  // Start; the automatic player plays level 1 by the mouse; Ctrl+X ends the program.
  Script run1;
  run1.At(scHistory, 1, 70, "shot story.tga");
  for (int page = 0; page < 3; ++page) run1.Next(scHistory, 1, 80 + 60 * page);
  run1.At(scMap, 1, 70, "shot map.tga").Next(scMap, 1, 80);
  run1.At(scHelp, 1, 90, "shot help.tga").Next(scHelp, 1, 100);
  run1.At(scGame, 1, 20, "click 700 560").At(scGame, 1, 900, "shot game.tga").CloseGame(1, 910);
  d.Write("screens.txt", run1.s.str());
  auto r = e2e::RunGame(d.Path(), Env(d.Path(), std::to_string(scHistory)), 400);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(ErrorLines(d.Read("Error.log")), std::vector<std::string>{}) << d.Read("Error.log");
  for (const char* shot : {"story.tga", "map.tga", "help.tga", "game.tga"}) EXPECT_TRUE(KeepShot(d.Path(), shot)) << shot;

  // The record after run 1: level 1 running and saved as it ran.
  const TGameDat one = Disk(d);
  ASSERT_EQ(one.PlayerCount, 1);
  EXPECT_EQ(one.CurrentPlayer, 1);
  const TPlayerRec& p = one.Players[1];
  EXPECT_EQ(p.Name, "walker");
  EXPECT_EQ(p.Level, 1);
  EXPECT_EQ(p.SavedGame, 1) << "the level was saved as it ran";
  EXPECT_GT(p.Score, 0) << "the automatic player's swaps scored";
  EXPECT_EQ(p.StartScore, 0);
  EXPECT_EQ(p.Lives, before.Players[1].Lives);
  EXPECT_GT(p.LevelChips, 0);
  EXPECT_GT(p.SavedTime, 0);
  EXPECT_EQ(one.ShowHelp, 1) << "the instructions' box was left unticked";

  // Run 2 goes on from the map with the same record: Start resumes the saved level through the
  // instructions; Ctrl+X ends the program.
  Script run2;
  run2.At(scMap, 1, 70, "shot map_again.tga").Next(scMap, 1, 80);
  run2.Next(scHelp, 1, 100);
  run2.At(scGame, 1, 20, "click 700 560").At(scGame, 1, 300, "shot game_again.tga").CloseGame(1, 310);
  d.Write("screens.txt", run2.s.str());
  std::filesystem::remove(d.Path() + "/Error.log");
  r = e2e::RunGame(d.Path(), Env(d.Path(), std::to_string(scMap)), 300);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(ErrorLines(d.Read("Error.log")), std::vector<std::string>{}) << d.Read("Error.log");
  for (const char* shot : {"map_again.tga", "game_again.tga"}) EXPECT_TRUE(KeepShot(d.Path(), shot)) << shot;
  const TGameDat two = Disk(d);
  ASSERT_EQ(two.PlayerCount, 1);
  const TPlayerRec& q = two.Players[1];
  EXPECT_EQ(q.Name, "walker");
  EXPECT_EQ(q.Level, 1);
  EXPECT_EQ(q.SavedGame, 1);
  EXPECT_GE(q.Score, p.Score) << "the resumed level kept its points";
  EXPECT_GE(q.LevelChips, p.LevelChips);
  EXPECT_EQ(q.Lives, p.Lives);
}

}  // namespace
