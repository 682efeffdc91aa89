#pragma once
#include <cstdint>

#include "core/uBasic.h"

// The recorded state blocks every drawable applies by index (the sb* indices of the drawables):
// complete blocks 11-17 and 19-25 hold the default states with their own stage-0 combiner,
// blending and shading on top; 30-34 are deltas.
namespace selv {

constexpr int kStateBlockCount = 64;

class TStateBlockDepot : public TBasic {
 public:
  uint32_t Blocks[kStateBlockCount] = {};  // device handles; 0 = none

  ~TStateBlockDepot() override;
  // Records the blocks in index order; returns 0 (failures show through the wrappers' logs).
  int32_t RestoreDeviceObjects() override;
  // Deletes every recorded block; a second call does nothing.
  void InvalidateDeviceObjects() override;
};

// The one depot, set by the root.
extern TStateBlockDepot* StateBlockDepot;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the device's state blocks, made and freed with the device objects

// The indices that get recorded, in recording order.
extern const int32_t kRecordedBlocks[19];

}  // namespace selv
