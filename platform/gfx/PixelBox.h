#pragma once
#include <algorithm>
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
  constexpr bool operator==(const PixelBox&) const = default;
};

}  // namespace plat::gfx
