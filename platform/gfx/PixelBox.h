#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

namespace plat::gfx {

// Picture pixels, inclusive; empty when x0 > x1 or y0 > y1 (as a default box is).
struct PixelBox {
  int x0 = 1, y0 = 1, x1 = 0, y1 = 0;

  constexpr bool Empty() const { return x0 > x1 || y0 > y1; }
  constexpr int64_t Area() const { return Empty() ? 0 : int64_t(x1 - x0 + 1) * (y1 - y0 + 1); }
  // Both boxes hold a pixel in common.
  constexpr bool Overlaps(const PixelBox& o) const {
    return !Empty() && !o.Empty() && x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1;
  }
  // The pixels in both; a default (empty) box where they have none.
  constexpr PixelBox Intersect(const PixelBox& o) const {
    const PixelBox r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    return r.Empty() ? PixelBox{} : r;
  }
  // The smallest box that holds both; an empty box adds nothing.
  constexpr PixelBox Union(const PixelBox& o) const {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
  // The rest of the box about a part of it: its rows above and below the part, then the part's
  // rows left and right of it; any of them may be empty.
  constexpr std::array<PixelBox, 4> Around(const PixelBox& part) const {
    return {{{x0, y0, x1, part.y0 - 1},
             {x0, part.y1 + 1, x1, y1},
             {x0, part.y0, part.x0 - 1, part.y1},
             {part.x1 + 1, part.y0, x1, part.y1}}};
  }
  constexpr bool operator==(const PixelBox&) const = default;
};

// What one more draw costs, in pixels drawn: a draw is split, or a box cut, into more draws only
// where that leaves more pixels undrawn than this for each one added.
constexpr int64_t kExtraDrawPixels = 4096;

}  // namespace plat::gfx
