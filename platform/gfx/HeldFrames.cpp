/*
 * Works out how little of a picture must be drawn again, and remembers what was found of earlier
 * draws so that it need not be made anew. PlanFrame turns two frames' commands into boxes or a
 * whole redraw. DrawMemos files memos by vertex buffer and range: Keep adds one, FindBound matches
 * it by texture pointers and an epoch, Find by the full key. NewFrame must run between frames, as
 * it installs the order that FindInOrder walks. StateHasher makes the state hash of a key.
 */
#include "platform/gfx/HeldFrames.h"

#include <algorithm>
#include <cstring>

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
  // For 640x480 (307200 pixels), boxes adding up to 184320 are still drawn alone; one pixel more
  // makes the frame whole. No boxes at all give a partial plan with nothing to draw.
  if (area * 10 > all.Area() * 6) return plan;
  plan.whole = false;
  plan.boxes = std::move(boxes);
  plan.pixels = static_cast<uint64_t>(area);
  return plan;
}

namespace {

bool SameButTextures(const DrawKey& a, const DrawKey& b) {
  return a.bufferVersion == b.bufferVersion && a.start == b.start && a.count == b.count && a.stride == b.stride &&
         a.fvf == b.fvf && a.type == b.type && a.state == b.state && a.width == b.width && a.height == b.height;
}

void Bind(DrawMemos::Memo& m, BoundTextures* bound, uint64_t epoch) {
  // Epoch 0 marks a memo as unbound, which FoundBound refuses, so only the full key in Find can
  // match it.
  m.epoch = bound ? epoch : 0;
  for (uint32_t s = 0; s < kStageCount; ++s) m.bound[s] = bound ? (*bound)[s] : nullptr;
}

// Equal pointers within one epoch stand in for the serials and versions in key.textures, which are
// not compared here.
bool FoundBound(const DrawMemos::Memo& m, const DrawKey& key, BoundTextures& bound, uint64_t epoch) {
  return epoch != 0 && m.epoch == epoch && std::equal(std::begin(bound), std::end(bound), m.bound) &&
         SameButTextures(m.key, key);
}

}  // namespace

const std::vector<DrawMemos::Memo>* DrawMemos::Range(const void* buffer, const DrawKey& key) const {
  const auto it = memos_.find(buffer);
  if (it == memos_.end()) return nullptr;
  const auto range = it->second.ranges.find(RangeOf(key));
  return range == it->second.ranges.end() ? nullptr : &range->second;
}

void DrawMemos::NewFrame() {
  order_.swap(next_);
  next_.clear();
  at_ = 0;
}

const DrawMemos::Memo* DrawMemos::FindInOrder(const void* buffer, const DrawKey& key, BoundTextures& bound,
                                              uint64_t epoch) {
  for (size_t i = at_; i < order_.size() && i <= at_ + kLookAhead; ++i)
    if (order_[i].buffer == buffer && FoundBound(order_[i].memo, key, bound, epoch)) {
      // A hit moves the cursor past it: from 5, a match at 7 makes the next search start at 8. A
      // miss leaves the cursor where it was.
      at_ = i + 1;
      return &order_[i].memo;
    }
  return nullptr;
}

const DrawMemos::Memo* DrawMemos::FindBound(const void* buffer, const DrawKey& key, BoundTextures& bound,
                                            uint64_t epoch) const {
  const std::vector<Memo>* list = Range(buffer, key);
  if (!list) return nullptr;
  for (const Memo& m : *list)
    if (FoundBound(m, key, bound, epoch)) return &m;
  return nullptr;
}

const DrawMemos::Memo* DrawMemos::Find(const void* buffer, const DrawKey& key, BoundTextures* bound, uint64_t epoch) {
  // The list is this object's own, found through the const lookup.
  auto* list = const_cast<std::vector<Memo>*>(Range(buffer, key));
  if (!list) return nullptr;
  for (Memo& m : *list)
    if (m.key == key) {
      // Rebinding to the current textures and epoch lets FindBound match this memo next time.
      Bind(m, bound, epoch);
      return &m;
    }
  return nullptr;
}

// Does not look for an equal key, so call it after a failed Find. The returned reference lasts
// until the range's list next changes or is dropped.
const DrawMemos::Memo& DrawMemos::Keep(const void* buffer, const DrawKey& key, uint64_t signature,
                                       const PixelBox& box, const PixelBox& opaque, BoundTextures* bound,
                                       uint64_t epoch, const DrawReach& reach) {
  Buffer& b = memos_[buffer];
  if (b.count >= kPerBuffer) b = {};
  std::vector<Memo>& list = b.ranges[RangeOf(key)];
  // A range drawn again from a newer version of the buffer replaces its memos from the older.
  const auto older = std::remove_if(list.begin(), list.end(),
                                    [&](const Memo& m) { return m.key.bufferVersion != key.bufferVersion; });
  b.count -= static_cast<size_t>(list.end() - older);
  list.erase(older, list.end());
  // remove_if kept the order, so the front is the oldest: a fifth memo pushes out the first.
  if (list.size() >= kPerRange) {
    list.erase(list.begin());
    --b.count;
  }
  list.push_back({key, signature, box, opaque, reach, {}, 0});
  Bind(list.back(), bound, epoch);
  ++b.count;
  return list.back();
}

uint64_t StateHasher::Hash(const DeviceStates& st) {
  const void* live[kParts] = {st.rs, st.tss, st.world->m, st.view->m, st.projection->m, st.material};
  for (size_t i = 0; i < kParts; ++i) {
    // Unchanged bytes keep their part's earlier hash; the first call has nothing to compare with
    // and hashes all parts.
    if (known_ && std::memcmp(kept_[i].data(), live[i], kSizes[i]) == 0) continue;
    kept_[i].assign(static_cast<const uint8_t*>(live[i]), static_cast<const uint8_t*>(live[i]) + kSizes[i]);
    parts_[i] = HashBytes(2 + i, live[i], kSizes[i]);
  }
  // Lights are not compared byte by byte, so a change to them shows only through lightSerial.
  if (!known_ || lightSerial_ != st.lightSerial) {
    uint64_t h = 1;
    for (uint32_t i : *st.lightsOn) {
      h = HashBytes(h, &i, sizeof i);
      const auto it = st.lights->find(i);
      if (it != st.lights->end()) h = HashBytes(h, &it->second, sizeof(Light));
    }
    parts_[kParts] = h;
    lightSerial_ = st.lightSerial;
  }
  known_ = true;
  return HashBytes(2, parts_, sizeof parts_);
}

}  // namespace plat::gfx
