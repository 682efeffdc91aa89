#pragma once
#include <cstdint>

#include "core/uMaster.h"

// The base of the animation objects that carry a cell's content while the board animates
// (swaps, falls, start flights, drags). They are children of the board; a cell refers to its
// object through TNetCell::Fly without owning it. Ending one means setting its Dead flag and
// clearing the cell's Fly in the same step.
namespace selv {

class TFly : public TMaster {
 public:
  float X = 0, Y = 0;        // position of the carried content, world units
  int32_t Col = 0, Row = 0;  // the cell it animates
  uint32_t Serial = 0;       // creation number (the board's FlyCounter)
};

}  // namespace selv
