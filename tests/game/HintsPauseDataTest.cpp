#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/uLanguage.h"
#include "core/uUtils.h"
#include "game/uBonusPanel.h"
#include "game/uInteractiveHelp.h"
#include "game/uScores.h"
#include "game/uW_MenuGame.h"
#include "platform/win/Cursor.h"
#include "render/uTexLabels.h"
#include "render/uVisualRects.h"
#include "tests/support/TestWorld.h"
#include "ui/uButtonMaster.h"
#include "ui/uW_Dialog.h"

using namespace selv;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Key(testworld::World& w, uint16_t key, int frames = 12) {
  KeySet = TKeySet{key};
  w.root->HandleKey(key);
  KeySet.Clear();
  for (int i = 0; i < frames; ++i) w.Frame();
}

// The texts of the bubbles on screen (one check may add several, the last one current).
std::vector<std::string> BubbleTexts() {
  std::vector<std::string> t;
  if (!InteractiveMaster) return t;
  for (TBasic* c = InteractiveMaster->FirstChild; c; c = c->Next)
    if (auto* b = dynamic_cast<TInteractiveHelp*>(c); b && !b->Dead) t.push_back(b->TextLabel->Text);
  return t;
}

bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// A click on the bubble's OK piece.
void PressOk(testworld::World& w) {
  const TBubblePiece ok = CurrentHint->Layout.Pieces.back();
  testworld::World::MouseAt(ok.X + ok.W / 2, ok.Y + ok.H / 2);
  testworld::World::Button(true);
  w.Frame();
  testworld::World::Button(false);
  w.Frame();
}

std::string LowerText(const char* key) {
  std::string t = key;
  GetText(key, t);
  return LowerCase1251(t);
}

// Plays until the move hint and the art-slices hint have shown (closing each bubble with its OK
// once it waits), or the frames run out. Returns the texts of the bubbles seen, in order.
std::vector<std::string> PlayUntilFirstHints(testworld::World& w, int limit) {
  std::vector<std::string> seen;
  const TInteractiveHelp* last = nullptr;
  for (int i = 0; i < limit; ++i) {
    auto& f = CurPlayer().HintShown;
    if (f[HintMove] && f[HintArtSlices] && !CurrentHint) break;
    if (CurrentHint && CurrentHint != last) {
      last = CurrentHint;
      for (const auto& t : BubbleTexts())
        if (!Has(seen, t)) seen.push_back(t);
    }
    if (CurrentHint && CurrentHint->State == 2) {
      PressOk(w);
    } else if (!CurrentHint && CurrentGame->Board->AState == NetIdle && i % 40 == 39) {
      w.PlayOneMove();
    } else {
      w.Frame();
    }
  }
  return seen;
}

TEST(HintsAndPause, ANewPlayerSeesTheHintsPausesRestartsAndLeavesAndTheRecordKeepsWhatWasShown) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  // The first world ends before the second opens: one session at a time.
  TGameDat disk;
  {
    testworld::World w;
    testworld::World::WritePlayer(1, 3);
    w.Start();
    ASSERT_TRUE(w.RunUntil([&] { return w.InPlay(); }, 2000));
    ASSERT_NE(InteractiveMaster, nullptr);

    // The move hint comes with the first check, about 30 ticks into play (with it, in the same
    // check, the hint of a bonus on the board).
    ASSERT_TRUE(w.RunUntil([] { return CurrentHint != nullptr; }, 100));
    const auto first = BubbleTexts();
    EXPECT_TRUE(Has(first, LowerText("Text_IntHelp_TwoHor"))) << testing::PrintToString(first);
    EXPECT_EQ(CurPlayer().HintShown[HintMove], 1);
    auto* moveBubble = dynamic_cast<TInteractiveHelp*>(InteractiveMaster->FirstChild);
    ASSERT_NE(moveBubble, nullptr);
    EXPECT_EQ(moveBubble->Dir, HintDirLeft);
    EXPECT_FALSE(moveBubble->Arrow->Visible);
    // The clock stands while the bubble shows.
    const float remaining = CurrentGame->Timer->Remaining;
    for (int i = 0; i < 30; ++i) w.Frame();
    EXPECT_EQ(CurrentGame->Timer->Remaining, remaining);

    const auto seen = PlayUntilFirstHints(w, 3000);
    EXPECT_EQ(CurPlayer().HintShown[HintMove], 1);
    EXPECT_EQ(CurPlayer().HintShown[HintArtSlices], 1) << "after the first chain";
    EXPECT_TRUE(Has(seen, LowerText("Text_IntHelp_WhatIsArtSlices"))) << testing::PrintToString(seen);
    ASSERT_TRUE(w.RunUntil([] { return !CurrentHint && CurrentGame->Board->AState == NetIdle; }, 600));

    // Esc pauses: the menu is current, the clock and the board stand still.
    Key(w, 27);
    ASSERT_NE(PauseMenuWindow, nullptr);
    EXPECT_EQ(CurrentGame->State, GameStatePause);
    EXPECT_EQ(CurrentWindow, PauseMenuWindow);
    const float pausedAt = CurrentGame->Timer->Remaining;
    const float boardAge = CurrentGame->Board->Age;
    for (int i = 0; i < 60; ++i) w.Frame();
    EXPECT_EQ(CurrentGame->Timer->Remaining, pausedAt);
    EXPECT_EQ(CurrentGame->Board->Age, boardAge);
    // Esc again resumes.
    Key(w, 27);
    EXPECT_EQ(PauseMenuWindow, nullptr);
    EXPECT_EQ(CurrentGame->State, GameStatePlay);
    EXPECT_EQ(CurrentWindow, CurrentGame);

    // Restart, Yes: the level ends with a restart, costs a life and starts again.
    Key(w, 27);
    ASSERT_NE(PauseMenuWindow, nullptr);
    Key(w, 40);
    Key(w, 13);
    ASSERT_NE(RestartDialog, nullptr);
    Key(w, 13);
    EXPECT_EQ(PauseMenuWindow, nullptr);
    EXPECT_EQ(CurrentGame->GameResult, ResultRestart);
    ASSERT_TRUE(w.RunUntil([] { return CurrentGame && CurrentGame->GameResult == ResultRestart; }, 10));
    // The screen leaves and a new one (maybe at the same address) plays the level from its intro.
    ASSERT_TRUE(w.RunUntil([&] { return CurrentGame && CurrentGame->GameResult == ResultNone && w.InPlay(); }, 3000))
        << "the level starts again";
    EXPECT_EQ(CurPlayer().Lives, 2);
    // The hints already seen stay seen.
    for (int i = 0; i < 120; ++i) w.Frame();
    EXPECT_FALSE(Has(BubbleTexts(), LowerText("Text_IntHelp_TwoHor")));
    if (CurrentHint) {
      ASSERT_TRUE(w.RunUntil([&] { return CurrentHint && CurrentHint->State == 2; }, 100));
      PressOk(w);
    }
    ASSERT_TRUE(w.RunUntil([] { return !CurrentHint; }, 100));

    // Main menu, Yes: the running level stays in the record and the screen goes.
    Key(w, 27);
    ASSERT_NE(PauseMenuWindow, nullptr);
    Key(w, 40, 2);
    Key(w, 40, 2);
    Key(w, 40, 2);
    Key(w, 13);
    ASSERT_NE(LeaveDialog, nullptr);
    Key(w, 13, 30);
    EXPECT_EQ(CurrentGame, nullptr);
    EXPECT_EQ(PauseMenuWindow, nullptr);
    EXPECT_EQ(CurPlayer().SavedGame, 1);
    const std::string dat = w.dir.Path() + "/PlayerData/Game.dat";
    w.Stop();
    ASSERT_TRUE(ImageToGameDat(ReadAll(dat), disk));
  }
  const TPlayerRec& p = disk.Players[1];
  EXPECT_EQ(p.HintShown[HintMove], 1);
  EXPECT_EQ(p.HintShown[HintArtSlices], 1);
  EXPECT_EQ(p.HintShown[HintError], 0);
  EXPECT_EQ(p.SavedGame, 1);
  EXPECT_EQ(p.Lives, 2);
  EXPECT_EQ(p.Level, 1);

  // A second, new player on the same record file sees the move hint again.
  testworld::World w2;
  GameDat = disk;
  GameDat.PlayerCount = 2;
  GameDat.CurrentPlayer = 2;
  GameDat.Players[2] = TPlayerRec{};
  GameDat.Players[2].Name = "Second";
  GameDat.Players[2].Level = 1;
  GameDat.Players[2].Lives = GameDat.Players[2].StartLives = 3;
  SaveGameDat();
  w2.Start();
  ASSERT_TRUE(w2.RunUntil([&] { return w2.InPlay(); }, 2000));
  ASSERT_TRUE(w2.RunUntil([] { return CurrentHint != nullptr; }, 100));
  EXPECT_TRUE(Has(BubbleTexts(), LowerText("Text_IntHelp_TwoHor")));
  EXPECT_EQ(GameDat.Players[2].HintShown[HintMove], 1);
  EXPECT_EQ(GameDat.Players[1].HintShown[HintMove], 1);
}

// An event hint fades the bubble on screen out and adds its own: for 20 ticks both stand. A press
// (click mode) or a release (drag mode) over the older one, beside a chosen neighbour, does not
// reach the board.
TEST(HintsAndPause, TheBoardIgnoresTheMouseOverABubbleFadingOutBesideTheNewOne) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  for (uint8_t drag : {0, 1}) {
    SCOPED_TRACE(drag ? "drag mode" : "click mode");
    testworld::World w;
    testworld::World::WritePlayer(2);
    GameDat.DragNDrop = drag;
    GameDat.Players[1].HintShown.fill(1);  // no scheduled hint comes between
    GameDat.Players[1].HintShown[HintLowTime] = GameDat.Players[1].HintShown[HintError] = 0;
    SaveGameDat();
    w.Start();
    ASSERT_TRUE(w.RunUntil([&] { return w.InPlay() && CurrentGame->Board->AState == NetIdle; }, 2000));
    ASSERT_EQ(GameDat.DragNDrop, drag);
    TNet& net = *CurrentGame->Board;

    InteractiveMaster->ShowLowTimeHint();
    TInteractiveHelp* older = CurrentHint;
    ASSERT_NE(older, nullptr);
    ASSERT_TRUE(w.RunUntil([&] { return older->State == 2; }, 30));
    InteractiveMaster->ShowErrorHint(1, 1, 2, 1);
    TInteractiveHelp* newer = CurrentHint;
    ASSERT_NE(newer, older);
    EXPECT_EQ(older->State, 3);
    w.Frames(5);

    // A chip under the older bubble alone, and a neighbour under neither.
    auto under = [](TInteractiveHelp* b, int32_t x, int32_t y) {
      testworld::World::MouseAt(x, y);
      return b->MouseOver();
    };
    auto movable = [&](int32_t c, int32_t r) {
      return net.IsCell(c, r) && net.Grid.At(c, r).Kind == CellChip && net.Grid.At(c, r).Lock == 0 &&
             net.Grid.At(c, r).Style != 0;
    };
    int32_t yx = 0, yy = 0, xx = 0, xy = 0;
    bool found = false;
    for (int32_t r = 1; r <= net.H() && !found; ++r)
      for (int32_t c = 1; c <= net.W() && !found; ++c) {
        testworld::World::CellPixel(net, c, r, yx, yy);
        if (!movable(c, r) || !under(older, yx, yy) || under(newer, yx, yy)) continue;
        for (auto [dc, dr] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
          testworld::World::CellPixel(net, c + dc, r + dr, xx, xy);
          if (movable(c + dc, r + dr) && !under(older, xx, xy) && !under(newer, xx, xy)) {
            found = true;
            break;
          }
        }
      }
    ASSERT_TRUE(found) << "no chip under the older bubble beside one under neither";

    // The press on the neighbour selects it (in drag mode it also lifts it) and sends the newer
    // bubble into its fade-out from the alpha reached.
    testworld::World::MouseAt(xx, xy);
    testworld::World::Button(true);
    w.Frame();
    ASSERT_TRUE(net.Selected.has_value());
    const TCellPos selected = *net.Selected;
    if (drag == 0) {
      testworld::World::Button(false);
      w.Frame();
    }
    testworld::World::MouseAt(yx, yy);
    w.Frame();
    testworld::World::Button(drag == 0);
    ASSERT_FALSE(older->Dead);
    ASSERT_FALSE(newer->Dead);
    ASSERT_EQ(CurrentHint, newer);
    w.Frame();
    EXPECT_EQ(net.AState, NetIdle) << "no swap";
    EXPECT_TRUE(net.Selected == selected) << "the neighbour stays selected";
    testworld::World::Button(false);
    w.Stop();
  }
}

}  // namespace

namespace {

// Records the display counter's moves.
struct TCounterRecorder : plat::CursorSystem {
  int Counter = 0;
  std::vector<int> Moves;
  plat::Cursor* Load(const std::string&) override { return nullptr; }
  void Free(plat::Cursor*) override {}
  void Set(plat::Cursor*) override {}
  int Show(bool show) override {
    Counter += show ? 1 : -1;
    Moves.push_back(Counter);
    return Counter;
  }
};

TEST(HintsAndPause, PauseAndResumeShowAndHideThePointerUnderTheHammerInBalance) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  TCounterRecorder cursors;
  testsupport::Override<plat::CursorSystem*> keep(TW_Game::Cursors, &cursors);
  testworld::World w;
  testworld::World::WritePlayer(1, 3);
  GameDat.Players[1].HintShown.fill(1);
  GameDat.Players[1].Bonuses[BonusHammer] = 1;
  SaveGameDat();
  w.Start();
  ASSERT_TRUE(w.RunUntil([&] { return w.InPlay(); }, 2000));
  ASSERT_NE(BonusPanel, nullptr);
  BonusPanel->ChangeCount(BonusHammer, -1);
  ASSERT_NE(ActiveHammer, nullptr);
  EXPECT_EQ(cursors.Counter, -1) << "the hammer stands for the pointer";
  Key(w, 27);
  ASSERT_NE(PauseMenuWindow, nullptr);
  EXPECT_EQ(cursors.Counter, 0) << "the pointer shows over the pause menu";
  Key(w, 27);
  ASSERT_EQ(PauseMenuWindow, nullptr);
  EXPECT_EQ(cursors.Counter, -1);
  // Pause again and leave: the hammer goes back and the pointer stays shown.
  Key(w, 27);
  for (int i = 0; i < 3; ++i) Key(w, 40, 2);
  Key(w, 13);
  ASSERT_NE(LeaveDialog, nullptr);
  Key(w, 13, 30);
  EXPECT_EQ(CurrentGame, nullptr);
  EXPECT_EQ(CurPlayer().Bonuses[BonusHammer], 1) << "back in its slot";
  w.Stop();
  EXPECT_EQ(cursors.Moves, (std::vector<int>{-1, 0, -1, 0}));
  TGameDat disk;
  ASSERT_TRUE(ImageToGameDat(ReadAll(w.dir.Path() + "/PlayerData/Game.dat"), disk));
  EXPECT_EQ(disk.Players[1].Bonuses[BonusHammer], 1);
}

// The window's close box during play presses the Menu button: the level pauses and the window
// stays. With the pause menu open a second close changes nothing; the exit dialog never opens.
TEST(HintsAndPause, TheCloseBoxDuringPlayPausesTheLevelAndNeverOpensTheExitDialog) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  testworld::World w;
  testworld::World::WritePlayer(1, 3);
  w.Start();
  ASSERT_TRUE(w.RunUntil([&] { return w.InPlay() && CurrentGame->Board->AState == NetIdle; }, 2000));
  EXPECT_TRUE(w.root->ScreenTakesCloseRequest()) << "the window stays";
  ASSERT_TRUE(w.RunUntil([] { return PauseMenuWindow != nullptr; }, 60));
  EXPECT_EQ(CurrentGame->State, GameStatePause);
  TW_MenuGame* menu = PauseMenuWindow;
  EXPECT_TRUE(w.root->ScreenTakesCloseRequest());
  for (int i = 0; i < 30; ++i) w.Frame();
  EXPECT_EQ(PauseMenuWindow, menu);
  EXPECT_EQ(CurrentWindow, menu);
  EXPECT_EQ(ExitDialog, nullptr);
  w.Stop();
}

}  // namespace
