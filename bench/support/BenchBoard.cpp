/*
 * Resets the level's settings, seeds the random numbers and then fills the grid row by row, with
 * cells counted from 1.
 */
#include "bench/support/BenchBoard.h"

#include "core/uRandom.h"

using namespace selv;

namespace benchdata {

void FillLargestBoard(TNet& net, bool avoidLines) {
  TLevelInfo& info = net.Info();
  info = TLevelInfo{};
  info.Width = info.Height = kGridSize;
  info.ColorCount = 6;
  for (int i = 1; i <= 6; ++i) info.Colors[i] = i;
  SetRandSeed(12345);
  for (int32_t r = 1; r <= kGridSize; ++r)
    for (int32_t c = 1; c <= kGridSize; ++c) {
      TNetCell& cell = net.Grid.At(c, r);
      cell = TNetCell{CellChip, 0, nullptr, 0, 1, 0};
      int32_t w;
      // Without avoidLines the first colour stays; otherwise the 32nd stays even if it makes a
      // line.
      for (int draw = 0; draw < 32; ++draw) {
        cell.Value = net.RandomColor(0);
        if (!avoidLines || !net.HasLine(net.Grid, c, r, w)) break;
      }
    }
}

}  // namespace benchdata
