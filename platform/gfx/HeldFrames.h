#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/gfx/DeviceStates.h"
#include "platform/gfx/FrameDamage.h"
#include "platform/gfx/Types.h"

// Frames held until Present: each clear and draw is kept with the device's state it was made
// under, a signature of everything that decides its pixels and the box of pixels it can change;
// Present draws, over the last frame's picture, only the boxes where the two frames differ.
namespace plat::gfx {

class TextureImpl;
class VertexBufferImpl;

// The device's state a held draw was made under; a snapshot is shared by the draws between two
// changes of it.
struct Snap {
  uint32_t rs[kRenderStateCount];
  uint32_t tss[kStageCount][kStageStateCount];
  TextureImpl* textures[kStageCount];
  VertexBufferImpl* stream;
  uint32_t stride, fvf;
  Matrix world, view, projection;
  Material material;
  uint64_t serial;
  size_t lights;  // in the frame's light snapshots
};
struct LightSnap {
  uint64_t serial;
  std::map<uint32_t, Light> lights;
  std::set<uint32_t> on;
};
struct Held {
  bool clear;
  uint32_t color;
  size_t snap;
  PrimitiveType type;
  uint32_t start, count;
  DamageBox box;
  PixelBox opaque;  // pixels it sets whatever they held (OpaqueQuadPixels)
};

// Whether a frame's commands are held and matched against the last frame's: only where the
// picture they are drawn over is kept, so that the boxes where it changed can be drawn over it.
// Where the window fits, a frame goes into the window's back buffer, which must keep its pixels
// through the swap; where the window is scaled, the off-screen target always keeps them. Drawing
// the boxes alone issues only the draws that meet them.
bool HoldsFrames(bool windowFits, bool backBufferKept);

// What Present draws of a held frame.
struct FramePlan {
  bool whole = true;               // every command over the whole picture
  std::vector<DamageBox> boxes;    // else only within these
  uint64_t pixels = 0;             // picture pixels drawn
};
constexpr size_t kMostBoxes = 12;
// The boxes where `now` differs from `last` (at most kMostBoxes; a join may add 1/128 of the
// picture), drawn over the last picture when that is kept and they cover at most 60 % of it;
// otherwise, or with no last frame or wholeFrames, the whole picture.
FramePlan PlanFrame(const std::vector<FrameCommand>& last, const std::vector<FrameCommand>& now,
                    const DamageBox& all, bool pictureKept, bool wholeFrames);

// A hash of the device's states, transforms, material and lights.
uint64_t StateHash(const DeviceStates& st);

// What a draw's signature and box are made from, but for its vertices' bytes, which the vertex
// buffer's version stands for.
struct DrawKey {
  uint64_t bufferVersion;
  uint32_t start, count, stride, fvf;
  PrimitiveType type;
  uint64_t state;                      // StateHash of the device's state
  uint64_t textures[kStageCount][3];   // each stage's texture: serial, version, level 0 in GL
  uint32_t width, height;              // of the picture
  bool operator==(const DrawKey&) const = default;
};

// The signatures and boxes of the draws last made from each vertex buffer, reused while a draw's
// key is the same. Found by the buffer and the range, so a buffer drawn in many ranges a frame
// (a tiled picture) finds every one of them again.
class DrawMemos {
 public:
  struct Memo {
    DrawKey key;
    uint64_t signature;
    DamageBox box;
    PixelBox opaque;
  };
  const Memo* Find(const void* buffer, const DrawKey& key) const;
  void Keep(const void* buffer, const DrawKey& key, uint64_t signature, const DamageBox& box,
            const PixelBox& opaque = {});
  // The buffer is gone (its address may be given again).
  void Forget(const void* buffer) { memos_.erase(buffer); }

  static constexpr size_t kPerRange = 4;      // states kept for one range; the oldest goes first
  static constexpr size_t kPerBuffer = 4096;  // memos kept for a buffer; past it, it starts again

 private:
  using Ranges = std::unordered_map<uint64_t, std::vector<Memo>>;  // by start and count
  struct Buffer {
    Ranges ranges;
    size_t count = 0;
  };
  static uint64_t RangeOf(const DrawKey& k) { return (static_cast<uint64_t>(k.start) << 32) | k.count; }
  std::unordered_map<const void*, Buffer> memos_;
};

}  // namespace plat::gfx
