#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/PixelBox.h"

// What changed between two frames given as lists of drawing commands: each command is known by a
// signature of everything that decides its pixels and by the box of pixels it can change. A pixel
// outside every box of a command the two lists do not share, in the same order, is drawn alike in
// both frames.
namespace plat::gfx {

struct FrameCommand {
  uint64_t signature;
  PixelBox box;  // the pixels it can change; empty: none
};

// The boxes of the commands of `before` and of `now` left out of an order-keeping match of equal
// signatures (common runs at both ends first, then each command of `now` against the next equal
// one of `before` not far ahead).
std::vector<PixelBox> UnsharedBoxes(const std::vector<FrameCommand>& before, const std::vector<FrameCommand>& now);

// The boxes merged into at most `most` covering every pixel of them: boxes that overlap, or whose
// union adds at most `slack` pixels to the two, are joined first.
std::vector<PixelBox> MergeBoxes(std::vector<PixelBox> boxes, size_t most, int64_t slack);

// A hash of bytes, added to a running one.
uint64_t HashBytes(uint64_t h, const void* data, size_t size);

}  // namespace plat::gfx
