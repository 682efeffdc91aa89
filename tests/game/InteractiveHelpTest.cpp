/*
 * Checks the in-game help bubbles in three stages: the pixel layout of a bubble, the choice of the
 * hint that is due, and live bubbles run frame by frame. The choice is tested through
 * TRecordingMaster, which catches AddBubble and notes key, place and direction, so a board check
 * can be judged without drawing. The hint flags and CurrentHint are shared game state, so the
 * HintScheduler fixture puts them in a known state before its tests. Bubbles builds on that
 * fixture, switches MakeReal on and drives the mouse and the updates through Frame.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "core/uInput.h"
#include "core/uOptions.h"
#include "core/uTime.h"
#include "game/uGameDat.h"
#include "game/uInteractiveHelp.h"
#include "render/uTexLabels.h"
#include "render/uTexUV.h"
#include "render/uVisual.h"
#include "render/uVisualRects.h"
#include "tests/game/NetTestBoard.h"
#include "tests/render/RenderFixtures.h"
#include "tests/ui/UiFixtures.h"
#include "ui/uFonts.h"

using namespace selv;
using nettest::SetBoard;

namespace {

// ---------------------------------------------------------------------------------------------
// Layout

std::vector<TBubblePiece> PiecesOf(const TBubbleLayout& b, int32_t piece) {
  std::vector<TBubblePiece> r;
  for (const auto& p : b.Pieces)
    if (p.Piece == piece) r.push_back(p);
  return r;
}

// The bubble is the text plus 40 px in width and 60 px in height, at least 81 x 81, and stands 25
// px from its target. A 100 x 50 text at (400, 300) gives 140 x 110; opening to the left puts its
// left side at 400 - 25 - 140 = 235 and its top at 300 - 55 = 245. With the target at x = 750 the
// left side would be 775, so it is pulled back to 800 - 10 - 140 = 650.
TEST(BubbleLayout, SizeAndPlaceByDirectionAndScreenEdge) {
  struct Case {
    int32_t tw, th, x, y;
    uint8_t dir;
    int32_t left, top, w, h;
  } cases[] = {
      {10, 10, 400, 300, HintDirAbove, 360, 194, 81, 81},  // the minimum size; w div 2 = 40
      {100, 50, 400, 300, HintDirLeft, 235, 245, 140, 110},
      {100, 50, 400, 300, HintDirBelow, 330, 325, 140, 110},
      {100, 50, 400, 300, HintDirRight, 425, 245, 140, 110},
      {100, 50, 750, 300, HintDirRight, 650, 245, 140, 110},  // past the right edge: 10 px before it
      {100, 50, 50, 300, HintDirLeft, 10, 245, 140, 110},     // left of the screen: at 10
      {100, 50, 400, 20, HintDirAbove, 330, -115, 140, 110},  // the vertical position stays
  };
  for (const Case& c : cases) {
    const TBubbleLayout b = BuildBubbleLayout(c.tw, c.th, c.x, c.y, c.dir, 800);
    SCOPED_TRACE(testing::Message() << "dir " << int(c.dir) << " at " << c.x << "," << c.y);
    EXPECT_EQ(b.Left, c.left);
    EXPECT_EQ(b.Top, c.top);
    EXPECT_EQ(b.W, c.w);
    EXPECT_EQ(b.H, c.h);
    EXPECT_EQ(b.TextX, c.left + c.w / 2);
    EXPECT_EQ(b.TextY, c.top + c.h / 2 - 9);
    EXPECT_EQ(b.OkY, c.top + c.h - 22);
    // The OK button has to be the last piece: the click test below finds it with Pieces.back().
    // The nine numbers are place and size on screen, the piece number, then place and size in the
    // picture.
    EXPECT_EQ(b.Pieces.back(), (TBubblePiece{c.left + c.w / 2 - 24, c.top + c.h - 32, 48, 22, 9, 40, 44, 48, 22}));
  }
}

// The corners take 40 px at both ends, so 140 x 110 leaves 60 px for the top edge and 30 px for
// the sides. A tile that does not fit is cut together with its source, since a full source on a
// narrower tile would squeeze the picture.
TEST(BubbleLayout, EdgesAreTiledAndTheLastTileIsCutWithItsSource) {
  const TBubbleLayout b = BuildBubbleLayout(100, 50, 400, 300, HintDirBelow, 800);  // 140 x 110
  const int32_t l = b.Left, t = b.Top;
  // The top edge over 60 px: a whole tile and one of 12 px whose source is 12 px wide too.
  EXPECT_EQ(PiecesOf(b, 4), (std::vector<TBubblePiece>{{l + 40, t, 48, 40, 4, 40, 0, 48, 40},
                                                        {l + 88, t, 12, 40, 4, 40, 0, 12, 40}}));
  // The right edge over 30 px: one tile cut in height.
  EXPECT_EQ(PiecesOf(b, 5), (std::vector<TBubblePiece>{{l + 100, t + 40, 40, 30, 5, 88, 40, 40, 30}}));
  EXPECT_EQ(PiecesOf(b, 3), (std::vector<TBubblePiece>{{l + 100, t + 70, 40, 40, 3, 88, 88, 40, 40}}));
  EXPECT_EQ(PiecesOf(b, 8), (std::vector<TBubblePiece>{{l + 40, t + 40, 60, 30, 8, 40, 40, 48, 4}}));
  // Every edge covers its length exactly.
  for (int32_t piece : {4, 6}) {
    // The 80 taken off is the two 40 px corners; a missing or uncut tile would change the sum.
    const auto tiles = PiecesOf(b, piece);
    EXPECT_EQ(std::accumulate(tiles.begin(), tiles.end(), 0, [](int32_t s, const TBubblePiece& p) { return s + p.W; }),
              b.W - 80);
  }
  for (int32_t piece : {5, 7}) {
    const auto tiles = PiecesOf(b, piece);
    EXPECT_EQ(std::accumulate(tiles.begin(), tiles.end(), 0, [](int32_t s, const TBubblePiece& p) { return s + p.H; }),
              b.H - 80);
  }
  // The 81 x 81 minimum: one pixel of each edge.
  const TBubbleLayout m = BuildBubbleLayout(0, 0, 400, 300, HintDirAbove, 800);
  EXPECT_EQ(PiecesOf(m, 6), (std::vector<TBubblePiece>{{m.Left + 40, m.Top + 41, 1, 40, 6, 40, 88, 1, 40}}));
}

// ---------------------------------------------------------------------------------------------
// Scheduler decisions

struct TShown {
  std::string Key;
  int32_t X, Y;
  uint8_t Dir;
  bool operator==(const TShown&) const = default;
};
std::ostream& operator<<(std::ostream& o, const TShown& s) {
  // Dir is a uint8_t, which a stream would print as a character without the cast.
  return o << s.Key << " at " << s.X << "," << s.Y << " dir " << int(s.Dir);
}

// Records the bubbles it would add instead of making them.
class TRecordingMaster : public TInteractiveMaster {
 public:
  using TInteractiveMaster::TInteractiveMaster;
  std::vector<TShown> Shown;
  // While false, AddBubble returns nullptr and builds nothing, so a test can call the scheduler
  // again at once.
  bool MakeReal = false;

 protected:
  TInteractiveHelp* AddBubble(const std::string& key, int32_t x, int32_t y, uint8_t dir) override {
    Shown.push_back({key, x, y, dir});
    return MakeReal ? TInteractiveMaster::AddBubble(key, x, y, dir) : nullptr;
  }
};

// Cell (c, r) has its top-left pixel at (100 + 40 (c - 1), 60 + 40 (r - 1)): row 7 is at 300.
THintLinks TestLinks() {
  THintLinks l;
  l.CellCorner = [](int32_t c, int32_t r, int32_t& x, int32_t& y) {
    x = 100 + 40 * (c - 1);
    y = 60 + 40 * (r - 1);
  };
  return l;
}

// Level 3 keeps clear of the special rules that EventHints covers: on level 1 the error hint
// repeats, and on level 2 the drop-slice hint can be armed.
class HintScheduler : public testing::Test {
 protected:
  void SetUp() override {
    DefaultGameDat();
    GameDat.CurrentPlayer = 1;
    CurPlayer().Level = 3;
    CurrentHint = nullptr;
  }
  void TearDown() override { DefaultGameDat(); }
  auto& Flags() { return CurPlayer().HintShown; }
  TNet board_;
};

TEST_F(HintScheduler, BoardCheckShowsTheFirstDueHintWithItsCellAndDirection) {
  // No move on these boards (all colours differ), so the move hint never comes.
  struct Case {
    const char* name;
    // The last string is the bottom row. W is a wall, x or X after a number is a chip with lock 1
    // or 2, B3 a bonus of value 3 and A2 an art piece.
    std::vector<std::string> rows;
    std::vector<int32_t> preset;  // flags set before the check
    // The bubble points 20 px outside the middle of a cell's top or bottom side. The wall at (2,
    // 7) has its corner at (140, 300) and gives (160, 280) above; the one at (2, 2) has it at
    // (140, 100) and gives (160, 160) below, which is 100 + 40 + 20.
    std::vector<TShown> shown;
    int32_t flag;  // set by the check; -1 none
  } cases[] = {
      {"wall below row 7 opens above", {"1 2 3", "4 5 6", "7 8 1", "2 3 4", "5 6 7", "8 1 2", "3 W 4"}, {0, 4},
       {{"Text_IntHelp_WallShowed", 160, 280, HintDirAbove}}, 7},
      {"wall higher up opens below", {"1 2 3", "4 W 6", "7 8 1"}, {0, 4},
       {{"Text_IntHelp_WallShowed", 160, 160, HintDirBelow}}, 7},
      {"wall seen: lock 1 next", {"1 W 3", "4 5x 6"}, {0, 4, 7}, {{"Text_IntHelp_Lock1Showed", 160, 160, HintDirBelow}}, 8},
      {"lock 2", {"1 2X 3"}, {0, 4, 7, 8}, {{"Text_IntHelp_Lock2Showed", 160, 120, HintDirBelow}}, 9},
      {"bonus 3 once", {"1 B3 B5"}, {0, 4}, {{"Text_IntHelp_Bonus3", 160, 120, HintDirBelow}}, 12},
      {"bonus 3 seen: bonus 5", {"1 B3 B5"}, {0, 4, 12}, {{"Text_IntHelp_Bonus5", 200, 120, HintDirBelow}}, 14},
      {"both bonuses seen", {"1 B3 B5"}, {0, 4, 12, 14}, {}, -1},
      {"drop-slice hint not armed", {"1 A1 2", "3 4 5"}, {0, 4}, {}, -1},
      {"armed: the art piece above the bottom row", {"1 A1 2", "3 4 A2"}, {0, 4, 5},
       {{"Text_IntHelp_NeedToDrop2Slice", 160, 120, HintDirBelow}}, 6},
      {"armed, art only on the bottom row", {"1 2 3", "3 4 A2"}, {0, 4, 5}, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Flags().fill(0);
    for (int32_t f : c.preset) Flags()[f] = 1;
    SetBoard(board_, c.rows, {1, 2, 3, 4, 5, 6, 7, 8});
    TRecordingMaster m(&board_, TestLinks());
    m.CheckBoard();
    EXPECT_EQ(m.Shown, c.shown);
    if (c.flag < 0) continue;
    EXPECT_EQ(Flags()[c.flag], 1);
    // A second check with the flag set does not show that hint again.
    m.Shown.clear();
    m.CheckBoard();
    // Another hint may follow: once flag 12 is set, the bonus 3 board gives the bonus 5 hint. So
    // the key is compared, and an empty list is not demanded.
    for (const TShown& s : m.Shown) EXPECT_NE(s.Key, c.shown.front().Key);
  }
}

// The one move on this board swaps the 2 in the top row with the 1 below it. The bubble points 60
// px left of the move's first cell, here at 140 - 60 = 80.
TEST_F(HintScheduler, MoveHintPointsLeftOfTheMoveAndGlaresItsChips) {
  SetBoard(board_, {"1 2 1", "3 1 4"}, {1, 2, 3, 4});
  std::vector<std::string> glares;
  THintLinks links = TestLinks();
  links.AddHintGlare = [&](TMaster& owner, int32_t c, int32_t r) {
    glares.push_back(nettest::At(c, r) + (&owner == InteractiveMaster ? " of the scheduler" : ""));
  };
  TRecordingMaster m(&board_, links);
  TNetMove move;
  ASSERT_GT(board_.FindMoves(false, move), 0);
  m.CheckBoard();
  ASSERT_FALSE(m.Shown.empty());
  const int32_t cx = 100 + 40 * (move.Col1 - 1), cy = 60 + 40 * (move.Row1 - 1);
  // A horizontal move is marked at half the cell's height, a vertical one at the top of its second
  // cell: rows 1 and 2 give y = 100, the line between them.
  const int32_t y = move.Row1 == move.Row2 ? cy + 20 : 60 + 40 * (move.Row2 - 1);
  EXPECT_EQ(m.Shown.front(), (TShown{"Text_IntHelp_TwoHor", cx - 60, y, HintDirLeft}));
  EXPECT_EQ(Flags()[HintMove], 1);
  EXPECT_EQ(glares.size(), 2u);
  EXPECT_EQ(glares.front(), nettest::At(move.Col1, move.Row1) + " of the scheduler");
  // Nothing while the board animates or a bubble is up.
  Flags()[HintMove] = 0;
  m.Shown.clear();
  board_.AState = NetFall;
  m.CheckBoard();
  EXPECT_TRUE(m.Shown.empty());
}

TEST_F(HintScheduler, ArtSlicesHintNeedsTheMoveHintAndAChainAndIsFlaggedEvenWithoutArt) {
  SetBoard(board_, {"1 A4 2", "3 4 5"}, {1, 2, 3, 4, 5});
  Flags()[HintMove] = 1;
  TRecordingMaster m(&board_, TestLinks());
  m.CheckBoard();
  EXPECT_TRUE(m.Shown.empty());
  CurPlayer().LevelChains = 1;
  m.CheckBoard();
  EXPECT_EQ(m.Shown, (std::vector<TShown>{{"Text_IntHelp_WhatIsArtSlices", 160, 40, HintDirAbove}}));
  SetBoard(board_, {"1 2 3"}, {1, 2, 3});
  // The hint is made due again on a board without art pieces: the check uses up the flag although
  // there is nothing to point at.
  Flags()[HintArtSlices] = 0;
  m.Shown.clear();
  m.CheckBoard();
  EXPECT_TRUE(m.Shown.empty());
  EXPECT_EQ(Flags()[HintArtSlices], 1);
}

TEST_F(HintScheduler, EventHints) {
  THintLinks links = TestLinks();
  links.BonusSlotCentre = [](int32_t slot, int32_t& x, int32_t& y) {
    x = 700 + slot;
    y = 200 + 50 * slot;
    return true;
  };
  int32_t factors[3] = {0, 2, 3};
  links.MultiplierSlot = [&](int32_t slot, int32_t& x, int32_t& y, int32_t& factor) {
    x = 40;
    y = 100 * slot;
    factor = factors[slot];
    return true;
  };
  int32_t piecesLeft = 1;
  // The counter is captured by reference, so changing piecesLeft further down reaches the
  // scheduler that is already built.
  links.PiecesLeft = [&] { return piecesLeft; };
  TRecordingMaster m(&board_, links);

  // The error hint: every time on level 1, once ever on the others.
  CurPlayer().Level = 1;
  // Level 1 leaves the flag at 0, so both calls show a bubble. On level 2 the first call shows one
  // and the second is dropped, which makes 2 + 1 = 3.
  m.ShowErrorHint(1, 1, 2, 1);
  m.ShowErrorHint(1, 1, 2, 1);
  EXPECT_EQ(m.Shown.size(), 2u);
  EXPECT_EQ(Flags()[HintError], 0);
  CurPlayer().Level = 2;
  m.ShowErrorHint(1, 1, 2, 1);
  m.ShowErrorHint(1, 1, 2, 1);
  EXPECT_EQ(m.Shown.size(), 3u);
  EXPECT_EQ(m.Shown.back(), (TShown{"Text_IntHelp_Error", 550, 540, HintDirAbove}));

  m.Shown.clear();
  m.ShowLowTimeHint();
  m.ShowLowTimeHint();
  m.ShowVisBonusHint(3);
  m.ShowVisBonusHint(3);
  m.ShowBonusXXHint(2);  // x3
  m.ShowBonusXXHint(1);  // x2 shares the flag
  // Bonus slot 3 is centred at (703, 350) and its bubble points 30 px higher. Multiplier slot 2
  // lies at (40, 200) and gives (42, 230); the 3 in its key is the factor, not the slot number.
  EXPECT_EQ(m.Shown, (std::vector<TShown>{{"Text_IntHelp_LowTime", 380, 474, HintDirAbove},
                                          {"TEXT_IntHelp_VisBonus3", 703, 320, HintDirAbove},
                                          {"Text_IntHelp_BonusX3", 42, 230, HintDirBelow}}));
  EXPECT_EQ(Flags()[20], 1);
  EXPECT_EQ(Flags()[HintBonusXX], 1);

  // The drop-slice hint is armed only on level 2 with one piece left.
  piecesLeft = 2;
  m.ArmDropSliceHint();
  EXPECT_EQ(Flags()[HintDropSliceArmed], 0);
  piecesLeft = 1;
  CurPlayer().Level = 3;
  m.ArmDropSliceHint();
  EXPECT_EQ(Flags()[HintDropSliceArmed], 0);
  CurPlayer().Level = 2;
  m.ArmDropSliceHint();
  EXPECT_EQ(Flags()[HintDropSliceArmed], 1);
}

// ---------------------------------------------------------------------------------------------
// Bubbles on the memory device

class Bubbles : public HintScheduler {
 protected:
  void SetUp() override {
    HintScheduler::SetUp();
    uitest::WriteGlyphFont(env_, "History", 12);
    uitest::WritePicture(env_, "InteractiveHelp/IHelp.tga", 128, 128);
    uitest::WritePicture(env_, "InteractiveHelp/Arrows.tga", 128, 128);
    font_ = new TIndexedTextureFont(FontsDir + "\\History.itf");
    FontHistory = font_;
    FillUVTablesFor(txIHelpArrows);
    MyMouse = &mouse_;
    TimeFactor = 1;
    SetBoard(board_, {"1 W 3"}, {1, 2, 3});
    // With the move and art flags set, the first check goes straight on to the wall.
    Flags()[HintMove] = Flags()[HintArtSlices] = 1;
    master_ = Make<TRecordingMaster>(root_, &board_, TestLinks());
    master_->MakeReal = true;
  }
  void TearDown() override {
    // The bubbles go first, while the mouse and the font still exist.
    root_.FreeChildren();
    MyMouse = nullptr;
    FontHistory = nullptr;
    FreeObject(font_);
    HintScheduler::TearDown();
  }
  // One frame with the given mouse event (0 none, 1 press, 2 release) at (x, y).
  void Frame(uint8_t event = 0, int32_t x = 0, int32_t y = 0) {
    mouse_.SetPos(x, y);
    mouse_.LeftEvent = event;
    // LeftDown outlasts the frame, so a button pressed in one Frame stays held until a release,
    // while the event itself is cleared after the update.
    if (event == 1) mouse_.LeftDown = 1;
    if (event == 2) mouse_.LeftDown = 0;
    root_.Update();
    mouse_.ClearEvents();
  }
  TInteractiveHelp* ShowWall() {
    // Stops at the first bubble and gives up after 40 frames. The result is then null, so callers
    // assert on it.
    for (int i = 0; i < 40 && !CurrentHint; ++i) Frame(0, 5, 5);
    return CurrentHint;
  }
  static float AlphaOf(const TInteractiveHelp* b) { return (b->Frame->Items[1].Color >> 24) / 255.0f; }

  rendertest::RenderEnv env_;
  TIndexedTextureFont* font_ = nullptr;
  TMyMouse mouse_;
  TMaster root_;
  TRecordingMaster* master_ = nullptr;
};

TEST_F(Bubbles, TheSchedulerChecksAfterItsPauseAndWaitsWhileABubbleShows) {
  for (int i = 0; i < 29; ++i) Frame(0, 5, 5);
  EXPECT_EQ(CurrentHint, nullptr);
  TInteractiveHelp* b = ShowWall();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Owner, master_);
  EXPECT_EQ(master_->Shown.size(), 1u);
  EXPECT_TRUE(master_->HintOnScreen());
  // The lock-free wall board has nothing more to show; the bubble waits for its OK.
  for (int i = 0; i < 100; ++i) Frame(0, 5, 5);
  // State 2 is a bubble at full alpha that waits to be closed, and state 3 is its fade-out. The
  // 100 frames exceed the 69 at most that the first bubble needed.
  EXPECT_EQ(b->State, 2);
  EXPECT_EQ(master_->State, 2);
  EXPECT_FLOAT_EQ(AlphaOf(b), 1.0f);
}

TEST_F(Bubbles, AClickDuringTheFadeInFadesOutFromTheAlphaReached) {
  TInteractiveHelp* b = ShowWall();
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < 4; ++i) Frame(0, 5, 5);
  // Progress runs down from 1 while fading in, so the alpha is 1 - Progress; in the fade-out
  // Progress is the alpha itself. A click at Progress 0.8 must therefore go on from about 0.2, or
  // the bubble would flash up before it fades. The tolerance leaves room for one frame's step.
  const float reached = 1 - b->Progress;
  ASSERT_GT(reached, 0.1f);
  ASSERT_LT(reached, 0.5f);
  Frame(1, 5, 5);
  EXPECT_EQ(b->State, 3);
  EXPECT_NEAR(b->Progress, reached, 0.06f);
  EXPECT_NEAR(AlphaOf(b), reached, 0.06f);
  EXPECT_EQ(board_.IdleTimer, 840);
}

TEST_F(Bubbles, OkClosesOnAReleaseOverItAndAPressElsewhereClosesToo) {
  TInteractiveHelp* b = ShowWall();
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < 25; ++i) Frame(0, 5, 5);
  ASSERT_EQ(b->State, 2);
  const TBubblePiece ok = b->Layout.Pieces.back();
  const int32_t ox = ok.X + 10, oy = ok.Y + 10;
  mouse_.SetPos(ox, oy);
  EXPECT_TRUE(b->MouseOver() && master_->MouseOverHint());
  mouse_.SetPos(5, 5);
  EXPECT_FALSE(b->MouseOver());
  // Press on OK, release elsewhere: still open, and the OK piece shows pressed while held.
  Frame(1, ox, oy);
  EXPECT_EQ(b->State, 2);
  TUVRect pressed;
  // The pressed button lies right below the normal one in the picture, at 44 + 22 = 66. Items
  // counts from 1, so Items[Count] is the last item, the OK piece.
  PixelRectToUV(40, 66, 48, 22, 128, 128, pressed);
  EXPECT_FLOAT_EQ(b->Frame->Items[b->Frame->Count].UV.V1, pressed.V1);
  Frame(2, 5, 5);
  EXPECT_EQ(b->State, 2);
  // Release over OK closes.
  Frame(1, ox, oy);
  Frame(2, ox, oy);
  EXPECT_EQ(b->State, 3);
  for (int i = 0; i < 25; ++i) Frame(0, 5, 5);
  EXPECT_EQ(CurrentHint, nullptr);
  EXPECT_EQ(master_->ChildCount, 0);

  // A second bubble, closed by a press outside it.
  Flags()[HintWall] = 0;
  b = ShowWall();
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < 25; ++i) Frame(0, 5, 5);
  Frame(1, 5, 5);
  EXPECT_EQ(b->State, 3);
}

TEST_F(Bubbles, AnEventHintReplacesTheBubbleAndStaysCurrentAfterTheOldOneFades) {
  TInteractiveHelp* first = ShowWall();
  ASSERT_NE(first, nullptr);
  for (int i = 0; i < 25; ++i) Frame(0, 5, 5);
  master_->ShowLowTimeHint();
  TInteractiveHelp* second = CurrentHint;
  ASSERT_NE(second, first);
  EXPECT_EQ(first->State, 3);
  for (int i = 0; i < 25; ++i) Frame(0, 5, 5);
  // The old bubble has gone; the new one is still the hint on screen.
  EXPECT_EQ(master_->ChildCount, 1);
  // The end of the first bubble must not clear CurrentHint, which belongs to the second by now.
  // The first has left the master, so nothing below may use its pointer.
  EXPECT_EQ(CurrentHint, second);
  EXPECT_EQ(second->State, 2);
}

TEST_F(Bubbles, ArrowBobsAroundTheTargetAndHiddenForRectHints) {
  TInteractiveHelp* b = ShowWall();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Dir, HintDirBelow);
  EXPECT_TRUE(b->Arrow->Visible);
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 40; ++i) {
    Frame(0, 5, 5);
    // Vertices 0 and 2 are opposite corners, so their mean is the arrow's centre. It swings 6 px
    // to either side of the target, 12 px in all, and 40 frames are enough to meet both ends.
    const float cy = (b->Arrow->V()[0].Y + b->Arrow->V()[2].Y) / 2;
    lo = std::min(lo, cy), hi = std::max(hi, cy);
  }
  EXPECT_NEAR((lo + hi) / 2, PixelYAny(b->Y), PixelsToUnits(1));
  EXPECT_NEAR(hi - lo, PixelsToUnits(12), PixelsToUnits(1));
  master_->ShowErrorHint(1, 1, 2, 1);
  EXPECT_FALSE(CurrentHint->Arrow->Visible);
}

}  // namespace
