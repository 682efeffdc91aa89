// The state serial a back-end keys its work on: every change of a state a draw is made under
// moves it, or the GL device's state pass and its held frames' snapshots would go on with a stale
// state.
#include <gtest/gtest.h>

#include <functional>

#include "platform/gfx/MemoryDevice.h"

using namespace plat::gfx;

namespace {

// Reads both counters straight from the base's members, so a test can note one before a call and
// compare it afterwards; the inherited constructors let it be built from PresentParams.
class SerialDevice : public MemoryDevice {
 public:
  using MemoryDevice::MemoryDevice;
  uint64_t Serial() const { return stateSerial_; }
  uint64_t LightSerial() const { return state_.lights.serial; }
};

PresentParams Params() {
  PresentParams pp;
  pp.BackBufferWidth = 32;
  pp.BackBufferHeight = 16;
  pp.BackBufferFormat = FMT_X8R8G8B8;
  pp.Windowed = true;
  return pp;
}

TEST(StateSerialTest, EveryRenderAndStageStateChangeMovesTheSerial) {
  auto* dev = new SerialDevice(Params());
  // Runs over the raw indices, so a state needs no named enumerator to be covered. Each value is
  // read back first and set to v + 1, which differs from the current one whatever the default is:
  // a state at 0 is set to 1.
  for (uint32_t s = 0; s < kRenderStateCount; ++s) {
    const auto state = static_cast<RenderState>(s);
    uint32_t v = 0;
    ASSERT_EQ(dev->GetRenderState(state, v), OK);
    const uint64_t before = dev->Serial();
    ASSERT_EQ(dev->SetRenderState(state, v + 1), OK);
    EXPECT_GT(dev->Serial(), before) << "render state " << s;
  }
  for (uint32_t stage = 0; stage < kStageCount; ++stage)
    for (uint32_t t = 0; t < kStageStateCount; ++t) {
      const auto type = static_cast<TextureStageState>(t);
      uint32_t v = 0;
      ASSERT_EQ(dev->GetTextureStageState(stage, type, v), OK);
      const uint64_t before = dev->Serial();
      ASSERT_EQ(dev->SetTextureStageState(stage, type, v + 1), OK);
      EXPECT_GT(dev->Serial(), before) << "stage " << stage << " state " << t;
    }
  SafeRelease(dev);
}

TEST(StateSerialTest, TransformsMaterialLightsLayoutBlocksAndResetsMoveTheSerial) {
  auto* dev = new SerialDevice(Params());
  Matrix m = IdentityMatrix();
  m.m[3][0] = 5;
  Material mat;
  mat.Power = 3;
  Light light;
  light.Type = LIGHT_POINT;
  uint32_t block = 0;
  // Recorded ahead of the table, since the "state block" row needs the handle that EndStateBlock
  // fills in.
  ASSERT_EQ(dev->BeginStateBlock(), OK);
  ASSERT_EQ(dev->SetRenderState(RS_ALPHAREF, 77), OK);
  ASSERT_EQ(dev->SetTextureStageState(1, TSS_COLOROP, TOP_ADD), OK);
  ASSERT_EQ(dev->EndStateBlock(block), OK);
  Texture* tex = nullptr;
  ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, tex), OK);
  // Bound to stage 0 so that its release, further down, happens while the device still refers to
  // it. That row expects Release to return 0, so the binding must not hold a counted reference.
  ASSERT_EQ(dev->SetTexture(0, tex), OK);
  PresentParams pp = Params();

  // The rows share one device and run in order: light 2 is given, switched on, then off, while
  // light 5 is switched on without ever being given. The release row can run only once, as it
  // drops the test's reference.
  const struct {
    const char* what;
    std::function<HRESULT()> set;
    bool light;  // the light serial moves too
  } cases[] = {
      {"world", [&] { return dev->SetTransform(TS_WORLD, m); }, false},
      {"view", [&] { return dev->SetTransform(TS_VIEW, m); }, false},
      {"projection", [&] { return dev->SetTransform(TS_PROJECTION, m); }, false},
      {"material", [&] { return dev->SetMaterial(mat); }, false},
      {"light", [&] { return dev->SetLight(2, light); }, true},
      {"light on", [&] { return dev->LightEnable(2, true); }, true},
      {"light on, never given", [&] { return dev->LightEnable(5, true); }, true},
      {"light off", [&] { return dev->LightEnable(2, false); }, true},
      {"vertex layout", [&] { return dev->SetVertexShader(FVF_XYZRHW | FVF_DIFFUSE); }, false},
      {"state block", [&] { return dev->ApplyStateBlock(block); }, false},
      {"bound texture released", [&] { return tex->Release() == 0 ? OK : ERR_INVALIDCALL; }, false},
      {"reset", [&] { return dev->Reset(pp); }, true},
  };
  for (const auto& c : cases) {
    const uint64_t before = dev->Serial(), lightsBefore = dev->LightSerial();
    ASSERT_EQ(c.set(), OK) << c.what;
    // Asks only for an increase, so a call that changes several states may move the serial by more
    // than one.
    EXPECT_GT(dev->Serial(), before) << c.what;
    // Checks both directions: a row marked false, such as "world", fails if the light serial moves
    // at all.
    EXPECT_EQ(dev->LightSerial() > lightsBefore, c.light) << c.what;
  }
  SafeRelease(dev);
}

}  // namespace
