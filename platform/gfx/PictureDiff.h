#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/PixelBox.h"

// Where a picture differs from the last one kept, as boxes. Where the picture is drawn on the CPU,
// reading it back and comparing it costs less than scaling again pixels that did not change: a
// scaled present then scales only these boxes. The picture is read and compared in tile-aligned
// rectangles, each taken into the picture kept as it is compared; the boxes are runs of changed
// tiles, each cut to the pixels that changed in it.
namespace plat::gfx {

class PictureDiff {
 public:
  static constexpr int kTile = 16;          // pixels on a side of the tiles compared
  static constexpr size_t kMostBoxes = 96;  // past it, the boxes of a row of tiles are joined

  // A comparison of a w x h picture begins. False when no picture of this size is kept: every
  // pixel then counts as changed, and the whole picture is to be given to Compare.
  bool Begin(uint32_t w, uint32_t h);
  // The tile-aligned rectangle of the picture about `b` (empty when b lies outside it).
  PixelBox TileRect(const PixelBox& b) const;
  // The pixels of a tile-aligned rectangle of the picture, rows top first: the tiles where they
  // differ from the picture kept are noted, and the picture kept takes them.
  void Compare(const PixelBox& rect, const uint32_t* pixels);
  // The boxes of the tiles noted since Begin, each cut to the pixels that changed in its tiles.
  void End(std::vector<PixelBox>& boxes);
  // No picture is kept: the next one counts as changed everywhere.
  void Forget() { w_ = h_ = 0; }

 private:
  std::vector<uint32_t> kept_;
  uint32_t w_ = 0, h_ = 0;
  int cols_ = 0, rows_ = 0;
  std::vector<uint8_t> changed_;  // per tile
  std::vector<PixelBox> bounds_;  // per changed tile: the pixels that changed in it
};

}  // namespace plat::gfx
