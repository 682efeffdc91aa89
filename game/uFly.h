#pragma once
#include <cstdint>

#include "core/uMaster.h"

// The base of the animation objects that carry a cell's content while the board animates
// (swaps, falls, start flights, drags). They are children of the board; a cell refers to its
// object through TNetCell::Fly without owning it. Ending one means setting its Dead flag and
// clearing the cell's Fly in the same step.
namespace selv {

// What an animation object does; the board reads it when it draws and when a drag ends.
enum TFlyKind : uint8_t {
  FlyOther = 0,
  FlySwap = 1,     // TFlyChip
  FlyFall = 2,     // TFallChip
  FlyStart = 3,    // TStartChip
  FlyInvalid = 4,  // TInvalidChip
  FlyDrag = 5,     // TDragNDropChip: draws its own sprite
};

class TFly : public TMaster {
 public:
  float X = 0, Y = 0;        // position of the carried content, world units
  int32_t Col = 0, Row = 0;  // the cell it animates
  uint32_t Serial = 0;       // creation number (the board's FlyCounter)
  TFlyKind Kind = FlyOther;  // set by the constructor of each kind
  bool FromAbove = false;    // a falling chip that enters from above the board (it fades in)
  float Delay = 0;           // a start flight: ticks before it leaves
  float Countdown = 0;       // a start flight: ticks of flight left (of 30)
};

}  // namespace selv
