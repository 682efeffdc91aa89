/*
 * Decides whether frames are held and whether a held one is redrawn whole or only within merged
 * boxes of change.
 */
#include "platform/gfx/FramePlan.h"

#include <utility>

namespace plat::gfx {

bool HoldsFrames(bool windowFits, bool backBufferKept) { return !windowFits || backBufferKept; }

FramePlan PlanFrame(const std::vector<FrameCommand>& last, const std::vector<FrameCommand>& now,
                    const PixelBox& all, bool pictureKept, bool wholeFrames) {
  FramePlan plan;
  plan.pixels = static_cast<uint64_t>(all.Area());
  if (last.empty() || wholeFrames || !pictureKept) return plan;
  std::vector<PixelBox> boxes = MergeBoxes(UnsharedBoxes(last, now), kMostBoxes, all.Area() / 128);
  int64_t area = 0;
  for (const PixelBox& b : boxes) area += b.Area();
  // In integers, so the limit is exact: of 100000 pixels, 60000 still go as boxes, 60001 redraw
  // the whole.
  if (area * 10 > all.Area() * 6) return plan;
  plan.whole = false;
  plan.boxes = std::move(boxes);
  plan.pixels = static_cast<uint64_t>(area);
  return plan;
}

}  // namespace plat::gfx
