#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include "core/uPaths.h"
#include "game/uCountries.h"
#include "game/uGameLinks.h"
#include "game/uGameVis.h"
#include "game/uLevelMap.h"
#include "game/uScores.h"
#include "game/uW_Game.h"
#include "game/uW_Stats.h"
#include "platform/win/Sys.h"
#include "render/uPartMaster.h"
#include "render/uTexLabels.h"
#include "tests/support/TestWorld.h"

using namespace selv;
using testworld::World;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

class GameScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  }
};

// Level 1 played with the board's own move search until its time runs out: a lost level costs a
// life, keeps the points and the counters, and the next attempt of the same level begins.
TEST_F(GameScreen, PlayingLevelOneUntilTheTimeRunsOutCostsALifeAndIsSaved) {
  World w;
  World::WritePlayer();
  // A player who has seen every hint: no bubble stops the clock.
  GameDat.Players[1].HintShown.fill(1);
  SaveGameDat();
  w.Start();
  ASSERT_TRUE(w.RunUntil([&] { return w.InPlay(); }, 1000)) << "the intro and the start fall end in play";
  TW_Game* first = CurrentGame;
  EXPECT_EQ(first->Board->AState, NetIdle);
  EXPECT_EQ(CurrentWindow, first);
  // Fifteen seconds left: too little to bring the level's art pieces down and win.
  first->Timer->Remaining = first->Timer->Shown = 15 * 60;
  int swaps = 0;
  while (CurrentGame == first && first->GameResult == ResultNone && FrameCounter < 40000) {
    if (first->Board->AState == NetIdle && !first->Board->Selected && w.PlayOneMove())
      ++swaps;
    else
      w.Frame();  // no move on the board: the remedy comes after the idle ticks
  }
  ASSERT_EQ(first->GameResult, ResultLose);
  EXPECT_GT(swaps, 5);
  const int32_t score = first->Score->Score;
  EXPECT_GT(score, 0);
  // Every art piece that left the board gave five seconds more.
  const int32_t elapsed = first->Timer->ElapsedSeconds();
  EXPECT_EQ(elapsed, 15 + 5 * CurPlayer().LevelSlices);
  // The closing states (end label, fade-out, the wait) lead to a new screen for the same level.
  ASSERT_TRUE(w.RunUntil([&] { return CurPlayer().Lives == 2 && CurrentGame && CurrentGame->State == GameStateIntro; }, 1000));
  const TPlayerRec& p = CurPlayer();
  EXPECT_EQ(p.Level, 1);
  EXPECT_EQ(p.Lives, 2);
  EXPECT_EQ(p.Score, score);
  EXPECT_EQ(p.SavedGame, 0);
  EXPECT_GT(p.TotalChips, 3 * swaps - 1);
  EXPECT_EQ(p.TotalTime, elapsed);
  EXPECT_EQ(p.TotalLives, 3);
  // Game.dat on disk holds the same.
  TGameDat disk;
  ASSERT_TRUE(ImageToGameDat(ReadFile(w.dir.Path() + "/PlayerData/Game.dat"), disk));
  EXPECT_EQ(disk.Players[1].Lives, 2);
  EXPECT_EQ(disk.Players[1].Score, score);
  EXPECT_EQ(disk.Players[1].TotalChips, p.TotalChips);
  EXPECT_EQ(disk.Players[1].SavedGame, 0);
  // The new attempt starts with the hearts of two lives and the kept score.
  EXPECT_EQ(CurrentGame->Hearts->Lives, 2);
  EXPECT_EQ(CurrentGame->Score->Score, score);
  // The log names only the glare sheets, which the resource builder derives.
  std::istringstream log(w.dir.Read("Error.log"));
  for (std::string line; std::getline(log, line);)
    EXPECT_NE(line.find("Glares"), std::string::npos) << line;
}

// The program ends in the middle of a level; the next start resumes the same board, score and time.
TEST_F(GameScreen, ALevelLeftMidwayResumesExactly) {
  World w;
  World::WritePlayer();
  w.Start();
  ASSERT_TRUE(w.RunUntil([&] { return w.InPlay(); }, 1000));
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(w.RunUntil([&] { return CurrentGame->Board->AState == NetIdle; }, 2000));
    w.PlayOneMove();
  }
  ASSERT_TRUE(w.RunUntil([&] { return CurrentGame->Board->AState == NetIdle; }, 2000));
  for (int i = 0; i < 100; ++i) w.Frame();
  const TNetGrid grid = CurrentGame->Board->Grid;
  const int32_t score = CurrentGame->Score->Score;
  const float remaining = CurrentGame->Timer->Remaining;
  ASSERT_GT(score, 0);
  ASSERT_LT(remaining, CurrentGame->Timer->Total);
  w.Stop();

  GameDat = TGameDat{};
  w.Start();
  w.Frame();
  ASSERT_NE(CurrentGame, nullptr);
  EXPECT_TRUE(w.InPlay()) << "a resumed level skips the intro: one tick of continue, then play";
  for (int32_t c = 1; c <= kGridSize; ++c)
    for (int32_t r = 1; r <= kGridSize; ++r) {
      const TNetCell &a = grid.At(c, r), &b = CurrentGame->Board->Grid.At(c, r);
      ASSERT_TRUE(a.Kind == b.Kind && a.Value == b.Value && a.Lock == b.Lock && a.Style == b.Style)
          << c << "," << r;
    }
  EXPECT_EQ(CurrentGame->Score->Score, score);
  EXPECT_FLOAT_EQ(CurrentGame->Timer->Remaining, remaining);
  EXPECT_EQ(ChipBack->Color, 0xFFFFFFFFu);
}

// A saved level whose board holds nothing of the level is dropped with a log line; a missing
// country picture is logged; the level starts afresh and plays.
TEST_F(GameScreen, DamagedSaveAndMissingPictureAreLoggedAndTheLevelStartsFresh) {
  World w({"Countries"});
  World::WritePlayer();
  GameDat.Players[1].SavedGame = 1;
  GameDat.Players[1].SavedBoard = TNetGrid{};  // every cell a hole
  GameDat.Players[1].SavedTime = 600;
  SaveGameDat();
  w.Start();
  ASSERT_TRUE(w.RunUntil([&] { return CurrentGame != nullptr; }, 5));
  EXPECT_EQ(CurrentGame->State, GameStateIntro) << "a fresh level runs its intro";
  EXPECT_EQ(CurPlayer().SavedGame, 0);
  ASSERT_TRUE(w.RunUntil([&] { return w.InPlay(); }, 1000));
  EXPECT_FLOAT_EQ(CurrentGame->Timer->Remaining, CurrentGame->Timer->Total);
  const std::string log = w.dir.Read("Error.log");
  EXPECT_NE(log.find("TW_Game.Create: The saved level is damaged; the level starts afresh"), std::string::npos) << log;
  EXPECT_NE(log.find("TTexRect256.SetRectCount: QueryFileFormat failed"), std::string::npos) << log;
  EXPECT_TRUE(w.PlayOneMove());
}

// A resumed level with every piece in place is won at once: the end label, the tally, the fade and
// the statistics panel, whose Ok books the win and asks for the gallery.
TEST_F(GameScreen, AResumedLevelWithAllPiecesPlacedIsWonThroughTheStatisticsPanel) {
  World w;
  World::WritePlayer();
  // Resume the level as the board would load it, with every piece of the picture placed.
  {
    w.Start();
    ASSERT_TRUE(w.RunUntil([&] { return w.InPlay(); }, 1000));
    TPlayerRec& p = CurPlayer();
    CurrentGame->StoreRunningLevel();
    for (int i = 1; i <= 128; ++i) p.SliceStates[i] = 1;
    p.SavedTime = CurrentGame->Timer->Total / 2;
    // Art pieces still on the board would fly out with their own unit; take them off.
    for (TNetCell& c : p.SavedBoard.Cells)
      if (c.Kind == CellArt) c = TNetCell{CellChip, 9, nullptr, 0, c.Style, 0};
    SaveGameDat();
    FreeObject(w.root);
    w.root = nullptr;
    w.Stop();
  }
  GameDat = TGameDat{};
  w.Start();
  ASSERT_TRUE(w.RunUntil([&] { return CurrentGame && CurrentGame->GameResult == ResultWin; }, 10));
  TW_Game* g = CurrentGame;
  ASSERT_TRUE(w.RunUntil([&] { return g->State == GameStateTally; }, 100));
  const int32_t before = g->Score->Score;
  ASSERT_TRUE(w.RunUntil([&] { return g->State == GameStateLeave; }, 1000));
  // The whole time bonus went in: half the level's time, ten points a second.
  EXPECT_EQ(g->Score->Score - before, 2650) << "the clock never ran: the whole level time";
  ASSERT_NE(StatsWindow, nullptr);
  EXPECT_EQ(CurrentWindow, StatsWindow);
  EXPECT_EQ(LevelStats.TotalScore, g->Score->Score);
  EXPECT_EQ(LevelStats.Score, before);
  EXPECT_EQ(CurPlayer().Level, 2);
  EXPECT_EQ(CurPlayer().SavedGame, 0);
  // Once its opening has run out, the panel over the still level sends no vertices, frame after
  // frame, though the level's particles are there.
  w.Frames(120);
  int32_t quads = 0;
  for (TBasic* c : {static_cast<TBasic*>(g->Particles), static_cast<TBasic*>(BonusHooks().BoardParticles())})
    if (auto* m = dynamic_cast<TPartMaster*>(c)) quads += m->PartVisual->Quads1 + m->PartVisual->Quads2;
  EXPECT_GT(quads, 0);
  w.mem->ClearCalls();
  w.Frames(10);
  EXPECT_EQ(w.mem->CountCalls("VB.Lock"), 0);
  // Ok by Enter: the press animation, then the leave state's end, once.
  KeySet = TKeySet{plat::VK_RETURN};
  w.root->HandleKey(plat::VK_RETURN);
  KeySet.Clear();
  ASSERT_TRUE(w.RunUntil([&] { return CurrentGame == nullptr; }, 60));
  EXPECT_EQ(w.root->PendingScreen, scArtefacts);
  TGameDat disk;
  ASSERT_TRUE(ImageToGameDat(ReadFile(w.dir.Path() + "/PlayerData/Game.dat"), disk));
  EXPECT_EQ(disk.Players[1].Level, 2);
}

// The program closed during the closing animation books the whole result at once, so that the
// next start neither replays it nor scores it again: a win's score holds all of its time bonus, as
// the tally adds it when it runs to its end; a game over's score is in the high-score table once.
TEST_F(GameScreen, QuitDuringTheClosingAnimationBooksTheWholeResult) {
  struct Case {
    uint8_t Result;
    int32_t QuitIn;  // 0: never, the level runs on to its statistics panel
  };
  const Case cases[] = {
      {ResultWin, 0},
      {ResultWin, GameStateEndLabel},
      {ResultWin, GameStateTally},
      {ResultWin, GameStateFadeOut},
      {ResultWin, GameStateLeave},
      {ResultGameOver, GameStateEndLabel},
      {ResultGameOver, GameStateFadeOut},
      {ResultGameOver, GameStateLoseWait},
      {ResultGameOver, GameStateLeave},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "result " << int(k.Result) << ", quit in state " << k.QuitIn);
    World w;
    const bool gameOver = k.Result == ResultGameOver;
    World::WritePlayer(2, gameOver ? 0 : 3);
    GameDat.Players[1].HintShown.fill(1);
    GameDat.Players[1].Score = 130000;  // enough for the fourth row of the table
    SaveGameDat();
    w.Start();
    ASSERT_TRUE(w.RunUntil([&] { return w.InPlay() && CurrentGame->Board->AState == NetIdle; }, 2000));
    TW_Game* g = CurrentGame;
    g->Score->AddScore(1000);
    if (gameOver)
      g->LoseLevel();
    else
      g->WinLevel();
    ASSERT_EQ(g->GameResult, k.Result);
    const int32_t score = g->Score->Score, bonus = g->Score->TimeBonus();
    ASSERT_GT(bonus, 1000);
    if (k.QuitIn != 0) {
      ASSERT_TRUE(w.RunUntil([&] { return g->State == k.QuitIn; }, 2000));
      for (int i = 0; i < 5; ++i) w.Frame();  // well inside the state
      ASSERT_EQ(CurrentGame, g);
      ASSERT_EQ(g->State, k.QuitIn);
    } else {
      ASSERT_TRUE(w.RunUntil([&] { return StatsWindow != nullptr; }, 2000));
      KeySet = TKeySet{plat::VK_RETURN};
      w.root->HandleKey(plat::VK_RETURN);
      KeySet.Clear();
      ASSERT_TRUE(w.RunUntil([&] { return CurrentGame == nullptr; }, 60));
    }
    w.Stop();
    TGameDat disk;
    ASSERT_TRUE(ImageToGameDat(ReadFile(w.dir.Path() + "/PlayerData/Game.dat"), disk));
    const TPlayerRec& p = disk.Players[1];
    EXPECT_EQ(p.SavedGame, 0) << "nothing left to replay";
    if (gameOver) {
      EXPECT_EQ(p.Level, 1);
      EXPECT_EQ(p.Score, 0);
      EXPECT_EQ(p.Lives, 3);
      EXPECT_EQ(disk.HiScores[4].Name, "Tester");
      EXPECT_EQ(disk.HiScores[4].Level, 2);
      EXPECT_EQ(disk.HiScores[4].Score, score);
      EXPECT_NE(disk.HiScores[5].Name, "Tester") << "one row";
    } else {
      EXPECT_EQ(p.Level, 3);
      EXPECT_EQ(p.Score, score + bonus) << "the whole time bonus";
    }
  }
}

}  // namespace

namespace {

// A level whose map file cannot be read is not played: a box names the file, the map comes back,
// and the record, a saved running level included, stays as it was in memory and on disk.
TEST_F(GameScreen, ALevelThatCannotBeReadIsNotPlayedAndTheRecordStaysAsItWas) {
  namespace fs = std::filesystem;
  auto rewrite = [](const std::string& f, const std::function<void(std::string&)>& edit) {
    std::string t = ReadFile(f);
    edit(t);
    std::ofstream(f, std::ios::binary | std::ios::trunc) << t;
  };
  struct Case {
    const char* name;
    std::function<void(const std::string& file)> damage;
    const char* why;
  } cases[] = {
      {"missing", [](const std::string& f) { fs::remove(f); }, "File not found"},
      {"CR-only lines", [&](const std::string& f) { rewrite(f, [](std::string& t) { std::erase(t, '\n'); }); },
       "No field"},
      {"no time",
       [&](const std::string& f) {
         rewrite(f, [](std::string& t) {
           const size_t at = t.find("Time ") + 5;
           t.replace(at, t.find('\r', at) - at, "0");
         });
       },
       "Bad time 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    // The levels of this world are its own copy: the sample data set stays whole.
    fs::remove(w.dir.Path() + "/Levels");
    fs::copy(testworld::SampleData() / "Levels", w.dir.Path() + "/Levels", fs::copy_options::recursive);
    World::WritePlayer();
    LoadCountries();
    TPlayerRec& p = GameDat.Players[1];
    TLevelInfo info;
    ASSERT_TRUE(ReadLevelMap(1, info, p.SavedBoard, true));
    p.SavedGame = 1;
    p.SavedTime = 1234;
    p.Score = 560;
    p.Lives = 1;
    SaveGameDat();
    const std::string before = ReadFile(w.dir.Path() + "/PlayerData/Game.dat");
    const std::string file = LevelFileName(1);
    c.damage(ResolvePath(file));

    std::vector<std::string> boxes;
    plat::SetMessageBoxHook([&](const std::string&, const std::string& text, plat::BoxIcon) {
      if (text.find("level") != std::string::npos) boxes.push_back(text);
      return plat::BoxAnswer::Ok;
    });
    w.Start();
    int maps = 0;
    RegisterScreen(scMap, [&](TGroup& root, const TScreenArgs&) -> TW_Menu* {
      ++maps;
      return Make<TW_Menu>(root);
    });
    for (int i = 0; i < 5; ++i) w.Frame();
    plat::SetMessageBoxHook(nullptr);
    EXPECT_EQ(CurrentGame, nullptr);
    EXPECT_EQ(maps, 1);
    ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0], "The level file \"" + ResolvePath(file) + "\" could not be read.");
    const std::string log = w.dir.Read("Error.log");
    EXPECT_NE(log.find(std::string(c.why) + " in \"" + file + "\""), std::string::npos) << log;
    EXPECT_NE(log.find("TW_Game.Create: Level 1 could not be read from \"" + file + "\""), std::string::npos) << log;
    EXPECT_EQ(GameDatToImage(GameDat), before);
    w.Stop();
    EXPECT_EQ(ReadFile(w.dir.Path() + "/PlayerData/Game.dat"), before);
  }
}

}  // namespace

namespace {

// Every level's title on the intro label lies between the left panel (to x 298) and the right
// edge of the layout.
// A level that reads but whose board never draws two moves is played with the last layout drawn,
// and the log says so rather than that it could not be read.
TEST_F(GameScreen, ABoardThatGivesUpDrawingIsLoggedAsSuch) {
  namespace fs = std::filesystem;
  World w;
  fs::remove(w.dir.Path() + "/Levels");
  fs::copy(testworld::SampleData() / "Levels", w.dir.Path() + "/Levels", fs::copy_options::recursive);
  World::WritePlayer();
  LoadCountries();
  // Three chips in a row can never be swapped into a line.
  std::ofstream(ResolvePath(LevelFileName(1)), std::ios::binary | std::ios::trunc)
      << "Time 100\r\nColorCount 3\r\nColors 1 2 3\r\nField 3x1\r\nC  0C  0C  0\r\n";
  w.Start();
  ASSERT_TRUE(w.RunUntil([&] { return CurrentGame != nullptr; }, 5));
  EXPECT_EQ(CurrentGame->LevelInfo.Width, 3);
  const std::string log = w.dir.Read("Error.log");
  EXPECT_NE(log.find("TW_Game.Create: Level 1: the board gave up drawing a layout with two moves; the last layout "
                     "drawn is played"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("could not be read"), std::string::npos) << log;
  w.Stop();
}

// A field wider than its rows: the level is checked, pictured and laid out by the board from the
// same file as it starts, and still each short row is named once.
TEST_F(GameScreen, AFieldWiderThanItsRowsNamesEachShortRowOnce) {
  namespace fs = std::filesystem;
  World w;
  fs::remove(w.dir.Path() + "/Levels");
  fs::copy(testworld::SampleData() / "Levels", w.dir.Path() + "/Levels", fs::copy_options::recursive);
  World::WritePlayer();
  LoadCountries();
  std::ofstream(ResolvePath(LevelFileName(1)), std::ios::binary | std::ios::trunc)
      << "Time 100\r\nColorCount 4\r\nColors 1 2 3 4\r\nField 5x3\r\nC  0C  0C  0C  0\r\nC  0C  0C  0C  0\r\n"
         "C  0C  0C  0C  0C  0\r\n";
  w.Start();
  ASSERT_TRUE(w.RunUntil([&] { return CurrentGame != nullptr; }, 5));
  for (int i = 0; i < 5; ++i) w.Frame();
  const std::string log = w.dir.Read("Error.log");
  for (int row : {1, 2}) {
    const std::string line = "uLevelMap.ReadMapFile: Short field row " + std::to_string(row) + " in \"" + LevelFileName(1) + "\"";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << log;
  }
  EXPECT_EQ(log.find("Short field row 3"), std::string::npos) << log;
  w.Stop();
}

TEST_F(GameScreen, EveryLevelTitleFitsBesideTheLeftPanel) {
  World w;
  World::WritePlayer();
  w.Start();
  ASSERT_TRUE(w.RunUntil([&] { return CurrentGame && CurrentGame->MainLabel->Visible; }, 5));
  TW_Game& g = *CurrentGame;
  testsupport::Override<int32_t> level(CurPlayer().Level);
  int widest = 0;
  for (int32_t l = 1; l <= kCampaignLevels; ++l) {
    std::string country, town;
    GetLevelPlaceNames(l, country, town);
    g.CountryLabel->SetText(country);
    g.TownLabel->SetText(town);
    CurPlayer().Level = l;
    g.SetLevelTitle();
    const int32_t centre = WorldToPixelX(g.MainLabel->CentreX), half = g.MainLabel->BoxWidth / 2;
    EXPECT_GE(centre - half, 298) << g.MainLabel->Lines[0];
    EXPECT_LE(centre + half, 800) << g.MainLabel->Lines[0];
    widest = std::max(widest, g.MainLabel->BoxWidth);
  }
  EXPECT_GT(widest, 400) << "the titles are not squeezed into a corner";
}

}  // namespace
