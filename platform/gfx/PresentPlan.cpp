#include "platform/gfx/PresentPlan.h"

#include <cmath>

#include "platform/gfx/FrameDamage.h"

namespace plat::gfx {

namespace {

// Nothing new to show: the frame changed nothing, or no frame was drawn since the last present
// and what it was drawn into still holds it. Unpaced runs (whole-program tests that count frames)
// show every frame whole, as the time they take is what those tests were written against.
bool Unchanged(const PresentState& s, const PresentFrame& f) {
  if (!s.paced) return false;
  if (s.frameOpen) return f.changed && f.changed->empty();
  return s.direct ? s.windowHolds : s.targetKept;
}

// The picture's boxes that a scaled present may scale again alone; null: all of it.
const std::vector<PixelBox>* ScaledChanged(const PresentState& s, const PresentFrame& f) {
  return s.paced && !f.targetMade ? f.changed : nullptr;
}

// The window's back buffer holds the last scaled picture at this size: only what changed is
// scaled again, and the bars about it stay.
bool ScaledHeld(const PresentState& s, const PresentFrame& f) {
  return s.scaledHeld && !s.stale && f.windowW == s.scaledW && f.windowH == s.scaledH;
}

// The boxes to copy into the window where it shows its back buffer but where `changed` changed,
// and copying them costs less than a swap of the whole window; else none.
std::vector<PixelBox> Copies(const PresentState& s, const std::vector<PixelBox>& changed, int ww, int wh) {
  if (!s.copiesBoxes || !s.swapKeeps || !s.paced || s.stale || changed.empty()) return {};
  std::vector<PixelBox> copies = MergeBoxes(changed, kMostCopies, kCopyRequestPixels);
  int64_t pixels = 0;
  for (const PixelBox& b : copies) pixels += b.Area();
  if (pixels * kCopiedShareMost > int64_t{ww} * wh) copies.clear();
  return copies;
}

}  // namespace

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
  if (s.direct || !s.comparesPictures || !s.paced || !s.swapKeeps) return c;
  if ((Unchanged(s, f) && !s.stale) || f.windowW <= 0 || f.windowH <= 0) return c;
  c.wanted = true;
  // Where the window holds the last picture, only about the boxes drawn again; else all of it,
  // so that the picture kept for the next comparison is the whole one.
  c.within = ScaledHeld(s, f) ? ScaledChanged(s, f) : nullptr;
  return c;
}

PresentPlan PlanPresent(const PresentState& s, const PresentFrame& f) {
  using Show = PresentPlan::Show;
  PresentPlan p;
  const bool unchanged = Unchanged(s, f);
  if (s.direct) {
    // The window's back buffer holds the frame; a changed one is shown when the next frame starts.
    if (unchanged) {
      p.show = s.stale ? Show::kShowAgain : Show::kWait;
    } else {
      // The window is the picture's size: its boxes are the window's.
      if (s.frameOpen && f.changed) p.copies = Copies(s, *f.changed, f.windowW, f.windowH);
      p.show = p.copies.empty() ? Show::kSwapLater : Show::kCopyLater;
    }
    return p;
  }
  if (unchanged && !s.stale) {
    p.show = Show::kWait;
    return p;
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
    return p;
  }
  p.scale = PresentPlan::Scale::kBoxes;
  p.copies = Copies(s, p.boxes, f.windowW, f.windowH);
  p.show = p.copies.empty() ? Show::kSwap : Show::kCopy;
  return p;
}

void AfterPresent(PresentState& s, const PresentPlan& p, const PresentFrame& f) {
  using Show = PresentPlan::Show;
  if (s.frameOpen) {
    s.targetKept = !s.direct;
    s.windowHolds = s.direct && s.swapKeeps;
  }
  s.frameOpen = false;
  if (!s.direct && s.stale) s.scaledHeld = false;
  if (p.scale != PresentPlan::Scale::kNone) {
    s.scaledHeld = s.swapKeeps;
    s.scaledW = f.windowW, s.scaledH = f.windowH;
  }
  s.stale = false;
  s.pendingBoxes.clear();
  s.pending = PendingShow::kNone;
  if (p.show == Show::kSwapLater) s.pending = PendingShow::kSwap;
  if (p.show == Show::kCopyLater) {
    s.pending = PendingShow::kCopy;
    s.pendingBoxes = p.copies;
  }
  s.shownSincePresent = false;
}

}  // namespace plat::gfx
