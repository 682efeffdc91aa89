#include "platform/gfx/StateHasher.h"

#include <cstring>

#include "platform/gfx/FrameDamage.h"

namespace plat::gfx {

uint64_t StateHasher::Hash(const DeviceStates& st) {
  const void* live[kParts] = {st.rs, st.tss, st.world->m, st.view->m, st.projection->m, st.material};
  for (size_t i = 0; i < kParts; ++i) {
    if (known_ && std::memcmp(kept_[i].data(), live[i], kSizes[i]) == 0) continue;
    kept_[i].assign(static_cast<const uint8_t*>(live[i]), static_cast<const uint8_t*>(live[i]) + kSizes[i]);
    parts_[i] = HashBytes(2 + i, live[i], kSizes[i]);
  }
  if (!known_ || lightSerial_ != st.lightSerial) {
    uint64_t h = 1;
    for (uint32_t i : *st.lightsOn) {
      h = HashBytes(h, &i, sizeof i);
      const auto it = st.lights->find(i);
      if (it != st.lights->end()) h = HashBytes(h, &it->second, sizeof(Light));
    }
    parts_[kParts] = h;
    lightSerial_ = st.lightSerial;
  }
  known_ = true;
  return HashBytes(2, parts_, sizeof parts_);
}

uint64_t StateHasher::Hash(const DeviceStates& st, uint64_t serial) {
  if (hashedSerial_ != serial || hashedLights_ != st.lightSerial) {
    hash_ = Hash(st);
    hashedSerial_ = serial;
    hashedLights_ = st.lightSerial;
  }
  return hash_;
}

}  // namespace plat::gfx
