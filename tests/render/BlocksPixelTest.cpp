// Every complete state block drawn through the OpenGL device: colour and alpha of a known texel,
// diffuse colour and background (under Xvfb).
#include <gtest/gtest.h>

#include <cstring>
#include <cstdlib>

#include "core/D3DApp.h"
#include "core/uDeviceCaps.h"
#include "platform/gfx/Device.h"
#include "platform/win/Sys.h"
#include "platform/win/Window.h"
#include "render/uBlocks.h"
#include "render/uDebug.h"
#include "tests/support/TestSupport.h"

using namespace selv;
namespace gfx = plat::gfx;

namespace {

struct Rgba {
  int a, r, g, b;
};
// The values follow the order of the struct, alpha first: 0xC0804020 splits into 192, 128, 64, 32.
Rgba Split(uint32_t c) { return {int(c >> 24), int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)}; }

enum Src { T, D, TD, TpD };

// What the device must compute for one source of the stage-0 combiner.
int Combine(Src s, int t, int d) {
  switch (s) {
    case T: return t;
    case D: return d;
    // Adding 127 rounds the product to the nearest step: texel red 128 with diffuse red 255 gives
    // 32767 / 255 = 128. The sum below is held at 255, as 128 + 255 would overflow the channel.
    case TD: return (t * d + 127) / 255;
    case TpD: return std::min(255, t + d);
  }
  return 0;
}

TEST(BlocksOnTheGlDevice, CompleteBlocksGiveTheExpectedColourAndAlpha) {
  testsupport::TempDataDir tmp;
  // Answers message boxes at once, so a failing device call cannot leave the test waiting for a
  // click.
  plat::SetMessageBoxHook([](const std::string&, const std::string&, plat::BoxIcon) { return plat::BoxAnswer::Ok; });
  ASSERT_TRUE(plat::InitVideo());
  plat::Window win;
  ASSERT_TRUE(win.Create("blocks", plat::WindowStyle::Windowed, 0, 0, 32, 32, [](const plat::Msg&) { return intptr_t(0); }));
  gfx::Object* obj = gfx::CreateObject();
  ASSERT_NE(obj, nullptr);
  gfx::PresentParams pp;
  pp.BackBufferWidth = 16;
  pp.BackBufferHeight = 16;
  pp.BackBufferFormat = gfx::FMT_A8R8G8B8;
  gfx::Device* dev = nullptr;
  ASSERT_EQ(obj->CreateDevice(win.SdlWindow(), pp, dev), gfx::OK);
  // The depot and the short state calls work through this global, so it must be set before the
  // default states are applied and the blocks recorded.
  Device = dev;
  CapsMirror = 1;
  SetDefaultStates();
  TStateBlockDepot depot;
  depot.RestoreDeviceObjects();

  const uint32_t texel = 0xC0804020u, diffuse = 0x60FF8040u, background = 0xFF204060u;
  gfx::Handle<gfx::Texture> tex;
  ASSERT_EQ(CreateTextureDirect(2, 2, 1, 0, FMT_A8R8G8B8, gfx::POOL_MANAGED, tex), 0);
  gfx::LockedRect lr;
  ASSERT_EQ(tex->LockRect(0, lr), 0);
  // Rows are placed by the pitch, which need not equal the 8 bytes of two texels. With the same
  // colour in all four, filtering and addressing cannot change what is sampled.
  for (int i = 0; i < 2; ++i) {
    uint32_t row[2] = {texel, texel};
    std::memcpy(static_cast<uint8_t*>(lr.Bits) + i * lr.Pitch, row, 8);
  }
  tex->UnlockRect(0);

  // A quad over the whole target, position, diffuse and texture coordinates.
  struct V {
    // The field order must match the vertex code 0x142 used below: 12 bytes of position, 4 of
    // diffuse and 8 of texture coordinates, 24 in all.
    float x, y, z;
    uint32_t c;
    float u, v;
  } quad[4] = {{-1, 1, 0, diffuse, 0, 0}, {1, 1, 0, diffuse, 1, 0}, {-1, -1, 0, diffuse, 0, 1}, {1, -1, 0, diffuse, 1, 1}};
  gfx::VertexBuffer* vb = nullptr;
  ASSERT_EQ(dev->CreateVertexBuffer(sizeof quad, gfx::USAGE_WRITEONLY, 0x142, gfx::POOL_MANAGED, vb), 0);
  uint8_t* p = nullptr;
  vb->Lock(0, 0, p);
  std::memcpy(p, quad, sizeof quad);
  vb->Unlock();

  struct Case {
    int block;
    bool blend;
    // The order of the rows matters, as state carries over from one to the next. Block 24 runs
    // first to leave modulate in both operations; 11 then inherits both, and 12 picks the texture
    // colour while its alpha is still the product.
    Src color, alpha;
  } cases[] = {
      {24, true, TD, TD}, {11, false, TD, TD},  // sbDefault keeps the colour op that was there
      {12, false, T, TD}, {13, false, D, TD},   {14, false, TD, TD},  // 12-14 keep the alpha op too {15, true, D, D},   {16, true, T, D},
      {17, true, TD, D},  {19, true, T, T},     {20, true, D, T},    {21, true, TD, T},  {22, true, T, TD},
      {23, true, D, TD},  {24, true, TD, TD},   {25, true, TpD, TD},
  };
  Rgba t = Split(texel), d = Split(diffuse), bg = Split(background);
  for (const Case& c : cases) {
    // Blending reads the target, so it must hold the known background again before each draw.
    dev->Clear(gfx::CLEAR_TARGET, background, 0, 0);
    ASSERT_EQ(ASB(depot.Blocks[c.block]), 0);
    ASSERT_EQ(ST(0, tex.get()), 0);
    dev->SetStreamSource(0, vb, sizeof(V));
    dev->SetVertexShader(0x142);
    dev->BeginScene();
    ASSERT_EQ(dev->DrawPrimitive(gfx::PT_TRIANGLESTRIP, 0, 2), 0);
    dev->EndScene();
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    dev->ReadBackBuffer(px, w, h);
    // Row 8, column 8 of the 16-pixel-wide target, well inside the quad.
    Rgba got = Split(px[8 * 16 + 8]);
    Rgba src = {Combine(c.alpha, t.a, d.a), Combine(c.color, t.r, d.r), Combine(c.color, t.g, d.g),
                Combine(c.color, t.b, d.b)};
    // Source alpha over the background. For block 24, alpha is 192 * 96 / 255, about 72, and red
    // is (128 * 72 + 32 * 183 + 127) / 255 = 59. The tolerance of 2 allows for the device rounding
    // at other points.
    auto over = [&](int s, int dst) { return c.blend ? (s * src.a + dst * (255 - src.a) + 127) / 255 : s; };
    EXPECT_NEAR(got.r, over(src.r, bg.r), 2) << "block " << c.block;
    EXPECT_NEAR(got.g, over(src.g, bg.g), 2) << "block " << c.block;
    EXPECT_NEAR(got.b, over(src.b, bg.b), 2) << "block " << c.block;
    if (!c.blend) {
      EXPECT_NEAR(got.a, src.a, 2) << "block " << c.block;  // unblended, the target takes the alpha
    }
  }

  // The depot is a local that outlives the device, so its blocks must be given up while the device
  // still exists. The texture cache holds its own reference and has to let go as well.
  depot.InvalidateDeviceObjects();
  ClearTextureCache();
  tex.reset();
  vb->Release();
  Device = nullptr;
  dev->Release();
  obj->Release();
  win.Destroy();
  plat::SetMessageBoxHook(nullptr);
}

}  // namespace
