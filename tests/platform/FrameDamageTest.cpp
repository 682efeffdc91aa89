#include "platform/gfx/FrameDamage.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

using namespace plat::gfx;

namespace {

FrameCommand Cmd(uint64_t sig, int x0, int y0, int x1, int y1) { return {sig, {x0, y0, x1, y1}}; }

// Whether every pixel of `box` lies in one of `boxes`.
bool Covered(const std::vector<PixelBox>& boxes, const PixelBox& box) {
  for (int y = box.y0; y <= box.y1; ++y)
    for (int x = box.x0; x <= box.x1; ++x) {
      bool in = false;
      for (const PixelBox& b : boxes) in = in || (x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1);
      if (!in) return false;
    }
  return true;
}

}  // namespace

// The commands left out of the match, for lists of a background, a few sprites and a top layer.
TEST(FrameDamage, CommandsTheTwoFramesDoNotShareInOrderGiveTheirBoxes) {
  const FrameCommand back = Cmd(1, 0, 0, 99, 99), a = Cmd(2, 10, 10, 19, 19), b = Cmd(3, 40, 40, 49, 49),
                     c = Cmd(4, 70, 70, 79, 79), top = Cmd(5, 0, 0, 99, 9), moved = Cmd(6, 12, 10, 21, 19),
                     none = {7, {}};
  struct Case {
    const char* name;
    std::vector<FrameCommand> before, now;
    std::vector<PixelBox> want;  // in any order
  } cases[] = {
      {"the same frame", {back, a, b, c, top}, {back, a, b, c, top}, {}},
      {"a sprite moved", {back, a, b, c, top}, {back, moved, b, c, top}, {a.box, moved.box}},
      {"a sprite added in the middle", {back, a, c, top}, {back, a, b, c, top}, {b.box}},
      {"a sprite gone", {back, a, b, c, top}, {back, a, c, top}, {b.box}},
      {"two sprites change places in the order", {back, a, b, top}, {back, b, a, top}, {a.box, a.box}},
      {"a command that changes no pixel", {back, a, top}, {back, a, none, top}, {}},
      {"nothing before", {}, {back, a}, {back.box, a.box}},
      {"the background changed", {back, a}, {Cmd(8, 0, 0, 99, 99), a}, {back.box, back.box}},
  };
  for (const Case& k : cases) {
    std::vector<PixelBox> got = UnsharedBoxes(k.before, k.now);
    ASSERT_EQ(got.size(), k.want.size()) << k.name;
    for (const PixelBox& w : k.want) {
      bool found = false;
      for (const PixelBox& g : got) found = found || (g.x0 == w.x0 && g.y0 == w.y0 && g.x1 == w.x1 && g.y1 == w.y1);
      EXPECT_TRUE(found) << k.name << ": [" << w.x0 << "," << w.y0 << " " << w.x1 << "," << w.y1 << "]";
    }
  }
}

// A long list where one command far along changed: only its box, however long the list.
TEST(FrameDamage, OneChangeInALongListIsFoundAlone) {
  std::vector<FrameCommand> before, now;
  for (int i = 0; i < 400; ++i) before.push_back(Cmd(1000 + i, i % 50 * 16, i / 50 * 16, i % 50 * 16 + 15, i / 50 * 16 + 15));
  now = before;
  now[217].signature = 9;
  now.erase(now.begin() + 300);
  const std::vector<PixelBox> got = UnsharedBoxes(before, now);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_TRUE(Covered(got, before[217].box));
  EXPECT_TRUE(Covered(got, before[300].box));
}

// Merged boxes cover every pixel of the boxes given, overlapping ones become one, and there are
// never more than asked for.
TEST(FrameDamage, MergedBoxesCoverEveryBoxAndKeepToTheirNumber) {
  struct Case {
    const char* name;
    std::vector<PixelBox> boxes;
    size_t most, want;
  } cases[] = {
      {"apart", {{0, 0, 9, 9}, {200, 200, 209, 209}}, 8, 2},
      {"overlapping", {{0, 0, 49, 49}, {40, 40, 89, 89}, {85, 85, 99, 99}}, 8, 1},
      {"side by side", {{0, 0, 49, 49}, {50, 0, 99, 49}}, 8, 1},
      {"more than allowed", {{0, 0, 9, 9}, {300, 0, 309, 9}, {0, 300, 9, 309}, {300, 300, 309, 309}, {600, 600, 609, 609}}, 2, 2},
      {"empty ones", {{5, 5, 4, 4}, {0, 0, 9, 9}}, 8, 1},
  };
  for (const Case& k : cases) {
    const std::vector<PixelBox> got = MergeBoxes(k.boxes, k.most, 4096);
    EXPECT_EQ(got.size(), k.want) << k.name;
    for (const PixelBox& b : k.boxes) {
      if (!b.Empty()) {
        EXPECT_TRUE(Covered(got, b)) << k.name;
      }
    }
    for (size_t i = 0; i < got.size(); ++i)
      for (size_t j = i + 1; j < got.size(); ++j)
        EXPECT_FALSE(got[i].x0 <= got[j].x1 && got[j].x0 <= got[i].x1 && got[i].y0 <= got[j].y1 && got[j].y0 <= got[i].y1)
            << k.name << ": merged boxes overlap";
  }
}

// The box type's operations, with empty boxes and boxes that only touch.
TEST(PixelBox, IntersectOverlapsAndUnion) {
  const PixelBox empty;
  struct Case {
    PixelBox a, b;
    bool overlaps;
    PixelBox both, either;
  } cases[] = {
      {{0, 0, 9, 9}, {5, 5, 14, 14}, true, {5, 5, 9, 9}, {0, 0, 14, 14}},
      {{0, 0, 9, 9}, {9, 9, 9, 9}, true, {9, 9, 9, 9}, {0, 0, 9, 9}},         // one pixel in common
      {{0, 0, 9, 9}, {10, 0, 19, 9}, false, empty, {0, 0, 19, 9}},            // side by side
      {{0, 0, 9, 9}, {20, 20, 29, 29}, false, empty, {0, 0, 29, 29}},
      {{0, 0, 9, 9}, empty, false, empty, {0, 0, 9, 9}},                      // empty adds nothing
      {{4, 4, 3, 3}, {0, 0, 9, 9}, false, empty, {0, 0, 9, 9}},               // inverted is empty
  };
  for (const Case& c : cases) {
    for (const auto& [a, b] : {std::pair{c.a, c.b}, std::pair{c.b, c.a}}) {
      EXPECT_EQ(a.Overlaps(b), c.overlaps) << a.x0 << "," << a.y0 << " / " << b.x0 << "," << b.y0;
      EXPECT_EQ(a.Intersect(b), c.both) << a.x0 << "," << a.y0 << " / " << b.x0 << "," << b.y0;
      EXPECT_EQ(a.Union(b), c.either) << a.x0 << "," << a.y0 << " / " << b.x0 << "," << b.y0;
    }
  }
  EXPECT_TRUE(empty.Empty());
  EXPECT_EQ(empty.Area(), 0);
  EXPECT_EQ((PixelBox{2, 3, 4, 7}.Area()), 15);
}

// The parts around a part of a box and the part itself hold every pixel of the box once, wherever
// the part lies in it; parts that would lie past an edge the part touches are empty.
TEST(PixelBox, ThePartsAroundAPartTileTheBoxWithIt) {
  const PixelBox box{10, 20, 49, 59};
  struct Case {
    const char* name;
    PixelBox part;
    int empty;  // of the four parts around it
  } cases[] = {
      {"in the middle", {20, 30, 29, 39}, 0},
      {"in a corner", {10, 20, 19, 29}, 2},
      {"across the box", {10, 30, 49, 39}, 2},
      {"one pixel", {49, 59, 49, 59}, 2},
      {"the whole box", box, 4},
  };
  for (const Case& c : cases) {
    const std::array<PixelBox, 4> parts = box.Around(c.part);
    int empty = 0, wrong = 0;
    for (const PixelBox& p : parts) empty += p.Empty();
    for (int y = box.y0 - 1; y <= box.y1 + 1; ++y)
      for (int x = box.x0 - 1; x <= box.x1 + 1; ++x) {
        const PixelBox px{x, y, x, y};
        int holders = c.part.Overlaps(px);
        for (const PixelBox& p : parts) holders += p.Overlaps(px);
        wrong += holders != (box.Overlaps(px) ? 1 : 0);
      }
    EXPECT_EQ(wrong, 0) << c.name;
    EXPECT_EQ(empty, c.empty) << c.name;
  }
}
