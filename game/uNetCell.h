#pragma once
#include <array>
#include <cstdint>

// Board cells, the 32 x 32 grid with its 24-byte stored cell form, the level header and the
// line test that the level reader and the board rules share.
namespace selv {

class TFly;  // the animation object that carries a cell's content (owned by the board)

enum TCellKind : uint8_t {
  CellEmpty = 0,  // hole left by a removed chip or a departed item
  CellVoid = 1,   // not part of the board
  CellChip = 2,   // chip of colour Value
  CellWall = 3,   // part of the board; never moves or matches
  CellArt = 4,    // art piece number Value
  CellBonus = 5,  // bonus of kind Value
};

enum TBonusKind : int32_t {
  BonusHammer = 1,
  BonusSap = 2,
  BonusClock = 3,
  BonusMagicLamp = 4,
  BonusMoney = 5,
  BonusX2 = 6,
  BonusX3 = 7,
  BonusAngryChip = 8,
};

constexpr int32_t kGridSize = 32;
constexpr int32_t kMaxChipColor = 12;   // the chip sheet holds twelve colours
constexpr int32_t kMaxArtPiece = 128;
constexpr int32_t kBonusKinds = BonusAngryChip;  // a bonus of another value leaves with no flight, undrawn
constexpr int32_t kMaxLevelColors = 32;
constexpr int32_t kCellImageSize = 24;
constexpr int32_t kGridImageSize = kGridSize * kGridSize * kCellImageSize;  // 24,576

// TNetCell::Highlight, stored as a byte.
constexpr uint8_t kHighlightNone = 0;
constexpr uint8_t kHighlightHover = 1;
constexpr uint8_t kHighlightSelected = 2;

// A cell position on the board: column and row from 1, row 1 at the top.
struct TCellPos {
  int32_t Col = 0;
  int32_t Row = 0;
  friend bool operator==(const TCellPos&, const TCellPos&) = default;
};

struct TNetCell {
  TCellKind Kind = CellEmpty;
  int32_t Value = 0;
  TFly* Fly = nullptr;    // not owned
  uint8_t Highlight = 0;  // kHighlightNone, kHighlightHover or kHighlightSelected
  int32_t Style = 0;      // 0 takes no input
  int32_t Lock = 0;       // lock layers 0..2
};

// Columns and rows count from 1; row 1 is the top row. Stored column by column.
struct TNetGrid {
  std::array<TNetCell, kGridSize * kGridSize> Cells{};
  TNetCell& At(int32_t col, int32_t row) { return Cells[(col - 1) * kGridSize + (row - 1)]; }
  const TNetCell& At(int32_t col, int32_t row) const { return Cells[(col - 1) * kGridSize + (row - 1)]; }
  TNetCell& At(TCellPos p) { return At(p.Col, p.Row); }
  const TNetCell& At(TCellPos p) const { return At(p.Col, p.Row); }
};

using TCellImage = std::array<uint8_t, kCellImageSize>;
using TGridImage = std::array<uint8_t, kGridImageSize>;

// Byte offset of cell (col, row) in the grid image.
constexpr int32_t CellImageOffset(int32_t col, int32_t row) { return ((col - 1) * kGridSize + (row - 1)) * kCellImageSize; }
// The stored form: Kind, 3 zero bytes, Value, Fly (always 0), Highlight, 3 zero bytes, Style, Lock.
void WriteCellImage(const TNetCell& cell, uint8_t* out24);
// Fly is set to none.
TNetCell ReadCellImage(const uint8_t* in24);
void GridToImage(const TNetGrid& grid, TGridImage& image);
// False (grid untouched) when a cell of the image holds a kind, lock, highlight, colour or piece
// out of range (a bonus may hold any value).
bool ImageToGrid(const TGridImage& image, TNetGrid& grid);
// The checks of ImageToGrid for one cell.
bool CellInRange(const TNetCell& cell);

struct TLevelInfo {
  int32_t Width = 0;   // W, columns in use
  int32_t Height = 0;  // H, rows in use
  int32_t Time = 0;    // seconds
  int32_t ColorCount = 0;
  std::array<int32_t, kMaxLevelColors + 1> Colors{};  // 1-based; a colour listed twice is drawn twice as often
};

// Style of the cells of a country's levels; -1 (leave the Style as it was) for other countries.
int32_t CountryStyle(int32_t country);

// 1 <= col <= W, 1 <= row <= H and the board cell is not a void.
bool IsGridCell(const TNetGrid& board, int32_t w, int32_t h, int32_t col, int32_t row);

// The line test at a chip cell of grid: h and v are the runs of chips of its colour through it
// along its row and column, stopped by cells that are not cells of the board (voids, outside) or
// that hold no chip of the colour on grid. A line is max(h, v) >= 3 with weight h + v; else
// weight 0. A cell that is not a chip answers false and leaves weight as it was.
bool GridHasLine(const TNetGrid& board, int32_t w, int32_t h, const TNetGrid& grid, int32_t col, int32_t row,
                 int32_t& weight);

// Colors[1 + Random(ColorCount)], drawn again while it equals excluded (0 excludes nothing).
// Bounded: when the draws keep hitting excluded, the first listed colour that differs is taken,
// and the excluded colour itself when the level lists no other. 0 when the level lists none.
int32_t PickRandomColor(const TLevelInfo& info, int32_t excluded);

}  // namespace selv
