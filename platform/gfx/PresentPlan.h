#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/PixelBox.h"

// What a present does, decided from what the window and the targets hold: swap, copy the changed
// boxes of the window's back buffer into the window, show the back buffer again, wait for the
// refresh instead of showing anything, and (scaled) scale the picture into the window whole or
// only about the boxes that changed. Pure steps; GlTargets acts on their answer.
namespace plat::gfx {

// What the window's back buffer waits to show until the next frame starts.
enum class PendingShow : uint8_t { kNone, kSwap, kCopy };

// What the window and the targets hold between presents, and what the device found it can rely on.
struct PresentState {
  // Found once.
  bool paced = true;             // presents wait for the display; unpaced, every present is whole
  bool swapKeeps = false;        // a swap keeps the window's back buffer
  bool comparesPictures = false; // a scaled picture is read back and compared (a renderer on the CPU)
  bool copiesBoxes = false;      // boxes of the window's back buffer can be copied into the window
  // Of the frames.
  bool frameOpen = false;        // a clear or draw since the last present
  bool direct = false;           // this frame (or the last one) is drawn into the window itself
  bool targetKept = false;       // the off-screen target holds the last frame's picture
  bool windowHolds = false;      // the window's back buffer holds the last frame drawn into it
  int heldW = 0, heldH = 0;      // the window's size at that frame
  bool scaledHeld = false;       // the window's back buffer holds the last scaled picture
  int scaledW = 0, scaledH = 0;  // at this window size
  // Of the window.
  bool stale = true;             // the window may not show what its back buffer holds
  PendingShow pending = PendingShow::kNone;
  std::vector<PixelBox> pendingBoxes;  // window pixels, rows top down, of a pending copy
  bool shownSincePresent = false;      // a pending show went out since the last present
};

// What this present brings.
struct PresentFrame {
  uint32_t pictureW = 0, pictureH = 0;
  int windowW = 0, windowH = 0;  // the window's drawable size
  // The boxes of the picture drawn this frame over the last frame's picture; null: all of it.
  const std::vector<PixelBox>* changed = nullptr;
  bool targetMade = false;       // the off-screen target was made again (black) for this present
  // The boxes where the picture read back differs from the last one compared (PictureDiff);
  // null: not compared, or no picture was kept to compare with.
  const std::vector<PixelBox>* differing = nullptr;
};

// Where a picture lies in the window, scaled with its aspect kept: window pixels, rows top down.
struct PictureView {
  PixelBox box;
  bool nearest = false;  // one window pixel a picture pixel: sampled without filtering
};
PictureView ViewOf(uint32_t w, uint32_t h, int windowW, int windowH);

// The window pixels (rows top down) that a linear-filtered scale of the picture (w x h) into the
// window box `view` reads any pixel of the picture box `b` for, a pixel more on every side,
// within `view`.
PixelBox ScaledBox(const PixelBox& b, uint32_t w, uint32_t h, const PixelBox& view);

struct PresentPlan {
  enum class Show : uint8_t {
    kNothing,    // the window has no size: nothing is sent
    kSwap,       // swapped now
    kSwapLater,  // swapped when the next frame starts (the renderer works on it meanwhile)
    kCopy,       // the boxes copied into the window now, at the refresh a swap would wait for
    kCopyLater,  // the boxes copied when the next frame starts
    kShowAgain,  // nothing new, but the window was spoilt: the back buffer is swapped at once
    kWait,       // nothing new: a show still pending goes out, else the refresh is waited for
  };
  enum class Scale : uint8_t { kNone, kWhole, kBoxes };
  Show show = Show::kNothing;
  Scale scale = Scale::kNone;
  bool clearBars = false;       // the black about a scaled picture is drawn again
  PictureView view;             // of a scaled picture
  std::vector<PixelBox> boxes;   // window pixels, rows top down, scaled again (kBoxes)
  std::vector<PixelBox> copies;  // window pixels, rows top down, copied (kCopy, kCopyLater)
};

// Copying boxes pays only while they leave most of the window out.
constexpr int kCopiedShareMost = 2;  // at most 1/2 of the window's pixels
// Each box copied is a request the X server answers: boxes are joined wherever that adds fewer
// pixels than a request costs, and into this many at most.
constexpr size_t kMostCopies = 8;
constexpr int64_t kCopyRequestPixels = 16384;

// Whether a scaled present reads the picture back first to compare it (PictureDiff), and within
// which boxes of it (null: all of it).
struct Comparison {
  bool wanted = false;
  const std::vector<PixelBox>* within = nullptr;
};
Comparison CompareFirst(const PresentState& s, const PresentFrame& f);

PresentPlan PlanPresent(const PresentState& s, const PresentFrame& f);
// What the window and the targets hold once the plan was carried out: the frame is the last one,
// the window shows it (or will, with a show left pending), and a show pending before went out.
void AfterPresent(PresentState& s, const PresentPlan& p, const PresentFrame& f);

}  // namespace plat::gfx
