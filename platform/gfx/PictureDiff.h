#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/PixelBox.h"

// The tiles where a picture differs from the last one kept, as boxes. Where the picture is drawn
// on the CPU, reading it back and comparing it costs less than scaling again pixels that did not
// change: a scaled present then scales only these boxes.
namespace plat::gfx {

class PictureDiff {
 public:
  static constexpr int kTile = 16;           // pixels on a side of the tiles compared
  static constexpr size_t kMostBoxes = 96;   // past it, the boxes of a row of tiles are joined

  // `now`: w x h pixels, top row first. The boxes of the tiles where it differs from the picture
  // kept, looking only at the tiles that meet `within` when given (nothing changed outside it).
  // False when no picture of this size is kept: then every pixel counts as changed. `now` is kept
  // in its place (its storage is swapped with the old picture's).
  bool Changed(std::vector<uint32_t>& now, uint32_t w, uint32_t h, const std::vector<PixelBox>* within,
               std::vector<PixelBox>& boxes);
  // No picture is kept: the next one counts as changed everywhere.
  void Forget() { w_ = h_ = 0; }

 private:
  std::vector<uint32_t> last_;
  uint32_t w_ = 0, h_ = 0;
  std::vector<uint8_t> look_, changed_;  // per tile: to be compared, found changed
};

}  // namespace plat::gfx
