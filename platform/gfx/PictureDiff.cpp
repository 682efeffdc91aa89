/*
 * Finds the parts of a picture that changed by checking it row by row against a stored copy of the
 * last one. Begin sizes the tile grid and clears its flags, Compare then sets flags and bounds for
 * each rectangle it is given, and End turns them into boxes. The flags gather over the Compare
 * calls between one Begin and the next, while the stored copy lives on from picture to picture
 * until the size changes or it is forgotten.
 */
#include "platform/gfx/PictureDiff.h"

#include <cstring>

namespace plat::gfx {

namespace {

// Runs of changed tiles in each row of tiles, joined with the run of the same columns in the row
// above; with `joinRows`, one box for each row's runs.
void Boxes(const std::vector<uint8_t>& changed, int cols, int rows, uint32_t w, uint32_t h, bool joinRows,
           std::vector<PixelBox>& out) {
  out.clear();
  // Indices into `out`, not pointers, since push_back may move its storage.
  std::vector<size_t> above, here;  // boxes that end on the row above, on this row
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
      // Only a run with exactly the same columns grows a box: runs at columns 2-4 in two
      // successive rows make one box, but 2-4 above 2-5 make two.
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

bool PictureDiff::Begin(uint32_t w, uint32_t h) {
  const bool known = w_ == w && h_ == h && w > 0 && h > 0;
  if (!known) kept_.assign(size_t{w} * h, 0);
  w_ = w, h_ = h;
  // Rounded up, so a width of 100 gives 7 columns, the last one 4 pixels wide.
  cols_ = static_cast<int>((w + kTile - 1) / kTile), rows_ = static_cast<int>((h + kTile - 1) / kTile);
  changed_.assign(static_cast<size_t>(cols_) * rows_, 0);
  // Old bounds may survive here; an entry means something only where its tile's flag is set.
  bounds_.resize(changed_.size());
  return known;
}

PixelBox PictureDiff::TileRect(const PixelBox& b) const {
  const PixelBox r = b.Intersect({0, 0, static_cast<int>(w_) - 1, static_cast<int>(h_) - 1});
  if (r.Empty()) return {};
  return {r.x0 / kTile * kTile, r.y0 / kTile * kTile, std::min(static_cast<int>(w_), (r.x1 / kTile + 1) * kTile) - 1,
          std::min(static_cast<int>(h_), (r.y1 / kTile + 1) * kTile) - 1};
}

void PictureDiff::Compare(const PixelBox& rect, const uint32_t* pixels) {
  if (rect.Empty()) return;
  const size_t rw = static_cast<size_t>(rect.x1) - static_cast<size_t>(rect.x0) + 1;
  for (int y = rect.y0; y <= rect.y1; ++y) {
    const uint32_t* a = pixels + static_cast<size_t>(y - rect.y0) * rw;
    uint32_t* b = &kept_[static_cast<size_t>(y) * w_ + rect.x0];
    if (std::memcmp(a, b, rw * sizeof(uint32_t)) == 0) continue;
    const size_t row = static_cast<size_t>(y / kTile) * cols_;
    // Stepping by whole tiles needs rect.x0 on a tile edge; otherwise a step would straddle two
    // tiles and flag only the first.
    for (int x = rect.x0; x <= rect.x1; x += kTile) {
      const size_t n = static_cast<size_t>(std::min(kTile, rect.x1 - x + 1));
      const size_t at = static_cast<size_t>(x - rect.x0);
      if (std::memcmp(a + at, b + at, n * sizeof(uint32_t)) == 0) continue;
      // Neither scan needs a limit, as memcmp has just found a difference among these n pixels.
      size_t first = 0, last = n - 1;
      while (a[at + first] == b[at + first]) ++first;
      while (a[at + last] == b[at + last]) --last;
      const PixelBox seen{x + static_cast<int>(first), y, x + static_cast<int>(last), y};
      const size_t tile = row + static_cast<size_t>(x / kTile);
      bounds_[tile] = changed_[tile] ? bounds_[tile].Union(seen) : seen;
      changed_[tile] = 1;
      // Copied only after the scans, which need the old pixels to find where the difference starts
      // and ends.
      std::memcpy(b + at, a + at, n * sizeof(uint32_t));
    }
  }
}

void PictureDiff::End(std::vector<PixelBox>& boxes) {
  Boxes(changed_, cols_, rows_, w_, h_, false, boxes);
  if (boxes.size() > kMostBoxes) Boxes(changed_, cols_, rows_, w_, h_, true, boxes);
  // Scaled again, every pixel of a box costs as much as a changed one: each box is cut to the
  // pixels that changed in its tiles.
  for (PixelBox& box : boxes) {
    PixelBox cut;
    for (int r = box.y0 / kTile; r <= box.y1 / kTile; ++r)
      for (int c = box.x0 / kTile; c <= box.x1 / kTile; ++c) {
        const size_t tile = static_cast<size_t>(r) * cols_ + c;
        // A joined box can span unchanged tiles, whose bounds may be left from an earlier picture,
        // so the flag is checked first.
        if (changed_[tile]) cut = cut.Union(bounds_[tile]);
      }
    box = cut;
  }
}

}  // namespace plat::gfx
