/*
 * Holds the rules of the match board: loading a playable grid, finding and removing lines, letting
 * pieces fall, refilling and listing the possible moves. ResolveLines removes lines until none is
 * left and then calls FallAndRefill, which collects the items at the bottom, moves the cells and
 * enters the fall state. The grid changes at once, while the animation of a moved piece hangs on
 * its cell's Fly pointer. Sounds, scores, effects and flights go out through hooks, and the counts
 * go through pointers that BindCounters sets.
 */
#include "game/uNet.h"

#include <cstdlib>

#include "core/uErrorLog.h"
#include "core/uRandom.h"
#include "game/uCountries.h"
#include "game/uLevelMap.h"

namespace selv {


namespace {

// The do-nothing default of every concern.
struct TNoHooks final : TNetSound, TNetScoring, TNetEffects, TNetAnimations, TNetFlights, TNetSprites, TNetSlices,
                        TNetFrames, TNetHints, TNetTools, TNetLevel {};
TNoHooks& NoHooks() {
  static TNoHooks hooks;
  return hooks;
}

// The cast is an upcast from TNoHooks, so a new concern compiles here only once it is added to the
// bases of TNoHooks. Callers get a reference and need no null test.
template <class T>
T& Or(T* hook) {
  return hook ? *hook : static_cast<T&>(NoHooks());
}

}  // namespace

TNetSound& TNet::Sound() const { return Or(hooks_.Sound); }
TNetScoring& TNet::Scoring() const { return Or(hooks_.Scoring); }
TNetEffects& TNet::Effects() const { return Or(hooks_.Effects); }
TNetAnimations& TNet::Animations() const { return Or(hooks_.Animations); }
TNetFlights& TNet::Flights() const { return Or(hooks_.Flights); }
TNetSprites& TNet::Sprites() const { return Or(hooks_.Sprites); }
TNetSlices& TNet::Slices() const { return Or(hooks_.Slices); }
TNetFrames& TNet::Frames() const { return Or(hooks_.Frames); }
TNetHints& TNet::Hints() const { return Or(hooks_.Hints); }
TNetTools& TNet::Tools() const { return Or(hooks_.Tools); }
TNetLevel& TNet::Level() const { return Or(hooks_.Level); }

// The counters are raised through their pointers without a null test, so they are bound to the
// board's own counters from the start.
TNet::TNet() : TCurrent<TNet>(Net, this) {
  BindCounters(TNetCounterRefs{});
}

TNet::~TNet() {
  // The animations and flights go while the board is still whole: some read their cell as they end.
  FreeChildren();
}

// Each counter is bound by itself, and a null entry falls back to the board's own. Values are not
// carried over, and the bound integers must stay alive as long as the board counts through them.
void TNet::BindCounters(const TNetCounterRefs& refs) {
  counters_.LevelChips = refs.LevelChips ? refs.LevelChips : &ownCounters_.LevelChips;
  counters_.LevelChains = refs.LevelChains ? refs.LevelChains : &ownCounters_.LevelChains;
  counters_.LevelMaxChain = refs.LevelMaxChain ? refs.LevelMaxChain : &ownCounters_.LevelMaxChain;
  counters_.CurrentChain = refs.CurrentChain ? refs.CurrentChain : &ownCounters_.CurrentChain;
  counters_.LevelSlices = refs.LevelSlices ? refs.LevelSlices : &ownCounters_.LevelSlices;
  counters_.LevelBonuses = refs.LevelBonuses ? refs.LevelBonuses : &ownCounters_.LevelBonuses;
}

void TNet::ResetLevelCounters() {
  *counters_.LevelChips = 0;
  *counters_.LevelChains = 0;
  *counters_.LevelMaxChain = 0;
  *counters_.CurrentChain = 0;
  *counters_.LevelSlices = 0;
  *counters_.LevelBonuses = 0;
}

// Only remembers the file and style; the map is read in LoadLevel.
void TNet::SetLevelFile(const std::string& path, int32_t style) {
  mapPath_ = path;
  mapStyle_ = style;
}

void TNet::SetLevel(int32_t level) { SetLevelFile(LevelFileName(level), CountryStyle(LevelCountry(level))); }

// The grid is cleared first because the random fill avoids lines with chips already in the grid,
// and leftovers would steer it.
bool TNet::Setup() {
  ClearGrid();
  return LoadLevel();
}

bool TNet::LoadLevel() {
  for (int32_t attempt = 1; attempt <= kMaxLoadAttempts; ++attempt) {
    // The first pass cannot see the fixed chips further down the file, so a random chip may end up
    // in line with them. The second pass draws the random chips again with the whole board in
    // place.
    for (int pass = 0; pass < 2; ++pass)
      if (!ReadMapFile(mapPath_, *info_, Grid, mapStyle_, true)) return false;
    TNetMove move;
    // Art pieces and bonuses count as movable here. A board with fewer than two moves is drawn
    // again.
    if (FindMoves(true, move) >= 2) return true;
  }
  LogLine("TNet.LoadLevel: Fewer than two moves after " + std::to_string(kMaxLoadAttempts) + " attempts in \"" +
          mapPath_ + "\"");
  return false;
}

bool TNet::ResumeBoard(const TGridImage& image) {
  if (ImageToGrid(image, Grid)) return true;
  LogLine("TNet.ResumeBoard: Bad saved board");
  return false;
}

// The animation is marked dead rather than deleted here, and the cell lets go of its pointer so
// that it cannot refer to a finished one.
void TNet::EndCellFly(TNetCell& c) {
  if (!c.Fly) return;
  c.Fly->Dead = true;
  c.Fly = nullptr;
}

// Leaves the cell empty, which FallAndRefill fills again, unlike a void. Style is kept.
void TNet::ClearCell(int32_t col, int32_t row) {
  TNetCell& c = Grid.At(col, row);
  c.Kind = CellEmpty;
  c.Value = 0;
  c.Lock = 0;
  c.Highlight = kHighlightNone;
  EndCellFly(c);
}

// Clearing first ends a running animation and drops the lock, so the new piece starts unlocked.
void TNet::PutCell(int32_t col, int32_t row, int32_t value, TCellKind kind) {
  ClearCell(col, row);
  Grid.At(col, row).Kind = kind;
  Grid.At(col, row).Value = value;
}

// Works on the board size as it stands at the call, which in Setup is before the new file is read.
void TNet::ClearGrid() {
  for (int32_t col = 1; col <= W() && col <= kGridSize; ++col)
    for (int32_t row = 1; row <= H() && row <= kGridSize; ++row) {
      ClearCell(col, row);
      Grid.At(col, row).Kind = CellVoid;
    }
}

void TNet::ClearFlyers() {
  for (int32_t col = 1; col <= W() && col <= kGridSize; ++col)
    for (int32_t row = 1; row <= H() && row <= kGridSize; ++row) EndCellFly(Grid.At(col, row));
}

bool TNet::SameChipColor(int32_t col1, int32_t row1, int32_t col2, int32_t row2) const {
  const TNetCell& a = Grid.At(col1, row1);
  const TNetCell& b = Grid.At(col2, row2);
  return a.Kind == CellChip && b.Kind == CellChip && a.Value == b.Value;
}

bool TNet::IsNeighbour(int32_t col1, int32_t row1, int32_t col2, int32_t row2) {
  const int32_t dc = std::abs(col1 - col2), dr = std::abs(row1 - row2);
  return (dc == 1 && dr == 0) || (dc == 0 && dr == 1);
}

void TNet::EmitLockShards(int32_t col, int32_t row, float x1, float y1, float x2, float y2) {
  Effects().LockShards(col, row, x1, y1, x2, y2);
}

// A locked chip loses one layer and keeps its place and colour, so a chip with two layers takes
// three hits to clear. LevelChips goes up at each hit, by 3 for that chip.
void TNet::DestroyChip(int32_t col, int32_t row) {
  *counters_.LevelChips += 1;
  TNetCell& c = Grid.At(col, row);
  Effects().ChipBurst(col, row);
  if (c.Lock <= 0) {
    // Must come before ClearCell, which sets the value to 0.
    Effects().ChipExplosion(col, row, c.Value);
    ClearCell(col, row);
  } else if (c.Lock == 1) {
    EmitLockShards(col, row, 19, 8, -19, -8);
    c.Lock = 0;
    Sound().PlaySample(TSample::MatchLock);
  } else {
    EmitLockShards(col, row, 19, 8, -19, -8);
    EmitLockShards(col, row, -19, 10, 19, -10);
    c.Lock -= 1;
    Sound().PlaySample(TSample::MatchLock);
  }
}

// Removes the row line and the column line that cross at the cell. The colour is saved first,
// because the row pass may clear the cell. Both passes include the crossing: with three in the row
// and three in the column, DestroyChip runs six times for five cells, and the crossing is scored
// in both.
void TNet::RemoveLines(int32_t col, int32_t row) {
  if (Grid.At(col, row).Kind != CellChip) return;
  const int32_t colour = Grid.At(col, row).Value;
  auto match = [&](int32_t x, int32_t y) {
    return IsCell(x, y) && Grid.At(x, y).Kind == CellChip && Grid.At(x, y).Value == colour;
  };
  int32_t left = col, right = col;
  while (match(left - 1, row)) --left;
  while (match(right + 1, row)) ++right;
  const int32_t h = right - left + 1;
  if (h >= 3)
    for (int32_t c = left; c <= right; ++c) {
      DestroyChip(c, row);
      Scoring().AddMatchScore(c, row, h, *counters_.CurrentChain);
    }
  // The row pass may have emptied the crossing; the chip goes back so that the column pass
  // destroys it in its own colour.
  PutChip(col, row, colour);
  int32_t top = row, bottom = row;
  while (match(col, top - 1)) --top;
  while (match(col, bottom + 1)) ++bottom;
  const int32_t v = bottom - top + 1;
  if (v >= 3)
    for (int32_t r = top; r <= bottom; ++r) {
      DestroyChip(col, r);
      Scoring().AddMatchScore(col, r, v, *counters_.CurrentChain);
    }
  // After a row line the chip put back has to go again, even when the column is too short to
  // destroy it.
  if (h >= 3) ClearCell(col, row);
}

void TNet::ResolveLines() {
  *counters_.CurrentChain += 1;
  if (*counters_.CurrentChain > *counters_.LevelMaxChain) *counters_.LevelMaxChain = *counters_.CurrentChain;
  int32_t col, row;
  // The board is searched anew after each removal, since the lines left may have changed. The loop
  // relies on RemoveLines emptying the cell it is given.
  while (FindHeaviestLine(col, row) > 0) {
    EndCellFly(Grid.At(col, row));
    RemoveLines(col, row);
  }
  // Idle comes first because FallAndRefill changes the state only when there is something to fill.
  SetAState(NetIdle);
  FallAndRefill();
}

// Returns 0 and leaves col and row alone when there is no line. Of equal weights the first in
// reading order wins.
int32_t TNet::FindHeaviestLine(int32_t& col, int32_t& row) const {
  int32_t best = 0;
  for (int32_t r = 1; r <= H(); ++r)
    for (int32_t c = 1; c <= W(); ++c) {
      int32_t weight = 0;
      if (HasLine(Grid, c, r, weight) && weight > best) {
        best = weight;
        col = c;
        row = r;
      }
    }
  return best;
}

// A source row that is no board cell, such as 0 or -1, stands for a new chip coming in from above.
// The target's Fly is overwritten without being ended, so ClearFlyers must have run before.
void TNet::DropCell(int32_t col, int32_t fromRow, int32_t toRow) {
  TNetCell& dest = Grid.At(col, toRow);
  if (IsCell(col, fromRow)) {
    const TNetCell& src = Grid.At(col, fromRow);
    dest.Kind = src.Kind;
    dest.Value = src.Value;
    dest.Lock = src.Lock;
    dest.Fly = Animations().AddFallChip(col, fromRow, toRow, false);
    ClearCell(col, fromRow);
  } else {
    dest.Kind = CellChip;
    dest.Value = RandomColor(0);
    dest.Lock = 0;
    dest.Fly = Animations().AddFallChip(col, fromRow, toRow, true);
  }
}

bool TNet::AnyCellOf(TCellKind kind) const {
  for (int32_t col = 1; col <= W(); ++col)
    for (int32_t row = 1; row <= H(); ++row)
      if (Grid.At(col, row).Kind == kind) return true;
  return false;
}

void TNet::FallAndRefill() {
  // Flyers go first because CollectItems skips cells that still have one, and the empty test comes
  // after collecting because taken items leave empty cells.
  ClearFlyers();
  CollectItems();
  if (!AnyCellOf(CellEmpty)) return;
  *counters_.LevelChains += 1;
  SetAState(NetFall);
  // Each chip, art piece and bonus lands on the lowest free cell below it; walls and voids stay
  // where they are and are passed. New chips fill the free cells left at the top, the first
  // (coming from just above the column's first board cell) landing lowest.
  int32_t freeRows[kGridSize * 2];
  for (int32_t col = 1; col <= W(); ++col) {
    int32_t top = 0, bottom = 0;
    for (int32_t row = 1; row <= H(); ++row)
      if (Grid.At(col, row).Kind != CellVoid) {
        if (top == 0) top = row;
        bottom = row;
      }
    if (top == 0) continue;
    // freeRows is a queue of free rows, lowest first. With rows 2 and 4 of four empty, the chip in
    // row 3 drops to 4 and the one in row 1 to 3; rows 2 and 1 then get new chips from rows 0 and
    // -1. A row is queued at most once, so the array cannot overflow.
    int32_t head = 0, tail = 0;
    for (int32_t row = bottom; row >= top; --row) {
      const TCellKind k = Grid.At(col, row).Kind;
      if (k == CellEmpty) {
        freeRows[tail++] = row;
      } else if ((k == CellChip || k == CellArt || k == CellBonus) && head < tail) {
        DropCell(col, row, freeRows[head++]);
        freeRows[tail++] = row;
      }
    }
    for (int32_t m = 0; head < tail; ++m) DropCell(col, top - 1 - m, freeRows[head++]);
  }
}

void TNet::CollectItems() {
  for (int32_t col = 1; col <= W(); ++col)
    for (int32_t row = H(); row >= 1; --row) {
      TNetCell& c = Grid.At(col, row);
      if (c.Fly) continue;
      // An item leaves from the last row or from above a void. A cell emptied in this call is not
      // a void, so an item stacked above it waits for a later call.
      if (row != H() && Grid.At(col, row + 1).Kind != CellVoid) continue;
      const TCellKind kind = c.Kind;
      const int32_t value = c.Value;
      if (kind == CellArt) {
        *counters_.LevelSlices += 1;
        Flights().AddFallenArt(col, row, kind, value);
        ClearCell(col, row);
        Scoring().AddSeconds(5);
      } else if (kind == CellBonus) {
        *counters_.LevelBonuses += 1;
        if (value >= BonusHammer && value <= BonusMagicLamp)
          Flights().AddFallenVisBonus(col, row, kind, value);
        else if (value == BonusMoney)
          Flights().AddFallenBonusMoney(col, row, kind, value);
        else if (value == BonusX2 || value == BonusX3)
          Flights().AddFallenBonusXX(col, row, kind, value);
        else if (value == BonusAngryChip)
          Flights().AddFallenBonusAngryChip(col, row);
        ClearCell(col, row);
      }
    }
}

bool TNet::Movable(const TNetCell& c, bool allowItems) const {
  if (c.Kind == CellChip) return c.Lock == 0;
  return allowItems && (c.Kind == CellArt || c.Kind == CellBonus);
}

std::vector<TNetMove> TNet::Moves(bool allowItems) const {
  std::vector<TNetMove> moves;
  moves.reserve(64);
  TNetGrid copy;
  CopyGrid(copy);
  for (int32_t row = 1; row <= H(); ++row)
    for (int32_t col = 1; col <= W(); ++col) {
      if (!IsCell(col, row) || !Movable(Grid.At(col, row), allowItems)) continue;
      // Looking only right and down tests each pair of neighbours once.
      const int32_t next[2][2] = {{col + 1, row}, {col, row + 1}};
      for (const auto& n : next) {
        if (!IsCell(n[0], n[1]) || !Movable(Grid.At(n[0], n[1]), allowItems)) continue;
        std::swap(copy.At(col, row), copy.At(n[0], n[1]));
        int32_t weight;
        const bool line = HasLine(copy, col, row, weight) || HasLine(copy, n[0], n[1], weight);
        // Swapped back before any continue, so that the next pair is tested on the true board.
        std::swap(copy.At(col, row), copy.At(n[0], n[1]));
        if (!line || moves.size() >= static_cast<size_t>(kMaxMoves)) continue;
        moves.push_back(TNetMove{col, row, n[0], n[1]});
      }
    }
  return moves;
}

// Picks one of the moves at random. With none it returns 0 and leaves move as it was, so callers
// must test the count first.
int32_t TNet::FindMoves(bool allowItems, TNetMove& move) const {
  const std::vector<TNetMove> moves = Moves(allowItems);
  const auto count = static_cast<int32_t>(moves.size());
  if (count == 0) return 0;
  move = moves[Random(count)];
  return count;
}

int32_t TNet::FindMoves(bool allowItems, int32_t& col1, int32_t& row1, int32_t& col2, int32_t& row2) const {
  TNetMove m;
  const int32_t n = FindMoves(allowItems, m);
  if (n > 0) {
    col1 = m.Col1;
    row1 = m.Row1;
    col2 = m.Col2;
    row2 = m.Row2;
  }
  return n;
}

void TNet::BlowRandomChips() {
  constexpr int32_t kMaxPicks = 100000;
  int32_t hits = 0;
  // A hit on a locked chip counts although the chip stays, and the same cell can be hit again. The
  // chip test is repeated at each pick because earlier hits may have removed the last one.
  for (int32_t pick = 0; hits < 3; ++pick) {
    if (!AnyCellOf(CellChip)) break;
    if (pick >= kMaxPicks) {
      LogLine("TNet.BlowRandomChips: No chip hit after " + std::to_string(kMaxPicks) + " picks");
      break;
    }
    const int32_t col = 1 + Random(W());
    const int32_t row = 1 + Random(H());
    if (Grid.At(col, row).Kind == CellChip) {
      DestroyChip(col, row);
      ++hits;
    }
  }
  FallAndRefill();
}

// Entering a state sets its speed, sound and full progress, even if the board is already in it. An
// invalid number leaves the board unchanged. The speed table is indexed by state number, so its
// order must follow TNetState.
void TNet::SetAState(int32_t s) {
  static const float kSpeeds[8] = {0.0f, 1.0f / 15, 1.0f / 30, 1.0f / 40, 1.0f / 90, 1.0f / 120, 0.1f, 0.0f};
  if (s < NetIdle || s > NetFrozen) {
    LogAndTell("TNet.SetAState: Invalid State");
    return;
  }
  Speed = kSpeeds[s];
  switch (s) {
    case NetIdle: IdleTimer = kIdleTicks; break;
    case NetSwap: Sound().PlaySample(TSample::ChangeChips); break;
    case NetInvalidSwap: Sound().PlaySample(TSample::Mismatch); break;
    // ResolveLines has already raised the chain by now: -1 becomes 0 and plays Match1, while 0
    // becomes 1 and plays Match2.
    case NetFall: Sound().PlaySample(*counters_.CurrentChain <= 0 ? TSample::Match1 : TSample::Match2); break;
    case NetPaint: Sound().PlaySample(TSample::MagicLampUsed); break;
    default: break;
  }
  AState = static_cast<TNetState>(s);
  Progress = 1;
}

}  // namespace selv
