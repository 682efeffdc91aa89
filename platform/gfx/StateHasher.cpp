/*
 * Hashes a device state piece by piece, keeping the bytes and hash of each hashed field so that
 * only fields whose bytes differ are hashed again. The lights fill the last slot, remade when
 * their serial moves, and the array of slots is then hashed into the answer. Given a serial, even
 * the comparing is skipped while both serials stand still.
 */
#include "platform/gfx/StateHasher.h"

#include <cstring>
#include <type_traits>

#include "platform/gfx/FrameDamage.h"

namespace plat::gfx {

uint64_t StateHasher::Hash(const DeviceState& st) {
  size_t i = 0;
  VisitDeviceState([&](auto field, auto part) {
    if constexpr (decltype(part)::value == StatePart::kHashed) {
      const auto& live = st.*field;
      static_assert(std::is_trivially_copyable_v<std::remove_cvref_t<decltype(live)>>);
      const auto* bytes = reinterpret_cast<const uint8_t*>(&live);
      if (!known_ || std::memcmp(kept_[i].data(), bytes, sizeof live) != 0) {
        kept_[i].assign(bytes, bytes + sizeof live);
        parts_[i] = HashBytes(2 + i, bytes, sizeof live);
      }
      // Counts hashed fields only, so it stays below kParts and gives a field the same slot on
      // every call.
      ++i;
    }
  });
  const LightState& lights = st.lights;
  if (!known_ || lightSerial_ != lights.serial) {
    uint64_t h = 1;
    for (uint32_t on : lights.on) {
      h = HashBytes(h, &on, sizeof on);
      // A light switched on but never given adds just its number.
      const auto it = lights.given.find(on);
      if (it != lights.given.end()) h = HashBytes(h, &it->second, sizeof(Light));
    }
    parts_[kParts] = h;
    lightSerial_ = lights.serial;
  }
  known_ = true;
  return HashBytes(2, parts_, sizeof parts_);
}

uint64_t StateHasher::Hash(const DeviceState& st, uint64_t serial) {
  if (hashedSerial_ != serial || hashedLights_ != st.lights.serial) {
    hash_ = Hash(st);
    hashedSerial_ = serial;
    hashedLights_ = st.lights.serial;
  }
  return hash_;
}

}  // namespace plat::gfx
