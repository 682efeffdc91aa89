#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "platform/gfx/Types.h"

namespace plat::gfx {

class TextureImpl;
class VertexBufferImpl;

// The device's fields that a draw is made under; snapshots are taken of them and put back.
struct DrawState {
  uint32_t (&rs)[kRenderStateCount];
  uint32_t (&tss)[kStageCount][kStageStateCount];
  TextureImpl* (&textures)[kStageCount];
  VertexBufferImpl*& stream;
  uint32_t& stride;
  uint32_t& fvf;
  Matrix& world;
  Matrix& view;
  Matrix& projection;
  Material& material;
  std::map<uint32_t, Light>& lights;
  std::set<uint32_t>& lightsOn;
  const uint64_t& stateSerial;  // moved by the owner whenever a state changes (a restore included)
  uint64_t& lightSerial;
};

// The device's state a held draw was made under.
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

// The snapshots of a frame's held draws: the draws between two changes of the state share one,
// and the lights are kept once for every draw made under them.
class StateSnapshots {
 public:
  explicit StateSnapshots(const DrawState& live) : live_(live) {}

  // A new frame: none is kept.
  void Clear();
  // The snapshot of the state now, by its place: the last one while the state stays the same.
  size_t Take();
  const Snap& operator[](size_t i) const { return snaps_[i]; }
  // The state now, kept apart (to be put back once the held draws are issued).
  Snap Capture();
  // The device's fields set to a snapshot's; its serial is the owner's to move.
  void Restore(const Snap& s);

 private:
  void Capture(Snap& s);

  DrawState live_;
  std::vector<Snap> snaps_;
  std::vector<LightSnap> lights_;
};

}  // namespace plat::gfx
