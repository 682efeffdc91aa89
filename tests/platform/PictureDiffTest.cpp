#include "platform/gfx/PictureDiff.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace plat::gfx;

namespace {

constexpr uint32_t kW = 70, kH = 50;  // partial tiles on the right and at the bottom

using Picture = std::vector<uint32_t>;
Picture Plain() { return Picture(size_t{kW} * kH, 0xFF102030u); }

// One comparison as a present makes it: the tile-aligned rectangles about the boxes looked within
// (or the whole picture) read out of the picture and compared. False when nothing was kept.
bool Changed(PictureDiff& diff, const Picture& p, uint32_t w, uint32_t h, const std::vector<PixelBox>* within,
             std::vector<PixelBox>& boxes) {
  const bool known = diff.Begin(w, h);
  const PixelBox all{0, 0, int(w) - 1, int(h) - 1};
  std::vector<PixelBox> rects;
  if (known && within) {
    for (const PixelBox& b : *within) rects.push_back(diff.TileRect(b));
  } else {
    rects.push_back(all);
  }
  for (const PixelBox& r : rects) {
    if (r.Empty()) continue;
    Picture part;
    for (int y = r.y0; y <= r.y1; ++y)
      part.insert(part.end(), p.begin() + y * w + r.x0, p.begin() + y * w + r.x1 + 1);
    diff.Compare(r, part.data());
  }
  diff.End(boxes);
  return known;
}

}  // namespace

// The boxes are runs of changed tiles in a row, joined with the same run in the row below, each
// cut to the pixels that changed in it; a change outside the boxes looked within is not looked for.
TEST(PictureDiff, GivesTheChangedTilesAsBoxes) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> changes;  // pixels changed
    std::vector<PixelBox> within;               // none: the whole picture
    std::vector<PixelBox> boxes;
  } cases[] = {
      {"nothing", {}, {}, {}},
      {"one pixel", {{20, 5}}, {}, {{20, 5, 20, 5}}},
      {"two pixels of one tile", {{18, 9}, {25, 2}}, {}, {{18, 2, 25, 9}}},
      {"the last partial tile", {{69, 49}}, {}, {{69, 49, 69, 49}}},
      {"two tiles side by side", {{1, 1}, {17, 4}}, {}, {{1, 1, 17, 4}}},
      {"two tiles one above the other", {{40, 3}, {45, 20}}, {}, {{40, 3, 45, 20}}},
      {"two tiles corner to corner", {{1, 1}, {17, 17}}, {}, {{1, 1, 1, 1}, {17, 17, 17, 17}}},
      {"a run over a row of tiles and one below its end", {{2, 8}, {20, 7}, {40, 6}, {44, 30}}, {},
       {{2, 6, 40, 8}, {44, 30, 44, 30}}},
      {"outside the boxes looked within", {{1, 1}, {60, 40}}, {{50, 35, 69, 49}}, {{60, 40, 60, 40}}},
  };
  for (const Case& c : cases) {
    PictureDiff diff;
    Picture first = Plain(), next = Plain();
    std::vector<PixelBox> boxes;
    EXPECT_FALSE(Changed(diff, first, kW, kH, nullptr, boxes)) << c.name << ": nothing kept yet";
    for (auto [x, y] : c.changes) next[size_t(y) * kW + x] ^= 0x00010000u;
    EXPECT_TRUE(Changed(diff, next, kW, kH, c.within.empty() ? nullptr : &c.within, boxes)) << c.name;
    EXPECT_EQ(boxes, c.boxes) << c.name;
  }
}

// The picture compared is the one kept; another size counts as changed everywhere, and so does
// the first picture after Forget.
TEST(PictureDiff, KeepsTheLastPictureOfItsSize) {
  PictureDiff diff;
  std::vector<PixelBox> boxes;
  Picture a = Plain(), b = Plain(), c = Plain();
  b[0] = 1;
  c[0] = 1;
  Changed(diff, a, kW, kH, nullptr, boxes);
  ASSERT_TRUE(Changed(diff, b, kW, kH, nullptr, boxes));
  EXPECT_EQ(boxes.size(), 1u);
  ASSERT_TRUE(Changed(diff, c, kW, kH, nullptr, boxes));
  EXPECT_TRUE(boxes.empty()) << "compared with the picture kept last, not the first";
  Picture wide(size_t{kW + 1} * kH, 0);
  EXPECT_FALSE(Changed(diff, wide, kW + 1, kH, nullptr, boxes));
  diff.Forget();
  Picture again(size_t{kW + 1} * kH, 0);
  EXPECT_FALSE(Changed(diff, again, kW + 1, kH, nullptr, boxes));
}

// Scattered changes everywhere give at most kMostBoxes boxes, still holding every change.
TEST(PictureDiff, ManyScatteredChangesGiveFewBoxesThatHoldThemAll) {
  constexpr uint32_t w = 800, h = 600;
  PictureDiff diff;
  std::vector<PixelBox> boxes;
  Picture a(size_t{w} * h, 0), b(size_t{w} * h, 0);
  for (uint32_t y = 0; y < h; y += 16)
    for (uint32_t x = (y / 16 % 2) * 16; x < w; x += 32) b[size_t{y} * w + x] = 7;
  const Picture before = a, after = b;
  Changed(diff, a, w, h, nullptr, boxes);
  ASSERT_TRUE(Changed(diff, b, w, h, nullptr, boxes));
  EXPECT_LE(boxes.size(), PictureDiff::kMostBoxes);
  EXPECT_FALSE(boxes.empty());
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      if (before[size_t{y} * w + x] == after[size_t{y} * w + x]) continue;
      bool in = false;
      for (const PixelBox& box : boxes) in = in || box.Overlaps({int(x), int(y), int(x), int(y)});
      ASSERT_TRUE(in) << x << "," << y;
    }
}
