// The flights, the tools and the multipliers in the whole program on the memory device, on the
// sample data set: level 1 won by the board's own move search with every tool used, and each
// bonus kind collected once from the first sample level that holds it.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "game/uArtMaster.h"
#include "game/uBonusPanel.h"
#include "game/uBonusXX.h"
#include "game/uCountries.h"
#include "game/uFallen.h"
#include "game/uLevelMap.h"
#include "game/uScores.h"
#include "game/uW_Game.h"
#include "game/uW_MenuGame.h"
#include "game/uW_Stats.h"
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

class FlightsGame : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  }
};

void Key(World& w, uint16_t key) {
  KeySet = TKeySet{key};
  w.root->HandleKey(key);
  KeySet.Clear();
}

bool Idle() { return CurrentGame && CurrentGame->Board->AState == NetIdle; }

// Carries the item of (col, row) to the bottom of its column, where the board lets it leave.
void CarryDown(TNet& b, int32_t col, int32_t row) {
  int32_t bottom = row;
  while (bottom < b.H() && b.Grid.At(col, bottom + 1).Kind != CellVoid) ++bottom;
  std::swap(b.Grid.At(col, row), b.Grid.At(col, bottom));
  if (bottom < b.H()) b.Grid.At(col, bottom + 1).Kind = CellVoid;
  b.CollectItems();
}

// The first chip the hammer may strike, as a pixel.
bool StrikeTarget(const TNet& net, int32_t& x, int32_t& y) {
  for (int32_t r = net.H(); r >= 1; --r)
    for (int32_t c = 1; c <= net.W(); ++c)
      if (net.CanStrikeAt(c, r) && net.Grid.At(c, r).Kind == CellChip) {
        World::CellPixel(net, c, r, x, y);
        return true;
      }
  return false;
}

TEST_F(FlightsGame, LevelOneIsWonByTheMoveSearchUsingEveryTool) {
  World w;
  World::WritePlayer();
  for (int i = 1; i <= 4; ++i) GameDat.Players[1].Bonuses[i] = 1;
  GameDat.Players[1].HintShown.fill(1);  // no bubble stops the clock or covers the board
  SaveGameDat();
  w.Start();
  ASSERT_TRUE(w.RunUntil([&] { return w.InPlay(); }, 1000));
  TW_Game* g = CurrentGame;
  ASSERT_NE(BonusPanel, nullptr);
  ASSERT_NE(ArtMaster, nullptr);
  EXPECT_TRUE(g->Tools->Slots[2].Icon->Visible);

  // The clock, the sap and the lamp by their keys, each once the board is idle again.
  const float before = g->Timer->Remaining;
  Key(w, 114);
  EXPECT_EQ(g->Timer->Remaining, std::min(before + 50 * 60, g->Timer->Total));
  Key(w, 113);
  EXPECT_EQ(g->Board->AState, NetSap);
  ASSERT_TRUE(w.RunUntil(Idle, 1000));
  Key(w, 115);
  EXPECT_EQ(g->Board->AState, NetPaint);
  ASSERT_TRUE(w.RunUntil(Idle, 1000));
  // The hammer by a click on its slot, then a strike on a chip.
  World::MouseAt(400, 556);
  World::Button(true);
  w.Frame();
  World::Button(false);
  w.Frame();
  ASSERT_NE(ActiveHammer, nullptr);
  int32_t x, y;
  ASSERT_TRUE(StrikeTarget(*g->Board, x, y));
  World::MouseAt(x, y);
  w.Frame();
  World::Button(true);
  w.Frame();
  World::Button(false);
  EXPECT_EQ(ActiveHammer, nullptr);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(CurPlayer().Bonuses[i], 0) << i;

  // The level's x2 leaves the board; while it holds its slot every gain is doubled.
  ASSERT_EQ(g->Board->Grid.At(8, 2).Value, BonusX2);
  CarryDown(*g->Board, 8, 2);
  ASSERT_TRUE(w.RunUntil([&] { return g->Multipliers->Multiplier() == 2; }, 400));
  std::string doubled;
  for (int i = 0; i < 50 && doubled.empty(); ++i) {
    if (!(Idle() && w.PlayOneMove())) w.Frame();
    for (TBasic* c = g->Board->FirstChild; c; c = c->Next)
      if (auto* f = dynamic_cast<TFlyScores*>(c)) doubled = f->ScoreLabel->Text;
  }
  EXPECT_EQ(doubled.substr(doubled.size() - 2), "*2") << doubled;

  // Then the board's own moves until the last piece is in the picture.
  int32_t maxMultiplier = 1;
  while (CurrentGame == g && g->GameResult == ResultNone && FrameCounter < 40000) {
    maxMultiplier = std::max(maxMultiplier, g->Multipliers->Multiplier());
    if (Idle() && !g->Board->Selected && w.PlayOneMove()) continue;
    w.Frame();
  }
  ASSERT_EQ(g->GameResult, ResultWin);
  EXPECT_EQ(g->AllArtCollected, 1);
  EXPECT_EQ(ArtMaster->PiecesLeft, 0);
  const int32_t m = g->Multipliers->Multiplier();  // frozen from the end label on
  ASSERT_TRUE(w.RunUntil([&] { return g->State == GameStateLeave; }, 2000));
  const TPlayerRec& p = CurPlayer();
  EXPECT_EQ(p.Level, 2);
  EXPECT_EQ(p.LevelSlices, 3);
  EXPECT_GE(p.LevelBonuses, 1);
  EXPECT_EQ(LevelStats.TotalScore - LevelStats.Score, LevelStats.TimeBonus / m * m);
  EXPECT_EQ(LevelStats.Bonuses, p.LevelBonuses);
  // Ok on the statistics panel: the player data is saved.
  Key(w, plat::VK_RETURN);
  ASSERT_TRUE(w.RunUntil([&] { return CurrentGame == nullptr; }, 60));
  TGameDat disk;
  ASSERT_TRUE(ImageToGameDat(ReadFile(w.dir.Path() + "/PlayerData/Game.dat"), disk));
  EXPECT_EQ(disk.Players[1].Level, 2);
  EXPECT_EQ(disk.Players[1].Score, LevelStats.TotalScore);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(disk.Players[1].Bonuses[i], p.Bonuses[i]) << i;
  std::cout << "[ level 1 ] frames " << FrameCounter << " score " << p.Score << " multiplier at the end " << m
            << " bonuses " << p.LevelBonuses
            << " best multiplier " << maxMultiplier << "\n";
}

// The first level of the campaign whose map holds a bonus of kind.
int32_t FirstLevelWith(int32_t kind, int32_t& col, int32_t& row) {
  for (int32_t level = 1; level <= kCampaignLevels; ++level) {
    TLevelInfo info;
    TNetGrid grid;
    if (!ReadLevelMap(level, info, grid, false)) continue;
    for (int32_t r = 1; r <= info.Height; ++r)
      for (int32_t c = 1; c <= info.Width; ++c)
        if (grid.At(c, r).Kind == CellBonus && grid.At(c, r).Value == kind) {
          col = c, row = r;
          return level;
        }
  }
  return 0;
}

TEST_F(FlightsGame, EachBonusKindOfTheSampleLevelsLandsWithItsEffect) {
  for (int32_t kind = BonusHammer; kind <= BonusAngryChip; ++kind) {
    World w;
    ClearCountries();
    LoadCountries();
    int32_t col = 0, row = 0;
    const int32_t level = FirstLevelWith(kind, col, row);
    ASSERT_GT(level, 0) << "no sample level holds bonus " << kind;
    World::WritePlayer(level);
    GameDat.Players[1].HintShown.fill(1);
    SaveGameDat();
    w.Start();
    ASSERT_TRUE(w.RunUntil([&] { return w.InPlay(); }, 2000)) << level;
    TW_Game* g = CurrentGame;
    TNet& b = *g->Board;
    ASSERT_EQ(b.Grid.At(col, row).Kind, CellBonus) << level;
    const int32_t score = g->Score->Score;
    CarryDown(b, col, row);
    ASSERT_TRUE(w.RunUntil([&] {
      for (TBasic* c = b.FirstChild; c; c = c->Next)
        if (dynamic_cast<TFallenBonusMoney*>(c) || dynamic_cast<TFallenBonusXX*>(c) ||
            dynamic_cast<TFallenVisBonus*>(c) || dynamic_cast<TFallenBonusAngryChip*>(c))
          return false;
      return true;
    }, 4000)) << "bonus " << kind << " of level " << level;
    if (kind <= BonusMagicLamp) { EXPECT_EQ(CurPlayer().Bonuses[kind], 1) << kind; }
    if (kind == BonusMoney) { EXPECT_EQ(g->Score->Score - score, Options.CONST_BonusMoneyScores * g->Multipliers->Multiplier()); }
    if (kind == BonusX2 || kind == BonusX3) { EXPECT_EQ(g->Multipliers->Multiplier(), kind == BonusX2 ? 2 : 3); }
    if (kind == BonusAngryChip) {
      EXPECT_EQ(ArtMaster->State, asShake);
      EXPECT_TRUE(w.RunUntil([&] { return g->GameResult == ResultWin; }, 600)) << "the fly-off wins";
    }
    // Every particle file and picture the flights use is in the data set.
    std::istringstream log(w.dir.Read("Error.log"));
    for (std::string line; std::getline(log, line);)
      EXPECT_NE(line.find("Glares"), std::string::npos) << "bonus " << kind << ": " << line;
  }
}

// What is in the air when the level is left by the pause menu, when the program closes and when
// the level is won arrives in the record: a tool in its count, a piece in place, a multiplier in
// its slot, a money bag on the score; the angry chip's pending win is booked; a hammer flying back
// lands in its slot (and hides with the rest during the pause).
TEST_F(FlightsGame, WhatIsInTheAirArrivesInTheRecordAtALeaveACloseAndAWin) {
  enum Air { Tool, Piece, Multiplier, Money, AngryChip, AngryShake, ReturningHammer };
  enum End { PauseLeave, Close, Win };
  const char* airNames[] = {"tool", "piece", "multiplier", "money bag", "angry chip", "angry shake", "returning hammer"};
  const char* endNames[] = {"leave by the pause menu", "close", "win"};
  for (int air = Tool; air <= ReturningHammer; ++air)
    for (int end = PauseLeave; end <= Win; ++end) {
      SCOPED_TRACE(testing::Message() << airNames[air] << " in the air, " << endNames[end]);
      World w;
      World::WritePlayer();
      GameDat.Players[1].HintShown.fill(1);
      GameDat.Players[1].Bonuses[BonusHammer] = 1;
      SaveGameDat();
      w.Start();
      ASSERT_TRUE(w.RunUntil([&] { return w.InPlay() && Idle(); }, 2000));
      TW_Game* g = CurrentGame;
      TNet& b = *g->Board;
      int32_t slice = 0, slot = 0;
      THammer* hammer = nullptr;
      switch (air) {
        case Tool: Make<TFallenVisBonus>(b, b, 1, b.H(), CellBonus, BonusSap); break;
        case Piece:
          for (int32_t r = 1; r <= b.H() && !slice; ++r)
            for (int32_t c = 1; c <= b.W() && !slice; ++c)
              if (TNetCell& cell = b.Grid.At(c, r); cell.Kind == CellArt) {
                slice = cell.Value;
                cell = TNetCell{CellChip, 9, nullptr, 0, cell.Style, 0};
                Make<TFallenArt>(b, b, c, r, CellArt, slice);
              }
          ASSERT_GT(slice, 0);
          break;
        case Multiplier: slot = Make<TFallenBonusXX>(b, b, 1, b.H(), CellBonus, BonusX2)->Slot; break;
        case Money: Make<TFallenBonusMoney>(b, b, 1, b.H(), CellBonus, BonusMoney); break;
        case AngryChip:
        case AngryShake: Make<TFallenBonusAngryChip>(b, b, 1, b.H()); break;
        case ReturningHammer:
          BonusPanel->ChangeCount(BonusHammer, -1);
          ASSERT_NE(ActiveHammer, nullptr);
          hammer = ActiveHammer;
          MyMouse->SetButton(plat::WM_RBUTTONDOWN);
          DispatchMouse();
          w.Frame();
          MyMouse->SetButton(plat::WM_RBUTTONUP);
          DispatchMouse();
          ASSERT_EQ(hammer->Returning, 1);
          break;
      }
      if (air == AngryShake) { ASSERT_TRUE(w.RunUntil([&] { return ArtMaster->State == asShake; }, 300)); }
      w.Frame();
      const int32_t score = g->Score->Score;
      int32_t bonus = 0;  // the time bonus when the win is booked
      switch (end) {
        case PauseLeave:
          Key(w, 27);
          for (int i = 0; i < 12; ++i) w.Frame();
          ASSERT_NE(PauseMenuWindow, nullptr);
          if (hammer) {
            EXPECT_EQ(hammer->Returning, 1) << "still on its way";
            EXPECT_FALSE(hammer->Sprite->Visible) << "hidden with the other tools";
          }
          bonus = g->Score->TimeBonus();  // the clock stands in the pause
          for (int i = 0; i < 3; ++i) {
            Key(w, 40);
            w.Frame();
            w.Frame();
          }
          Key(w, 13);
          for (int i = 0; i < 12; ++i) w.Frame();
          Key(w, 13);
          ASSERT_TRUE(w.RunUntil([&] { return CurrentGame == nullptr; }, 30));
          break;
        case Close: bonus = g->Score->TimeBonus(); break;
        case Win:
          g->WinLevel();
          bonus = g->Score->TimeBonus();
          ASSERT_TRUE(w.RunUntil([&] { return StatsWindow != nullptr; }, 3000));
          break;
      }
      w.Stop();
      TGameDat disk;
      ASSERT_TRUE(ImageToGameDat(ReadFile(w.dir.Path() + "/PlayerData/Game.dat"), disk));
      const TPlayerRec& p = disk.Players[1];
      const bool won = end == Win || air == AngryChip || air == AngryShake;
      EXPECT_EQ(p.Level, won ? 2 : 1);
      EXPECT_EQ(p.SavedGame, won ? 0 : 1);
      EXPECT_EQ(p.Bonuses[BonusHammer], 1);
      EXPECT_EQ(p.Bonuses[BonusSap], air == Tool ? 1 : 0);
      const int32_t money = air == Money ? Options.CONST_BonusMoneyScores : 0;
      // A multiplier that lands during the tally multiplies the rest of it.
      if (!(air == Multiplier && end == Win)) { EXPECT_EQ(p.Score, score + money + (won ? bonus : 0)); }
      if (!won && air == Piece) { EXPECT_EQ(p.SliceStates[slice], 1) << "in place"; }
      if (!won && air == Multiplier) {
        EXPECT_EQ(p.SavedXX[slot].Kind, 2);
        EXPECT_FLOAT_EQ(p.SavedXX[slot].Time, 3600);
      }
    }
}

}  // namespace
