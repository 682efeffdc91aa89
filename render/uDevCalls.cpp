/*
 * Passes the drawables' calls on to the current Device or to the buffer or texture given. Texture
 * creation, texture binds and state blocks go through the logging wrappers; the others hand back
 * the bare result for the caller to check. A missing device gives 0, the same as success, whereas
 * locking or unlocking a null object gives ERR_INVALIDCALL.
 */
#include "render/uDevCalls.h"

#include <cstring>

#include "core/D3DApp.h"
#include "render/uBlocks.h"
#include "render/uDebug.h"

namespace selv {

namespace gfx = plat::gfx;

int32_t DevCreateTexture(int32_t width, int32_t height, int32_t levels, uint32_t usage, TFormat format, int32_t pool,
                         TTextureHandle& tex) {
  tex.reset();
  if (!Device) return 0;  // no device: nothing is made
  return CreateTextureDirect(width, height, levels, usage, format, pool, tex);
}

int32_t DevLockTexture(TDevTexture* tex, uint8_t*& bits, int32_t& pitch) {
  // Cleared first, so that a failed lock leaves no stale pointer or pitch with the caller.
  bits = nullptr;
  pitch = 0;
  if (!tex) return gfx::ERR_INVALIDCALL;
  gfx::LockedRect r;
  gfx::HRESULT hr = tex->LockRect(0, r);
  if (hr >= 0) {
    bits = static_cast<uint8_t*>(r.Bits);
    pitch = r.Pitch;
  }
  return hr;
}

int32_t DevUnlockTexture(TDevTexture* tex) { return tex ? tex->UnlockRect(0) : gfx::ERR_INVALIDCALL; }

int32_t DevCreateVertexBuffer(int32_t bytes, uint32_t usage, uint32_t fvf, int32_t pool, TVertexBufferHandle& vb) {
  vb.reset();
  // The 0 is no proof of a buffer: a caller has to test vb, which is empty here.
  if (!Device) return 0;
  return Device->CreateVertexBuffer(bytes, usage, fvf, pool, gfx::Out(vb));
}

int32_t DevLockVertexBuffer(TDevVertexBuffer* vb, int32_t offset, int32_t bytes, uint8_t*& data) {
  data = nullptr;
  return vb ? vb->Lock(offset, bytes, data) : gfx::ERR_INVALIDCALL;
}

int32_t DevUnlockVertexBuffer(TDevVertexBuffer* vb) { return vb ? vb->Unlock() : gfx::ERR_INVALIDCALL; }

int32_t DevSetStreamSource(int32_t stream, TDevVertexBuffer* vb, int32_t stride) {
  return Device ? Device->SetStreamSource(stream, vb, stride) : 0;
}

int32_t DevSetVertexShader(uint32_t fvf) { return Device ? Device->SetVertexShader(fvf) : 0; }

int32_t DevSetTransform(int32_t state, const TMatrix& m) {
  if (!Device) return 0;
  gfx::Matrix g;
  // Copies as many bytes as the device matrix has, so both types must keep the same element order
  // and size.
  std::memcpy(g.m, m.m, sizeof g.m);
  return Device->SetTransform(static_cast<gfx::TransformType>(state), g);
}

int32_t DevDrawPrimitive(int32_t primType, int32_t startVertex, int32_t primCount) {
  if (!Device) return 0;
  return Device->DrawPrimitive(static_cast<gfx::PrimitiveType>(primType), startVertex, primCount);
}

int32_t DevApplyBlock(int32_t index) {
  // Index 0 is refused like those past the table. An index that was not recorded, such as 18, has
  // handle 0 and leaves the device states alone.
  if (!Device || !StateBlockDepot || index <= 0 || index >= kStateBlockCount) return 0;
  uint32_t handle = StateBlockDepot->Blocks[index];
  return handle ? ASB(handle) : 0;
}

int32_t DevSetTexture(int32_t stage, TDevTexture* tex) { return Device ? ST(static_cast<uint32_t>(stage), tex) : 0; }

}  // namespace selv
