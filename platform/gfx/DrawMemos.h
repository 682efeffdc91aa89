#pragma once
#include <array>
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
// many small textures. So a memo is also found by the textures bound in the texture epoch of its
// last match, without reading them: the epoch moves with every change of any texture's pixels or
// life, and while it stands, the same textures bound are the same textures.
using BoundTextures = const std::array<TextureImpl*, kStageCount>;
class DrawMemos {
 public:
  // What the memos ask of the device about a draw they do not find by its textures bound.
  class Source {
   public:
    // The key's textures, read from each texture's own records.
    virtual void KeyTextures(DrawKey& key) = 0;
    // The rest of a draw not found: its signature, box, opaque pixels and reach, of draw.key.
    virtual void MakeDraw(HeldDraw& draw) = 0;

   protected:
    ~Source() = default;
  };

  // The draw of `key`, whose textures are not yet read, with `bound` bound: the memo found by the
  // textures bound, else by the whole key, else made by the source and kept. It stays valid until
  // the next call.
  const HeldDraw& Recall(const void* buffer, DrawKey key, BoundTextures& bound, Source& source);
  // A texture's pixels or life changed: the texture epoch moves.
  void TexturesChanged() { ++epoch_; }
  // The buffer is gone (its address may be given again).
  void Forget(const void* buffer) {
    memos_.erase(buffer);
    order_.clear();
  }
  // A frame starts: its draws are looked for first in the order of the last frame's.
  void NewFrame();

  static constexpr size_t kLookAhead = 4;     // memos past the last one found looked at in order
  static constexpr size_t kPerRange = 4;      // states kept for one range; the oldest goes first
  static constexpr size_t kPerBuffer = 4096;  // memos kept for a buffer; past it, it starts again

 private:
  // The memo whose key is the same but for its textures, last matched with these textures bound
  // in this epoch; the key's textures are not looked at.
  const HeldDraw* FindBound(const void* buffer, const DrawKey& key, BoundTextures& bound) const;
  // The memo whose key is the same, textures and all; from then on it is found by the textures
  // bound in this epoch.
  const HeldDraw* Find(const void* buffer, const DrawKey& key, BoundTextures& bound);
  // The draw kept, found from then on by its textures in its epoch.
  const HeldDraw& Keep(const void* buffer, const HeldDraw& draw);
  // A frame's draws mostly come in the last frame's order. So each is looked for first among the
  // memos that the last frame's draws found, in their order (from the one after the last found,
  // a few ahead), as FindBound would: one list read through, where the maps lie all over memory.
  // Found notes the memo a draw of this frame found or kept.
  const HeldDraw* FindInOrder(const void* buffer, const DrawKey& key, BoundTextures& bound);
  void Found(const void* buffer, const HeldDraw& m) { next_.push_back({buffer, m}); }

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
  uint64_t epoch_ = 1;                 // the texture epoch: a draw never bound has 0
};

}  // namespace plat::gfx
