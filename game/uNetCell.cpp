/*
 * Turns grid cells into a fixed byte image and back, and answers the questions the rules ask of a
 * grid: whether a cell exists, whether it lies on a line, which colour to draw. Saving runs
 * through GridToImage and WriteCellImage; loading runs through ImageToGrid, which checks each cell
 * with CellInRange as soon as it is read. The functions keep no state between calls, and columns
 * and rows count from 1.
 */
#include "game/uNetCell.h"

#include "core/uRandom.h"

namespace selv {

// Lowest byte first, by shifts, so the image does not depend on the machine's byte order; GetI32
// must mirror it.
static void PutI32(uint8_t* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}

static int32_t GetI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void WriteCellImage(const TNetCell& cell, uint8_t* out) {
  // Zeroing first gives the bytes no field uses a fixed value, so equal cells produce equal
  // images.
  for (int i = 0; i < kCellImageSize; ++i) out[i] = 0;
  out[0] = cell.Kind;
  PutI32(out + 4, cell.Value);
  // bytes 8..11: the animation reference, never stored
  out[12] = cell.Highlight;
  PutI32(out + 16, cell.Style);
  PutI32(out + 20, cell.Lock);
}

TNetCell ReadCellImage(const uint8_t* in) {
  TNetCell c;
  c.Kind = static_cast<TCellKind>(in[0]);
  c.Value = GetI32(in + 4);
  c.Fly = nullptr;
  c.Highlight = in[12];
  c.Style = GetI32(in + 16);
  c.Lock = GetI32(in + 20);
  return c;
}

void GridToImage(const TNetGrid& grid, TGridImage& image) {
  for (int32_t col = 1; col <= kGridSize; ++col)
    for (int32_t row = 1; row <= kGridSize; ++row) WriteCellImage(grid.At(col, row), image.data() + CellImageOffset(col, row));
}

bool CellInRange(const TNetCell& c) {
  if (c.Kind > CellBonus || c.Highlight > kHighlightSelected || c.Lock < 0 || c.Lock > 2) return false;
  switch (c.Kind) {
    case CellChip: return c.Value >= 1 && c.Value <= kMaxChipColor;
    case CellArt: return c.Value >= 1 && c.Value <= kMaxArtPiece;
    default: return true;
  }
}

bool ImageToGrid(const TGridImage& image, TNetGrid& grid) {
  // Filled apart from the caller's grid, so a refusal halfway leaves that one untouched.
  TNetGrid g;
  for (int32_t col = 1; col <= kGridSize; ++col)
    for (int32_t row = 1; row <= kGridSize; ++row) {
      g.At(col, row) = ReadCellImage(image.data() + CellImageOffset(col, row));
      if (!CellInRange(g.At(col, row))) return false;
    }
  grid = g;
  return true;
}

int32_t CountryStyle(int32_t country) {
  static const int32_t kStyles[9] = {-1, 1, 3, 2, 2, 4, 5, 6, 6};
  return country >= 1 && country <= 8 ? kStyles[country] : -1;
}

bool IsGridCell(const TNetGrid& board, int32_t w, int32_t h, int32_t col, int32_t row) {
  // The kGridSize tests must precede At, as w and h may exceed the array.
  return col >= 1 && col <= w && row >= 1 && row <= h && col <= kGridSize && row <= kGridSize &&
         board.At(col, row).Kind != CellVoid;
}

// board decides which cells exist, while grid supplies the chips, so a trial copy can be tested
// against the real board.
bool GridHasLine(const TNetGrid& board, int32_t w, int32_t h, const TNetGrid& grid, int32_t col, int32_t row,
                 int32_t& weight) {
  if (col < 1 || row < 1 || col > kGridSize || row > kGridSize) return false;
  const TNetCell& c = grid.At(col, row);
  if (c.Kind != CellChip) return false;
  auto match = [&](int32_t x, int32_t y) {
    return IsGridCell(board, w, h, x, y) && grid.At(x, y).Kind == CellChip && grid.At(x, y).Value == c.Value;
  };
  int32_t hr = 1, vr = 1;
  for (int32_t x = col + 1; match(x, row); ++x) ++hr;
  for (int32_t x = col - 1; match(x, row); --x) ++hr;
  for (int32_t y = row - 1; match(col, y); --y) ++vr;
  for (int32_t y = row + 1; match(col, y); ++y) ++vr;
  if (hr >= 3 || vr >= 3) {
    // Both runs count the cell itself: three across with no match above or below weighs 3 + 1 = 4.
    weight = hr + vr;
    return true;
  }
  weight = 0;
  return false;
}

int32_t PickRandomColor(const TLevelInfo& info, int32_t excluded) {
  const int32_t n = info.ColorCount < kMaxLevelColors ? info.ColorCount : kMaxLevelColors;
  if (n < 1) return 0;
  constexpr int kMaxDraws = 64;
  int32_t c = 0;
  for (int draw = 0; draw < kMaxDraws; ++draw) {
    c = info.Colors[1 + Random(n)];
    if (excluded == 0 || c != excluded) return c;
  }
  // After 64 draws that all hit the excluded colour, the first other one is taken; if none exists,
  // the excluded colour is returned.
  for (int32_t i = 1; i <= n; ++i)
    if (info.Colors[i] != excluded) return info.Colors[i];
  return c;
}

}  // namespace selv
