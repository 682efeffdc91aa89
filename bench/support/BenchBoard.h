#pragma once
// The largest board a level may have (32 x 32 cells, six colours), for the board benchmarks.
#include "game/uNet.h"

namespace benchdata {

// Fills the board with chips of random colours from a fixed seed; with avoidLines each chip is
// drawn again (up to 32 times) while it would make a line.
void FillLargestBoard(selv::TNet& net, bool avoidLines);

}  // namespace benchdata
