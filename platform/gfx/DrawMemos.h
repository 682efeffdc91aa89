#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/gfx/DrawCoverage.h"
#include "platform/gfx/PixelBox.h"
#include "platform/gfx/Types.h"

namespace plat::gfx {

class TextureImpl;

// What a draw's signature and box are made from, but for its vertices' bytes, which the vertex
// buffer's version stands for.
struct DrawKey {
  uint64_t bufferVersion;
  uint32_t start, count, stride, fvf;
  PrimitiveType type;
  uint64_t state;                      // StateHasher's hash of the device's state
  uint64_t textures[kStageCount][3];   // each stage's texture: serial, version, level 0 in GL
  uint32_t width, height;              // of the picture
  bool operator==(const DrawKey&) const = default;
};

// The signatures and boxes of the draws last made from each vertex buffer, reused while a draw's
// key is the same. Found by the buffer and the range, so a buffer drawn in many ranges a frame
// (a tiled picture) finds every one of them again.
//
// A key's textures are read from each texture's own records, a cache miss apiece in a frame of
// many small textures. So a memo also keeps the textures bound and the texture epoch (which moves
// with every change of any texture's pixels or life) of its last match: while the epoch stands,
// the same textures bound are the same textures, and the memo is found without reading them.
using BoundTextures = TextureImpl* const[kStageCount];
class DrawMemos {
 public:
  struct Memo {
    DrawKey key;
    uint64_t signature;
    PixelBox box;
    PixelBox opaque;
    DrawReach reach;  // DrawBox's, when the box was made
    TextureImpl* bound[kStageCount];
    uint64_t epoch;  // 0: matched only by the whole key
  };
  // The memo whose key is the same but for its textures, last matched with these textures bound
  // in this epoch; the key's textures are not looked at.
  const Memo* FindBound(const void* buffer, const DrawKey& key, BoundTextures& bound, uint64_t epoch) const;
  // The memo whose key is the same, textures and all; from then on it is found by the textures
  // bound in the epoch given.
  const Memo* Find(const void* buffer, const DrawKey& key, BoundTextures* bound = nullptr, uint64_t epoch = 0);
  // The memo kept, found from then on by the textures bound in the epoch given.
  const Memo& Keep(const void* buffer, const DrawKey& key, uint64_t signature, const PixelBox& box,
                   const PixelBox& opaque = {}, BoundTextures* bound = nullptr, uint64_t epoch = 0,
                   const DrawReach& reach = {});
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
  const Memo* FindInOrder(const void* buffer, const DrawKey& key, BoundTextures& bound, uint64_t epoch);
  void Found(const void* buffer, const Memo& m) { next_.push_back({buffer, m}); }
  static constexpr size_t kLookAhead = 4;

  static constexpr size_t kPerRange = 4;      // states kept for one range; the oldest goes first
  static constexpr size_t kPerBuffer = 4096;  // memos kept for a buffer; past it, it starts again

 private:
  using Ranges = std::unordered_map<uint64_t, std::vector<Memo>>;  // by start and count
  struct Buffer {
    Ranges ranges;
    size_t count = 0;
  };
  static uint64_t RangeOf(const DrawKey& k) { return (static_cast<uint64_t>(k.start) << 32) | k.count; }
  const std::vector<Memo>* Range(const void* buffer, const DrawKey& key) const;
  std::unordered_map<const void*, Buffer> memos_;
  struct InOrder {
    const void* buffer;
    Memo memo;
  };
  std::vector<InOrder> order_, next_;  // the last frame's found memos; this frame's
  size_t at_ = 0;                      // in order_: after the last one found
};

}  // namespace plat::gfx
