#include "platform/gfx/FrameHolder.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace plat::gfx {

void FrameHolder::Open(bool hold) {
  now_.clear();
  held_.clear();
  snaps_.clear();
  lightSnaps_.clear();
  holding_ = matching_ = hold;
}

bool FrameHolder::Clear(uint32_t color, const PixelBox& all) {
  if (matching_) {
    const uint32_t key[2] = {1, color};
    now_.push_back({HashBytes(0, key, sizeof key), all});
  }
  if (!holding_) return false;
  held_.push_back({true, color, 0, PT_POINTLIST, 0, 0, all, {}});
  return true;
}

bool FrameHolder::Draw(PrimitiveType type, uint32_t start, uint32_t count, uint64_t signature, const PixelBox& box,
                       const PixelBox& opaque) {
  if (matching_) now_.push_back({signature, box});
  if (!holding_) return false;
  held_.push_back({false, 0, TakeSnap(), type, start, count, box, opaque.Intersect(box)});
  return true;
}

bool FrameHolder::IssueHeldNow(const PixelBox& all) {
  if (!holding_) return false;
  holding_ = false;
  Replay(all, nullptr);
  return true;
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

namespace {

// The fields a snapshot keeps of the device's state, named once for both directions:
// copy(snapshot's field, live field).
template <class S, class Copy>
void VisitFields(S& s, const DrawState& d, Copy copy) {
  copy(s.rs, d.rs);
  copy(s.tss, d.tss);
  copy(s.textures, d.textures);
  copy(s.stream, d.stream);
  copy(s.stride, d.stride);
  copy(s.fvf, d.fvf);
  copy(s.world, d.world);
  copy(s.view, d.view);
  copy(s.projection, d.projection);
  copy(s.material, d.material);
}

// Assignment, arrays (of plain values) included.
template <class T>
void Assign(T& to, const T& from) {
  if constexpr (std::is_array_v<T>) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(&to, &from, sizeof to);
  } else {
    to = from;
  }
}

}  // namespace

void FrameHolder::Capture(Snap& s) {
  VisitFields(s, st_, [](auto& snap, const auto& live) { Assign(snap, live); });
  s.serial = st_.stateSerial;
  if (lightSnaps_.empty() || lightSnaps_.back().serial != st_.lightSerial)
    lightSnaps_.push_back({st_.lightSerial, st_.lights, st_.lightsOn});
  s.lights = lightSnaps_.size() - 1;
}

// The draws between two changes of the state share one snapshot.
size_t FrameHolder::TakeSnap() {
  if (!snaps_.empty()) {
    const Snap& l = snaps_.back();
    if (l.serial == st_.stateSerial && l.stream == st_.stream && l.stride == st_.stride &&
        std::equal(std::begin(st_.textures), std::end(st_.textures), l.textures))
      return snaps_.size() - 1;
  }
  snaps_.emplace_back();
  Capture(snaps_.back());
  return snaps_.size() - 1;
}

void FrameHolder::Restore(const Snap& s) {
  VisitFields(s, st_, [](const auto& snap, auto& live) { Assign(live, snap); });
  const LightSnap& l = lightSnaps_[s.lights];
  if (l.serial != st_.lightSerial) {
    st_.lights = l.lights;
    st_.lightsOn = l.on;
    st_.lightSerial = l.serial;
  }
  issuer_.StatesRestored();  // every restore is applied anew
}

// Issues the held commands, whole or only within each box, and returns to the device's state.
void FrameHolder::Replay(const PixelBox& all, const std::vector<PixelBox>* boxes) {
  if (held_.empty()) return;
  Snap live;
  Capture(live);
  size_t restored = ~size_t{0};
  auto run = [&](const Held& h, const PixelBox* clip) {
    if (h.clear) {
      issuer_.IssueClear(h.color, clip);
      return;
    }
    if (h.snap != restored) {
      Restore(snaps_[h.snap]);
      restored = h.snap;
    }
    issuer_.IssueDraw(h.type, h.start, h.count, clip);
  };
  if (!boxes) {
    IssueWithin(all, false, 0, run);
  } else {
    for (const PixelBox& b : *boxes) IssueWithin(b, true, 0, run);
  }
  Restore(live);
  held_.clear();
}

// The held commands that meet the box, within it (or unclipped for the whole picture). Where the
// last opaque quad covers enough of it, the commands before that quad are issued only around it.
template <class Run>
void FrameHolder::IssueWithin(const PixelBox& box, bool clip, int depth, const Run& run) {
  size_t last = held_.size();
  PixelBox hidden;
  if (depth < kMostCuts)
    for (size_t i = held_.size(); i-- > 0;) {
      hidden = held_[i].opaque.Intersect(box);
      if (hidden.Area() >= kLeastHidden) {
        last = i;
        break;
      }
    }
  // The rows above and below the hidden part, then its rows left and right of it, with every
  // command; the hidden part from the quad on.
  const PixelBox around[4] = {{box.x0, box.y0, box.x1, hidden.y0 - 1},
                              {box.x0, hidden.y1 + 1, box.x1, box.y1},
                              {box.x0, hidden.y0, hidden.x0 - 1, hidden.y1},
                              {hidden.x1 + 1, hidden.y0, box.x1, hidden.y1}};
  // Cut only where the pixels left undrawn outweigh the extra draws: a command is issued once in
  // each part it meets.
  if (last < held_.size()) {
    int64_t saved = 0, extra = 0;
    for (size_t i = 0; i < held_.size(); ++i) {
      const PixelBox& b = held_[i].box;
      if (!b.Overlaps(box)) continue;
      int parts = i >= last && b.Overlaps(hidden);
      for (const PixelBox& a : around) parts += b.Overlaps(a);
      extra += parts > 1 ? parts - 1 : 0;
      if (i < last) saved += b.Intersect(hidden).Area();
    }
    if (saved <= kDrawCost * extra) last = held_.size();
  }
  if (last == held_.size()) {
    for (const Held& h : held_)
      if (h.box.Overlaps(box)) run(h, clip ? &box : nullptr);
    return;
  }
  for (const PixelBox& b : around)
    if (!b.Empty()) IssueWithin(b, true, depth + 1, run);
  for (size_t i = last; i < held_.size(); ++i)
    if (held_[i].box.Overlaps(hidden)) run(held_[i], &hidden);
}

}  // namespace plat::gfx
