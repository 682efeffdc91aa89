#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/DeviceState.h"

namespace plat::gfx {

// The device's state a held draw was made under: a copy of it but for its lights, which the
// frame keeps once for every draw made under them.
struct Snap {
  DeviceState state;  // its lights left empty
  uint64_t serial = 0;
  size_t lights = 0;  // in the frame's light snapshots
};

// The snapshots of a frame's held draws: the draws between two changes of the state share one,
// and the lights are kept once for every draw made under them.
class StateSnapshots {
 public:
  // live: the device's state; serial: moved by the owner whenever it changes (a restore included).
  StateSnapshots(DeviceState& live, const uint64_t& serial) : live_(live), serial_(serial) {}

  // A new frame: none is kept.
  void Clear();
  // The snapshot of the state now, by its place: the last one while the state stays the same.
  size_t Take();
  const Snap& operator[](size_t i) const { return snaps_[i]; }
  // The state now, kept apart (to be put back once the held draws are issued).
  Snap Capture();
  // The device's state set to a snapshot's; its serial is the owner's to move.
  void Restore(const Snap& s);

 private:
  void Capture(Snap& s);

  DeviceState& live_;
  const uint64_t& serial_;
  std::vector<Snap> snaps_;
  std::vector<LightState> lights_;
};

}  // namespace plat::gfx
