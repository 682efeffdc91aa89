/*
 * Records the device's state blocks by running the state setters between BeginStateBlock and
 * EndStateBlock, and keeps each handle under its index. Indices up to 25 replay SetDefaultStates
 * and then lay their table row over it; the higher ones record one or two states, to be applied on
 * top of another block. The handles live until InvalidateDeviceObjects, which has to run before
 * the blocks are recorded again, as recording overwrites them undeleted.
 */
#include "render/uBlocks.h"

#include "core/D3DApp.h"
#include "render/uDebug.h"

namespace selv {

namespace gfx = plat::gfx;

TStateBlockDepot* StateBlockDepot = nullptr;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the device's state blocks, made and freed with the device objects

const int32_t kRecordedBlocks[19] = {11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32, 33, 34};

namespace {

enum Src { None, T, D, TD, TpD };

struct Complete {
  int32_t index;
  bool blend;
  Src color, alpha;
  bool gouraud;
};

// Every recorded index up to 25 needs a row here, because the recording loop counts on finding
// one. Row 22, for example, takes colour from the texture and alpha from texture times diffuse.
const Complete kComplete[] = {
    {11, false, None, None, false}, {12, false, T, None, false},  {13, false, D, None, true},
    {14, false, TD, None, true},    {15, true, D, D, true},       {16, true, T, D, false},
    {17, true, TD, D, false},       {19, true, T, T, false},      {20, true, D, T, false},
    {21, true, TD, T, false},       {22, true, T, TD, false},     {23, true, D, TD, false},
    {24, true, TD, TD, false},      {25, true, TpD, TD, false},
};

// Stage-0 operation and its arguments for one source.
void StageOp(Src s, uint32_t op, uint32_t arg1, uint32_t arg2) {
  switch (s) {
    case T:
    case D:
      STSS(0, op, gfx::TOP_SELECTARG1);
      STSS(0, arg1, s == T ? gfx::TA_TEXTURE : gfx::TA_DIFFUSE);
      break;
    case TD:
    case TpD:
      STSS(0, op, s == TD ? gfx::TOP_MODULATE : gfx::TOP_ADD);
      STSS(0, arg1, gfx::TA_TEXTURE);
      STSS(0, arg2, gfx::TA_DIFFUSE);
      break;
    // Nothing is recorded for this channel, so applying the block leaves the channel's operation
    // as the device has it.
    case None: break;
  }
}

void RecordDelta(int32_t index) {
  using namespace plat::gfx;
  switch (index) {
    case 30:
      STSS(0, TSS_MINFILTER, TEXF_LINEAR);
      STSS(0, TSS_MAGFILTER, TEXF_LINEAR);
      break;
    case 31: SRS(RS_SHADEMODE, SHADE_FLAT); break;
    case 32:
      SRS(RS_SRCBLEND, BLEND_SRCALPHA);
      SRS(RS_DESTBLEND, BLEND_ONE);
      break;
    case 33:
      STSS(0, TSS_ADDRESSU, TADDRESS_WRAP);
      STSS(0, TSS_ADDRESSV, TADDRESS_WRAP);
      break;
    case 34: SRS(RS_SHADEMODE, SHADE_GOURAUD); break;
    default: break;
  }
}

}  // namespace

TStateBlockDepot::~TStateBlockDepot() {
  InvalidateDeviceObjects();
  // A depot that has since been registered in its place stays.
  if (StateBlockDepot == this) StateBlockDepot = nullptr;
}

int32_t TStateBlockDepot::RestoreDeviceObjects() {
  using namespace plat::gfx;
  if (!Device) return 0;
  for (int32_t index : kRecordedBlocks) {
    Device->BeginStateBlock();
    if (index <= 25) {
      const Complete* c = nullptr;
      for (const Complete& k : kComplete)
        if (k.index == index) c = &k;
      // The defaults go first, since they switch blending off and shading to flat, which the row
      // may then turn round.
      SetDefaultStates();
      if (c->blend) SRS(RS_ALPHABLENDENABLE, TRUE_);
      StageOp(c->alpha, TSS_ALPHAOP, TSS_ALPHAARG1, TSS_ALPHAARG2);
      StageOp(c->color, TSS_COLOROP, TSS_COLORARG1, TSS_COLORARG2);
      if (c->gouraud) SRS(RS_SHADEMODE, SHADE_GOURAUD);
    } else {
      RecordDelta(index);
    }
    uint32_t handle = 0;
    if (Device->EndStateBlock(handle) < 0) handle = 0;  // no block: its states are not applied
    Blocks[index] = handle;
  }
  return 0;
}

void TStateBlockDepot::InvalidateDeviceObjects() {
  for (uint32_t& h : Blocks) {
    if (h == 0) continue;
    if (Device) Device->DeleteStateBlock(h);
    h = 0;
  }
  TBasic::InvalidateDeviceObjects();
}

}  // namespace selv
