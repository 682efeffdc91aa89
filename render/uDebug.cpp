/*
 * Wraps the device's state, texture and block calls so that a failure is logged with its arguments
 * and passed to CheckResult, while the result still goes back to the caller. Without a device the
 * wrappers take ERR_INVALIDCALL as the result. ST also keeps a counted reference to the texture it
 * bound last and skips a repeat of it. SetDefaultStates goes through these same wrappers, which is
 * how a state block being recorded picks the defaults up.
 */
#include "render/uDebug.h"

#include "core/D3DApp.h"
#include "core/uDeviceCaps.h"
#include "core/uErrorLog.h"
#include "core/uUtils.h"

namespace selv {

namespace gfx = plat::gfx;

gfx::Texture* LastTexture = nullptr;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the texture loaded last, held until the next load

namespace {
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the texture loaded last, held until the next load
gfx::Handle<gfx::Texture> g_lastTexture;  // the reference LastTexture views

void CacheTexture(gfx::Texture* texture) {
  // The new reference is counted before the old one is dropped, so caching the texture already
  // held cannot free it in between.
  if (texture) texture->AddRef();
  LastTexture = texture;
  g_lastTexture.reset(texture);
}
}  // namespace

namespace {
std::string U(uint64_t v) { return std::to_string(v); }
}  // namespace

HRESULT SRS(uint32_t state, uint32_t value) {
  HRESULT r = Device ? Device->SetRenderState(static_cast<gfx::RenderState>(state), value) : gfx::ERR_INVALIDCALL;
  if (r < 0) {
    LogLine("uDebug.SRS : Device.SetRenderState error");
    LogLine("State=" + U(state) + "; Value=" + U(value));
    CheckResult(r);
  }
  return r;
}

HRESULT STSS(uint32_t stage, uint32_t type, uint32_t value) {
  HRESULT r = Device ? Device->SetTextureStageState(stage, static_cast<gfx::TextureStageState>(type), value)
                     : gfx::ERR_INVALIDCALL;
  if (r < 0) {
    LogLine("uDebug.STSS : Device.SetTextureStageState error");
    LogLine("Stage=" + U(stage) + "; _Type=" + U(type) + "; Value=" + U(value));
    CheckResult(r);
  }
  return r;
}

HRESULT ST(uint32_t stage, gfx::Texture* texture) {
  // This comes before the device is looked at, so a repeated bind returns 0 even when there is no
  // device.
  if (texture == LastTexture) return 0;
  HRESULT r = Device ? Device->SetTexture(stage, texture) : gfx::ERR_INVALIDCALL;
  if (r < 0) {
    LogLine("uDebug.ST : Device.SetTexture error");
    LogLine("Stage=" + U(stage) + "; pTexture=" + U(reinterpret_cast<uintptr_t>(texture)));
    CheckResult(r);
    return r;
  }
  CacheTexture(texture);
  return r;
}

HRESULT ASB(uint32_t handle) {
  HRESULT r = Device ? Device->ApplyStateBlock(handle) : gfx::ERR_INVALIDCALL;
  if (r < 0) {
    LogLine("uDebug.ASB : Device.ApplyStateBlock error");
    LogLine("Block=" + U(handle));
    CheckResult(r);
  }
  return r;
}

HRESULT CreateTextureDirect(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, TFormat format,
                            uint32_t pool, gfx::Handle<gfx::Texture>& texture) {
  texture.reset();
  HRESULT r = Device ? Device->CreateTexture(width, height, levels, usage, format, pool, gfx::Out(texture))
                     : gfx::ERR_INVALIDCALL;
  // A success code without a texture is reported too, but r is returned unchanged, so a caller has
  // to test the handle as well.
  if (r < 0 || !texture) {
    // Shifted from bytes to kilobytes for the message: 8388608 becomes 8192.
    uint32_t vmem = Device ? Device->GetAvailableTextureMem() >> 10 : 0;
    LogAndTell("uDebug.CreateTextureDirect : Texture creation failed");
    const std::string sep = "; \r";
    LogAndTell("Width=" + U(width) + sep + "Height=" + U(height) + sep + "Levels=" + U(levels) + sep + "Usage=" +
               U(usage) + sep + "Format=" + FormatName(format) + sep + "Pool=" + U(pool) + sep + "VMem=" + U(vmem));
    CheckResult(r);
  }
  return r;
}

// Stage-0 colour and alpha operations are not among these states; a block that needs them sets
// them afterwards.
void SetDefaultStates() {
  using namespace plat::gfx;
  ST(0, nullptr);
  SRS(RS_ZENABLE, FALSE_);
  SRS(RS_SHADEMODE, SHADE_FLAT);
  SRS(RS_ALPHABLENDENABLE, FALSE_);
  SRS(RS_SRCBLEND, BLEND_SRCALPHA);
  SRS(RS_DESTBLEND, BLEND_INVSRCALPHA);
  SRS(RS_ALPHATESTENABLE, FALSE_);
  SRS(RS_FILLMODE, FILL_SOLID);
  SRS(RS_CULLMODE, CULL_NONE);
  SRS(RS_STENCILENABLE, FALSE_);
  SRS(RS_CLIPPING, TRUE_);
  SRS(RS_EDGEANTIALIAS, FALSE_);
  SRS(RS_CLIPPLANEENABLE, 0);
  SRS(RS_VERTEXBLEND, VBF_DISABLE);
  SRS(RS_INDEXEDVERTEXBLENDENABLE, FALSE_);
  SRS(RS_FOGENABLE, FALSE_);
  SRS(RS_LIGHTING, FALSE_);
  STSS(0, TSS_MINFILTER, TEXF_POINT);
  STSS(0, TSS_MAGFILTER, TEXF_POINT);
  STSS(0, TSS_MIPFILTER, TEXF_NONE);
  uint32_t address = CapsMirror ? TADDRESS_MIRROR : TADDRESS_WRAP;
  STSS(0, TSS_ADDRESSU, address);
  STSS(0, TSS_ADDRESSV, address);
  STSS(0, TSS_TEXCOORDINDEX, 0);
  STSS(0, TSS_TEXTURETRANSFORMFLAGS, TTFF_DISABLE);
  // A disabled stage ends the texture cascade, so the result of stage 0 is the final one.
  STSS(1, TSS_COLOROP, TOP_DISABLE);
  STSS(1, TSS_ALPHAOP, TOP_DISABLE);
}

// Drops the reference without calling the device, so it also works once the device is gone.
void ClearTextureCache() { CacheTexture(nullptr); }

}  // namespace selv
