#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "render/uTGA.h"

// The glow picture of a shape: a brush stamped on every opaque pixel of the shape's outer border,
// in an image larger than the shape by half a brush on every side.
namespace selv {

// Marks of the flood over the padded image, one byte per pixel, row by row.
enum TOutlineMark : uint8_t { omUntouched = 0, omOutside = 1, omBorder = 2 };

// The brush is read from brushFile (32-bit TGA); a missing or short brush throws ETgaIOError.
void MakeOutline(const TTgaImage& shape, TTgaImage& out, const std::string& brushFile);
// The same with a loaded brush (top-down). The mark grid covers the padded image whatever its
// size; marks, when given, receive it.
void MakeOutlineWithBrush(const TTgaImage& shape, const TTgaImage& brush, TTgaImage& out,
                          std::vector<uint8_t>* marks = nullptr);

}  // namespace selv
