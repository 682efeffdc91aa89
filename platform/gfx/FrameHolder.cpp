#include "platform/gfx/FrameHolder.h"

#include <algorithm>
#include <array>

namespace plat::gfx {

void FrameHolder::Open(bool hold) {
  now_.clear();
  held_.clear();
  snaps_.Clear();
  holding_ = matching_ = hold;
}

bool FrameHolder::Clear(uint32_t color, const PixelBox& all) {
  if (matching_) {
    const uint32_t key[2] = {1, color};
    now_.push_back({HashBytes(0, key, sizeof key), all});
  }
  if (!holding_) return false;
  HeldDraw cleared;
  cleared.box = all;
  held_.push_back({true, color, 0, cleared});
  return true;
}

bool FrameHolder::Draw(const HeldDraw& draw) {
  if (matching_) now_.push_back({draw.signature, draw.box});
  if (!holding_) return false;
  held_.push_back({false, 0, snaps_.Take(), draw});
  HeldDraw& held = held_.back().draw;
  held.opaque = draw.opaque.Intersect(draw.box);
  std::copy(std::begin(st_.textures), std::end(st_.textures), held.textures);
  return true;
}

bool FrameHolder::IssueHeldNow(const PixelBox& all) {
  if (!holding_) return false;
  holding_ = false;
  Replay(all, nullptr);
  return true;
}

bool FrameHolder::Samples(const TextureImpl* t) const {
  if (!holding_ || !t) return false;
  for (const Held& h : held_)
    if (!h.clear && std::find(std::begin(h.draw.textures), std::end(h.draw.textures), t) != std::end(h.draw.textures))
      return true;
  return false;
}

FramePlan FrameHolder::IssueFrame(const PixelBox& all, bool pictureKept, bool wholeFrames) {
  holding_ = false;
  FramePlan plan = PlanFrame(last_, now_, all, pictureKept, wholeFrames);
  Replay(all, plan.whole ? nullptr : &plan.boxes);
  return plan;
}

void FrameHolder::Close() {
  last_.swap(now_);
  now_.clear();
  holding_ = false;
}

void FrameHolder::Restore(const Snap& s) {
  snaps_.Restore(s);
  issuer_.StatesRestored();  // every restore is applied anew
}

// Issues the held commands, whole or only within each box, and returns to the device's state.
void FrameHolder::Replay(const PixelBox& all, const std::vector<PixelBox>* boxes) {
  if (held_.empty()) return;
  const Snap live = snaps_.Capture();
  size_t restored = ~size_t{0};
  auto run = [&](const Held& h, std::optional<PixelBox> clip) {
    if (h.clear) {
      issuer_.IssueClear(h.color, clip);
      return;
    }
    if (h.snap != restored) {
      Restore(snaps_[h.snap]);
      restored = h.snap;
    }
    std::copy(std::begin(h.draw.textures), std::end(h.draw.textures), st_.textures.begin());
    issuer_.IssueDraw(h.draw, clip);
  };
  FindOpaqueRegions();
  if (!boxes) {
    IssueWithin(all, false, 0, 0, run);
  } else {
    for (const PixelBox& b : *boxes) IssueWithin(b, true, 0, 0, run);
  }
  Restore(live);
  held_.clear();
}

namespace {

// The largest rectangle two boxes side by side cover together (touching or overlapping, over the
// rows, or the columns, that both hold), when it is larger than each.
bool TileTogether(const PixelBox& a, const PixelBox& b, PixelBox& joined) {
  const bool rows = a.x0 <= b.x1 + 1 && b.x0 <= a.x1 + 1 && a.y0 <= b.y1 && b.y0 <= a.y1;
  const bool cols = a.y0 <= b.y1 + 1 && b.y0 <= a.y1 + 1 && a.x0 <= b.x1 && b.x0 <= a.x1;
  int64_t best = std::max(a.Area(), b.Area());
  bool found = false;
  if (rows) {
    const PixelBox r{std::min(a.x0, b.x0), std::max(a.y0, b.y0), std::max(a.x1, b.x1), std::min(a.y1, b.y1)};
    if (r.Area() > best) joined = r, best = r.Area(), found = true;
  }
  if (cols) {
    const PixelBox c{std::max(a.x0, b.x0), std::min(a.y0, b.y0), std::min(a.x1, b.x1), std::max(a.y1, b.y1)};
    if (c.Area() > best) joined = c, found = true;
  }
  return found;
}

}  // namespace

// The opaque quads of the held commands, and the rectangles that quads drawn one after another
// side by side cover, each set by the commands from its first quad on: those large enough to cut
// about. A run of quads that join grows one region; when it ends, it is joined with the regions of
// the runs before it (the rows of a panel drawn row by row).
void FrameHolder::FindOpaqueRegions() {
  regions_.clear();
  std::vector<OpaqueRegion> closed;  // of the last runs, newest last
  auto keep = [&](const OpaqueRegion& r) {
    if (r.rect.Area() >= kLeastHidden && regions_.size() < kMostRegions) regions_.push_back(r);
  };
  auto close = [&](const OpaqueRegion& run) {
    keep(run);
    OpaqueRegion joined = run;
    for (size_t e = closed.size(); e-- > 0;) {
      PixelBox j;
      if (!TileTogether(closed[e].rect, joined.rect, j)) continue;
      joined = {j, std::min(closed[e].first, joined.first)};
      keep(joined);
    }
    closed.push_back(run);
    if (!(joined.rect == run.rect)) closed.push_back(joined);
    if (closed.size() > kRecent) closed.erase(closed.begin(), closed.end() - kRecent);
  };
  OpaqueRegion run{{}, 0};
  for (size_t i = 0; i < held_.size(); ++i) {
    const PixelBox& o = held_[i].draw.opaque;
    if (o.Area() < kLeastPiece) continue;
    PixelBox j;
    if (!run.rect.Empty() && TileTogether(run.rect, o, j)) {
      run.rect = j;
      continue;
    }
    if (!run.rect.Empty()) close(run);
    run = {o, i};
  }
  if (!run.rect.Empty()) close(run);
}

// The held commands from `from` on that meet the box, within it (or unclipped for the whole
// picture). Where an opaque region covers enough of it, the commands before the region are issued
// only around it, and those from it on within it: of the regions that hide most of the box, the
// one whose cut saves most.
template <class Run>
void FrameHolder::IssueWithin(const PixelBox& box, bool clip, int depth, size_t from, const Run& run) {
  size_t last = held_.size();
  PixelBox hidden;
  if (depth < kMostCuts) {
    std::pair<int64_t, size_t> tried[kRegionsTried];
    size_t n = 0;
    for (size_t r = 0; r < regions_.size(); ++r) {
      if (regions_[r].first <= from) continue;
      const int64_t area = regions_[r].rect.Intersect(box).Area();
      if (area < kLeastHidden) continue;
      if (n < kRegionsTried) {
        tried[n++] = {area, r};
      } else {
        auto* least = std::min_element(tried, tried + n);
        if (area > least->first) *least = {area, r};
      }
    }
    int64_t best = 0;
    for (size_t k = 0; k < n; ++k) {
      const OpaqueRegion& r = regions_[tried[k].second];
      const PixelBox h = r.rect.Intersect(box);
      const int64_t net = CutSaving(box, h, from, r.first);
      if (net > best) best = net, last = r.first, hidden = h;
    }
  }
  if (last == held_.size()) {
    for (size_t i = from; i < held_.size(); ++i)
      if (held_[i].draw.box.Overlaps(box)) run(held_[i], clip ? std::optional(box) : std::nullopt);
    return;
  }
  // The parts around the hidden one with every command; the hidden part from the region on.
  for (const PixelBox& b : box.Around(hidden))
    if (!b.Empty()) IssueWithin(b, true, depth + 1, from, run);
  IssueWithin(hidden, true, depth + 1, last, run);
}

// The pixels a cut of the box about `hidden` (set by the commands from `first` on) leaves undrawn
// of the commands from `from` on, less what its extra draws cost: a command is issued once in each
// part it meets.
int64_t FrameHolder::CutSaving(const PixelBox& box, const PixelBox& hidden, size_t from, size_t first) const {
  const std::array<PixelBox, 4> around = box.Around(hidden);
  int64_t saved = 0, extra = 0;
  for (size_t i = from; i < held_.size(); ++i) {
    const PixelBox& b = held_[i].draw.box;
    if (!b.Overlaps(box)) continue;
    int parts = i >= first && b.Overlaps(hidden);
    for (const PixelBox& a : around) parts += b.Overlaps(a);
    extra += parts > 1 ? parts - 1 : 0;
    if (i < first) saved += b.Intersect(hidden).Area();
  }
  return saved - kExtraDrawPixels * extra;
}

}  // namespace plat::gfx
