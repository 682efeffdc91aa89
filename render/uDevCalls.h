#pragma once
#include <cstdint>

#include "core/uFormats.h"
#include "core/uUtils.h"
#include "platform/gfx/Device.h"

// The device calls of the drawables and the texture table, in one place, on the current Device.
// Without a device every call fails quietly (nothing is created or drawn).
namespace selv {

using TDevTexture = plat::gfx::Texture;
using TDevVertexBuffer = plat::gfx::VertexBuffer;
// The owning forms: every texture and vertex buffer of the drawables is held in one of these.
using TTextureHandle = plat::gfx::Handle<TDevTexture>;
using TVertexBufferHandle = plat::gfx::Handle<TDevVertexBuffer>;

constexpr int32_t kPoolManaged = plat::gfx::POOL_MANAGED;
constexpr uint32_t kUsageWriteOnly = plat::gfx::USAGE_WRITEONLY;
constexpr int32_t kTransformWorld = plat::gfx::TS_WORLD;

// Textures, through the logging wrapper (a failed creation is logged there). What tex held is
// released first; without a device tex stays empty.
int32_t DevCreateTexture(int32_t width, int32_t height, int32_t levels, uint32_t usage, TFormat format, int32_t pool,
                         TTextureHandle& tex);
[[nodiscard]] int32_t DevLockTexture(TDevTexture* tex, uint8_t*& bits, int32_t& pitch);  // level 0
int32_t DevUnlockTexture(TDevTexture* tex);

[[nodiscard]] int32_t DevCreateVertexBuffer(int32_t bytes, uint32_t usage, uint32_t fvf, int32_t pool, TVertexBufferHandle& vb);
[[nodiscard]] int32_t DevLockVertexBuffer(TDevVertexBuffer* vb, int32_t offset, int32_t bytes, uint8_t*& data);
int32_t DevUnlockVertexBuffer(TDevVertexBuffer* vb);

int32_t DevSetStreamSource(int32_t stream, TDevVertexBuffer* vb, int32_t stride);
int32_t DevSetVertexShader(uint32_t fvf);
int32_t DevSetTransform(int32_t state, const TMatrix& m);
int32_t DevDrawPrimitive(int32_t primType, int32_t startVertex, int32_t primCount);
// The state block of a depot index, when the depot has recorded it (nothing without a depot).
int32_t DevApplyBlock(int32_t index);
// Stage texture bind that skips a bind of the texture already bound.
int32_t DevSetTexture(int32_t stage, TDevTexture* tex);

}  // namespace selv
