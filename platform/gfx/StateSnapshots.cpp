#include "platform/gfx/StateSnapshots.h"

namespace plat::gfx {

namespace {

// Every field but the lights, from one state to the other.
void CopyButLights(DeviceState& to, const DeviceState& from) {
  VisitDeviceState([&](auto field, auto part) {
    if constexpr (decltype(part)::value != StatePart::kLights) to.*field = from.*field;
  });
}

}  // namespace

void StateSnapshots::Clear() {
  snaps_.clear();
  lights_.clear();
}

void StateSnapshots::Capture(Snap& s) {
  CopyButLights(s.state, live_);
  s.serial = serial_;
  if (lights_.empty() || lights_.back().serial != live_.lights.serial) lights_.push_back(live_.lights);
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
    if (l.serial == serial_ && l.state.stream == live_.stream && l.state.stride == live_.stride)
      return snaps_.size() - 1;
  }
  snaps_.emplace_back();
  Capture(snaps_.back());
  return snaps_.size() - 1;
}

void StateSnapshots::Restore(const Snap& s) {
  CopyButLights(live_, s.state);
  const LightState& l = lights_[s.lights];
  if (l.serial != live_.lights.serial) live_.lights = l;
}

}  // namespace plat::gfx
