/*
 * Answers each draw with a memo, trying the cheaper lookups first: the last frame's order, then
 * the textures bound, then the full key, and only then a new one. The first two hold only while
 * the epoch stands, since equal pointers alone don't show that the texels are the same. Whatever
 * answers is copied into the order that NewFrame hands to the next frame.
 */
#include "platform/gfx/DrawMemos.h"

#include <algorithm>
#include <iterator>

namespace plat::gfx {

namespace {

bool SameButTextures(const DrawKey& a, const DrawKey& b) {
  return a.bufferVersion == b.bufferVersion && a.start == b.start && a.count == b.count && a.stride == b.stride &&
         a.fvf == b.fvf && a.type == b.type && a.state == b.state && a.width == b.width && a.height == b.height;
}

// Overwrites the earlier binding, so a memo is found without its key only by the textures of its
// last match.
void Bind(HeldDraw& m, BoundTextures& bound, uint64_t epoch) {
  std::copy(std::begin(bound), std::end(bound), m.textures);
  m.epoch = epoch;
}

bool FoundBound(const HeldDraw& m, const DrawKey& key, BoundTextures& bound, uint64_t epoch) {
  return m.epoch == epoch && std::equal(std::begin(bound), std::end(bound), m.textures) &&
         SameButTextures(m.key, key);
}

}  // namespace

const std::vector<HeldDraw>* DrawMemos::Range(const void* buffer, const DrawKey& key) const {
  const auto it = memos_.find(buffer);
  if (it == memos_.end()) return nullptr;
  const auto range = it->second.ranges.find(RangeOf(key));
  return range == it->second.ranges.end() ? nullptr : &range->second;
}

void DrawMemos::NewFrame() {
  // The swap and clear let both vectors keep their storage from frame to frame.
  order_.swap(next_);
  next_.clear();
  at_ = 0;
}

const HeldDraw& DrawMemos::Recall(const void* buffer, DrawKey key, BoundTextures& bound, Source& source) {
  const HeldDraw* found = FindInOrder(buffer, key, bound);
  if (!found) found = FindBound(buffer, key, bound);
  if (!found) {
    // Fills this call's own copy of the key; Find and a new memo need its textures, the lookups
    // above do not.
    source.KeyTextures(key);
    found = Find(buffer, key, bound);
  }
  if (!found) {
    HeldDraw made;
    made.key = key;
    source.MakeDraw(made);
    Bind(made, bound, epoch_);
    found = &Keep(buffer, made);
  }
  Found(buffer, *found);
  return *found;
}

const HeldDraw* DrawMemos::FindInOrder(const void* buffer, const DrawKey& key, BoundTextures& bound) {
  // With at_ at 10, entries 10 to 14 are tried. A miss leaves at_ in place, so a draw new to this
  // frame doesn't lose the order for those after it.
  for (size_t i = at_; i < order_.size() && i <= at_ + kLookAhead; ++i)
    if (order_[i].buffer == buffer && FoundBound(order_[i].memo, key, bound, epoch_)) {
      at_ = i + 1;
      return &order_[i].memo;
    }
  return nullptr;
}

const HeldDraw* DrawMemos::FindBound(const void* buffer, const DrawKey& key, BoundTextures& bound) const {
  const std::vector<HeldDraw>* list = Range(buffer, key);
  if (!list) return nullptr;
  for (const HeldDraw& m : *list)
    if (FoundBound(m, key, bound, epoch_)) return &m;
  return nullptr;
}

const HeldDraw* DrawMemos::Find(const void* buffer, const DrawKey& key, BoundTextures& bound) {
  // The list is this object's own, found through the const lookup.
  auto* list = const_cast<std::vector<HeldDraw>*>(Range(buffer, key));
  if (!list) return nullptr;
  for (HeldDraw& m : *list)
    if (m.key == key) {
      Bind(m, bound, epoch_);
      return &m;
    }
  return nullptr;
}

const HeldDraw& DrawMemos::Keep(const void* buffer, const HeldDraw& draw) {
  const DrawKey& key = draw.key;
  Buffer& b = memos_[buffer];
  // Drops the buffer's memos in all ranges at once, before the list below is looked up in it.
  if (b.count >= kPerBuffer) b = {};
  std::vector<HeldDraw>& list = b.ranges[RangeOf(key)];
  // A range drawn again from a newer version of the buffer replaces its memos from the older.
  const auto older = std::remove_if(list.begin(), list.end(),
                                    [&](const HeldDraw& m) { return m.key.bufferVersion != key.bufferVersion; });
  b.count -= static_cast<size_t>(list.end() - older);
  list.erase(older, list.end());
  if (list.size() >= kPerRange) {
    // New memos go to the back and remove_if keeps the order, so the front is the oldest.
    list.erase(list.begin());
    --b.count;
  }
  list.push_back(draw);
  ++b.count;
  return list.back();
}

}  // namespace plat::gfx
