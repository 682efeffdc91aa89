#pragma once
#include <cstdint>
#include <map>
#include <set>

#include "platform/gfx/Types.h"

namespace plat::gfx {

// The device's states a draw is made under.
struct DeviceStates {
  const uint32_t* rs = nullptr;
  const uint32_t (*tss)[kStageStateCount] = nullptr;
  uint32_t fvf = 0;
  const Matrix* world = nullptr;
  const Matrix* view = nullptr;
  const Matrix* projection = nullptr;
  const Material* material = nullptr;
  std::map<uint32_t, Light>* lights = nullptr;  // a light enabled but never given is made default
  const std::set<uint32_t>* lightsOn = nullptr;
  uint64_t lightSerial = 0;
  uint32_t width = 0, height = 0;  // of the picture
};

}  // namespace plat::gfx
