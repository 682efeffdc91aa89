#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/FrameDamage.h"
#include "platform/gfx/PixelBox.h"

// Whether a frame is held, and what Present draws of a held frame.
namespace plat::gfx {

// Whether a frame's commands are held and matched against the last frame's: only where the
// picture they are drawn over is kept, so that the boxes where it changed can be drawn over it.
// Where the window fits, a frame goes into the window's back buffer, which must keep its pixels
// through the swap; where the window is scaled, the off-screen target always keeps them. Drawing
// the boxes alone issues only the draws that meet them.
bool HoldsFrames(bool windowFits, bool backBufferKept);

// What Present draws of a held frame.
struct FramePlan {
  bool whole = true;               // every command over the whole picture
  std::vector<PixelBox> boxes;    // else only within these
  uint64_t pixels = 0;             // picture pixels drawn
};
constexpr size_t kMostBoxes = 12;
// The boxes where `now` differs from `last` (at most kMostBoxes; a join may add 1/128 of the
// picture), drawn over the last picture when that is kept and they cover at most 60 % of it;
// otherwise, or with no last frame or wholeFrames, the whole picture.
FramePlan PlanFrame(const std::vector<FrameCommand>& last, const std::vector<FrameCommand>& now,
                    const PixelBox& all, bool pictureKept, bool wholeFrames);

}  // namespace plat::gfx
