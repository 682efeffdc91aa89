#pragma once
#include <cstdint>
#include <string>

#include "game/uNetCell.h"

// The level map files ("<levels folder>\<country>\NN.map").
//
//   ; comment (an empty line, or ";" or "//" in the first column)
//   Time 150
//   ColorCount 5
//   Colors 1 2 3 4 5
//   Field 6x4
//   C  0C  0A  1C  0W  0-  0      <- H raw rows of W four-character cells: a letter and a number
//
// Letters: blank/C/c chip, X chip with two lock layers, x one layer, A/a art piece, B/b bonus,
// W/w wall, anything else void. A row shorter than 4 x W characters leaves its missing cells void.
namespace selv {

// Reads a map file into info and grid. Only Kind, Value, Lock and (except on walls) Style of the
// W x H cells named by the field rows are written; style < 0 leaves Style as it was. With
// randomFill the unlocked chips get random colours of the level that make no line with the
// chips already in the grid. A file that is missing, ends inside its field rows, gives a field
// outside 1..32 x 1..32, a Time below 1, a colour count outside 1..32, a colour outside 1..12, or
// a locked chip or art piece with a number out of range is refused with a log line: false, and
// info and grid are left as they were. A bonus takes any number.
bool ReadMapFile(const std::string& path, TLevelInfo& info, TNetGrid& grid, int32_t style, bool randomFill);

// The map file and the cell style of a global level number (through the catalogue).
bool ReadLevelMap(int32_t level, TLevelInfo& info, TNetGrid& grid, bool randomFill);

}  // namespace selv
