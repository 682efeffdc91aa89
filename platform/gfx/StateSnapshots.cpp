#include "platform/gfx/StateSnapshots.h"

#include <cstring>
#include <type_traits>

namespace plat::gfx {

namespace {

// The fields a snapshot keeps of the device's state, named once for both directions:
// copy(snapshot's field, live field).
template <class S, class Copy>
void VisitFields(S& s, const DrawState& d, Copy copy) {
  copy(s.rs, d.rs);
  copy(s.tss, d.tss);
  copy(s.textures, d.textures);
  copy(s.stream, d.stream);
  copy(s.stride, d.stride);
  copy(s.fvf, d.fvf);
  copy(s.world, d.world);
  copy(s.view, d.view);
  copy(s.projection, d.projection);
  copy(s.material, d.material);
}

// Assignment, arrays (of plain values) included.
template <class T>
void Assign(T& to, const T& from) {
  if constexpr (std::is_array_v<T>) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(&to, &from, sizeof to);
  } else {
    to = from;
  }
}

}  // namespace

void StateSnapshots::Clear() {
  snaps_.clear();
  lights_.clear();
}

void StateSnapshots::Capture(Snap& s) {
  VisitFields(s, live_, [](auto& snap, const auto& live) { Assign(snap, live); });
  s.serial = live_.stateSerial;
  if (lights_.empty() || lights_.back().serial != live_.lightSerial)
    lights_.push_back({live_.lightSerial, live_.lights, live_.lightsOn});
  s.lights = lights_.size() - 1;
}

Snap StateSnapshots::Capture() {
  Snap s;
  Capture(s);
  return s;
}

// Each draw keeps its own textures, so draws apart only by them share a snapshot.
size_t StateSnapshots::Take() {
  if (!snaps_.empty()) {
    const Snap& l = snaps_.back();
    if (l.serial == live_.stateSerial && l.stream == live_.stream && l.stride == live_.stride) return snaps_.size() - 1;
  }
  snaps_.emplace_back();
  Capture(snaps_.back());
  return snaps_.size() - 1;
}

void StateSnapshots::Restore(const Snap& s) {
  VisitFields(s, live_, [](const auto& snap, auto& live) { Assign(live, snap); });
  const LightSnap& l = lights_[s.lights];
  if (l.serial != live_.lightSerial) {
    live_.lights = l.lights;
    live_.lightsOn = l.on;
    live_.lightSerial = l.serial;
  }
}

}  // namespace plat::gfx
