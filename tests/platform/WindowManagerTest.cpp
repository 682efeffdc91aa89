#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>

#include "platform/win/WindowManager.h"

// After gtest, whose names Xlib's macros (None) would take.
#include "tests/support/StandInX.h"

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

using standinx::DroppingManager;
using standinx::OwnXServer;

// The wait for the map is bounded whatever the window manager does: a manager that drops the request
// (as one does while it starts up) is asked again and maps the window; one that answers none is left
// after the limit, the window unmapped.
TEST(MapWithin, AMapRequestIsAskedAgainUntilAnsweredAndNeverWaitedOnPastItsLimit) {
  OwnXServer server;
  ASSERT_FALSE(server.Name().empty());
  constexpr int kLimitMs = 1500, kAgainMs = 200, kNever = DroppingManager::kNever;
  struct Case {
    const char* manager;
    int drops;  // -1: no window manager
    bool mapped;
  } cases[] = {{"none", -1, true}, {"answers at once", 0, true}, {"drops the first", 1, true},
               {"drops three", 3, true}, {"answers none", kNever, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.manager);
    std::optional<DroppingManager> manager;
    if (c.drops >= 0) {
      manager.emplace(server.Name(), c.drops);
      ASSERT_TRUE(manager->Up());
    }
    Display* d = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(d, nullptr);
    const ::Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 100, 100, 0, 0, 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(MapWithin(d, w, kLimitMs, kAgainMs), c.mapped);
    const auto took = std::chrono::steady_clock::now() - start;
    XWindowAttributes a;
    ASSERT_NE(XGetWindowAttributes(d, w, &a), 0);
    EXPECT_EQ(a.map_state != IsUnmapped, c.mapped);
    if (c.mapped && manager) {
      EXPECT_GE(manager->Requests(), c.drops + 1);
    }
    if (!c.mapped) {
      EXPECT_GE(took, std::chrono::milliseconds(kLimitMs));
      EXPECT_LT(took, std::chrono::milliseconds(kLimitMs + 2000));
      EXPECT_GE(manager->Requests(), kLimitMs / kAgainMs - 1);
    }
    XCloseDisplay(d);
  }
}
