#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/uCurrent.h"
#include "core/uMaster.h"
#include "core/uSound.h"
#include "game/uFly.h"
#include "game/uNetCell.h"

// The board: the cell grid of the running level and the rules of the game (lines, removal with
// lock layers, the cascade, fall and refill, items leaving the board, possible moves and the
// remedy when none is left). Everything the rules start outside the grid (scores, the clock,
// bursts, sounds, animation objects and collection flights) goes through the hooks of
// TNetHooks, so the rules run without a window.
namespace selv {

enum TNetState : uint8_t {
  NetIdle = 0,
  NetSwap = 1,
  NetInvalidSwap = 2,
  NetFall = 3,
  NetSap = 4,
  NetPaint = 5,
  NetDragReturn = 6,
  NetFrozen = 7,
};

// The side effects of the rules and the questions the input asks, one small interface per
// concern. Every default does nothing (or answers no), so a test or a page implements only the
// concerns it looks at and the board falls back to the defaults for the rest.

// The sound depot.
class TNetSound {
 public:
  virtual ~TNetSound() = default;
  virtual void PlaySample(TSample /*sample*/) {}
};

// The score and the level clock.
class TNetScoring {
 public:
  virtual ~TNetScoring() = default;
  // Once per destroyed chip of a removed run.
  virtual void AddMatchScore(int32_t /*col*/, int32_t /*row*/, int32_t /*runLength*/, int32_t /*chain*/) {}
  virtual void AddSeconds(int32_t /*seconds*/) {}
};

// The board's particles.
class TNetEffects {
 public:
  virtual ~TNetEffects() = default;
  // The board's particle master, made when the level's visuals are set up.
  virtual void CreateBoardParticles() {}
  // The one-shot "@LittleExplosion_In.prt" burst at a destroyed chip's cell centre.
  virtual void ChipBurst(int32_t /*col*/, int32_t /*row*/) {}
  // The chip-colour explosion of an unlocked chip.
  virtual void ChipExplosion(int32_t /*col*/, int32_t /*row*/, int32_t /*colour*/) {}
  // A "@LitExpl.prt" shard stream between two points given in pixels about the cell centre
  // (y upwards).
  virtual void LockShards(int32_t /*col*/, int32_t /*row*/, float /*x1*/, float /*y1*/, float /*x2*/, float /*y2*/) {}
  // The end-of-level sweep: a "@LitExpl2.prt" burst at a cell centre.
  virtual void SweepBurst(int32_t /*col*/, int32_t /*row*/) {}
};

// The animation objects that carry a cell's content, added to the board. The answer (or none)
// becomes a cell's Fly as each operation says.
class TNetAnimations {
 public:
  virtual ~TNetAnimations() = default;
  // A falling chip from (col, fromRow) to (col, toRow); the destination's Fly. fromAbove: a new
  // chip entering from above the column's board cells.
  virtual TFly* AddFallChip(int32_t /*col*/, int32_t /*fromRow*/, int32_t /*toRow*/, bool /*fromAbove*/) {
    return nullptr;
  }
  // A swap flight from one cell to its neighbour: the destination's Fly.
  virtual TFly* AddFlyChip(int32_t /*fromCol*/, int32_t /*fromRow*/, int32_t /*toCol*/, int32_t /*toRow*/) {
    return nullptr;
  }
  // A refused swap's chip, out towards the other cell and back: its own (from) cell's Fly.
  virtual TFly* AddInvalidChip(int32_t /*fromCol*/, int32_t /*fromRow*/, int32_t /*toCol*/, int32_t /*toRow*/) {
    return nullptr;
  }
  // A drag chip that follows the mouse: its cell's Fly.
  virtual TFly* AddDragChip(int32_t /*col*/, int32_t /*row*/) { return nullptr; }
  // A dragged chip was let go where it cannot swap: it remembers the mouse and flies home while
  // the board is in NetDragReturn (the board has entered that state).
  virtual void DragDropped(TFly* /*drag*/) {}
  // A level's start flight into (col, toRow) from fromRow above the board, leaving after delay
  // ticks and flying for duration ticks: the destination's Fly.
  virtual TFly* AddStartChip(int32_t /*col*/, int32_t /*fromRow*/, int32_t /*toRow*/, float /*delay*/,
                             float /*duration*/) {
    return nullptr;
  }
  // A glint on a chip cell: a hint glare (a possible move) or an idle one.
  virtual void AddGlare(int32_t /*col*/, int32_t /*row*/, bool /*isHint*/) {}
  // End of the lamp's colour change: every paint animation of the board writes its cell as a chip
  // of its new colour (TNet::PutChip) and ends.
  virtual void FinishPaintChips() {}
};

// The collection flights of items leaving the board.
class TNetFlights {
 public:
  virtual ~TNetFlights() = default;
  virtual void AddFallenArt(int32_t /*col*/, int32_t /*row*/, TCellKind /*kind*/, int32_t /*value*/) {}
  virtual void AddFallenVisBonus(int32_t /*col*/, int32_t /*row*/, TCellKind /*kind*/, int32_t /*value*/) {}
  virtual void AddFallenBonusMoney(int32_t /*col*/, int32_t /*row*/, TCellKind /*kind*/, int32_t /*value*/) {}
  virtual void AddFallenBonusXX(int32_t /*col*/, int32_t /*row*/, TCellKind /*kind*/, int32_t /*value*/) {}
  virtual void AddFallenBonusAngryChip(int32_t /*col*/, int32_t /*row*/) {}
};

// The board's sprite batcher and its lists, refilled every frame: emptied, then one entry per
// drawn chip or bonus. Positions are cell centres or animation positions in world units.
class TNetSprites {
 public:
  virtual ~TNetSprites() = default;
  // The batcher with cell (1, 1) at the pixel given.
  virtual void CreateVisNet(int32_t /*originX*/, int32_t /*originY*/) {}
  virtual void ClearSprites() {}
  virtual void AddChipSprite(int32_t /*col*/, int32_t /*row*/, int32_t /*colour*/, int32_t /*locks*/, float /*x*/,
                             float /*y*/, float /*alpha*/) {}
  virtual void AddBonusSprite(int32_t /*col*/, int32_t /*row*/, int32_t /*kind*/, float /*x*/, float /*y*/,
                              float /*alpha*/) {}
};

// The art pieces' slices of the artefact picture, placed by the board while they are on it.
class TNetSlices {
 public:
  virtual ~TNetSlices() = default;
  // A slice moved to a position in world units; alpha < 0 leaves its alpha as it is.
  virtual void MoveSlice(int32_t /*col*/, int32_t /*row*/, int32_t /*piece*/, float /*x*/, float /*y*/,
                         float /*alpha*/) {}
  // Swept away at the level's end.
  virtual void HideSlice(int32_t /*col*/, int32_t /*row*/, int32_t /*piece*/) {}
};

// The hover and selection frames.
class TNetFrames {
 public:
  virtual ~TNetFrames() = default;
  virtual void ShowHover(int32_t /*col*/, int32_t /*row*/) {}
  virtual void HideHover() {}
  virtual void ShowSelection(int32_t /*col*/, int32_t /*row*/) {}
  virtual void HideSelection() {}
};

// The in-game hint bubbles.
class TNetHints {
 public:
  virtual ~TNetHints() = default;
  // The hint shown after a refused swap.
  virtual void ShowErrorHint(int32_t /*col1*/, int32_t /*row1*/, int32_t /*col2*/, int32_t /*row2*/) {}
  // A hint bubble is on screen / the mouse is over one (the current bubble or one fading out).
  virtual bool HintOnScreen() { return false; }
  virtual bool MouseOverHint() { return false; }
};

// The bonus panel and the hammer tool.
class TNetTools {
 public:
  virtual ~TNetTools() = default;
  // The panel slot under the mouse that holds a bonus, named by the kind it holds (BonusHammer
  // to BonusMagicLamp); the sap and lamp slots hold the random glares back.
  virtual std::optional<TBonusKind> HoveredBonusSlot() { return std::nullopt; }
  // The hammer: out and following the mouse; may it strike the cell under the mouse; it was used
  // (it ends and the system cursor shows again).
  virtual bool HammerOut() { return false; }
  virtual bool HammerCanStrike() { return false; }
  virtual void HammerUsed() {}
};

// The level around the board.
class TNetLevel {
 public:
  virtual ~TNetLevel() = default;
  // The level is won once every art piece has left the board.
  virtual bool AllArtCollected() { return false; }
  virtual void WinLevel() {}
};

// Where the board's hooks go; borrowed, and none means the do-nothing default.
struct TNetHooks {
  TNetSound* Sound = nullptr;
  TNetScoring* Scoring = nullptr;
  TNetEffects* Effects = nullptr;
  TNetAnimations* Animations = nullptr;
  TNetFlights* Flights = nullptr;
  TNetSprites* Sprites = nullptr;
  TNetSlices* Slices = nullptr;
  TNetFrames* Frames = nullptr;
  TNetHints* Hints = nullptr;
  TNetTools* Tools = nullptr;
  TNetLevel* Level = nullptr;
};

// The counters of the current player's record that the rules write.
struct TNetCounters {
  int32_t LevelChips = 0;     // one per DestroyChip
  int32_t LevelChains = 0;    // one per refill that finds holes
  int32_t LevelMaxChain = 0;
  int32_t CurrentChain = 0;   // the cascade step; 0 while idle
  int32_t LevelSlices = 0;    // art pieces that left the board
  int32_t LevelBonuses = 0;   // bonuses that left the board
};

// Where those counters live (by default in the board itself).
struct TNetCounterRefs {
  int32_t* LevelChips = nullptr;
  int32_t* LevelChains = nullptr;
  int32_t* LevelMaxChain = nullptr;
  int32_t* CurrentChain = nullptr;
  int32_t* LevelSlices = nullptr;
  int32_t* LevelBonuses = nullptr;
};

struct TNetMove {
  int32_t Col1 = 0, Row1 = 0, Col2 = 0, Row2 = 0;
};

class TNet;
// The board of the game screen (non-owning).
extern TNet*& Net;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

class TNet : public TMaster, public TCurrent<TNet> {
 public:
  static constexpr int32_t kMaxMoves = 1000;
  static constexpr int32_t kMaxLoadAttempts = 100;
  // Idle ticks before the hint glares or the remedy.
  static constexpr float kIdleTicks = 600;

  // Net := self. The caller seeds the generator (Randomize in a game, a fixed seed in tests).
  TNet();
  ~TNet() override;

  // The hooks, all at once; a concern left out gets the do-nothing default.
  void SetHooks(const TNetHooks& hooks) { hooks_ = hooks; }
  const TNetHooks& Hooks() const { return hooks_; }
  // The level header the board plays (by default its own).
  void BindLevelInfo(TLevelInfo* info) { info_ = info ? info : &ownInfo_; }
  TLevelInfo& Info() const { return *info_; }
  int32_t W() const { return info_->Width; }
  int32_t H() const { return info_->Height; }
  // The counters the rules write (by default the board's own).
  void BindCounters(const TNetCounterRefs& refs);
  const TNetCounterRefs& Counters() const { return counters_; }
  void ResetLevelCounters();

  // The map file LoadLevel reads and the style of its cells.
  void SetLevelFile(const std::string& path, int32_t style);
  // Both from the catalogue, for a global level number.
  void SetLevel(int32_t level);

  // ClearGrid, then LoadLevel.
  bool Setup();
  // Reads the map twice per attempt (random colours that avoid lines) until the board offers at
  // least two moves. A line the colour draw could not avoid stays until the first cascade. Stops
  // with a log line on a file the reader refuses or after kMaxLoadAttempts attempts; false then.
  bool LoadLevel();
  // A saved board replaces the grid (the header stays as read from the map file). False, and
  // the grid unchanged, when the image holds values out of range.
  bool ResumeBoard(const TGridImage& image);
  void SaveBoard(TGridImage& image) const { GridToImage(Grid, image); }

  // Cells.
  bool IsCell(int32_t col, int32_t row) const { return IsGridCell(Grid, W(), H(), col, row); }
  int32_t RandomColor(int32_t excluded) const { return PickRandomColor(*info_, excluded); }
  void ClearCell(int32_t col, int32_t row);
  void PutCell(int32_t col, int32_t row, int32_t value, TCellKind kind);
  void PutChip(int32_t col, int32_t row, int32_t colour) { PutCell(col, row, colour, CellChip); }
  void ClearGrid();
  void ClearFlyers();
  void CopyGrid(TNetGrid& buffer) const { buffer = Grid; }
  bool SameChipColor(int32_t col1, int32_t row1, int32_t col2, int32_t row2) const;
  static bool IsNeighbour(int32_t col1, int32_t row1, int32_t col2, int32_t row2);
  static bool IsNeighbour(TCellPos a, TCellPos b) { return IsNeighbour(a.Col, a.Row, b.Col, b.Row); }

  // Rules.
  // The heaviest line of the board in reading order (rows from the top, each from the left; the
  // first of equal weights wins): its weight and centre, or 0.
  int32_t FindHeaviestLine(int32_t& col, int32_t& row) const;
  bool HasLine(const TNetGrid& grid, int32_t col, int32_t row, int32_t& weight) const {
    return GridHasLine(Grid, W(), H(), grid, col, row, weight);
  }
  void RemoveLines(int32_t col, int32_t row);
  void DestroyChip(int32_t col, int32_t row);
  void ResolveLines();
  void FallAndRefill();
  void CollectItems();
  // Every possible move (at most kMaxMoves) in search order: rows from the top, each from the
  // left, the swap with the right neighbour before the one with the lower neighbour.
  std::vector<TNetMove> Moves(bool allowItems) const;
  // Number of possible moves (at most kMaxMoves); one of them, chosen at random, goes to move.
  // With none, 0 and move is not written.
  int32_t FindMoves(bool allowItems, TNetMove& move) const;
  int32_t FindMoves(bool allowItems, int32_t& col1, int32_t& row1, int32_t& col2, int32_t& row2) const;
  // The remedy when no move is left: three random chip hits (no score), then FallAndRefill.
  void BlowRandomChips();

  // Animation state: speed and entry sample of the state; Progress starts at 1.
  void SetAState(int32_t s);
  // One frame: Progress falls by Speed x TimeFactor (not below 0), then the state's step runs;
  // a state's closing step runs on the frame its Progress reaches 0.
  void StepMe() override;

  // Player input, read once per idle frame.
  void PollMouse();
  void TrySwap();
  void SetHover(int32_t col, int32_t row);
  void ClearHover();
  void SetSelection(int32_t col, int32_t row);
  void ClearSelection();
  // Refills the sprite lists from the grid and the cells' animation objects.
  void RebuildSprites();
  // Level set-up: the visuals, the start flights unless a saved level resumes, the sprites, the
  // particles; the board ends idle.
  void CreateVisuals(bool resumed);
  // Every item of a column flies in from as many rows above the board, column c leaving after
  // 20 x c ticks and flying 30.
  void StartFlights();
  void AddStartChip(int32_t col, int32_t fromRow, int32_t toRow, float delay, float duration);
  // Each chip gets an idle glare with probability 1/2.
  void StartGlares();
  // The end-of-level sweep of one row: every cell but walls and voids bursts and becomes a void.
  void SweepRow(int32_t row);
  // Board geometry: 40-pixel cells, the board centred on pixel (548, 253).
  static constexpr int32_t kCellPixels = 40;
  static constexpr int32_t kCentreX = 548;
  static constexpr int32_t kCentreY = 253;
  int32_t OriginX() const { return kCentreX - W() * kCellPixels / 2; }
  int32_t OriginY() const { return kCentreY - H() * kCellPixels / 2; }
  // The cell a pixel falls in, not clipped to the board (-1 left of or above it).
  void ScreenToCell(int32_t x, int32_t y, int32_t& col, int32_t& row) const;
  // The centre of a cell in world units.
  void CellCenter(int32_t col, int32_t row, float& x, float& y) const;
  // Whether the game screen is the current window; by default the board's owner must be
  // CurrentWindow (none restores that).
  void SetScreenCurrentTest(std::function<bool()> test) { screenCurrent_ = std::move(test); }
  bool ScreenIsCurrent() const;
  // A hammer may strike (col, row): a board cell that takes input and holds a chip, or a bonus
  // other than the angry chip.
  bool CanStrikeAt(int32_t col, int32_t row) const;

  // Fields.
  TNetState AState = NetIdle;
  float Progress = 0;
  float Speed = 0;
  TNetGrid Grid;
  std::optional<TCellPos> Selected;
  std::optional<TCellPos> Hovered;
  // The two cells of the running swap: the selected cell, then the one it went to.
  std::array<TCellPos, 2> SwapCells{};
  int32_t FlyCounter = 0;
  float GlareTimer = 0;
  float IdleTimer = 0;

 private:
  bool Movable(const TNetCell& c, bool allowItems) const;
  // A cell of the board (rows 1..H of columns 1..W) holds kind.
  bool AnyCellOf(TCellKind kind) const;
  void EndCellFly(TNetCell& c);
  void DropCell(int32_t col, int32_t fromRow, int32_t toRow);
  void EmitLockShards(int32_t col, int32_t row, float x1, float y1, float x2, float y2);
  void SetCellFly(int32_t col, int32_t row, TFly* fly);
  bool MouseCell(int32_t& col, int32_t& row) const;
  TFly* DragOfSelection() const;
  void DropDrag(TFly* drag);
  void IdleStep();
  void CellPosition(int32_t col, int32_t row, const TNetCell& c, float x, float y, float alpha, float sliceAlpha);

  TNetSound& Sound() const;
  TNetScoring& Scoring() const;
  TNetEffects& Effects() const;
  TNetAnimations& Animations() const;
  TNetFlights& Flights() const;
  TNetSprites& Sprites() const;
  TNetSlices& Slices() const;
  TNetFrames& Frames() const;
  TNetHints& Hints() const;
  TNetTools& Tools() const;
  TNetLevel& Level() const;

  TNetHooks hooks_;
  TLevelInfo ownInfo_;
  TLevelInfo* info_ = &ownInfo_;
  TNetCounters ownCounters_;
  TNetCounterRefs counters_;
  std::string mapPath_;
  int32_t mapStyle_ = -1;
  std::function<bool()> screenCurrent_;
};

}  // namespace selv
