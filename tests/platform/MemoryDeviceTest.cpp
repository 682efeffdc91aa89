/*
 * Drives the in-memory graphics device and its adapter object through their public calls and
 * compares return codes, read-back state and pixel data with expected values. The fixture's tests
 * each get a fresh object and a 64x32 windowed device, reached through the concrete type so that
 * they can also script failures and read the call log. The cases follow the device's rules: state
 * changes are either recorded or applied, resources have to be unlocked and large enough before a
 * draw, draws belong between BeginScene and EndScene, and Reset restores defaults while managed
 * textures keep their pixels. The last two tests work without the fixture, on adapter queries,
 * device creation and the replaceable factory.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx/MemoryDevice.h"

using namespace plat::gfx;

namespace {

class MemoryDeviceTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body but still run TearDown, which is why both
  // pointers start out null.
  void SetUp() override {
    obj = new MemoryObject();
    PresentParams pp;
    pp.BackBufferWidth = 64;
    pp.BackBufferHeight = 32;
    pp.BackBufferFormat = FMT_X8R8G8B8;
    pp.Windowed = true;
    Device* d = nullptr;
    ASSERT_EQ(obj->CreateDevice(nullptr, pp, d), OK);
    // The downcast holds because obj is a MemoryObject. It opens up the test-only members such as
    // FailCall, Calls and SetPitchPadding.
    dev = static_cast<MemoryDevice*>(d);
    ASSERT_EQ(MemoryDevice::Last, dev);
  }
  // The device goes first, then the object that created it. A test may already have released dev
  // itself through SafeRelease, so this has to cope with a null pointer.
  void TearDown() override {
    SafeRelease(dev);
    SafeRelease(obj);
  }
  // Uses EXPECT because gtest's ASSERT macros return without a value and so do not compile in a
  // function that returns one. v starts at 0 so that a failed query still yields a defined number.
  uint32_t RS(RenderState s) {
    uint32_t v = 0;
    EXPECT_EQ(dev->GetRenderState(s, v), OK);
    return v;
  }
  uint32_t TSS(uint32_t stage, TextureStageState t) {
    uint32_t v = 0;
    EXPECT_EQ(dev->GetTextureStageState(stage, t, v), OK);
    return v;
  }
  MemoryObject* obj = nullptr;
  MemoryDevice* dev = nullptr;
};

TEST_F(MemoryDeviceTest, StateBlockReplaysExactlyTheRecordedPairs) {
  // Device defaults before anything is set.
  EXPECT_EQ(RS(RS_SHADEMODE), SHADE_GOURAUD);
  EXPECT_EQ(RS(RS_CULLMODE), CULL_CCW);
  EXPECT_EQ(RS(RS_LIGHTING), TRUE_);
  EXPECT_EQ(TSS(0, TSS_COLOROP), TOP_MODULATE);
  EXPECT_EQ(TSS(1, TSS_COLOROP), TOP_DISABLE);

  Texture* tex = nullptr;
  ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, tex), OK);

  // From here to EndStateBlock, render and texture stage states go into the block instead of the
  // device, while SetTexture still acts on the device.
  ASSERT_EQ(dev->BeginStateBlock(), OK);
  dev->SetRenderState(RS_ALPHABLENDENABLE, TRUE_);
  dev->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
  dev->SetRenderState(RS_SRCBLEND, BLEND_ONE);  // a later pair of the same state wins on replay
  dev->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
  dev->SetTexture(0, tex);  // binds at once, is not recorded
  uint32_t block = 0;
  ASSERT_EQ(dev->EndStateBlock(block), OK);
  EXPECT_NE(block, 0u);

  // Recording applied no state, but the texture bind happened.
  EXPECT_EQ(RS(RS_ALPHABLENDENABLE), FALSE_);
  // BLEND_ONE is the value from before the recording, and also the last one recorded. The state is
  // therefore moved to BLEND_ZERO below, or the replay could not be told from doing nothing.
  EXPECT_EQ(RS(RS_SRCBLEND), BLEND_ONE);
  EXPECT_EQ(TSS(0, TSS_COLOROP), TOP_MODULATE);
  Texture* bound = nullptr;
  dev->GetTexture(0, bound);
  EXPECT_EQ(bound, tex);

  // Unbinding here lets the check after the replay show that the block holds no texture: had the
  // bind been recorded, tex would come back.
  dev->SetTexture(0, nullptr);
  dev->SetRenderState(RS_SRCBLEND, BLEND_ZERO);
  dev->SetRenderState(RS_SHADEMODE, SHADE_FLAT);  // not in the block: stays
  // Stage 1 is changed as well, so a replay that touched a stage other than the recorded one would
  // show.
  dev->SetTextureStageState(1, TSS_COLOROP, TOP_ADD);
  ASSERT_EQ(dev->ApplyStateBlock(block), OK);
  EXPECT_EQ(RS(RS_ALPHABLENDENABLE), TRUE_);
  EXPECT_EQ(RS(RS_SRCBLEND), BLEND_ONE);
  EXPECT_EQ(TSS(0, TSS_COLOROP), TOP_SELECTARG1);
  EXPECT_EQ(RS(RS_SHADEMODE), SHADE_FLAT);
  EXPECT_EQ(TSS(1, TSS_COLOROP), TOP_ADD);
  dev->GetTexture(0, bound);
  EXPECT_EQ(bound, nullptr);

  // Deleted handles and handles from before a reset are gone.
  uint32_t second = 0;
  dev->BeginStateBlock();
  dev->SetRenderState(RS_ZENABLE, FALSE_);
  dev->EndStateBlock(second);
  EXPECT_NE(second, block);
  EXPECT_EQ(dev->DeleteStateBlock(block), OK);
  EXPECT_EQ(dev->ApplyStateBlock(block), ERR_INVALIDCALL);
  EXPECT_EQ(dev->DeleteStateBlock(block), ERR_INVALIDCALL);
  // Resetting with the device's own parameters changes no size, so what is lost afterwards is due
  // to the reset itself.
  PresentParams pp = dev->Params();
  ASSERT_EQ(dev->Reset(pp), OK);
  EXPECT_EQ(dev->ApplyStateBlock(second), ERR_INVALIDCALL);
  EXPECT_EQ(RS(RS_SHADEMODE), SHADE_GOURAUD);  // states back to the defaults
  // Nested or unbalanced recording is refused.
  ASSERT_EQ(dev->BeginStateBlock(), OK);
  EXPECT_EQ(dev->BeginStateBlock(), ERR_INVALIDCALL);
  EXPECT_EQ(dev->ApplyStateBlock(second), ERR_INVALIDCALL);
  ASSERT_EQ(dev->EndStateBlock(second), OK);
  EXPECT_EQ(dev->EndStateBlock(second), ERR_INVALIDCALL);
  // The successful EndStateBlock had filled second with a new handle; the refused one sets it to
  // 0, so a caller is not left with a stale value.
  EXPECT_EQ(second, 0u);
  tex->Release();
}

TEST_F(MemoryDeviceTest, RecordsCallsInjectsFailuresAndScriptsTheCooperativeLevel) {
  // Drops what was logged so far, so that the exact list compared below starts with this test's
  // own calls.
  dev->ClearCalls();
  // Without a count the injected answer serves one call. With -1, as for Present below, it keeps
  // being given until another FailCall for that name replaces it.
  dev->FailCall("SetRenderState", ERR_INVALIDCALL);
  EXPECT_EQ(dev->SetRenderState(RS_ZENABLE, FALSE_), ERR_INVALIDCALL);
  EXPECT_EQ(dev->SetRenderState(RS_ZENABLE, FALSE_), OK);  // once only
  dev->FailCall("Present", ERR_DEVICELOST, -1);
  EXPECT_EQ(dev->Present(), ERR_DEVICELOST);
  EXPECT_EQ(dev->Present(), ERR_DEVICELOST);
  dev->FailCall("Present", OK, 0);  // an answer >= 0 lets the call through
  EXPECT_EQ(dev->Present(), OK);

  // The answers are used up front to back, one per call; once the list is empty the device reports
  // OK again.
  dev->CooperativeAnswers = {ERR_DEVICELOST, ERR_DEVICENOTRESET};
  EXPECT_EQ(dev->TestCooperativeLevel(), ERR_DEVICELOST);
  EXPECT_EQ(dev->TestCooperativeLevel(), ERR_DEVICENOTRESET);
  EXPECT_EQ(dev->TestCooperativeLevel(), OK);

  Texture* t = nullptr;
  dev->CreateTexture(8, 8, 0, 0, FMT_R5G6B5, POOL_MANAGED, t);
  dev->SetTexture(0, t);
  dev->SetTextureStageState(1, TSS_ALPHAOP, TOP_DISABLE);
  // Calls answered with an injected failure are logged too: two SetRenderState and three Present
  // entries, though one and two of them failed. ClearCalls, FailCall and filling
  // CooperativeAnswers leave no entry. Enums appear as numbers, so RS_ZENABLE reads 7, and a
  // texture appears as T plus its serial number, which has to be taken from the object at run
  // time.
  const std::vector<std::string> expected = {
      "SetRenderState(7, 0)", "SetRenderState(7, 0)", "Present()", "Present()", "Present()",
      "TestCooperativeLevel()", "TestCooperativeLevel()", "TestCooperativeLevel()",
      "CreateTexture(8, 8, 0, 0, 23, 1)", "SetTexture(0, T" + std::to_string(static_cast<TextureImpl*>(t)->serial_) + ")",
      "SetTextureStageState(1, 4, 1)"};
  EXPECT_EQ(dev->Calls, expected);
  EXPECT_EQ(dev->CountCalls("Present"), 3);
  t->Release();
}

TEST_F(MemoryDeviceTest, TexturesKeepTheirPixelsAndPitchAcrossReset) {
  struct Case {
    Format f;
    int32_t bpp;
  } cases[] = {{FMT_A8R8G8B8, 4}, {FMT_A4R4G4B4, 2}, {FMT_A1R5G5B5, 2}, {FMT_R5G6B5, 2}};
  // Baseline for the memory accounting: the figure must be lower while a texture lives and return
  // to exactly this value once the loop has released them all.
  uint32_t before = dev->GetAvailableTextureMem();
  for (const Case& c : cases) {
    Texture* t = nullptr;
    // A level count of 0 asks for the full chain, halving each side but not below 1, until 1x1 is
    // reached.
    ASSERT_EQ(dev->CreateTexture(16, 4, 0, 0, c.f, POOL_MANAGED, t), OK) << c.f;
    EXPECT_EQ(t->GetLevelCount(), 5u);  // 16x4, 8x2, 4x1, 2x1, 1x1
    SurfaceDesc d;
    ASSERT_EQ(t->GetLevelDesc(4, d), OK);
    EXPECT_EQ(d.Width, 1u);
    EXPECT_EQ(d.Height, 1u);
    EXPECT_EQ(d.Format, c.f);
    LockedRect lr;
    ASSERT_EQ(t->LockRect(0, lr), OK);
    EXPECT_EQ(lr.Pitch, 16 * c.bpp);
    EXPECT_EQ(t->LockRect(0, lr), ERR_INVALIDCALL);  // already locked
    auto* p = static_cast<uint8_t*>(lr.Bits);
    // Fills the whole of level 0. Because 7 is odd, the byte values repeat only after 256 steps,
    // and the largest case is 64 * 4 = 256 bytes, so a shifted or swapped row would show.
    for (int i = 0; i < lr.Pitch * 4; ++i) p[i] = static_cast<uint8_t>(i * 7 + c.bpp);
    ASSERT_EQ(t->UnlockRect(0), OK);
    EXPECT_EQ(t->UnlockRect(0), ERR_INVALIDCALL);
    EXPECT_LT(dev->GetAvailableTextureMem(), before);

    PresentParams pp = dev->Params();
    // A different back buffer width makes this a real change of size, not a reset to the same
    // parameters.
    pp.BackBufferWidth = 32;
    ASSERT_EQ(dev->Reset(pp), OK);
    ASSERT_EQ(t->LockRect(0, lr), OK);
    p = static_cast<uint8_t*>(lr.Bits);
    for (int i = 0; i < lr.Pitch * 4; ++i) ASSERT_EQ(p[i], static_cast<uint8_t>(i * 7 + c.bpp)) << c.f << " " << i;
    t->UnlockRect(0);
    t->Release();
  }
  EXPECT_EQ(dev->GetAvailableTextureMem(), before);

  Texture* t = nullptr;
  // Extra bytes per row make the pitch differ from width times pixel size: 8 * 2 + 12 = 28. Code
  // that steps through rows by width instead of Pitch can be caught this way.
  dev->SetPitchPadding(12);
  ASSERT_EQ(dev->CreateTexture(8, 2, 1, 0, FMT_R5G6B5, POOL_MANAGED, t), OK);
  LockedRect padded;
  ASSERT_EQ(t->LockRect(0, padded), OK);
  EXPECT_EQ(padded.Pitch, 8 * 2 + 12);
  t->UnlockRect(0);
  SafeRelease(t);
  dev->SetPitchPadding(0);
  EXPECT_EQ(dev->CreateTexture(12, 16, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, t), ERR_INVALIDCALL);  // not a power of two
  EXPECT_EQ(dev->CreateTexture(16, 16, 1, 0, FMT_R8G8B8, POOL_MANAGED, t), ERR_INVALIDCALL);
  EXPECT_EQ(t, nullptr);
}

TEST_F(MemoryDeviceTest, ReleasedResourcesLeaveNoDanglingBinding) {
  Texture* t = nullptr;
  VertexBuffer* vb = nullptr;
  ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, t), OK);
  // Four vertices of 16 bytes, exactly what a strip of two triangles needs (2 + 2), so the first
  // draw succeeds with nothing to spare.
  ASSERT_EQ(dev->CreateVertexBuffer(4 * 16, USAGE_WRITEONLY, 0x042, POOL_MANAGED, vb), OK);
  dev->SetTexture(0, t);
  dev->SetStreamSource(0, vb, 16);
  dev->SetVertexShader(0x042);
  // The binding does not keep the texture alive: giving up the test's reference ends it, and the
  // device has to clear the stage.
  t->Release();
  // Starts as a non-null dummy that is never dereferenced, so the null seen below must have been
  // written by GetTexture.
  Texture* bound = reinterpret_cast<Texture*>(1);
  dev->GetTexture(0, bound);
  EXPECT_EQ(bound, nullptr);
  dev->BeginScene();
  EXPECT_EQ(dev->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2), OK);
  vb->Release();
  EXPECT_EQ(dev->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2), ERR_INVALIDCALL);  // no stream any more
  dev->EndScene();

  // A resource that outlives its device stays safe to release.
  ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, t), OK);
  // The test still owns t while the device goes away. Locking and releasing it afterwards must not
  // reach back into the device.
  SafeRelease(dev);
  LockedRect lr;
  EXPECT_EQ(t->LockRect(0, lr), OK);
  t->UnlockRect(0);
  t->Release();
}

TEST_F(MemoryDeviceTest, DrawAndLockArgumentsAreChecked) {
  VertexBuffer* vb = nullptr;
  // Six vertices of 24 bytes, 144 in all. The lock of 100 bytes at offset 100 would end at 200 and
  // is refused.
  ASSERT_EQ(dev->CreateVertexBuffer(6 * 24, USAGE_WRITEONLY, 0x142, POOL_MANAGED, vb), OK);
  uint8_t* data = nullptr;
  EXPECT_EQ(vb->Lock(100, 100, data), ERR_INVALIDCALL);  // past the end
  // Offset 0 with size 0 locks the whole buffer, which is why all 144 bytes may be written below.
  ASSERT_EQ(vb->Lock(0, 0, data), OK);
  uint8_t* again = nullptr;
  EXPECT_EQ(vb->Lock(0, 0, again), ERR_INVALIDCALL);
  EXPECT_EQ(again, nullptr);
  std::memset(data, 0, 6 * 24);
  dev->SetStreamSource(0, vb, 24);
  EXPECT_EQ(dev->SetVertexShader(0x142), OK);
  EXPECT_EQ(dev->SetVertexShader(0x777), ERR_INVALIDCALL);
  dev->BeginScene();
  EXPECT_EQ(dev->DrawPrimitive(PT_TRIANGLELIST, 0, 2), ERR_INVALIDCALL);  // still locked
  vb->Unlock();
  // A draw passes when start plus the vertices it needs is at most 6. For n primitives a triangle
  // list needs 3n, a strip or fan n + 2, a line list 2n, a line strip n + 1 and points n. So a
  // list from 1 with 2 triangles needs 1 + 6 = 7 and fails, while a fan from 2 with 2 needs 2 + 4
  // = 6 and passes. A count of zero and an unknown type are refused as well.
  struct Case {
    PrimitiveType type;
    uint32_t start, count;
    HRESULT expect;
  } cases[] = {
      {PT_TRIANGLELIST, 0, 2, OK},     {PT_TRIANGLELIST, 1, 2, ERR_INVALIDCALL}, {PT_TRIANGLESTRIP, 0, 4, OK},
      {PT_TRIANGLESTRIP, 0, 5, ERR_INVALIDCALL}, {PT_TRIANGLEFAN, 2, 2, OK},     {PT_LINELIST, 0, 3, OK},
      {PT_LINESTRIP, 0, 5, OK},        {PT_POINTLIST, 5, 1, OK},                 {PT_POINTLIST, 6, 1, ERR_INVALIDCALL},
      {PT_TRIANGLELIST, 0, 0, ERR_INVALIDCALL}, {static_cast<PrimitiveType>(9), 0, 1, ERR_INVALIDCALL},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dev->DrawPrimitive(c.type, c.start, c.count), c.expect) << c.type << " " << c.start << " " << c.count;
  dev->EndScene();
  EXPECT_EQ(dev->DrawPrimitive(PT_TRIANGLELIST, 0, 2), ERR_INVALIDCALL);  // outside a scene
  vb->Release();
}

// A buffer holds memory only for the bytes locked so far; what was written survives its growth,
// and what was never locked reads as zeros, whether a lock or a draw reaches it first.
TEST_F(MemoryDeviceTest, VertexBufferKeepsWhatWasWrittenAsItGrows) {
  constexpr uint32_t kLength = 64 * 1024;
  VertexBuffer* vb = nullptr;
  ASSERT_EQ(dev->CreateVertexBuffer(kLength, USAGE_WRITEONLY, 0x142, POOL_MANAGED, vb), OK);
  EXPECT_EQ(vb->Length(), kLength);
  uint8_t* data = nullptr;
  ASSERT_EQ(vb->Lock(0, 48, data), OK);
  std::memset(data, 0xA5, 48);
  vb->Unlock();
  // Leaves bytes 48 to 29999 never locked, so the growth has to keep the first 48 and supply zeros
  // in between.
  ASSERT_EQ(vb->Lock(30000, 48, data), OK);
  std::memset(data, 0x5A, 48);
  vb->Unlock();
  dev->SetStreamSource(0, vb, 24);
  dev->SetVertexShader(0x142);
  dev->BeginScene();
  // 65536 / 24 gives 2730 whole vertices with 16 bytes over. Starting at 2727 uses vertices 2727
  // to 2729 and ends at byte 65520; starting at 2728 would need vertex 2730, which ends at 65544,
  // past the buffer. This draw also reaches bytes that no lock has touched yet.
  EXPECT_EQ(dev->DrawPrimitive(PT_TRIANGLELIST, kLength / 24 - 3, 1), OK);  // the last whole triangle
  EXPECT_EQ(dev->DrawPrimitive(PT_TRIANGLELIST, kLength / 24 - 2, 1), ERR_INVALIDCALL);
  dev->EndScene();
  ASSERT_EQ(vb->Lock(0, 0, data), OK);
  for (uint32_t i = 0; i < kLength; ++i) {
    const uint8_t want = i < 48 ? 0xA5 : (i >= 30000 && i < 30048 ? 0x5A : 0);
    ASSERT_EQ(data[i], want) << "byte " << i;
  }
  vb->Unlock();
  vb->Release();
}

TEST_F(MemoryDeviceTest, ClearFillsTheBackBufferAndRenderTargetsFollowTheParams) {
  ASSERT_EQ(dev->Clear(CLEAR_TARGET, 0xFF102030u, 0, 0), OK);
  // The refused call also names the colour target, with colour 0. The pixels read below still hold
  // the first colour, so a failed Clear must change nothing, not even the part it could have done.
  EXPECT_EQ(dev->Clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0, 0, 0), ERR_INVALIDCALL);  // no depth buffer
  std::vector<uint32_t> px;
  uint32_t w = 0, h = 0;
  ASSERT_EQ(dev->ReadBackBuffer(px, w, h), OK);
  EXPECT_EQ(w, 64u);
  EXPECT_EQ(h, 32u);
  EXPECT_EQ(px.front(), 0xFF102030u);
  EXPECT_EQ(px.back(), 0xFF102030u);

  Surface *def = nullptr, *small = nullptr;
  // The surface comes with a reference that the caller gives back, hence the Release for each
  // GetRenderTarget in these tests.
  ASSERT_EQ(dev->GetRenderTarget(def), OK);
  ASSERT_EQ(dev->CreateRenderTarget(2, 2, FMT_X8R8G8B8, true, small), OK);
  SurfaceDesc d;
  def->GetDesc(d);
  EXPECT_EQ(d.Width, 64u);
  EXPECT_EQ(d.Format, FMT_X8R8G8B8);
  LockedRect lr;
  ASSERT_EQ(small->LockRect(lr), OK);
  // Two pixels of 4 bytes each, with no padding.
  EXPECT_EQ(lr.Pitch, 8);
  small->UnlockRect();
  EXPECT_EQ(dev->SetRenderTarget(small), OK);
  // The default target is put back before small is released, so the device is not left drawing to
  // a surface that is gone.
  EXPECT_EQ(dev->SetRenderTarget(def), OK);
  small->Release();
  def->Release();

  PresentParams pp = dev->Params();
  pp.BackBufferWidth = 800;
  pp.BackBufferHeight = 600;
  ASSERT_EQ(dev->Reset(pp), OK);
  // Fetched anew after the reset, since the old surface described the 64x32 back buffer.
  ASSERT_EQ(dev->GetRenderTarget(def), OK);
  def->GetDesc(d);
  EXPECT_EQ(d.Width, 800u);
  EXPECT_EQ(d.Height, 600u);
  def->Release();
  dev->BeginScene();
  EXPECT_EQ(dev->Reset(pp), ERR_INVALIDCALL);  // not inside a scene
  dev->EndScene();
}

TEST(MemoryObjectTest, AdapterQueriesAndDeviceCreation) {
  MemoryObject obj;
  Caps c;
  obj.GetDeviceCaps(c);
  EXPECT_TRUE(c.Caps2 & CAPS2_CANRENDERWINDOWED);
  EXPECT_TRUE(c.TextureAddressCaps & PTADDRESSCAPS_MIRROR);
  EXPECT_FALSE(c.TextureCaps & PTEXTURECAPS_SQUAREONLY);
  EXPECT_EQ(obj.GetAdapterDisplayMode().Format, FMT_X8R8G8B8);
  EXPECT_EQ(obj.GetAdapterModeCount(), 6u);
  DisplayMode m;
  // Six modes have the indices 0 to 5, so 6 is the first one out of range.
  EXPECT_EQ(obj.EnumAdapterModes(6, m), ERR_INVALIDCALL);

  EXPECT_EQ(obj.CheckDeviceType(FMT_X8R8G8B8, FMT_X8R8G8B8, true), OK);
  EXPECT_EQ(obj.CheckDeviceType(FMT_X8R8G8B8, FMT_X8R8G8B8, false), OK);
  // The back buffer format has to match the display format, and a 16-bit display is refused even
  // when both agree.
  EXPECT_LT(obj.CheckDeviceType(FMT_X8R8G8B8, FMT_R5G6B5, false), 0);
  EXPECT_LT(obj.CheckDeviceType(FMT_R5G6B5, FMT_R5G6B5, false), 0);
  EXPECT_EQ(obj.CheckDeviceFormat(FMT_X8R8G8B8, RTYPE_TEXTURE, 0, FMT_A4R4G4B4), OK);
  EXPECT_LT(obj.CheckDeviceFormat(FMT_X8R8G8B8, RTYPE_TEXTURE, 0, FMT_R8G8B8), 0);
  EXPECT_LT(obj.CheckDeviceFormat(FMT_R5G6B5, RTYPE_TEXTURE, 0, FMT_A4R4G4B4), 0);
  EXPECT_EQ(obj.CheckDeviceFormat(FMT_X8R8G8B8, RTYPE_SURFACE, USAGE_RENDERTARGET, FMT_A8R8G8B8), OK);
  EXPECT_LT(obj.CheckDeviceFormat(FMT_X8R8G8B8, RTYPE_SURFACE, USAGE_RENDERTARGET, FMT_R5G6B5), 0);

  PresentParams pp;
  pp.BackBufferWidth = 320;
  pp.BackBufferHeight = 200;
  Device* d = nullptr;
  obj.CreateDeviceResult = ERR_OUTOFVIDEOMEMORY;
  EXPECT_EQ(obj.CreateDevice(nullptr, pp, d), ERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(d, nullptr);
  // Cleared again so that the next refusal can come only from the zero width.
  obj.CreateDeviceResult = OK;
  pp.BackBufferWidth = 0;
  EXPECT_EQ(obj.CreateDevice(nullptr, pp, d), ERR_INVALIDCALL);
  pp.BackBufferWidth = 320;
  ASSERT_EQ(obj.CreateDevice(nullptr, pp, d), OK);
  Surface* s = nullptr;
  d->GetRenderTarget(s);
  SurfaceDesc desc;
  s->GetDesc(desc);
  EXPECT_EQ(desc.Format, FMT_X8R8G8B8);  // windowed with no format: the desktop's
  s->Release();
  d->Release();
}

TEST(ObjectFactoryTest, TestsCanReplaceTheBackEnd) {
  // The replacement stays installed until the factory is set to null at the end, which keeps it
  // from reaching tests that run later in the same process.
  SetObjectFactory([] { return new MemoryObject(); });
  Handle<Object> o(CreateObject());
  ASSERT_NE(o, nullptr);
  EXPECT_NE(dynamic_cast<MemoryObject*>(o.get()), nullptr);
  SetObjectFactory(nullptr);
}

}  // namespace
