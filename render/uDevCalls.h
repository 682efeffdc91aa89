#pragma once
#include <cstdint>

#include "core/uFormats.h"
#include "core/uUtils.h"

// The device calls of the drawables and the texture table, in one place.
namespace selv {

struct TDevTexture;
struct TDevVertexBuffer;

constexpr int32_t kPoolManaged = 1;
constexpr uint32_t kUsageWriteOnly = 0x8;
constexpr int32_t kTransformWorld = 256;

// Textures: created through the logging wrapper; the reference is owned by the caller.
int32_t DevCreateTexture(int32_t width, int32_t height, int32_t levels, uint32_t usage, TFormat format, int32_t pool,
                         TDevTexture*& tex);
int32_t DevLockTexture(TDevTexture* tex, uint8_t*& bits, int32_t& pitch);
int32_t DevUnlockTexture(TDevTexture* tex);
void DevRelease(TDevTexture*& tex);
void DevAddRef(TDevTexture* tex);

int32_t DevCreateVertexBuffer(int32_t bytes, uint32_t usage, uint32_t fvf, int32_t pool, TDevVertexBuffer*& vb);
int32_t DevLockVertexBuffer(TDevVertexBuffer* vb, int32_t offset, int32_t bytes, uint8_t*& data);
int32_t DevUnlockVertexBuffer(TDevVertexBuffer* vb);
void DevRelease(TDevVertexBuffer*& vb);

int32_t DevSetStreamSource(int32_t stream, TDevVertexBuffer* vb, int32_t stride);
int32_t DevSetVertexShader(uint32_t fvf);
int32_t DevSetTransform(int32_t state, const TMatrix& m);
int32_t DevDrawPrimitive(int32_t primType, int32_t startVertex, int32_t primCount);
// The state block of an index of the depot, applied when it is recorded.
int32_t DevApplyBlock(int32_t index);
// Stage-0 texture bind that skips a bind of the texture already bound.
int32_t DevSetTexture(int32_t stage, TDevTexture* tex);

}  // namespace selv
