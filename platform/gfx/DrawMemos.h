#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/gfx/HeldDraw.h"
#include "platform/gfx/Types.h"

namespace plat::gfx {

// The draws last made from each vertex buffer, their signatures and boxes reused while a draw's
// key is the same. Found by the buffer and the range, so a buffer drawn in many ranges a frame
// (a tiled picture) finds every one of them again.
//
// A key's textures are read from each texture's own records, a cache miss apiece in a frame of
// many small textures. So a memo is also found by the textures bound in the epoch of its last
// match, without reading them.
using BoundTextures = TextureImpl* const[kStageCount];
class DrawMemos {
 public:
  // The memo whose key is the same but for its textures, last matched with these textures bound
  // in this epoch; the key's textures are not looked at.
  const HeldDraw* FindBound(const void* buffer, const DrawKey& key, BoundTextures& bound, uint64_t epoch) const;
  // The memo whose key is the same, textures and all; from then on it is found by the textures
  // bound in the epoch given.
  const HeldDraw* Find(const void* buffer, const DrawKey& key, BoundTextures* bound = nullptr, uint64_t epoch = 0);
  // The draw kept, found from then on by its textures in its epoch.
  const HeldDraw& Keep(const void* buffer, const HeldDraw& draw);
  // The buffer is gone (its address may be given again).
  void Forget(const void* buffer) {
    memos_.erase(buffer);
    order_.clear();
  }

  // A frame's draws mostly come in the last frame's order. So each is looked for first among the
  // memos that the last frame's draws found, in their order (from the one after the last found,
  // a few ahead), as FindBound would: one list read through, where the maps lie all over memory.
  // NewFrame starts a frame; Found notes the memo a draw of it found or kept.
  void NewFrame();
  const HeldDraw* FindInOrder(const void* buffer, const DrawKey& key, BoundTextures& bound, uint64_t epoch);
  void Found(const void* buffer, const HeldDraw& m) { next_.push_back({buffer, m}); }
  static constexpr size_t kLookAhead = 4;

  static constexpr size_t kPerRange = 4;      // states kept for one range; the oldest goes first
  static constexpr size_t kPerBuffer = 4096;  // memos kept for a buffer; past it, it starts again

 private:
  using Ranges = std::unordered_map<uint64_t, std::vector<HeldDraw>>;  // by start and count
  struct Buffer {
    Ranges ranges;
    size_t count = 0;
  };
  static uint64_t RangeOf(const DrawKey& k) { return (static_cast<uint64_t>(k.start) << 32) | k.count; }
  const std::vector<HeldDraw>* Range(const void* buffer, const DrawKey& key) const;
  std::unordered_map<const void*, Buffer> memos_;
  struct InOrder {
    const void* buffer;
    HeldDraw memo;
  };
  std::vector<InOrder> order_, next_;  // the last frame's found memos; this frame's
  size_t at_ = 0;                      // in order_: after the last one found
};

}  // namespace plat::gfx
