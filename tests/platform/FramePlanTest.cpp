#include "platform/gfx/FramePlan.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plat::gfx;

// What Present draws of a held frame: only the boxes where it differs from the last frame, over
// the last picture when that is kept and the boxes are small; else the whole picture.
TEST(FramePlan, PresentDrawsTheChangedBoxesOnlyOverAKeptPictureAndWhenTheyAreSmall) {
  const PixelBox all{0, 0, 99, 99};
  const FrameCommand back{1, all}, a{2, {10, 10, 19, 19}}, moved{3, {12, 10, 21, 19}}, big{4, {0, 0, 99, 69}};
  struct Case {
    const char* name;
    std::vector<FrameCommand> last, now;
    bool kept, wholeFrames;
    bool whole;
    uint64_t pixels;
  } cases[] = {
      {"the same frame", {back, a}, {back, a}, true, false, false, 0},
      {"a sprite moved: the union of its two boxes", {back, a}, {back, moved}, true, false, false, 12 * 10},
      {"no last frame", {}, {back, a}, true, false, true, 100 * 100},
      {"the last picture is not kept", {back, a}, {back, moved}, false, false, true, 100 * 100},
      {"whole frames asked for", {back, a}, {back, moved}, true, true, true, 100 * 100},
      {"a change over more than 60 % of the picture", {back, a}, {back, a, big}, true, false, true, 100 * 100},
  };
  for (const Case& c : cases) {
    const FramePlan plan = PlanFrame(c.last, c.now, all, c.kept, c.wholeFrames);
    EXPECT_EQ(plan.whole, c.whole) << c.name;
    EXPECT_EQ(plan.pixels, c.pixels) << c.name;
    if (plan.whole) {
      EXPECT_TRUE(plan.boxes.empty()) << c.name;
    }
  }
}
