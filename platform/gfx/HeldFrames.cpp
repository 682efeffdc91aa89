#include "platform/gfx/HeldFrames.h"

#include <algorithm>

namespace plat::gfx {

bool HoldsFrames(bool windowFits, bool backBufferKept) { return !windowFits || backBufferKept; }

FramePlan PlanFrame(const std::vector<FrameCommand>& last, const std::vector<FrameCommand>& now,
                    const DamageBox& all, bool pictureKept, bool wholeFrames) {
  FramePlan plan;
  plan.pixels = static_cast<uint64_t>(all.Area());
  if (last.empty() || wholeFrames || !pictureKept) return plan;
  std::vector<DamageBox> boxes = MergeBoxes(UnsharedBoxes(last, now), kMostBoxes, all.Area() / 128);
  int64_t area = 0;
  for (const DamageBox& b : boxes) area += b.Area();
  if (area * 10 > all.Area() * 6) return plan;
  plan.whole = false;
  plan.boxes = std::move(boxes);
  plan.pixels = static_cast<uint64_t>(area);
  return plan;
}

const DrawMemos::Memo* DrawMemos::Find(const void* buffer, const DrawKey& key) const {
  const auto it = memos_.find(buffer);
  if (it == memos_.end()) return nullptr;
  const auto range = it->second.ranges.find(RangeOf(key));
  if (range == it->second.ranges.end()) return nullptr;
  for (const Memo& m : range->second)
    if (m.key == key) return &m;
  return nullptr;
}

void DrawMemos::Keep(const void* buffer, const DrawKey& key, uint64_t signature, const DamageBox& box,
                     const PixelBox& opaque) {
  Buffer& b = memos_[buffer];
  if (b.count >= kPerBuffer) b = {};
  std::vector<Memo>& list = b.ranges[RangeOf(key)];
  // A range drawn again from a newer version of the buffer replaces its memos from the older.
  const auto older = std::remove_if(list.begin(), list.end(),
                                    [&](const Memo& m) { return m.key.bufferVersion != key.bufferVersion; });
  b.count -= static_cast<size_t>(list.end() - older);
  list.erase(older, list.end());
  if (list.size() >= kPerRange) {
    list.erase(list.begin());
    --b.count;
  }
  list.push_back({key, signature, box, opaque});
  ++b.count;
}

uint64_t StateHash(const DeviceStates& st) {
  uint64_t h = HashBytes(2, st.rs, sizeof(uint32_t) * kRenderStateCount);
  h = HashBytes(h, st.tss, sizeof(uint32_t) * kStageCount * kStageStateCount);
  const Matrix* ms[3] = {st.world, st.view, st.projection};
  for (const Matrix* m : ms) h = HashBytes(h, m->m, sizeof m->m);
  h = HashBytes(h, st.material, sizeof(Material));
  for (uint32_t i : *st.lightsOn) {
    h = HashBytes(h, &i, sizeof i);
    const auto it = st.lights->find(i);
    if (it != st.lights->end()) h = HashBytes(h, &it->second, sizeof(Light));
  }
  return h;
}

}  // namespace plat::gfx
