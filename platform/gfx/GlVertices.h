#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/DeviceBase.h"
#include "platform/gfx/GlApi.h"
#include "platform/gfx/GlPipeline.h"
#include "platform/gfx/GlStateCache.h"

// A draw's vertices to GL's arrays. Vertices the card can read as they are live in one buffer
// object that holds every vertex buffer in a range of its own, sent again only where a lock
// changed it; the arrays point at it as long as the layout stays, so a draw from another vertex
// buffer of the same layout sends nothing but the draw. Screen-space vertices and colours in
// another byte order go through memory.
namespace plat::gfx {

// What the GL device keeps with a vertex buffer.
struct GlBuffer : BackEndData {
  bool placed = false;     // has a range in the buffer object
  uint32_t base = 0;       // where the range starts: a multiple of `align`
  uint32_t room = 0;       // bytes of the range
  uint32_t align = 1;      // the stride the range was placed for
  uint32_t size = 0;       // bytes of the range that hold the buffer's bytes
  uint32_t dirtyLo = 0, dirtyHi = ~0u;  // bytes locked since they were sent
  uint64_t frame = 0;      // the device's last frame that drew from the buffer
  uint64_t version = 0;    // grows with every lock
};
// The buffer's GL record, made at the first call.
GlBuffer& GlOf(VertexBufferImpl* vb);

class GlVertices {
 public:
  GlVertices(GlApi& gl, GlStateCache& cache) : gl_(gl), cache_(cache) {}
  // Bytes [offset, end) of the buffer are about to change.
  void Locked(VertexBufferImpl* vb, uint32_t offset, uint32_t end);
  void Destroyed(VertexBufferImpl* vb);
  // Points the pipeline's arrays at count vertices of the buffer from start; answers the first
  // vertex to draw.
  GLint Point(GlPipeline& pipeline, VertexBufferImpl* vb, uint32_t fvf, uint32_t stride, uint32_t start,
              uint32_t count);
  // Deletes the buffer object; with the context current, before it goes.
  void Release();

 private:
  // The buffer's bytes brought up to date in its range; answers the range's start.
  uint32_t Send(VertexBufferImpl* vb, uint32_t stride);
  void Place(GlBuffer& g, uint32_t bytes, uint32_t stride);

  GlApi& gl_;
  GlStateCache& cache_;
  GLuint arena_ = 0;
  uint32_t arenaSize_ = 0, arenaEnd_ = 0;
  std::vector<GlBuffer*> placed_;  // the records with a range
};

}  // namespace plat::gfx
