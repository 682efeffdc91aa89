#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/uMaster.h"
#include "game/uFly.h"
#include "game/uNetCell.h"

// The board: the cell grid of the running level and the rules of the game (lines, removal with
// lock layers, the cascade, fall and refill, items leaving the board, possible moves and the
// remedy when none is left). Everything the rules start outside the grid (scores, the clock,
// bursts, sounds, animation objects and collection flights) goes through TNetEvents, so the
// rules run without a window.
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

// Sample numbers the rules play.
constexpr int32_t kSampleMatch1 = 5;
constexpr int32_t kSampleMatch2 = 6;
constexpr int32_t kSampleMatchLock = 7;
constexpr int32_t kSampleMismatch = 8;
constexpr int32_t kSampleChangeChips = 13;
constexpr int32_t kSampleMagicLampUsed = 30;

// The side effects of the rules; every default does nothing.
class TNetEvents {
 public:
  virtual ~TNetEvents() = default;
  // Scores: once per destroyed chip of a removed run.
  virtual void AddMatchScore(int32_t /*col*/, int32_t /*row*/, int32_t /*runLength*/, int32_t /*chain*/) {}
  // The level clock.
  virtual void AddSeconds(int32_t /*seconds*/) {}
  // The one-shot "@LittleExplosion_In.prt" burst at a destroyed chip's cell centre.
  virtual void ChipBurst(int32_t /*col*/, int32_t /*row*/) {}
  // The chip-colour explosion of an unlocked chip.
  virtual void ChipExplosion(int32_t /*col*/, int32_t /*row*/, int32_t /*colour*/) {}
  // A "@LitExpl.prt" shard stream between two points given in pixels about the cell centre
  // (y upwards).
  virtual void LockShards(int32_t /*col*/, int32_t /*row*/, float /*x1*/, float /*y1*/, float /*x2*/, float /*y2*/) {}
  virtual void PlaySample(int32_t /*index*/) {}
  // A falling chip from (col, fromRow) to (col, toRow), added to the board; the answer (or none)
  // becomes the destination's Fly. fromAbove: a new chip entering from above the column's board
  // cells.
  virtual TFly* AddFallChip(int32_t /*col*/, int32_t /*fromRow*/, int32_t /*toRow*/, bool /*fromAbove*/) {
    return nullptr;
  }
  // Collection flights of items leaving the board.
  virtual void AddFallenArt(int32_t /*col*/, int32_t /*row*/, TCellKind /*kind*/, int32_t /*value*/) {}
  virtual void AddFallenVisBonus(int32_t /*col*/, int32_t /*row*/, TCellKind /*kind*/, int32_t /*value*/) {}
  virtual void AddFallenBonusMoney(int32_t /*col*/, int32_t /*row*/, TCellKind /*kind*/, int32_t /*value*/) {}
  virtual void AddFallenBonusXX(int32_t /*col*/, int32_t /*row*/, TCellKind /*kind*/, int32_t /*value*/) {}
  virtual void AddFallenBonusAngryChip(int32_t /*col*/, int32_t /*row*/) {}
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

class TNet : public TMaster {
 public:
  static constexpr int32_t kMaxMoves = 1000;
  static constexpr int32_t kMaxLoadAttempts = 100;

  // Net := self. The caller seeds the generator (Randomize in a game, a fixed seed in tests).
  TNet();
  ~TNet() override;

  // Non-owning; none means no side effects.
  void SetEvents(TNetEvents* events) { events_ = events ? events : &noEvents_; }
  TNetEvents& Events() const { return *events_; }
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
  const std::string& LevelFile() const { return mapPath_; }

  // ClearGrid, then LoadLevel.
  bool Setup();
  // Reads the map twice per attempt (random colours that make no line) until the board offers
  // at least two moves and no unlocked chip stands in a line (the bounded colour draw may leave
  // one). Stops with a log line on a file the reader refuses or after kMaxLoadAttempts
  // attempts; false then.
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

  // Rules.
  // A line through an unlocked chip.
  bool UnlockedLineStands() const;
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
  // Number of possible moves (at most kMaxMoves); one of them, chosen at random, goes to move.
  // With none, 0 and move is not written.
  int32_t FindMoves(bool allowItems, TNetMove& move) const;
  int32_t FindMoves(bool allowItems, int32_t& col1, int32_t& row1, int32_t& col2, int32_t& row2) const;
  // The remedy when no move is left: three random chip hits (no score), then FallAndRefill.
  void BlowRandomChips();

  // Animation state: speed and entry sample of the state; Progress starts at 1.
  void SetAState(int32_t s);

  // Fields.
  TNetState AState = NetIdle;
  float Progress = 0;
  float Speed = 0;
  TNetGrid Grid;
  uint8_t Selected = 0;
  int32_t SelCol = 0, SelRow = 0;
  uint8_t Hovered = 0;
  int32_t HoverCol = 0, HoverRow = 0;
  int32_t SwapCells[4] = {0, 0, 0, 0};
  int32_t FlyCounter = 0;
  float GlareTimer = 0;
  float IdleTimer = 0;

 private:
  bool Movable(const TNetCell& c, bool allowItems) const;
  void EndCellFly(TNetCell& c);
  void DropCell(int32_t col, int32_t fromRow, int32_t toRow);
  void EmitLockShards(int32_t col, int32_t row, float x1, float y1, float x2, float y2);

  TNetEvents noEvents_;
  TNetEvents* events_ = &noEvents_;
  TLevelInfo ownInfo_;
  TLevelInfo* info_ = &ownInfo_;
  TNetCounters ownCounters_;
  TNetCounterRefs counters_;
  std::string mapPath_;
  int32_t mapStyle_ = -1;
};

// The board of the game screen (non-owning).
extern TNet* Net;

}  // namespace selv
