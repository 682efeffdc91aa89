// The board's animation states, the player's mouse input, hover and selection, and the
// per-frame sprite rebuild.
#include <algorithm>
#include <vector>

#include "core/uErrorLog.h"
#include "core/uInput.h"
#include "core/uRandom.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "game/uGameDat.h"
#include "game/uNet.h"

namespace selv {

namespace {

// Idle ticks after the hint glares or the remedy.
constexpr float kIdleTicksAfterHint = 840;
// A float Progress that counts down by 1/n lands a rounding error away from 0 after n frames;
// such a remainder ends the state on that frame.
constexpr float kProgressEpsilon = 1e-5f;

}  // namespace

// A callable in screenCurrent_ decides alone. Without one, the board takes input only while its
// owner is the current window; the null test keeps a board without an owner from matching a
// CurrentWindow that is null, as it is during the intro.
bool TNet::ScreenIsCurrent() const {
  if (screenCurrent_) return screenCurrent_();
  return Owner != nullptr && CurrentWindow == Owner;
}

// Integer division rounds toward zero, so a pointer a few pixels left of the origin would land in
// column 1; the explicit test gives -1 instead. There is no upper limit, so callers still have to
// ask IsCell. x = OriginX() gives column 1, x = OriginX() + kCellPixels column 2.
void TNet::ScreenToCell(int32_t x, int32_t y, int32_t& col, int32_t& row) const {
  col = x < OriginX() ? -1 : (x - OriginX()) / kCellPixels + 1;
  row = y < OriginY() ? -1 : (y - OriginY()) / kCellPixels + 1;
}

void TNet::CellCenter(int32_t col, int32_t row, float& x, float& y) const {
  x = CalcPixelX(OriginX() + (col - 1) * kCellPixels + kCellPixels / 2);
  y = CalcPixelY(OriginY() + (row - 1) * kCellPixels + kCellPixels / 2);
}

bool TNet::CanStrikeAt(int32_t col, int32_t row) const {
  if (!IsCell(col, row)) return false;
  const TNetCell& c = Grid.At(col, row);
  if (c.Style == 0) return false;
  return c.Kind == CellChip || (c.Kind == CellBonus && c.Value != BonusAngryChip);
}

// The flight that was there is ended before its pointer is lost, while setting the same flight
// again leaves it running.
void TNet::SetCellFly(int32_t col, int32_t row, TFly* fly) {
  TNetCell& c = Grid.At(col, row);
  if (c.Fly && c.Fly != fly) EndCellFly(c);
  c.Fly = fly;
}

bool TNet::MouseCell(int32_t& col, int32_t& row) const {
  if (!MyMouse) return false;
  ScreenToCell(MyMouse->X, MyMouse->Y, col, row);
  return true;
}

TFly* TNet::DragOfSelection() const {
  if (!Selected) return nullptr;
  TFly* fly = Grid.At(*Selected).Fly;
  return fly && fly->Kind == FlyDrag ? fly : nullptr;
}

void TNet::DropDrag(TFly* drag) {
  SetAState(NetDragReturn);
  Animations().DragDropped(drag);
}

// ---- states ----

void TNet::StepMe() {
  // Progress runs down to 0 and stays there, so the closing branch of a state has to lead on to
  // another state, or it would run again in the next frame.
  Progress = std::max(0.0f, Progress - Speed * TimeFactor);
  if (Progress < kProgressEpsilon) Progress = 0;
  const bool done = Progress == 0;
  switch (AState) {
    case NetIdle: IdleStep(); break;
    case NetSwap:
      RebuildSprites();
      if (!done) break;
      // Either end of the swap may have made a line, or both, so both cells are tried before
      // anything falls.
      RemoveLines(SwapCells[0].Col, SwapCells[0].Row);
      RemoveLines(SwapCells[1].Col, SwapCells[1].Row);
      FallAndRefill();
      CollectItems();
      // A swap that removed nothing leaves no hole to fill: back to idle rather than staying here.
      if (AState == NetSwap) SetAState(NetIdle);
      break;
    case NetInvalidSwap:
      RebuildSprites();
      if (!done) break;
      ClearSelection();
      SetAState(NetIdle);
      break;
    case NetFall:
      RebuildSprites();
      if (!done) break;
      ResolveLines();
      // Back to idle means the cascade is over. A fall that brings new lines keeps the chain, and
      // the points of its chips grow with it.
      if (AState == NetIdle) *counters_.CurrentChain = 0;
      break;
    case NetSap:
      RebuildSprites();
      if (!done) break;
      // Idle is set first, so that a state set by FallAndRefill is not overwritten.
      SetAState(NetIdle);
      FallAndRefill();
      break;
    case NetPaint:
      if (!done) {
        RebuildSprites();
        break;
      }
      Animations().FinishPaintChips();
      RebuildSprites();
      ResolveLines();
      break;
    case NetDragReturn:
      if (!done) {
        RebuildSprites();
        break;
      }
      // The flyers go before the rebuild, because RebuildSprites draws nothing for a cell that
      // still carries a drag.
      ClearFlyers();
      RebuildSprites();
      SetAState(NetIdle);
      break;
    case NetFrozen: RebuildSprites(); break;
    default: LogAndTell("TNet.StepMe: Invalid State"); break;
  }
}

void TNet::IdleStep() {
  PollMouse();
  RebuildSprites();
  // The timers belong to the idle board: once the input has started a swap, a drop or a hammer
  // fall, neither hints nor the remedy may touch the grid in the same frame.
  if (AState == NetIdle) {
    IdleTimer -= TimeFactor;
    const bool hint = Hints().HintOnScreen();
    if (IdleTimer <= 0 && !hint) {
      TNetMove m;
      if (FindMoves(true, m) > 0) {
        if (Grid.At(m.Col1, m.Row1).Kind == CellChip) Animations().AddGlare(m.Col1, m.Row1, true);
        if (Grid.At(m.Col2, m.Row2).Kind == CellChip) Animations().AddGlare(m.Col2, m.Row2, true);
      } else {
        BlowRandomChips();
      }
      IdleTimer = kIdleTicksAfterHint;
    }
    if (IdleTimer < kIdleTicks && !hint) {
      GlareTimer -= TimeFactor;
      const std::optional<TBonusKind> slot = Tools().HoveredBonusSlot();
      // An empty slot differs from both kinds, so the random glares go on while no slot is
      // hovered.
      if (GlareTimer < 0 && slot != BonusSap && slot != BonusMagicLamp) {
        const int32_t col = 1 + Random(W());
        const int32_t row = 1 + Random(H());
        if (Grid.At(col, row).Kind == CellChip) Animations().AddGlare(col, row, false);
        // The timer is set again even when the cell drawn is no chip; such a draw just skips one
        // glare. A RandomFloat of 0 gives 79.2 ticks, one of 0.5 gives 118.8.
        GlareTimer = static_cast<float>((RandomFloat() + 1) * 0.66 * 120);
      }
    }
  }
  if (Level().AllArtCollected()) Level().WinLevel();
}

// ---- input ----

void TNet::PollMouse() {
  if (!MyMouse) return;
  if (Hints().MouseOverHint()) return;
  if (!ScreenIsCurrent()) return;
  int32_t col, row;
  ScreenToCell(MyMouse->X, MyMouse->Y, col, row);
  const bool pressed = MyMouse->Pressed(0);
  const bool released = MyMouse->Released(0);
  const bool down = MyMouse->IsDown(0);

  if (!IsCell(col, row) || Grid.At(col, row).Style == 0) {
    // Leaving the playable cells ends a drag at once, without waiting for the button to be
    // released.
    ClearHover();
    if (TFly* drag = DragOfSelection()) DropDrag(drag);
    return;
  }
  const TNetCell& c = Grid.At(col, row);

  if (Tools().HammerOut()) {
    SetHover(col, row);
    if (pressed && Tools().HammerCanStrike()) {
      DestroyChip(col, row);
      ClearCell(col, row);
      FallAndRefill();
      Tools().HammerUsed();
      Sound().PlaySample(TSample::HammerUsed);
    }
    return;
  }

  if (GameDat.DragNDrop == 0) {
    if (c.Lock > 0) return;
    // Down rather than pressed: a second click swaps, and so does sliding from the selected chip
    // to a neighbour with the button held.
    if (Selected && down && IsNeighbour(*Selected, {col, row}))
      TrySwap();
    else if (!pressed)
      SetHover(col, row);
    else
      SetSelection(col, row);
    return;
  }

  if (pressed) {
    if (c.Lock > 0) return;
    // The flight is hung on the cell before the cell is selected, since DragOfSelection finds it
    // through the selected cell.
    SetCellFly(col, row, Animations().AddDragChip(col, row));
    SetSelection(col, row);
  } else if (!released) {
    SetHover(col, row);
  } else if (Selected) {
    TFly* drag = DragOfSelection();
    if (!drag) return;
    if (!IsNeighbour(*Selected, {col, row}) || c.Lock > 0) {
      DropDrag(drag);
    } else {
      // The drag is cut loose before TrySwap, which gives the same cell a new flight through
      // SetCellFly.
      drag->Dead = true;
      if (Grid.At(*Selected).Fly == drag) Grid.At(*Selected).Fly = nullptr;
      TrySwap();
    }
  } else {
    SetSelection(col, row);
  }
}

void TNet::TrySwap() {
  int32_t col, row;
  if (!MouseCell(col, row)) return;
  // Only a selection that still holds something movable swaps with a movable neighbour; a fall
  // after a hammer stroke or the remedy may have brought a locked chip under the selection frame.
  if (!Selected || !IsNeighbour(*Selected, {col, row}) || !Movable(Grid.At(*Selected), true) ||
      !Movable(Grid.At(col, row), true)) {
    ClearSelection();
    SetSelection(col, row);
    return;
  }
  // Copied out, because ClearSelection empties Selected.
  const int32_t sc = Selected->Col, sr = Selected->Row;
  ClearSelection();
  ClearHover();
  bool valid = false;
  // Trading two chips of one colour changes nothing, so it needs no trial. Other swaps are tried
  // on a copy, and a line at either end is enough. With colours 3 3 5 3 in a row, trading the last
  // two gives 3 3 3 5, a run of three through the third cell.
  if (!SameChipColor(sc, sr, col, row)) {
    TNetGrid copy;
    CopyGrid(copy);
    std::swap(copy.At(sc, sr), copy.At(col, row));
    int32_t weight;
    valid = HasLine(copy, sc, sr, weight) || HasLine(copy, col, row, weight);
  }
  if (valid) {
    SetAState(NetSwap);
    // Each flight hangs on the cell it flies to, because the contents trade places in the grid at
    // once. Only Kind and Value move: Fly already belongs to the target, and Style and Lock stay
    // with the place.
    SetCellFly(col, row, Animations().AddFlyChip(sc, sr, col, row));
    SetCellFly(sc, sr, Animations().AddFlyChip(col, row, sc, sr));
    TNetCell& a = Grid.At(sc, sr);
    TNetCell& b = Grid.At(col, row);
    std::swap(a.Kind, b.Kind);
    std::swap(a.Value, b.Value);
    SwapCells = {TCellPos{sc, sr}, TCellPos{col, row}};
  } else {
    SetAState(NetInvalidSwap);
    // Here each flight stays on the cell it starts from, as the grid is not changed and nothing
    // has to be put back later.
    SetCellFly(sc, sr, Animations().AddInvalidChip(sc, sr, col, row));
    SetCellFly(col, row, Animations().AddInvalidChip(col, row, sc, sr));
    Hints().ShowErrorHint(sc, sr, col, row);
  }
}

void TNet::SetHover(int32_t col, int32_t row) {
  ClearHover();
  // A cell has a single Highlight, so hovering the selected cell would wipe its selection mark.
  if (Selected == TCellPos{col, row}) return;
  if (!IsCell(col, row) || Grid.At(col, row).Lock > 0) return;
  Grid.At(col, row).Highlight = kHighlightHover;
  Hovered = TCellPos{col, row};
  Frames().ShowHover(col, row);
}

void TNet::ClearHover() {
  if (!Hovered) return;
  Grid.At(*Hovered).Highlight = kHighlightNone;
  Hovered.reset();
  Frames().HideHover();
}

void TNet::SetSelection(int32_t col, int32_t row) {
  // The old selection goes even if the new cell is then refused, so such a call leaves nothing
  // selected.
  ClearSelection();
  // A locked chip is never selected (a release in drag mode would otherwise select one).
  if (!IsCell(col, row) || Grid.At(col, row).Lock > 0) return;
  Sound().PlaySample(TSample::Click);
  // Has to come before the highlight is set: the hovered cell may be this very one, and ClearHover
  // writes kHighlightNone into it.
  ClearHover();
  Selected = TCellPos{col, row};
  Grid.At(col, row).Highlight = kHighlightSelected;
  Frames().ShowSelection(col, row);
}

void TNet::ClearSelection() {
  if (!Selected) return;
  Grid.At(*Selected).Highlight = kHighlightNone;
  Selected.reset();
  Frames().HideSelection();
}

// ---- sprites ----

void TNet::CellPosition(int32_t col, int32_t row, const TNetCell& c, float x, float y, float alpha,
                        float sliceAlpha) {
  switch (c.Kind) {
    case CellChip: Sprites().AddChipSprite(col, row, c.Value, c.Lock, x, y, alpha); break;
    case CellBonus:
      // The bonus sheet draws the named kinds; any other value is drawn as nothing, as walls are.
      if (c.Value >= 1 && c.Value <= kBonusKinds) Sprites().AddBonusSprite(col, row, c.Value, x, y, alpha);
      break;
    case CellArt: Slices().MoveSlice(col, row, c.Value, x, y, sliceAlpha); break;
    default: break;
  }
}

void TNet::RebuildSprites() {
  Sprites().ClearSprites();
  struct Animated {
    int32_t col, row;
    TNetCell* cell;
  };
  std::vector<Animated> animated;
  for (int32_t col = 1; col <= W(); ++col)
    for (int32_t row = 1; row <= H(); ++row) {
      TNetCell& c = Grid.At(col, row);
      if (c.Fly) {
        if (c.Fly->Kind != FlyDrag) animated.push_back({col, row, &c});
        continue;
      }
      float x, y;
      CellCenter(col, row, x, y);
      CellPosition(col, row, c, x, y, 1, -1);
    }
  // While two chips trade places the one set moving first is drawn last, on top.
  if (AState == NetSwap || AState == NetInvalidSwap)
    std::stable_sort(animated.begin(), animated.end(),
                     [](const Animated& a, const Animated& b) { return a.cell->Fly->Serial > b.cell->Fly->Serial; });
  for (const Animated& a : animated) {
    const TNetCell* c = a.cell;
    const TFly& f = *c->Fly;
    float alpha = 1, sliceAlpha = -1;
    if (AState == NetFrozen && f.Kind == FlyStart) {
      // A start flight fades in with its countdown: 30 gives 0, 15 gives 0.5 and 0 gives full
      // alpha.
      alpha = 1 - f.Countdown / 30;
      sliceAlpha = alpha;
      // Chips and bonuses still waiting for their column are left out; art goes on to CellPosition
      // so that its slice gets the alpha.
      if (f.Delay > 0 && c->Kind != CellArt) continue;
    } else if (AState != NetFrozen && f.Kind == FlyFall && f.FromAbove) {
      alpha = 1 - Progress;
    }
    CellPosition(a.col, a.row, *c, f.X, f.Y, alpha, sliceAlpha);
  }
}

// ---- level set-up and end ----

void TNet::CreateVisuals(bool resumed) {
  Sprites().CreateVisNet(OriginX(), OriginY());
  if (!resumed) StartFlights();
  RebuildSprites();
  Effects().CreateBoardParticles();
  SetAState(NetIdle);
}

void TNet::AddStartChip(int32_t col, int32_t fromRow, int32_t toRow, float delay, float duration) {
  SetCellFly(col, toRow, Animations().AddStartChip(col, fromRow, toRow, delay, duration));
}

void TNet::StartFlights() {
  // Column 3 waits 60 ticks and lands after 90. The screen's start fall lasts Width * 20 + 30
  // ticks, the moment the last column lands, so the two have to change together.
  constexpr float kDelayPerColumn = 20, kFlight = 30;
  int32_t items[kGridSize];
  for (int32_t col = 1; col <= W(); ++col) {
    int32_t top = 0;
    int32_t k = 0;
    for (int32_t row = 1; row <= H(); ++row) {
      const TCellKind kind = Grid.At(col, row).Kind;
      // A wall counts as the top too. With items in rows 2, 3 and 4 and top 2, the flights go from
      // row 1 to 4, from 0 to 3 and from -1 to 2.
      if (kind != CellVoid && top == 0) top = row;
      if (kind == CellChip || kind == CellArt || kind == CellBonus) items[k++] = row;
    }
    if (top == 0) continue;
    // The l-th flight from the bottom starts l rows above the column's first board row, so
    // without walls or voids inside the column each item flies in from k rows above its cell.
    for (int32_t l = 0; l < k; ++l)
      AddStartChip(col, top - 1 - l, items[k - 1 - l], kDelayPerColumn * static_cast<float>(col), kFlight);
  }
}

void TNet::StartGlares() {
  for (int32_t row = 1; row <= H(); ++row)
    for (int32_t col = 1; col <= W(); ++col)
      if (Grid.At(col, row).Kind == CellChip && RandomFloat() < 0.5) Animations().AddGlare(col, row, false);
}

void TNet::SweepRow(int32_t row) {
  Sound().PlaySample(TSample::EndLevel_Explode);
  if (row < 1 || row > H()) return;
  for (int32_t col = 1; col <= W(); ++col) {
    TNetCell& c = Grid.At(col, row);
    if (c.Kind == CellWall || c.Kind == CellVoid) continue;
    // The slice is hidden first, while the cell still holds its piece number.
    if (c.Kind == CellArt) Slices().HideSlice(col, row, c.Value);
    Effects().SweepBurst(col, row);
    ClearCell(col, row);
    // As a void the cell is no longer drawn, and a second sweep passes over it.
    c.Kind = CellVoid;
  }
}

}  // namespace selv
