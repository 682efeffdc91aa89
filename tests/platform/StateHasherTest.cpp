#include "platform/gfx/StateHasher.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

using namespace plat::gfx;

namespace {

// The device's states a hash is made from.
struct Fields {
  uint32_t rs[kRenderStateCount] = {};
  uint32_t tss[kStageCount][kStageStateCount] = {};
  Matrix world = IdentityMatrix(), view = IdentityMatrix(), projection = IdentityMatrix();
  Material material{};
  std::map<uint32_t, Light> lights;
  std::set<uint32_t> lightsOn;
  uint64_t lightSerial = 1;
};

}  // namespace

// A hasher kept from call to call gives what a fresh hasher gives, whichever part of the state
// changed since its last call, and the first hash again once the change is undone; so does one
// asked by the state's serial, as long as the serial moves with every change.
TEST(StateHasher, GivesTheWholeStatesHashWhicheverPartChanged) {
  Fields f;
  auto states = [&] {
    DeviceStates st;
    st.rs = f.rs, st.tss = f.tss, st.world = &f.world, st.view = &f.view, st.projection = &f.projection;
    st.material = &f.material, st.lights = &f.lights, st.lightsOn = &f.lightsOn, st.lightSerial = f.lightSerial;
    return st;
  };
  const struct {
    const char* part;
    std::function<void(Fields&, bool)> set;  // the change, or (false) its undoing
  } cases[] = {
      {"render state", [](Fields& g, bool on) { g.rs[RS_ALPHAREF] = on ? 9 : 0; }},
      {"the last render state", [](Fields& g, bool on) { g.rs[kRenderStateCount - 1] = on ? 1 : 0; }},
      {"stage state", [](Fields& g, bool on) { g.tss[kStageCount - 1][3] = on ? 4 : 0; }},
      {"world", [](Fields& g, bool on) { g.world.m[3][0] = on ? 5.0f : 0.0f; }},
      {"view", [](Fields& g, bool on) { g.view.m[0][1] = on ? 0.5f : 0.0f; }},
      {"projection", [](Fields& g, bool on) { g.projection.m[2][3] = on ? 2.0f : 0.0f; }},
      {"material", [](Fields& g, bool on) { g.material.Power = on ? 3.0f : 0.0f; }},
      {"lights", [](Fields& g, bool on) {
         if (on) g.lightsOn.insert(2); else g.lightsOn.erase(2);
         ++g.lightSerial;
       }},
  };
  StateHasher kept, bySerial;
  uint64_t serial = 1;
  const uint64_t first = kept.Hash(states());
  ASSERT_EQ(first, StateHasher().Hash(states()));
  ASSERT_EQ(bySerial.Hash(states(), serial), first);
  for (const auto& c : cases) {
    c.set(f, true);
    ++serial;
    const uint64_t changed = kept.Hash(states());
    EXPECT_EQ(changed, StateHasher().Hash(states())) << c.part;
    EXPECT_NE(changed, first) << c.part;
    EXPECT_EQ(bySerial.Hash(states(), serial), changed) << c.part;
    c.set(f, false);
    ++serial;
    EXPECT_EQ(kept.Hash(states()), first) << c.part << " undone";
    EXPECT_EQ(bySerial.Hash(states(), serial), first) << c.part << " undone";
  }
  // Asked by a serial that did not move, it gives its last answer without looking.
  f.rs[RS_ALPHAREF] = 9;
  EXPECT_EQ(bySerial.Hash(states(), serial), first);
}
