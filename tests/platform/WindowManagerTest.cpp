#include <gtest/gtest.h>

#include <array>

#include "platform/win/WindowManager.h"

using namespace plat;

TEST(KeepInside, AFramedWindowIsMovedAndScaledUntilItsFrameLiesInsideTheWorkArea) {
  struct Case {
    ScreenBox work;
    FrameSize frame;  // left, right, top, bottom
    ScreenBox client, kept;
  } cases[] = {
      {{0, 0, 1280, 800}, {1, 1, 20, 4}, {100, 100, 800, 600}, {100, 100, 800, 600}},
      {{0, 0, 1280, 800}, {1, 1, 20, 4}, {-50, 5, 800, 600}, {1, 20, 800, 600}},
      {{0, 0, 1280, 800}, {1, 1, 20, 4}, {700, 500, 800, 600}, {479, 196, 800, 600}},
      // A panel along the top: the work area starts below it.
      {{0, 30, 1280, 770}, {1, 1, 20, 4}, {100, 0, 800, 600}, {100, 50, 800, 600}},
      // Too wide, then too tall: scaled by the tighter side, aspect kept.
      {{0, 0, 804, 1000}, {2, 2, 20, 4}, {0, 0, 1600, 1200}, {2, 20, 800, 600}},
      {{0, 0, 1000, 424}, {0, 0, 20, 4}, {10, 10, 1000, 800}, {10, 20, 500, 400}},
      // A side scaled below one pixel keeps one.
      {{0, 0, 100, 100}, {0, 0, 0, 0}, {0, 0, 1, 1000}, {0, 0, 1, 100}},
      // No room inside the frame: left as it is.
      {{0, 0, 30, 30}, {20, 20, 20, 20}, {5, 5, 800, 600}, {5, 5, 800, 600}},
  };
  for (const Case& c : cases) {
    const ScreenBox k = KeepInside(c.work, c.frame, c.client);
    EXPECT_EQ((std::array{k.x, k.y, k.w, k.h}), (std::array{c.kept.x, c.kept.y, c.kept.w, c.kept.h}))
        << "client " << c.client.x << "," << c.client.y << " " << c.client.w << "x" << c.client.h << " in work "
        << c.work.x << "," << c.work.y << " " << c.work.w << "x" << c.work.h;
  }
}
