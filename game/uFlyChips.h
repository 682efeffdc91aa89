#pragma once
#include <cstdint>

#include "core/uMaster.h"
#include "game/uFly.h"
#include "game/uGameLinks.h"
#include "game/uNetCell.h"

// The cell animations: swap flights, falls, start flights, refused swaps, drags, the sap and
// lamp effects and the glints. Each is a child of the board, reads the board's state and
// Progress, and ends itself.
namespace selv {

class TNet;
class TTexRect;


// A bonus panel preview runs (no new one starts meanwhile).
extern uint8_t& BlinkRunning;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

// The position along a way for the board's Progress p (1 at the start, 0 at the end), as the
// fraction of the way from the start.
float FallFraction(float p);       // rests while p > 0.75, then eases in
float StartFraction(float countdown);  // about 29.3 % while waiting (countdown 30), 1 at 0
// The glint frame 1..6 of a phase.
int32_t GlintFrame(float phase);
// The glare sheet (txGlares1 or txGlares2) and UV entry of a colour at a phase; false for values
// outside 1..12, which have no glint.
bool GlintUV(int32_t value, float phase, int32_t& texture, int32_t& uvIndex);

// A chip carried from one cell centre to another while the board animates.
class TCarrier : public TFly {
 public:
  float StartX = 0, StartY = 0, EndX = 0, EndY = 0;

 protected:
  // Numbers the flight, names the cell (col, row) it animates and takes the centres of both ends.
  TCarrier(TNet& net, TFlyKind kind, int32_t col, int32_t row, int32_t fromCol, int32_t fromRow, int32_t toCol,
           int32_t toRow);
  // (x, y) becomes the mouse's position while drag swapping is on and the mouse is inside the box
  // of cell (col, row).
  void FromMouse(int32_t col, int32_t row, float& x, float& y) const;
  // The flight ends when the board has gone idle: true once it has.
  bool EndedByIdleBoard();
  void MoveAlong(float sx, float sy, double t);
  TNet& net_;
};

class TFlyChip : public TCarrier {
 public:
  TFlyChip(TNet& net, int32_t fromCol, int32_t fromRow, int32_t toCol, int32_t toRow);
  void StepMe() override;
};

class TFallChip : public TCarrier {
 public:
  TFallChip(TNet& net, int32_t col, int32_t fromRow, int32_t toRow, bool fromAbove);
  void StepMe() override;
};

class TStartChip : public TCarrier {
 public:
  TStartChip(TNet& net, int32_t col, int32_t fromRow, int32_t toRow, float delay, float duration);
  ~TStartChip() override;
  void StepMe() override;
  // The destination's art piece shows its slice at full alpha: when the delay runs out and again
  // as the flight goes, so that one cut short leaves its piece whole.
  void RevealSlice();
};

class TInvalidChip : public TCarrier {
 public:
  TInvalidChip(TNet& net, int32_t fromCol, int32_t fromRow, int32_t toCol, int32_t toRow);
  void StepMe() override;
  float FromX = 0, FromY = 0;
};

class TDragNDropChip : public TFly {
 public:
  TDragNDropChip(TNet& net, int32_t col, int32_t row);
  void StepMe() override;
  // Let go where it cannot swap: it flies home while the board is in NetDragReturn.
  void Drop();
  TCellKind CellKind;
  int32_t CellValue;
  TTexRect* Sprite = nullptr;
  float DropX = 0, DropY = 0, HomeX = 0, HomeY = 0;

 private:
  void Place();
  TNet& net_;
};

class TSapChip : public TFly {
 public:
  TSapChip(TNet& net, int32_t col, int32_t row);
  void StepMe() override;
  int32_t Colour;

 private:
  TNet& net_;
};

class TPaintChip : public TFly {
 public:
  TPaintChip(TNet& net, int32_t col, int32_t row, int32_t newColour);
  void StepMe() override;
  int32_t OldColour, NewColour;
  TTexRect *OldChip = nullptr, *NewChip = nullptr;

 private:
  TNet& net_;
};

class TBlinkChip : public TFly {
 public:
  TBlinkChip(TNet& net, int32_t col, int32_t row);
  ~TBlinkChip() override;
  void StepMe() override;
  TCellKind CellKind;
  int32_t CellValue;
  float Phase = 1, Speed = 0.06f;
  TTexRect* Sprite = nullptr;
};

class TGlare : public TMaster {
 public:
  TGlare(TNet& net, int32_t col, int32_t row, bool isHint);
  void StepMe() override;
  void SetCell(int32_t col, int32_t row);
  int32_t Col = 0, Row = 0;
  TTexRect* Sprite = nullptr;
  TCellKind CellKind = CellEmpty;
  int32_t CellValue = 0;
  float Phase = 1, Speed = 0.05f;
  uint8_t IsHint = 0;

 private:
  TNet& net_;
};

// The 38 x 38 glint sprite of a cell at a phase (hidden for values without a glint).
void SetGlintSprite(TTexRect& sprite, int32_t value, float phase);

}  // namespace selv
