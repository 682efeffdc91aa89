// State-block depot and logged device calls on the memory device.
#include <gtest/gtest.h>

#include <functional>

#include "core/D3DApp.h"
#include "core/uDeviceCaps.h"
#include "core/uErrorLog.h"
#include "platform/gfx/MemoryDevice.h"
#include "platform/win/Sys.h"
#include "render/uBlocks.h"
#include "render/uDebug.h"
#include "tests/support/TestSupport.h"

using namespace selv;
namespace gfx = plat::gfx;

namespace {

// Gives each test a fresh memory device with the depot recorded on it. That device logs calls by
// name and can be told to fail one, so tests can look at the resulting state, the calls made and
// the handling of errors.
class BlocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetMessageBoxHook([](const std::string&, const std::string&, plat::BoxIcon) { return plat::BoxAnswer::Ok; });
    gfx::PresentParams pp;
    pp.BackBufferWidth = 32;
    pp.BackBufferHeight = 32;
    gfx::Device* d = nullptr;
    ASSERT_EQ(obj.CreateDevice(nullptr, pp, d), gfx::OK);
    mem = static_cast<gfx::MemoryDevice*>(d);
    // The logged calls go through this global. It and the mirror flag must be in place before the
    // depot records, because recording issues device calls and picks the address mode from the
    // flag.
    Device = mem;
    CapsMirror = 1;
    SetDefaultStates();
    depot = new TStateBlockDepot();
    StateBlockDepot = depot;
    depot->RestoreDeviceObjects();
  }
  void TearDown() override {
    // The depot and the texture cache both hold things that belong to the device, so they are
    // cleared while the global still points to it; the device itself goes last.
    FreeObject(depot);
    ClearTextureCache();
    Device = nullptr;
    gfx::SafeRelease(mem);
    plat::SetMessageBoxHook(nullptr);
  }
  // Asks the device rather than the recorded block, so the answer is the state in force after
  // everything applied so far.
  uint32_t RS(gfx::RenderState s) {
    uint32_t v = 0;
    mem->GetRenderState(s, v);
    return v;
  }
  uint32_t TSS(uint32_t stage, gfx::TextureStageState t) {
    uint32_t v = 0;
    mem->GetTextureStageState(stage, t, v);
    return v;
  }
  // Constructed before SetUp runs, so the error log of the whole test lands in this folder and can
  // be read back from it.
  testsupport::TempDataDir tmp;
  gfx::MemoryObject obj;
  gfx::MemoryDevice* mem = nullptr;
  TStateBlockDepot* depot = nullptr;
};

TEST_F(BlocksTest, EffectiveStateAfterBlockSequences) {
  using namespace plat::gfx;
  struct Case {
    const char* what;
    // Block indices applied in this order, with no reset between them or between cases. In {19,
    // 32, 16}, 32 sets the destination factor to one and 16 puts the inverse source alpha back,
    // which shows that a complete block undoes a delta.
    std::vector<int> apply;
    // Just the states that matter to the case are listed; the rest are not compared.
    std::vector<std::pair<RenderState, uint32_t>> rs;
    std::vector<std::pair<TextureStageState, uint32_t>> stage0;
  } cases[] = {
      {"blend T_T then additive",
       {19, 32},
       {{RS_ALPHABLENDENABLE, TRUE_}, {RS_SRCBLEND, BLEND_SRCALPHA}, {RS_DESTBLEND, BLEND_ONE}},
       {{TSS_COLOROP, TOP_SELECTARG1}, {TSS_COLORARG1, TA_TEXTURE}, {TSS_ALPHAOP, TOP_SELECTARG1}}},
      {"a complete block after additive restores the default factor",
       {19, 32, 16},
       {{RS_DESTBLEND, BLEND_INVSRCALPHA}, {RS_SHADEMODE, SHADE_FLAT}},
       {{TSS_ALPHAARG1, TA_DIFFUSE}}},
      {"linear filter then a complete block",
       {30, 12},
       {{RS_ALPHABLENDENABLE, FALSE_}},
       {{TSS_MINFILTER, TEXF_POINT}, {TSS_MAGFILTER, TEXF_POINT}}},
      {"linear filter after a block", {12, 30}, {}, {{TSS_MINFILTER, TEXF_LINEAR}, {TSS_MAGFILTER, TEXF_LINEAR}}},
      {"sbDefault keeps the colour op of the block before",
       {24, 11},
       {{RS_ALPHABLENDENABLE, FALSE_}, {RS_SHADEMODE, SHADE_FLAT}},
       {{TSS_COLOROP, TOP_MODULATE}, {TSS_ALPHAOP, TOP_MODULATE}, {TSS_COLORARG2, TA_DIFFUSE}}},
      {"T+D over TD",
       {25},
       {{RS_ALPHABLENDENABLE, TRUE_}},
       {{TSS_COLOROP, TOP_ADD}, {TSS_ALPHAOP, TOP_MODULATE}, {TSS_ADDRESSU, TADDRESS_MIRROR}}},
      {"Gouraud blocks and shade deltas",
       {15},
       {{RS_SHADEMODE, SHADE_GOURAUD}, {RS_ALPHABLENDENABLE, TRUE_}},
       {{TSS_COLORARG1, TA_DIFFUSE}}},
      {"flat delta", {14, 31}, {{RS_SHADEMODE, SHADE_FLAT}}, {}},
      {"gouraud delta", {16, 34}, {{RS_SHADEMODE, SHADE_GOURAUD}}, {}},
      {"wrap delta", {12, 33}, {}, {{TSS_ADDRESSU, TADDRESS_WRAP}, {TSS_ADDRESSV, TADDRESS_WRAP}}},
  };
  for (const Case& c : cases) {
    for (int i : c.apply) ASSERT_EQ(ASB(depot->Blocks[i]), 0) << c.what << " block " << i;
    for (auto [s, v] : c.rs) EXPECT_EQ(RS(s), v) << c.what << " state " << s;
    for (auto [t, v] : c.stage0) EXPECT_EQ(TSS(0, t), v) << c.what << " stage state " << t;
    // Stage 1 must stay disabled whatever was applied, or a second texture stage would join in the
    // result.
    EXPECT_EQ(TSS(1, TSS_COLOROP), TOP_DISABLE) << c.what;
  }
  // Blocks never recorded.
  for (int i = 0; i < kStateBlockCount; ++i) {
    // 11 to 25 without 18 are 14 blocks and 30 to 34 are 5, which makes the 19 that the recording
    // test counts. A handle of 0 marks an index that has no block.
    bool recorded = (i >= 11 && i <= 25 && i != 18) || (i >= 30 && i <= 34);
    EXPECT_EQ(depot->Blocks[i] != 0, recorded) << i;
  }
}

TEST_F(BlocksTest, WithoutMirrorAddressingEveryCompleteBlockWraps) {
  // The address mode is fixed when a block is recorded, so changing the flag has no effect on
  // existing blocks: they must be deleted and recorded anew.
  depot->InvalidateDeviceObjects();
  CapsMirror = 0;
  depot->RestoreDeviceObjects();
  for (int i : {11, 12, 16, 25}) {
    // Clamp is set first so that the wrap found afterwards can have come from this block alone,
    // not from the one applied before it.
    mem->SetTextureStageState(0, gfx::TSS_ADDRESSU, gfx::TADDRESS_CLAMP);
    ASB(depot->Blocks[i]);
    EXPECT_EQ(TSS(0, gfx::TSS_ADDRESSU), gfx::TADDRESS_WRAP) << i;
    EXPECT_EQ(TSS(0, gfx::TSS_ADDRESSV), gfx::TADDRESS_WRAP) << i;
  }
}

TEST_F(BlocksTest, RecordingOrderAndRestoreInvalidateCycle) {
  // One complete block as recorded: the defaults, then its own states.
  mem->ClearCalls();
  // SetUp already recorded the blocks, so there are 19 to delete. The handles must drop to 0,
  // which is what keeps a second call from deleting them again.
  depot->InvalidateDeviceObjects();
  EXPECT_EQ(mem->CountCalls("DeleteStateBlock"), 19);
  for (uint32_t h : depot->Blocks) EXPECT_EQ(h, 0u);
  mem->ClearCalls();
  depot->InvalidateDeviceObjects();  // a second call does nothing
  EXPECT_TRUE(mem->Calls.empty());

  depot->RestoreDeviceObjects();
  EXPECT_EQ(mem->CountCalls("BeginStateBlock"), 19);
  EXPECT_EQ(mem->CountCalls("SetTexture"), 0);  // the cache holds none, so no bind lands in a block
  std::vector<std::string> block17;
  bool in = false;
  int seen = 0;
  for (const std::string& c : mem->Calls) {
    // Counts the recordings and is true for the seventh alone. Blocks are recorded in rising
    // order, so the seventh is 17; a change to that order or to the blocks before it means
    // changing this number.
    if (c == "BeginStateBlock()") in = ++seen == 7;  // 11 12 13 14 15 16 17
    if (in) block17.push_back(c);
    if (in && c == "EndStateBlock()") break;
  }
  // The order is part of the expectation: within a recording a later value for the same state
  // wins. State 27 is first set to 0 by the defaults and then to 1 by the block's own part, so the
  // block ends up blending.
  const std::vector<std::string> expected = {"BeginStateBlock()",
                                             "SetRenderState(7, 0)",
                                             "SetRenderState(9, 1)",
                                             "SetRenderState(27, 0)",
                                             "SetRenderState(19, 5)",
                                             "SetRenderState(20, 6)",
                                             "SetRenderState(15, 0)",
                                             "SetRenderState(8, 3)",
                                             "SetRenderState(22, 1)",
                                             "SetRenderState(52, 0)",
                                             "SetRenderState(136, 1)",
                                             "SetRenderState(40, 0)",
                                             "SetRenderState(152, 0)",
                                             "SetRenderState(151, 0)",
                                             "SetRenderState(167, 0)",
                                             "SetRenderState(28, 0)",
                                             "SetRenderState(137, 0)",
                                             "SetTextureStageState(0, 17, 1)",
                                             "SetTextureStageState(0, 16, 1)",
                                             "SetTextureStageState(0, 18, 0)",
                                             "SetTextureStageState(0, 13, 2)",
                                             "SetTextureStageState(0, 14, 2)",
                                             "SetTextureStageState(0, 11, 0)",
                                             "SetTextureStageState(0, 24, 0)",
                                             "SetTextureStageState(1, 1, 1)",
                                             "SetTextureStageState(1, 4, 1)",
                                             "SetRenderState(27, 1)",
                                             "SetTextureStageState(0, 4, 2)",
                                             "SetTextureStageState(0, 5, 0)",
                                             "SetTextureStageState(0, 1, 4)",
                                             "SetTextureStageState(0, 2, 2)",
                                             "SetTextureStageState(0, 3, 0)",
                                             "EndStateBlock()"};
  EXPECT_EQ(block17, expected);
  // Handles change with every restore; indices stay.
  uint32_t before = depot->Blocks[17];
  // Code that keeps a handle across this cycle would hold a stale one; it has to read the depot by
  // index again.
  depot->InvalidateDeviceObjects();
  depot->RestoreDeviceObjects();
  EXPECT_NE(depot->Blocks[17], before);
  EXPECT_NE(depot->Blocks[17], 0u);
}

TEST_F(BlocksTest, TextureBindSkipsTheBoundTextureAndCachesOnlySuccess) {
  gfx::Texture *a = nullptr, *b = nullptr;
  ASSERT_EQ(mem->CreateTexture(4, 4, 1, 0, FMT_A8R8G8B8, gfx::POOL_MANAGED, a), 0);
  ASSERT_EQ(mem->CreateTexture(4, 4, 1, 0, FMT_A8R8G8B8, gfx::POOL_MANAGED, b), 0);
  mem->ClearCalls();
  EXPECT_EQ(ST(0, nullptr), 0);  // none after start (SetDefaultStates bound none)
  EXPECT_EQ(ST(0, a), 0);
  EXPECT_EQ(ST(0, a), 0);
  EXPECT_EQ(ST(0, b), 0);
  // Four binds reach the device twice: none is already bound, the first "a" is real, the second is
  // skipped, and "b" is real.
  EXPECT_EQ(mem->CountCalls("SetTexture"), 2);

  // A failed bind is tried again.
  mem->FailCall("SetTexture", gfx::ERR_INVALIDCALL);
  EXPECT_EQ(ST(0, a), gfx::ERR_INVALIDCALL);
  EXPECT_EQ(ST(0, a), 0);
  EXPECT_EQ(mem->CountCalls("SetTexture"), 4);
  gfx::Texture* bound = nullptr;
  mem->GetTexture(0, bound);
  EXPECT_EQ(bound, a);

  // The cache holds its own reference: a texture released by its owner and a new one made in
  // its place still gets a real bind.
  a->Release();
  gfx::Texture* c = nullptr;
  ASSERT_EQ(mem->CreateTexture(4, 4, 1, 0, FMT_A8R8G8B8, gfx::POOL_MANAGED, c), 0);
  // While the cache keeps the old texture alive, its address cannot be given to the new one.
  // Without that reference the two could compare equal and the needed bind would be skipped.
  EXPECT_NE(c, LastTexture);
  ST(0, c);
  mem->GetTexture(0, bound);
  EXPECT_EQ(bound, c);
  // Drops the cache's reference, so the releases below give up the last ones this test holds.
  ClearTextureCache();
  EXPECT_EQ(LastTexture, nullptr);
  b->Release();
  c->Release();
}

TEST_F(BlocksTest, FailuresAreLoggedWithTheirArguments) {
  struct Case {
    const char* call;
    // Kept as a function so that the call is made after the failure has been armed, not while the
    // table is built.
    std::function<int32_t()> run;
    std::vector<std::string> lines;
  } cases[] = {
      {"SetRenderState", [] { return SRS(27, 1); }, {"uDebug.SRS : Device.SetRenderState error", "State=27; Value=1"}},
      {"SetTextureStageState",
       [] { return STSS(1, 4, 2); },
       {"uDebug.STSS : Device.SetTextureStageState error", "Stage=1; _Type=4; Value=2"}},
      {"ApplyStateBlock", [] { return ASB(77); }, {"uDebug.ASB : Device.ApplyStateBlock error", "Block=77"}},
  };
  for (const Case& c : cases) {
    mem->FailCall(c.call, gfx::ERR_INVALIDCALL);
    // The log grows through the whole test, so its length is noted before each call and only the
    // text added after it is compared.
    size_t at = tmp.Read("Error.log").size();
    EXPECT_EQ(c.run(), gfx::ERR_INVALIDCALL) << c.call;
    std::string expect;
    for (const std::string& l : c.lines) expect += l + "\r\n";
    // The text for the error code closes the entry, after the lines for the call and its
    // arguments.
    expect += D3DErrorText(gfx::ERR_INVALIDCALL) + "\r\n";
    EXPECT_EQ(tmp.Read("Error.log").substr(at), expect) << c.call;
  }
  // The bind's line names the texture by its address.
  gfx::Texture* t = nullptr;
  mem->CreateTexture(4, 4, 1, 0, FMT_A8R8G8B8, gfx::POOL_MANAGED, t);
  mem->FailCall("SetTexture", gfx::ERR_INVALIDCALL);
  size_t at = tmp.Read("Error.log").size();
  ST(0, t);
  // The address is written in decimal, so the expected text has to be built from the pointer at
  // run time.
  EXPECT_EQ(tmp.Read("Error.log").substr(at), "uDebug.ST : Device.SetTexture error\r\nStage=0; pTexture=" +
                                                  std::to_string(reinterpret_cast<uintptr_t>(t)) + "\r\n" +
                                                  D3DErrorText(gfx::ERR_INVALIDCALL) + "\r\n");
  t->Release();

  // Texture creation: the variable is released first; the failure goes to the log and the channel.
  gfx::Handle<gfx::Texture> var;
  // The variable starts with a real texture, so finding it null after the failed creation proves
  // that the old one was let go.
  ASSERT_EQ(mem->CreateTexture(8, 8, 1, 0, FMT_A8R8G8B8, gfx::POOL_MANAGED, gfx::Out(var)), 0);
  at = tmp.Read("Error.log").size();
  // No failure is armed here: the device itself refuses this request.
  EXPECT_EQ(CreateTextureDirect(100, 64, 1, 0, FMT_A4R4G4B4, gfx::POOL_MANAGED, var), gfx::ERR_INVALIDCALL);
  EXPECT_EQ(var, nullptr);
  // The arguments are parted by a bare carriage return, and full line ends come after the last
  // argument and after the error text. Free memory is given in KiB, hence the shift by 10.
  EXPECT_EQ(tmp.Read("Error.log").substr(at),
            "uDebug.CreateTextureDirect : Texture creation failed\r\n"
            "Width=100; \rHeight=64; \rLevels=1; \rUsage=0; \rFormat=A4R4G4B4; \rPool=1; \rVMem=" +
                std::to_string(mem->GetAvailableTextureMem() >> 10) + "\r\n" + D3DErrorText(gfx::ERR_INVALIDCALL) +
                "\r\n");
  EXPECT_EQ(CreateTextureDirect(64, 64, 0, 0, FMT_A4R4G4B4, gfx::POOL_MANAGED, var), 0);
  ASSERT_NE(var, nullptr);
  // Asking for 0 levels gives the full chain: 64, 32, 16, 8, 4, 2 and 1 make 7.
  EXPECT_EQ(var->GetLevelCount(), 7u);
}

}  // namespace
