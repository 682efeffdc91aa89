#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/DeviceState.h"

namespace plat::gfx {

// A hash of the device's state but for its bindings, made again only for the fields that changed
// since the last call: each hashed field (VisitDeviceState's) by its bytes, the lights by their
// serial.
class StateHasher {
 public:
  uint64_t Hash(const DeviceState& st);
  // Hash's answer, made again only when `serial` (which the device moves with every change of a
  // hashed field) or the lights' serial moved since the last call.
  uint64_t Hash(const DeviceState& st, uint64_t serial);

  static constexpr size_t kParts = [] {
    size_t n = 0;
    VisitDeviceState([&n](auto, auto part) { n += decltype(part)::value == StatePart::kHashed; });
    return n;
  }();

 private:
  bool known_ = false;
  std::vector<uint8_t> kept_[kParts];
  uint64_t parts_[kParts + 1] = {};  // the last: the lights'
  uint64_t lightSerial_ = 0;
  uint64_t hash_ = 0, hashedSerial_ = 0, hashedLights_ = 0;  // of the last call by serial
};

}  // namespace plat::gfx
