/*
 * Plays the four animated help pages, each a state machine whose handlers get a start, ticks and
 * an end. The first three follow a script: the cursor travels to a chip, drags it onto its
 * neighbour, the match bursts, the columns refill, and after a pause the board fades out and
 * returns for another round. Progress falls from 1 to 0 within a state, so handlers use 1 -
 * Progress for movement that advances. Page 1 starts itself and each page wakes the next at its
 * pause, until the fourth has uncovered itself; from then on they loop independently.
 */
#include "screens/uHelpPages.h"

#include <vector>

#include "core/uLanguage.h"
#include "core/uV.h"
#include "game/uGameVis.h"
#include "render/uPartMaster.h"
#include "render/uParticles.h"
#include "render/uTexLabels.h"
#include "render/uTexUV.h"
#include "render/uVisual.h"
#include "render/uVisualTiles.h"
#include "ui/uFonts.h"

namespace selv {


namespace {

constexpr float kOpenEnded = kOpenEndedPeriod;

std::string HelpText(const char* key) {
  std::string t;
  GetText(key, t);
  return t;
}

float Px(int32_t n) { return static_cast<float>(n * static_cast<double>(UnitsPerPixel)); }

// The board batcher of the game with the pages' chips: no locks, the sheet's first variant.
class THelpVisNet final : public TVisNet, public THelpBoard {
 public:
  using TVisNet::TVisNet;
  // Both bases declare these calls. The qualified names reach the batcher's own version; without
  // them ClearChips and CenterOf would call themselves without end.
  void ClearChips() override { TVisNet::ClearChips(); }
  void AddChip(int32_t colour, float x, float y, float alpha) override { TVisNet::AddChip(colour, 0, x, y, 0, alpha); }
  TFloatPoint CenterOf(int32_t col, int32_t row) const override { return TVisNet::CenterOf(col, row); }
};

// Page geometry, cursor start and board offset, from the design.
constexpr THelpPageGeometry kGeometry[4] = {
    {13, 69, 385, 225, 378, 260, 83, 35},
    {410, 69, 376, 225, 471, 223, 83, 35},
    {13, 308, 385, 223, 376, 496, 200, 30},
    {410, 308, 376, 223, 0, 0, 0, 0},
};

// Seven points make six segments, two for each of cursor move, drag and return. On page 1 the
// cursor reaches the chip at 214, 146, drags it to 176, 146 and ends where it began, at 378, 260.
// The first point repeats the page's cursor start in kGeometry, so a restart shows no jump.
constexpr TFloatPoint kCursorPaths[3][7] = {
    {{378, 260}, {309, 157}, {214, 146}, {188, 143}, {176, 146}, {215, 232}, {378, 260}},
    {{471, 223}, {577, 271}, {656, 225}, {636, 216}, {616, 216}, {606, 187}, {471, 223}},
    {{376, 496}, {388, 473}, {379, 464}, {359, 457}, {339, 464}, {375, 495}, {376, 496}},
};

// Being negative, it makes SetupBoard leave the cell without a chip; TWin3 places its slice
// picture there.
constexpr int32_t S = -1;  // the art piece's cell
// Layout, dragged cell, target cell, bursts and refills, with cells given as column, row from 1.
// The tables must agree, since no match is computed. On page 1, swapping columns 3 and 2 of row 1
// turns column 2 into 2, 2, 2; those three cells burst, and the column refills with 1, 5, 3 from
// 120 pixels up. On page 2, column 1 loses only its bottom chip, so 4 and 3 move down one row
// under a new 5, a fall of 40.
const THelpScript kScripts[3] = {
    {{{5, 4, 2, 3, 1}, {3, 2, 1, 5, 4}, {1, 2, 3, 4, 5}},
     3, 1, 2, 1,
     3, {{2, 1}, {2, 2}, {2, 3}},
     1, {{2, {1, 5, 3}, 120}}},
    {{{4, 1, 4, 2, 3}, {3, 3, 4, 5, 1}, {4, 4, 2, 4, 1}},
     4, 3, 3, 3,
     5, {{3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}},
     3, {{1, {5, 4, 3}, 40}, {2, {2, 1, 3}, 40}, {3, {5, 2, 1}, 120}}},
    {{{1, 4, 2, 4, 0}, {3, S, 5, 5, 0}, {3, 3, 2, 3, 0}},
     4, 3, 3, 3,
     3, {{1, 3}, {2, 3}, {3, 3}},
     3, {{1, {3, 1, 3}, 40}, {2, {3, 5, 4}, 80}, {3, {1, 2, 5}, 40}}},
};

}  // namespace

THelpBoard* MakeHelpBoard(TMaster& page, int32_t originX, int32_t originY) {
  return Make<THelpVisNet>(page, originX, originY);
}

// ---- TCustomHelpWin ----

TCustomHelpWin::TCustomHelpWin(const THelpPageGeometry& g, const std::string& text) : Geometry(g) {
  BoardAlpha = 1;
  TTexLabelExParams p;
  p.Font = FontWelcome;
  p.LetterSpacing = -2;
  p.LineSpacing = -3;
  p.HorzAlign = 0;
  p.VertAlign = 0;
  p.Text = text;
  PageText = Make<TTexLabelEx>(*this, p);
  PageText->StateBlock1 = sbBlend_T_T;
  PageText->SetColor(0x80FFFFFFu);
  // The text is anchored at the page's middle, 30 pixels above its lower edge; world Y grows
  // upwards. For page 1 that is column 13 + 385 / 2 = 205.5 and row 69 + 225 - 30 = 264, then
  // snapped to the pixel grid.
  float x = PixelX(g.X) + g.Width * UnitsPerPixel / 2;
  float y = PixelY(g.Y) - g.Height * UnitsPerPixel + 30 * UnitsPerPixel;
  SnapToPixel(x, y);
  PageText->CentreX = x;
  PageText->CentreY = y;
  PartMaster = Make<TGamePartMaster>(*this);
  Board = MakeHelpBoard(*this, g.X + g.BoardDX, g.Y + g.BoardDY);
  Cursor = Make<TTexRect>(*this);
  Cursor->TexIndex = txCursors;
  Cursor->SetRect(0, 0, 32, 32);
  // The vertices are centred on the origin and uploaded once; afterwards SetCursorPos moves the
  // cursor by changing its centre alone.
  Cursor->CentreOnOrigin();
  Cursor->SetUV(CursorUV[0], 0);
  Cursor->StateBlock1 = sbBlend_T_T;
  Cursor->UseWorldMatrix = true;
  Cursor->UploadVertices();
  Cover = Make<TTexRect256>(*this, g.X, g.Y, "Textures\\Help\\Rect.tga", false, 128);
  Cover->StateBlock1 = sbBlend_T_TD;
  // Opaque black at first, so the page stays hidden until its first fade-in.
  Cover->SetColor(0xFF000000u);
  // Ties a state to its period and handler. Derived pages call this again for the same state when
  // they need another timing.
  SetStateInfo(hsIdle, kOpenEnded, &TCustomHelpWin::IdleState);
  SetStateInfo(hsFadeIn, 110, &TCustomHelpWin::FadeInState);
  SetStateInfo(hsCursorMove, 60, &TCustomHelpWin::CursorMoveState);
  SetStateInfo(hsAction1, 60, &TCustomHelpWin::Action1State);
  SetStateInfo(hsAction2, 60, &TCustomHelpWin::Action2State);
  SetStateInfo(hsPause, 110, &TCustomHelpWin::PauseState);
  SetStateInfo(hsBoardFadeOut, 30, &TCustomHelpWin::BoardFadeOutState);
  SetStateInfo(hsBoardFadeIn, 30, &TCustomHelpWin::BoardFadeInState);
  CursorX = g.CursorX;
  CursorY = g.CursorY;
  // The pages' own layouts are not there yet: the derived constructors restart once more.
  Restart();
  // The cursor appears when hsFadeIn starts.
  Cursor->Visible = false;
}

void TCustomHelpWin::Restart() {
  SetupBoard();
  ResetCursor();
}

void TCustomHelpWin::ResetCursor() { SetCursorPos({CalcPixelX(CursorX), CalcPixelY(CursorY)}); }

TFloatPoint TCustomHelpWin::CursorPos() const { return {Cursor->CentreX, Cursor->CentreY}; }

void TCustomHelpWin::SetCursorPos(const TFloatPoint& p) {
  Cursor->CentreX = p.X;
  Cursor->CentreY = p.Y;
}

void TCustomHelpWin::RedrawBoard() {
  Board->ClearChips();
  for (int32_t r = 1; r <= kHelpRows; ++r)
    for (int32_t c = 1; c <= kHelpColumns; ++c) {
      const THelpCell& cell = Cell(c, r);
      // The board is redrawn whole from the cells, so a change to a cell or to BoardAlpha shows
      // only after this method has run.
      if (cell.Present) Board->AddChip(cell.Colour, cell.X, cell.Y, BoardAlpha);
    }
}

void TCustomHelpWin::SetBoardAlpha(float a) {
  BoardAlpha = a;
  RedrawBoard();
}

void TCustomHelpWin::FadeInState(TStateEvent e) {
  if (e == seStart) {
    Cursor->Visible = true;
  } else if (e == seTick) {
    // The cover's opacity is Progress itself: fully black at 1, half at 0.5, gone at 0.
    Cover->SetColor(ColorWithAlpha(0x000000, Progress));
  } else {
    SetState(hsCursorMove);
    // No handler here shows the cover again, so in later rounds this state is only a wait before
    // the cursor moves.
    Cover->Visible = false;
  }
}

void TCustomHelpWin::CursorMoveState(TStateEvent e) {
  if (e == seTick) {
    // Covers the first third of the path; the two action states take the remaining thirds.
    SetCursorPos(PointAt(Path, (1 - Progress) / 3));
  } else if (e == seEnd) {
    SetState(hsAction1);
  }
}

void TCustomHelpWin::PauseState(TStateEvent e) {
  if (e == seEnd) SetState(hsBoardFadeOut);
}

void TCustomHelpWin::BoardFadeOutState(TStateEvent e) {
  if (e == seTick) {
    SetBoardAlpha(Progress);
  } else if (e == seEnd) {
    // Alpha has to be 0 before Restart, which redraws the original layout at the current
    // BoardAlpha; otherwise the new board would flash up at once.
    SetBoardAlpha(0);
    SetState(hsBoardFadeIn);
    Restart();
  }
}

void TCustomHelpWin::BoardFadeInState(TStateEvent e) {
  if (e == seTick) {
    SetBoardAlpha(1 - Progress);
  } else if (e == seEnd) {
    // Sets full opacity exactly, whatever Progress the last tick had.
    SetBoardAlpha(1);
    SetState(hsFadeIn);
  }
}

void TCustomHelpWin::BuildCursorPath(const TFloatPoint (&pixels)[7]) {
  std::vector<TFloatPoint> controls;
  for (const TFloatPoint& p : pixels)
    controls.push_back({CalcPixelX(static_cast<int32_t>(p.X)), CalcPixelY(static_cast<int32_t>(p.Y))});
  // Six segments of 50 samples give 300, which is why the action states start at samples 100 and
  // 200. A different density would need new bases there.
  Path.SamplesPerSegment = 50;
  Path.SetControlPoints(controls);
  BuildPath(Path);
}

TFloatPoint TCustomHelpWin::ActionSample(int32_t base) const {
  // Spreads a state over 100 samples: from base 100, Progress 1 gives 100, 0.5 gives 150 (49.5
  // rounds to the even 50) and 0 gives 199. An index outside the path leaves the cursor where it
  // is.
  int32_t i = base + RoundHalfEven((1 - static_cast<double>(Progress)) * 99);
  if (i < 0 || i >= Path.SampleCount) return CursorPos();
  return Path.Samples[i];
}

void TCustomHelpWin::StartNextPage(TCustomHelpWin* next) {
  // The fourth page's cover serves as the flag for the first round. Once it is hidden, a pause no
  // longer starts the next page, which would otherwise be thrown back to its fade-in in the middle
  // of its own loop.
  if (next && HelpPage4 && HelpPage4->Cover->Visible) next->SetState(hsFadeIn);
}

// ---- TScriptedHelpWin ----

TScriptedHelpWin::TScriptedHelpWin(const THelpPageGeometry& g, const std::string& text, const THelpScript& script,
                                   const TFloatPoint (&cursorPath)[7])
    : TCustomHelpWin(g, text), Script(script) {
  BuildCursorPath(cursorPath);
  // The restart in the base constructor could not reach this class's SetupBoard, and Script was
  // not set yet, so the board is laid out now.
  Restart();
}

void TScriptedHelpWin::SetupBoard() {
  for (int32_t r = 1; r <= kHelpRows; ++r)
    for (int32_t c = 1; c <= kHelpColumns; ++c) {
      THelpCell& cell = Cell(c, r);
      const int32_t colour = Script.Layout[r - 1][c - 1];
      // Both 0 and the negative art marker count as no chip. Cells count from 1 and the layout
      // from 0.
      cell.Present = colour > 0;
      cell.Colour = colour > 0 ? colour : 0;
      const TFloatPoint p = Board->CenterOf(c, r);
      cell.X = p.X;
      cell.Y = p.Y;
    }
  RedrawBoard();
}

void TScriptedHelpWin::Action1State(TStateEvent e) {
  if (e == seTick) {
    SetCursorPos(ActionSample(100));
    // Puts all chips back in their home cells, after which only the two moving ones are displaced.
    SetupBoard();
    THelpCell& dragged = Cell(Script.DragCol, Script.DragRow);
    THelpCell& target = Cell(Script.TargetCol, Script.TargetRow);
    const TFloatPoint cursor = CursorPos();
    // The chip hangs 20 pixels left of and above the cursor's centre: with the cursor at 214, 146
    // it is drawn at 194, 126.
    dragged.X = cursor.X - Px(20);
    dragged.Y = cursor.Y + Px(20);
    const TFloatPoint from = Board->CenterOf(Script.DragCol, Script.DragRow);
    const TFloatPoint to = Board->CenterOf(Script.TargetCol, Script.TargetRow);
    // With Progress falling, the neighbour begins in its own cell and ends in the one the dragged
    // chip left.
    const TFloatPoint p = LerpPoint(from, to, Progress);
    target.X = p.X;
    target.Y = p.Y;
    RedrawBoard();
  } else if (e == seEnd) {
    SetState(hsAction2);
  }
}

void TScriptedHelpWin::Action2State(TStateEvent e) {
  if (e == seStart) {
    THelpCell& dragged = Cell(Script.DragCol, Script.DragRow);
    THelpCell& target = Cell(Script.TargetCol, Script.TargetRow);
    const TFloatPoint dp = Board->CenterOf(Script.DragCol, Script.DragRow);
    const TFloatPoint tp = Board->CenterOf(Script.TargetCol, Script.TargetRow);
    // Both cells return to their fixed places and exchange colours instead, which looks the same
    // as the finished swap and keeps positions tied to columns and rows.
    dragged.X = dp.X, dragged.Y = dp.Y;
    target.X = tp.X, target.Y = tp.Y;
    std::swap(dragged.Colour, target.Colour);
    // The bursts need the colours after the swap but before the refill, since each explosion file
    // is chosen by the chip that vanishes.
    for (int32_t i = 0; i < Script.BurstCount; ++i) {
      const THelpCell& b = Cell(Script.Bursts[i][0], Script.Bursts[i][1]);
      PartMaster->AddMovingBurst("@LittleExplosion_In.prt", b.X, b.Y);
      const std::string file = ChipExplosionFile(b.Colour);
      if (!file.empty()) PartMaster->AddMovingBurst(file, b.X, b.Y);
    }
    // Replaces all rows of a column, survivors included. Present is left alone, so a cell that was
    // empty stays empty.
    for (int32_t i = 0; i < Script.RefillCount; ++i)
      for (int32_t r = 1; r <= kHelpRows; ++r) Cell(Script.Refills[i].Col, r).Colour = Script.Refills[i].Colours[r - 1];
  } else if (e == seTick) {
    SetCursorPos(ActionSample(200));
    for (int32_t i = 0; i < Script.RefillCount; ++i)
      for (int32_t r = 1; r <= kHelpRows; ++r) {
        THelpCell& cell = Cell(Script.Refills[i].Col, r);
        // The column starts raised by its fall height and sinks home: 120 pixels up at Progress 1,
        // 60 at 0.5, 0 at the end. Survivors therefore first appear exactly where they stood
        // before the burst.
        cell.Y = Board->CenterOf(Script.Refills[i].Col, r).Y + Progress * Px(Script.Refills[i].FallPx);
      }
    RedrawBoard();
  } else {
    SetState(StateAfterAction2());
  }
}

// ---- TWin1 ----

TWin1::TWin1() : TScriptedHelpWin(kGeometry[0], HelpText("TEXT_Help_Win1"), kScripts[0], kCursorPaths[0]), TCurrent<TWin1>(HelpPage1, this) {
  SetStateInfo(hsStartDelay, 100, &TWin1::StartDelayState);
  // This page begins by itself after the delay; the other three wait in hsIdle.
  SetState(hsStartDelay);
}

TWin1::~TWin1() = default;

void TWin1::StartDelayState(TStateEvent e) {
  if (e == seStart) {
    // Parks the hidden cursor at the path's end; the test avoids index -1 on an empty path.
    if (Path.SampleCount > 0) SetCursorPos(Path.Samples[Path.SampleCount - 1]);
    Cursor->Visible = false;
  } else if (e == seEnd) {
    SetState(hsFadeIn);
  }
}

void TWin1::PauseState(TStateEvent e) {
  // The base sends this page on to its fade-out before the next page is started.
  TScriptedHelpWin::PauseState(e);
  if (e == seEnd) StartNextPage(HelpPage2);
}

// ---- TWin2 ----

TWin2::TWin2() : TScriptedHelpWin(kGeometry[1], HelpText("TEXT_Help_Win2"), kScripts[1], kCursorPaths[1]), TCurrent<TWin2>(HelpPage2, this) {
  SetStateInfo(hsFadeIn, 110, &TWin2::FadeInState);
  SetStateInfo(hsCursorMove, 60, &TWin2::CursorMoveState);
  SetStateInfo(hsAction1, 40, &TWin2::Action1State);
  SetStateInfo(hsAction2, 70, &TWin2::Action2State);
  SetStateInfo(hsPause, 120, &TWin2::PauseState);
  SetState(hsIdle);
}

TWin2::~TWin2() = default;

void TWin2::PauseState(TStateEvent e) {
  TScriptedHelpWin::PauseState(e);
  if (e == seEnd) StartNextPage(HelpPage3);
}

// ---- TWin3 ----

TWin3::TWin3() : TScriptedHelpWin(kGeometry[2], HelpText("TEXT_Help_Win3"), kScripts[2], kCursorPaths[2]), TCurrent<TWin3>(HelpPage3, this) {
  PageText->CentreY += Px(6);
  Vase = Make<TTexRect256>(*this, 16, 311, "\\Textures\\Help\\Vase.tga", false, 128);
  Vase->StateBlock1 = sbBlend_T_T;
  // Later bursts go to the second master; the first stays as a child.
  PartMaster = Make<TGamePartMaster>(*this);
  Slice = Make<TTexRect256>(*this, 0, 0, "\\Textures\\Help\\Slice.tga", true, 128);
  Slice->StateBlock1 = sbBlend_T_TD;
  Slice->SetColor(0xFFFFFFFFu);
  Slice->UseWorldMatrix = true;
  // Row 4 lies below the visible board. With rows 40 pixels apart it is 80 pixels under row 2,
  // where Action2State leaves the slice, so the fall and the flight to the vase join without a
  // jump.
  const TFloatPoint start = Board->CenterOf(2, 4);
  SlicePath.SamplesPerSegment = 150;
  SlicePath.SetControlPoints({start, {start.X, start.Y - Px(40)}, {CalcPixelX(35), CalcPixelY(370)},
                              {CalcPixelX(47), CalcPixelY(381)}});
  BuildPath(SlicePath);
  SetStateInfo(hsFadeIn, 75, &TWin3::FadeInState);
  SetStateInfo(hsCursorMove, 30, &TWin3::CursorMoveState);
  SetStateInfo(hsAction1, 40, &TWin3::Action1State);
  SetStateInfo(hsAction2, 60, &TWin3::Action2State);
  SetStateInfo(hsSliceFall, 120, &TWin3::SliceFallState);
  SetStateInfo(hsPause, 75, &TWin3::PauseState);
  // The restarts made by the base constructors could not reach TWin3::Restart, so the slice is
  // placed here.
  PlaceSlice();
  SetState(hsIdle);
}

TWin3::~TWin3() = default;

void TWin3::Restart() {
  TScriptedHelpWin::Restart();
  if (Slice) PlaceSlice();
}

void TWin3::MoveSlice(const TFloatPoint& p) {
  // SlicePos remembers the place so that a new trail can start there; a burning trail moves along
  // with the picture.
  SlicePos = p;
  Slice->CentreX = p.X;
  Slice->CentreY = p.Y;
  if (FireTrail) FireTrail->MoveEmitter(p.X, p.Y);
}

void TWin3::PlaceSlice() { MoveSlice(Board->CenterOf(2, 2)); }

void TWin3::SetBoardAlpha(float a) {
  TScriptedHelpWin::SetBoardAlpha(a);
  // The slice is a picture of its own, not a chip, so RedrawBoard does not fade it.
  if (Slice) Slice->SetColor(ColorWithAlpha(0xFFFFFF, a));
}

void TWin3::Action2State(TStateEvent e) {
  TScriptedHelpWin::Action2State(e);
  if (e == seStart) {
    // The art cell had no chip, and the base's refill sets only its colour. Without this, the chip
    // that falls into column 2, row 2 would not be drawn.
    Cell(2, 2).Present = 1;
    // The emitter is created in pixels but moved in world units, hence the conversion only here.
    FireTrail = PartMaster->AddPointEmitter("@Fire.prt", WorldToPixelX(SlicePos.X), WorldToPixelY(SlicePos.Y));
    FireTrail->SetInterpolate(true);
  } else if (e == seTick) {
    const TFloatPoint home = Board->CenterOf(2, 2);
    // The slice drops 80 pixels, two rows, while the chips above it fall; at Progress 0.5 it is 40
    // pixels down.
    MoveSlice({home.X, home.Y - (1 - Progress) * Px(80)});
  }
}

void TWin3::SliceFallState(TStateEvent e) {
  if (e == seTick) {
    // Progress 1 gives the first sample and 0 the last, so the flight ends on the path's final
    // point.
    int32_t i = RoundHalfEven((1 - static_cast<double>(Progress)) * (SlicePath.SampleCount - 1));
    if (i >= 0 && i < SlicePath.SampleCount) MoveSlice(SlicePath.Samples[i]);
  } else if (e == seEnd) {
    SetState(hsPause);
    // The trail frees itself once its particles are gone.
    if (FireTrail) FireTrail->Emitting = false;
    // Dropped at once, because the trail may free itself at a later time and MoveSlice would still
    // try to move it.
    FireTrail = nullptr;
  }
}

void TWin3::PauseState(TStateEvent e) {
  TScriptedHelpWin::PauseState(e);
  if (e == seEnd) StartNextPage(HelpPage4);
}

// ---- TWin4 ----

TWin4::TWin4() : TCustomHelpWin(kGeometry[3], HelpText("TEXT_Help_Win4")), TCurrent<TWin4>(HelpPage4, this) {
  Bonuses = Make<TTexRect256>(*this, 473, 383, "\\Textures\\Help\\Bonuses.tga", false, 128);
  Bonuses->StateBlock1 = sbBlend_T_T;
  // Bonuses was made after the base's Cover, so Cover is moved behind it in the child order again,
  // as the last child.
  MoveToEnd(Cover);
  SetStateInfo(hsFadeIn, 120, &TWin4::FadeInState);
  SetStateInfo(hsShow, 160, &TWin4::ShowState);
  SetStateInfo(hsPause, 120, &TWin4::PauseState);
  SetState(hsIdle);
}

TWin4::~TWin4() = default;

void TWin4::FadeInState(TStateEvent e) {
  if (e == seTick) {
    Cover->SetColor(ColorWithAlpha(0x000000, Progress));
  } else if (e == seEnd) {
    SetState(hsShow);
    Cover->Visible = false;  // as in the base: the pages stop starting each other
  }
}

void TWin4::ShowState(TStateEvent e) {
  if (e == seEnd) SetState(hsPause);
}

void TWin4::PauseState(TStateEvent e) {
  // The page has no board to replay, so it goes round fade-in, show and pause; after the first
  // round the cover is already hidden.
  if (e == seEnd) SetState(hsFadeIn);
}

}  // namespace selv
