#include "platform/gfx/StateHasher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <type_traits>

#include "platform/gfx/StateSnapshots.h"

using namespace plat::gfx;

namespace {

DeviceState Fresh() {
  DeviceState st;
  st.world = st.view = st.projection = IdentityMatrix();
  return st;
}

// A field's value changed: a light more (and the lights' serial moved), or its last byte.
void Change(LightState& l) {
  l.given[5] = Light{};
  l.on.insert(5);
  ++l.serial;
}
template <class T>
void Change(T& v) {
  static_assert(std::is_trivially_copyable_v<T>);
  reinterpret_cast<unsigned char*>(&v)[sizeof v - 1] ^= 0x40;
}

// A field's value as it can be compared.
std::string Bytes(const LightState& l) {
  std::string s = std::to_string(l.serial);
  for (uint32_t i : l.on) s += " " + std::to_string(i);
  return s + " of " + std::to_string(l.given.size());
}
template <class T>
std::string Bytes(const T& v) {
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

}  // namespace

// A hasher kept from call to call gives what a fresh hasher gives, whichever part of the state
// changed since its last call, and the first hash again once the change is undone; so does one
// asked by the state's serial, as long as the serial moves with every change.
TEST(StateHasher, GivesTheWholeStatesHashWhicheverPartChanged) {
  DeviceState f = Fresh();
  const struct {
    const char* part;
    std::function<void(DeviceState&, bool)> set;  // the change, or (false) its undoing
  } cases[] = {
      {"render state", [](DeviceState& g, bool on) { g.rs[RS_ALPHAREF] = on ? 9 : 0; }},
      {"the last render state", [](DeviceState& g, bool on) { g.rs[kRenderStateCount - 1] = on ? 1 : 0; }},
      {"stage state", [](DeviceState& g, bool on) { g.tss[kStageCount - 1][3] = on ? 4 : 0; }},
      {"vertex format", [](DeviceState& g, bool on) { g.fvf = on ? 0x142 : 0; }},
      {"world", [](DeviceState& g, bool on) { g.world.m[3][0] = on ? 5.0f : 0.0f; }},
      {"view", [](DeviceState& g, bool on) { g.view.m[0][1] = on ? 0.5f : 0.0f; }},
      {"projection", [](DeviceState& g, bool on) { g.projection.m[2][3] = on ? 2.0f : 0.0f; }},
      {"material", [](DeviceState& g, bool on) { g.material.Power = on ? 3.0f : 0.0f; }},
      {"lights", [](DeviceState& g, bool on) {
         if (on) g.lights.on.insert(2); else g.lights.on.erase(2);
         ++g.lights.serial;
       }},
  };
  StateHasher kept, bySerial;
  uint64_t serial = 1;
  const uint64_t first = kept.Hash(f);
  ASSERT_EQ(first, StateHasher().Hash(f));
  ASSERT_EQ(bySerial.Hash(f, serial), first);
  for (const auto& c : cases) {
    c.set(f, true);
    ++serial;
    const uint64_t changed = kept.Hash(f);
    EXPECT_EQ(changed, StateHasher().Hash(f)) << c.part;
    EXPECT_NE(changed, first) << c.part;
    EXPECT_EQ(bySerial.Hash(f, serial), changed) << c.part;
    c.set(f, false);
    ++serial;
    EXPECT_EQ(kept.Hash(f), first) << c.part << " undone";
    EXPECT_EQ(bySerial.Hash(f, serial), first) << c.part << " undone";
  }
  // Asked by a serial that did not move, it gives its last answer without looking.
  f.rs[RS_ALPHAREF] = 9;
  EXPECT_EQ(bySerial.Hash(f, serial), first);
}

// Every field of the device's state, changed in turn (VisitDeviceState names them all, the build
// checks), gives a new hash unless it is a binding the draw's key names apart, and a snapshot
// taken before the change puts the field back, as one taken after it puts the change back.
TEST(StateHasher, EveryFieldChangesTheHashAndASnapshotPutsItBack) {
  size_t fields = 0;
  VisitDeviceState([&](auto field, auto part) {
    constexpr StatePart kPart = decltype(part)::value;
    const std::string name = "field " + std::to_string(fields++);
    DeviceState live = Fresh();
    uint64_t serial = 1;
    StateSnapshots snaps(live, serial);
    const uint64_t first = StateHasher().Hash(live);
    const std::string before = Bytes(live.*field);
    const Snap untouched = snaps.Capture();
    Change(live.*field);
    ++serial;
    const std::string after = Bytes(live.*field);
    ASSERT_NE(before, after) << name;
    if (kPart == StatePart::kBound) {
      EXPECT_EQ(StateHasher().Hash(live), first) << name << ": a binding is of the draw's key";
    } else {
      EXPECT_NE(StateHasher().Hash(live), first) << name;
    }
    const Snap changed = snaps.Capture();
    snaps.Restore(untouched);
    EXPECT_EQ(Bytes(live.*field), before) << name;
    EXPECT_EQ(StateHasher().Hash(live), first) << name;
    snaps.Restore(changed);
    EXPECT_EQ(Bytes(live.*field), after) << name;
  });
  EXPECT_EQ(fields, kDeviceStateFields);
}
