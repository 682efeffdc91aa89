#include "platform/gfx/PresentPlan.h"

#include <cmath>
#include <utility>

#include "platform/gfx/FrameDamage.h"

namespace plat::gfx {

namespace {

// Nothing new to show: the frame changed nothing, or no frame was drawn since the last present
// and what it was drawn into still holds it. Unpaced runs (whole-program tests that count frames)
// show every frame whole, as the time they take is what those tests were written against.
bool Unchanged(const PresentState& s, const PresentFrame& f) {
  if (!s.paced) return false;
  if (s.frameOpen) return f.changed && f.changed->empty();
  return s.direct ? s.window.holds : s.target.holds;
}

// The picture's boxes that a scaled present may scale again alone; null: all of it.
const std::vector<PixelBox>* ScaledChanged(const PresentState& s, const PresentFrame& f) {
  return s.paced && !f.targetMade ? f.changed : nullptr;
}

// The window's back buffer holds the last scaled picture at this size: only what changed is
// scaled again, and the bars about it stay.
bool ScaledHeld(const PresentState& s, const PresentFrame& f) {
  return s.scaled.holds && !s.window.stale && f.windowW == s.scaled.w && f.windowH == s.scaled.h;
}

// The boxes to copy into the window where it shows its back buffer but where `changed` changed,
// and copying them costs less than a swap of the whole window; else none.
std::vector<PixelBox> Copies(const PresentState& s, const std::vector<PixelBox>& changed, int ww, int wh) {
  if (!s.copiesBoxes || !SwapKeeps(s.window) || !s.paced || s.window.stale || changed.empty()) return {};
  std::vector<PixelBox> copies = MergeBoxes(changed, kMostCopies, kCopyRequestPixels);
  int64_t pixels = 0;
  for (const PixelBox& b : copies) pixels += b.Area();
  if (pixels * kCopiedShareMost > int64_t{ww} * wh) copies.clear();
  return copies;
}

// The pending show as it goes out at this window size.
Showing PendingAt(const WindowRecord& w, int ww, int wh) {
  Showing a;
  a.show = w.pending;
  // The boxes are of the window as it was at the frame (frameW x frameH): resized since, it is
  // swapped whole.
  if (a.show == PendingShow::kCopy) {
    if (ww == w.frameW && wh == w.frameH)
      a.boxes = w.pendingBoxes;
    else
      a.show = PendingShow::kSwap;
  }
  return a;
}

bool Black(const ProbeRead& r) { return r.r == 0 && r.g == 0 && r.b == 0; }

}  // namespace

bool SwapKeeps(const WindowRecord& w) { return w.swap == SwapFinding::kKept; }

bool ProbeWanted(const WindowRecord& w, int ww, int wh) {
  if (w.anySize || ww <= 0 || wh <= 0) return false;
  return w.swap == SwapFinding::kUnknown || ww != w.foundW || wh != w.foundH;
}

SwapFinding JudgeProbe(const std::vector<ProbeRead>& reads) {
  int own = 0;  // steps in a row that read their own colour
  for (size_t i = 0; i < reads.size(); ++i) {
    const ProbeRead& r = reads[i];
    if (r.r == 0 && r.g == 0 && r.b == i + 1) {
      if (++own == 2) return SwapFinding::kKept;
    } else if (Black(r)) {
      own = 0;
    } else {
      return SwapFinding::kLost;
    }
  }
  return reads.size() >= static_cast<size_t>(kMostProbeSteps) ? SwapFinding::kLost : SwapFinding::kUnknown;
}

SwapFinding ProbeFinding(SwapFinding judged, bool resized) {
  return resized && judged != SwapFinding::kKept ? SwapFinding::kUnknown : judged;
}

void Probed(PresentState& s, SwapFinding found, int ww, int wh) {
  if (found != SwapFinding::kUnknown) {
    s.window.swap = found;
    s.window.foundW = ww, s.window.foundH = wh;
    s.window.anySize = false;
  }
  s.window.holds = false;
  s.scaled.holds = false;
  s.window.stale = true;
}

void SwapGiven(PresentState& s, bool kept) {
  s.window.swap = kept ? SwapFinding::kKept : SwapFinding::kLost;
  s.window.anySize = true;
}

void Spoilt(PresentState& s) { s.window.stale = true; }

Showing TakePending(PresentState& s, int ww, int wh) {
  Showing a = PendingAt(s.window, ww, wh);
  s.window.pending = PendingShow::kNone;
  s.window.pendingBoxes.clear();
  return a;
}

void Shown(PresentState& s, const Showing& a) {
  if (a.show != PendingShow::kNone) s.window.shownSincePresent = true;
}

void FrameOpened(PresentState& s) { s.frameOpen = true; }

TargetAct Chosen(PresentState& s, bool window) {
  TargetAct a;
  s.direct = window;
  if (window) {
    s.scaled.holds = false;
    a.giveBack = s.target.made;
  } else {
    s.window.holds = false;
    a.make = !s.target.made;
  }
  return a;
}

void TargetMade(PresentState& s) { s.target.made = true, s.target.holds = false; }

void TargetGivenBack(PresentState& s) { s.target.made = false, s.target.holds = false; }

TargetAct DeviceReset(PresentState& s, bool sizeChanged) {
  TargetAct a;
  s.direct = false;
  s.scaled.holds = false;
  s.frameOpen = false;
  s.window.holds = false;
  s.window.stale = true;
  // A target that does not hold the last picture is given back, to be made again black.
  a.giveBack = s.target.made && !s.target.holds;
  a.make = s.target.made && !a.giveBack && sizeChanged;
  return a;
}

bool WindowHoldsLastFrame(PresentState& s, bool fits, int ww, int wh) {
  // The window's back buffer is made anew when the window's size changes.
  const bool holds = fits && s.window.holds && ww == s.window.frameW && wh == s.window.frameH;
  s.window.frameW = ww, s.window.frameH = wh;
  return holds;
}

bool ReadsWindow(const PresentState& s) {
  return s.direct && (s.frameOpen || s.window.pending != PendingShow::kNone || s.window.holds);
}

PictureView ViewOf(uint32_t w, uint32_t h, int windowW, int windowH) {
  const double bw = w, bh = h;
  const double scale = std::fmin(windowW / bw, windowH / bh);
  int dw = static_cast<int>(std::lround(bw * scale)), dh = static_cast<int>(std::lround(bh * scale));
  dw = dw < 1 ? 1 : dw;
  dh = dh < 1 ? 1 : dh;
  // Centred in GL's rows, which run bottom up: the odd pixel of the bars goes right and above.
  const int vx = (windowW - dw) / 2, vy = (windowH - dh) / 2;
  PictureView v;
  v.box = {vx, windowH - vy - dh, vx + dw - 1, windowH - vy - 1};
  v.nearest = dw == static_cast<int>(w) && dh == static_cast<int>(h);
  return v;
}

PixelBox ScaledBox(const PixelBox& b, uint32_t w, uint32_t h, const PixelBox& view) {
  const int vw = view.x1 - view.x0 + 1, vh = view.y1 - view.y0 + 1;
  // A window pixel's centre samples the picture at (centre / scale - 1/2): the linear filter
  // reads the two texels about that point, so it reads texel x from the window pixels whose
  // centres lie within (x - 1/2, x + 3/2) times the scale; one pixel more for rounding.
  auto span = [](int lo, int hi, uint32_t picture, int window, int& out0, int& out1) {
    const double s = static_cast<double>(window) / picture;
    out0 = static_cast<int>(std::ceil((lo - 0.5) * s - 0.5)) - 1;
    out1 = static_cast<int>(std::ceil((hi + 1.5) * s - 0.5));  // past the last such pixel: one more
  };
  PixelBox r;
  span(b.x0, b.x1, w, vw, r.x0, r.x1);
  span(b.y0, b.y1, h, vh, r.y0, r.y1);
  r = {r.x0 + view.x0, r.y0 + view.y0, r.x1 + view.x0, r.y1 + view.y0};
  return b.Empty() ? PixelBox{} : r.Intersect(view);
}

Comparison CompareFirst(const PresentState& s, const PresentFrame& f) {
  Comparison c;
  if (s.direct || !s.comparesPictures || !s.paced || !SwapKeeps(s.window)) return c;
  if ((Unchanged(s, f) && !s.window.stale) || f.windowW <= 0 || f.windowH <= 0) return c;
  c.wanted = true;
  // Where the window holds the last picture, only about the boxes drawn again; else all of it,
  // so that the picture kept for the next comparison is the whole one.
  c.within = ScaledHeld(s, f) ? ScaledChanged(s, f) : nullptr;
  return c;
}

namespace {

// What a plan that shows later, shows again or waits does with the show the last present left
// pending: it goes out first (shown again, the whole back buffer is swapped once); waiting, the
// refresh is waited for only where nothing went out since the last present.
PresentPlan Finished(const PresentState& s, const PresentFrame& f, PresentPlan& p) {
  using Show = PresentPlan::Show;
  const bool pending = s.window.pending != PendingShow::kNone;
  switch (p.show) {
    case Show::kSwapLater:
    case Show::kCopyLater: p.first = PendingAt(s.window, f.windowW, f.windowH); break;
    case Show::kWait:
      if (pending)
        p.first = PendingAt(s.window, f.windowW, f.windowH);
      else
        p.waits = !s.window.shownSincePresent && s.paced;
      break;
    default: break;
  }
  return std::move(p);
}

}  // namespace

PresentPlan PlanPresent(const PresentState& s, const PresentFrame& f) {
  using Show = PresentPlan::Show;
  PresentPlan p;
  const bool unchanged = Unchanged(s, f);
  if (s.direct) {
    // The window's back buffer holds the frame; a changed one is shown when the next frame starts.
    if (unchanged) {
      p.show = s.window.stale ? Show::kShowAgain : Show::kWait;
    } else {
      // The window is the picture's size: its boxes are the window's.
      if (s.frameOpen && f.changed) p.copies = Copies(s, *f.changed, f.windowW, f.windowH);
      p.show = p.copies.empty() ? Show::kSwapLater : Show::kCopyLater;
    }
    return Finished(s, f, p);
  }
  if (unchanged && !s.window.stale) {
    p.show = Show::kWait;
    return Finished(s, f, p);
  }
  if (f.windowW <= 0 || f.windowH <= 0) return p;
  const bool held = ScaledHeld(s, f);
  const std::vector<PixelBox>* changed = held ? ScaledChanged(s, f) : nullptr;
  if (held && f.differing) changed = f.differing;
  p.view = ViewOf(f.pictureW, f.pictureH, f.windowW, f.windowH);
  p.clearBars = !held;
  if (!changed) {
    p.scale = PresentPlan::Scale::kWhole;
    p.show = Show::kSwap;
    return p;
  }
  const PixelBox& v = p.view.box;
  for (const PixelBox& b : *changed) {
    const PixelBox r = p.view.nearest ? PixelBox{b.x0 + v.x0, b.y0 + v.y0, b.x1 + v.x0, b.y1 + v.y0}.Intersect(v)
                                      : ScaledBox(b, f.pictureW, f.pictureH, v);
    if (!r.Empty()) p.boxes.push_back(r);
  }
  if (p.boxes.empty()) {
    p.show = Show::kWait;  // nothing to scale again, nothing new to show
    return Finished(s, f, p);
  }
  p.scale = PresentPlan::Scale::kBoxes;
  p.copies = Copies(s, p.boxes, f.windowW, f.windowH);
  p.show = p.copies.empty() ? Show::kSwap : Show::kCopy;
  return p;
}

void AfterPresent(PresentState& s, const PresentPlan& p, const PresentFrame& f) {
  using Show = PresentPlan::Show;
  const bool keeps = SwapKeeps(s.window);
  if (s.frameOpen) {
    s.target.holds = !s.direct;
    s.window.holds = s.direct && keeps;
  }
  s.frameOpen = false;
  if (!s.direct && s.window.stale) s.scaled.holds = false;
  if (p.scale != PresentPlan::Scale::kNone) {
    s.scaled.holds = keeps;
    s.scaled.w = f.windowW, s.scaled.h = f.windowH;
  }
  WindowRecord& w = s.window;
  w.stale = false;
  w.pendingBoxes.clear();
  w.pending = PendingShow::kNone;
  if (p.show == Show::kSwapLater) w.pending = PendingShow::kSwap;
  if (p.show == Show::kCopyLater) {
    w.pending = PendingShow::kCopy;
    w.pendingBoxes = p.copies;
  }
  w.shownSincePresent = false;
}

}  // namespace plat::gfx
