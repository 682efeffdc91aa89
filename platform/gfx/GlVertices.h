#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/DeviceBase.h"
#include "platform/gfx/GlApi.h"
#include "platform/gfx/GlStateCache.h"

// A draw's vertices to GL's arrays: vertices the card can read as they are live in a buffer
// object that is sent again only where a lock changed it, and the arrays point at it as long as
// the buffer and the layout stay; screen-space vertices and colours in another byte order go
// through memory.
namespace plat::gfx {

// What the GL device keeps with a vertex buffer.
struct GlBuffer : BackEndData {
  GLuint name = 0;
  uint32_t size = 0;  // bytes the GL buffer holds
  uint32_t dirtyLo = 0, dirtyHi = ~0u;  // bytes locked since they were sent
  uint64_t frame = 0;  // the device's last frame that drew from the buffer
};
// The buffer's GL record, made at the first call.
GlBuffer& GlOf(VertexBufferImpl* vb);

class GlVertices {
 public:
  GlVertices(GlApi& gl, GlStateCache& cache) : gl_(gl), cache_(cache) {}
  // Bytes [offset, end) of the buffer are about to change.
  void Locked(VertexBufferImpl* vb, uint32_t offset, uint32_t end);
  void Destroyed(VertexBufferImpl* vb);
  // Points the arrays at count vertices of the buffer from start; answers the first vertex to draw.
  GLint Point(VertexBufferImpl* vb, uint32_t fvf, uint32_t stride, uint32_t start, uint32_t count);

 private:
  GLuint Send(VertexBufferImpl* vb);

  GlApi& gl_;
  GlStateCache& cache_;
  std::vector<float> scratch_;
  std::vector<uint8_t> colors_;
};

}  // namespace plat::gfx
