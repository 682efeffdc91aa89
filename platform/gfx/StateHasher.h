#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/DeviceStates.h"
#include "platform/gfx/Types.h"

namespace plat::gfx {

// A hash of the device's states, transforms, material and lights, made again only for the parts
// that changed since the last call: the render states, the stage states, each transform and the
// material by their bytes, the lights by their serial.
class StateHasher {
 public:
  uint64_t Hash(const DeviceStates& st);
  // Hash's answer, made again only when `serial` (which the device moves with every change of a
  // state, a transform or the material) or the lights' serial moved since the last call.
  uint64_t Hash(const DeviceStates& st, uint64_t serial);

 private:
  static constexpr size_t kParts = 6;
  static constexpr size_t kSizes[kParts] = {sizeof(uint32_t) * kRenderStateCount,
                                            sizeof(uint32_t) * kStageCount * kStageStateCount,
                                            sizeof(Matrix::m), sizeof(Matrix::m), sizeof(Matrix::m),
                                            sizeof(Material)};
  bool known_ = false;
  std::vector<uint8_t> kept_[kParts];
  uint64_t parts_[kParts + 1] = {};  // the last: the lights'
  uint64_t lightSerial_ = 0;
  uint64_t hash_ = 0, hashedSerial_ = 0, hashedLights_ = 0;  // of the last call by serial
};

}  // namespace plat::gfx
