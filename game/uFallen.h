#pragma once
#include <array>
#include <cstdint>

#include "core/uStater.h"
#include "game/uNet.h"
#include "render/uSplines.h"

// The collection flights: an item that leaves the board flies, as a child of the board, to where
// it takes effect and delivers the effect on arrival. An art piece flies into its place in the
// artefact picture, a tool into its slot of the bonus panel, a multiplier into a multiplier slot,
// a money bag falls onto the score and bursts into coins, the angry chip flies into the picture
// and starts its shake. Each leaves a trail of fire particles.
namespace selv {

class TGamePartMaster;
class TParticles;
class TTexRect;
struct TPlayerRec;

// The common part of the spline flights.
class TFallenFlight : public TStater {
 public:
  int32_t Col = 0, Row = 0;
  TCellKind Kind = CellEmpty;
  int32_t Value = 0;  // the piece or the bonus kind
  TSplinePath Path;
  TParticles* Trail = nullptr;  // borrowed from its particle master

 protected:
  TFallenFlight(TNet& board, int32_t col, int32_t row, TCellKind kind, int32_t value);
  TNet& Board;
  // The cell's centre, world units.
  TFloatPoint Start() const;
  // start; start 50 px lower, twice; the middle moved by up to 100 px; the target moved by up to
  // 25 px; the target. Offsets drawn x first.
  void BuildArtPath(const TFloatPoint& target, int32_t samplesPerSegment);
  // A continuous trail at the cell, births spread along each move; none without the master.
  void StartTrail(TGamePartMaster* master, const char* file);
  TFloatPoint PointOfProgress() const { return PointAt(Path, 1 - Progress); }
  void MoveTrail(const TFloatPoint& p);
  void StopTrail();
};

class TFallenArt : public TFallenFlight {
 public:
  TFallenArt(TNet& board, int32_t col, int32_t row, TCellKind kind, int32_t slice);
  void FlyState(TStateEvent e);
};

class TFallenVisBonus : public TFallenFlight {
 public:
  TTexRect* Icon = nullptr;
  TFallenVisBonus(TNet& board, int32_t col, int32_t row, TCellKind kind, int32_t bonusKind);
  void FlyState(TStateEvent e);
};

class TFallenBonusXX : public TFallenFlight {
 public:
  TTexRect* Icon = nullptr;
  int32_t Slot = 0;  // 1 or 2; 0 without multiplier slots
  TFallenBonusXX(TNet& board, int32_t col, int32_t row, TCellKind kind, int32_t bonusKind);
  ~TFallenBonusXX() override;
  void FlyState(TStateEvent e);
};

class TFallenBonusAngryChip : public TFallenFlight {
 public:
  TTexRect* Icon = nullptr;
  float X = 0, Y = 0;
  TFallenBonusAngryChip(TNet& board, int32_t col, int32_t row);
  void FlyState(TStateEvent e);
};

struct TMoneyCoin {
  float X = 0, Y = 0, VX = 0, VY = 0;  // world units, per frame
  TTexRect* Sprite = nullptr;
};

class TFallenBonusMoney : public TStater {
 public:
  static constexpr int32_t kCoinCount = 40;
  static constexpr float kGravity = 0.00025f;  // world units per frame, per tick of time factor

  int32_t Col = 0, Row = 0;
  TCellKind Kind = CellEmpty;
  int32_t Value = 0;
  TTexRect* Bag = nullptr;
  TParticles* Trail = nullptr;
  float X = 0, Y = 0, VY = 0;
  uint8_t Wrapped = 0;  // the bag has fallen out at the bottom and comes again from the top
  std::array<TMoneyCoin, kCoinCount> Coins{};

  TFallenBonusMoney(TNet& board, int32_t col, int32_t row, TCellKind kind, int32_t bonusKind);
  void FallState(TStateEvent e);
  void CoinsState(TStateEvent e);

 private:
  TNet& Board;
};

// The board's flight hooks: each item that leaves the board gets its flight as a board child.
class TCollectFlights : public TNetFlights {
 public:
  explicit TCollectFlights(TNet& board) : Board(board) {}
  void AddFallenArt(int32_t col, int32_t row, TCellKind kind, int32_t value) override;
  void AddFallenVisBonus(int32_t col, int32_t row, TCellKind kind, int32_t value) override;
  void AddFallenBonusMoney(int32_t col, int32_t row, TCellKind kind, int32_t value) override;
  void AddFallenBonusXX(int32_t col, int32_t row, TCellKind kind, int32_t value) override;
  void AddFallenBonusAngryChip(int32_t col, int32_t row) override;

 private:
  TNet& Board;
};

// A running-level save counts the flights in the air as arrived: tools in their counts, art
// pieces in place, multipliers in their slots for 60 s. Runs after the pieces and slots on the
// ground have been stored.
void StoreFlightsInAir(const TNet& board, TPlayerRec& rec);

}  // namespace selv
