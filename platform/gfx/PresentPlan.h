#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/PixelBox.h"

// What each buffer that frames are drawn into or shown from holds, and at which size: the window's
// back buffer, the off-screen target and the scaled picture in the window. The steps that change
// them (made, resized, spoilt, drawn, shown, copied) and what a present does, decided from them
// (swap, copy the changed boxes of the window's back buffer into the window, show the back buffer
// again, wait for the refresh instead of showing anything, and, scaled, scale the picture into the
// window whole or only about the boxes that changed), are pure steps; GlTargets acts on their
// answers.
namespace plat::gfx {

// What a swap was found to do with the window's back buffer.
enum class SwapFinding : uint8_t { kUnknown, kKept, kLost };

// What the window's back buffer waits to show until the next frame starts.
enum class PendingShow : uint8_t { kNone, kSwap, kCopy };
// A show of the window's back buffer: a swap, or its boxes (window pixels, rows top down) copied.
struct Showing {
  PendingShow show = PendingShow::kNone;
  std::vector<PixelBox> boxes;
};

// The window's back buffer.
struct WindowRecord {
  // What a swap does to it, as the last probe that found anything found at the drawable size
  // foundW x foundH; anySize: given rather than probed, at every size.
  SwapFinding swap = SwapFinding::kUnknown;
  int foundW = 0, foundH = 0;
  bool anySize = false;
  bool holds = false;            // the last frame drawn straight into it
  int frameW = 0, frameH = 0;    // the drawable size at the last frame held in it
  bool stale = true;             // the window may not show what it holds
  PendingShow pending = PendingShow::kNone;
  std::vector<PixelBox> pendingBoxes;  // window pixels, rows top down, of a pending copy
  bool shownSincePresent = false;      // a pending show went out since the last present
};
// The off-screen target, of the picture's size.
struct TargetRecord {
  bool made = false;   // it has its storage (given back between uses, made again black)
  bool holds = false;  // the last frame's picture
};
// The scaled picture in the window's back buffer.
struct ScaledRecord {
  bool holds = false;  // the last scaled picture
  int w = 0, h = 0;    // at this window size
};

// What the window and the targets hold between presents, and what the device found it can rely on.
struct PresentState {
  // Found once.
  bool paced = true;             // presents wait for the display; unpaced, every present is whole
  bool comparesPictures = false; // a scaled picture is read back and compared (a renderer on the CPU)
  bool copiesBoxes = false;      // boxes of the window's back buffer can be copied into the window
  // Of the frames.
  bool frameOpen = false;        // a clear or draw since the last present
  bool direct = false;           // this frame (or the last one) is drawn into the window itself
  WindowRecord window;
  TargetRecord target;
  ScaledRecord scaled;
};

// ---- the window's back buffer through a swap

// Whether a swap keeps the window's back buffer: so found (at a new size, until it is probed there
// before the next frame is drawn, what was found at the last one).
bool SwapKeeps(const WindowRecord& w);
// Whether the swap is to be probed before a frame is drawn at this drawable size: nothing found
// yet, or found at another size (a probe there that a resize spoilt found nothing).
bool ProbeWanted(const WindowRecord& w, int ww, int wh);
// The centre of the window's back buffer read back after a step of the probe.
struct ProbeRead {
  uint8_t r = 0, g = 0, b = 0;
};
constexpr int kMostProbeSteps = 4;
// The probe's steps so far: step k cleared the back buffer to (0, 0, k/255), swapped and read it
// back (reads[k - 1]). Kept where two steps in a row read their own colour; lost where one reads
// another (an older frame, or anything); black, what a back buffer made again at a new size holds,
// says nothing. kUnknown: another step is wanted (kMostProbeSteps at most; then lost).
SwapFinding JudgeProbe(const std::vector<ProbeRead>& reads);
// What a probe finds where the drawable's size changed while it ran: a kept back buffer was seen,
// anything else may be the resize's doing (unknown: probed again).
SwapFinding ProbeFinding(SwapFinding judged, bool resized);
// The probe ran at this drawable size: a finding is recorded (unknown leaves the last one, and the
// probe is made again at the next frame), and the window's back buffer holds the probe's black,
// which the window shows.
void Probed(PresentState& s, SwapFinding found, int ww, int wh);
// The finding given instead of probed, for every size.
void SwapGiven(PresentState& s, bool kept);

// ---- the steps between presents

// The window may no longer show what its back buffer holds (exposed, moved, resized, minimised and
// restored, a focus change).
void Spoilt(PresentState& s);
// The show left pending goes out now: the copy of its boxes where the window still has the size it
// had at the frame, else a swap of the whole back buffer (kNone: nothing pending).
Showing TakePending(PresentState& s, int ww, int wh);
// A show went out (not kNone) since the last present.
void Shown(PresentState& s, const Showing& a);
// The first clear or draw after a present.
void FrameOpened(PresentState& s);

// What the off-screen target is to undergo.
struct TargetAct {
  bool giveBack = false;  // its storage given back
  bool make = false;      // made (again, black)
};
// A frame's target chosen: the window itself (the off-screen target given back) or the off-screen
// target (made where it has no storage).
TargetAct Chosen(PresentState& s, bool window);
// The off-screen target made (black) or given back.
void TargetMade(PresentState& s);
void TargetGivenBack(PresentState& s);
// The device reset, its picture resized or not: nothing is drawn into the window, the target that
// does not hold the last picture is given back, the one that does is made again at a new size.
// The pending show went out first (TakePending).
TargetAct DeviceReset(PresentState& s, bool sizeChanged);
// A held frame is drawn at this drawable size, into the window where it fits: whether the window's
// back buffer holds the last frame's picture to draw over (never where it does not fit; the
// off-screen target's record says whether it does). Before Chosen.
bool WindowHoldsLastFrame(PresentState& s, bool fits, int ww, int wh);
// Whether a read-back reads the window's back buffer (the frame is there, or still to be shown, or
// kept since), not the off-screen target.
bool ReadsWindow(const PresentState& s);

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
    kWait,       // nothing new: a show still pending goes out (first), else the refresh may be waited for
  };
  enum class Scale : uint8_t { kNone, kWhole, kBoxes };
  Show show = Show::kNothing;
  Showing first;                // the show left pending by the last present, sent before anything
  bool waits = false;           // kWait: the refresh is waited for in place of a swap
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
// What the window and the targets hold once the plan was carried out (shown, copied): the frame is
// the last one, the window shows it (or will, with a show left pending), and a show pending before
// went out.
void AfterPresent(PresentState& s, const PresentPlan& p, const PresentFrame& f);

}  // namespace plat::gfx
