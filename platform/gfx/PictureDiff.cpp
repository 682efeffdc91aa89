#include "platform/gfx/PictureDiff.h"

#include <cstring>

namespace plat::gfx {

namespace {

// Runs of changed tiles in each row of tiles, joined with the run of the same columns in the row
// above; with `joinRows`, one box for each row's runs.
void Boxes(const std::vector<uint8_t>& changed, int cols, int rows, uint32_t w, uint32_t h, bool joinRows,
           std::vector<PixelBox>& out) {
  out.clear();
  std::vector<size_t> above;  // boxes that end on the row above
  std::vector<size_t> here;
  constexpr int t = PictureDiff::kTile;
  for (int r = 0; r < rows; ++r) {
    here.clear();
    const int y0 = r * t, y1 = std::min(static_cast<int>(h), (r + 1) * t) - 1;
    PixelBox joined;
    for (int c = 0; c < cols;) {
      if (!changed[static_cast<size_t>(r) * cols + c]) {
        ++c;
        continue;
      }
      int e = c;
      while (e + 1 < cols && changed[static_cast<size_t>(r) * cols + e + 1]) ++e;
      const PixelBox run{c * t, y0, std::min(static_cast<int>(w), (e + 1) * t) - 1, y1};
      c = e + 1;
      if (joinRows) {
        joined = joined.Union(run);
        continue;
      }
      bool extended = false;
      for (size_t i : above)
        if (out[i].x0 == run.x0 && out[i].x1 == run.x1) {
          out[i].y1 = y1;
          here.push_back(i);
          extended = true;
          break;
        }
      if (!extended) {
        here.push_back(out.size());
        out.push_back(run);
      }
    }
    if (joinRows && !joined.Empty()) {
      if (!out.empty() && out.back().y1 == y0 - 1 && out.back().x0 == joined.x0 && out.back().x1 == joined.x1)
        out.back().y1 = y1;
      else
        out.push_back(joined);
    }
    above.swap(here);
  }
}

}  // namespace

bool PictureDiff::Changed(std::vector<uint32_t>& now, uint32_t w, uint32_t h, const std::vector<PixelBox>* within,
                          std::vector<PixelBox>& boxes) {
  boxes.clear();
  const bool known = w_ == w && h_ == h && last_.size() == now.size() && now.size() == size_t{w} * h;
  if (known && w > 0 && h > 0) {
    const int cols = static_cast<int>((w + kTile - 1) / kTile), rows = static_cast<int>((h + kTile - 1) / kTile);
    const size_t tiles = static_cast<size_t>(cols) * rows;
    look_.assign(tiles, within ? 0 : 1);
    changed_.assign(tiles, 0);
    if (within) {
      const PixelBox all{0, 0, static_cast<int>(w) - 1, static_cast<int>(h) - 1};
      for (const PixelBox& b0 : *within) {
        const PixelBox b = b0.Intersect(all);
        if (b.Empty()) continue;
        for (int r = b.y0 / kTile; r <= b.y1 / kTile; ++r)
          for (int c = b.x0 / kTile; c <= b.x1 / kTile; ++c) look_[static_cast<size_t>(r) * cols + c] = 1;
      }
    }
    for (int r = 0; r < rows; ++r) {
      const uint8_t* look = &look_[static_cast<size_t>(r) * cols];
      uint8_t* found = &changed_[static_cast<size_t>(r) * cols];
      const uint32_t y1 = std::min(h, static_cast<uint32_t>(r + 1) * kTile);
      for (uint32_t y = static_cast<uint32_t>(r) * kTile; y < y1; ++y) {
        const uint32_t* a = &now[size_t{y} * w];
        const uint32_t* b = &last_[size_t{y} * w];
        if (!within && std::memcmp(a, b, size_t{w} * sizeof(uint32_t)) == 0) continue;
        for (int c = 0; c < cols; ++c) {
          if (!look[c] || found[c]) continue;
          const uint32_t x0 = static_cast<uint32_t>(c) * kTile, n = std::min<uint32_t>(kTile, w - x0);
          if (std::memcmp(a + x0, b + x0, size_t{n} * sizeof(uint32_t)) != 0) found[c] = 1;
        }
      }
    }
    Boxes(changed_, cols, rows, w, h, false, boxes);
    if (boxes.size() > kMostBoxes) Boxes(changed_, cols, rows, w, h, true, boxes);
  }
  last_.swap(now);
  w_ = w, h_ = h;
  return known;
}

}  // namespace plat::gfx
