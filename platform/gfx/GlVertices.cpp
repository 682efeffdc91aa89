#include "platform/gfx/GlVertices.h"

#include <algorithm>
#include <cstring>

namespace plat::gfx {

GlBuffer& GlOf(VertexBufferImpl* vb) {
  if (!vb->backEnd) vb->backEnd = std::make_unique<GlBuffer>();
  return static_cast<GlBuffer&>(*vb->backEnd);
}

void GlVertices::Locked(VertexBufferImpl* vb, uint32_t offset, uint32_t end) {
  GlBuffer& g = GlOf(vb);
  g.dirtyLo = std::min(g.dirtyLo, offset);
  g.dirtyHi = std::max(g.dirtyHi, end);
}

void GlVertices::Destroyed(VertexBufferImpl* vb) {
  if (!vb->backEnd) return;
  GlBuffer& g = GlOf(vb);
  if (g.name) {
    cache_.ForgetArrayBuffer(g.name);
    gl_.DeleteBuffers(1, &g.name);
    g.name = 0;
  }
  vb->backEnd.reset();
}

// The buffer's GL copy brought up to date: what locks changed since it was last sent.
GLuint GlVertices::Send(VertexBufferImpl* vb) {
  GlBuffer& g = GlOf(vb);
  if (!g.name) gl_.GenBuffers(1, &g.name);
  cache_.ArrayBuffer(g.name);
  const uint32_t have = static_cast<uint32_t>(vb->bits_.size());
  if (have > g.size) {
    // Grown (a draw reached past what was locked, or a first draw): sent whole.
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<std::ptrdiff_t>(have), vb->bits_.data(), GL_STREAM_DRAW);
    g.size = have;
  } else if (g.dirtyLo < g.dirtyHi) {
    const uint32_t hi = std::min(g.dirtyHi, have);
    if (g.dirtyLo < hi)
      gl_.BufferSubData(GL_ARRAY_BUFFER, static_cast<std::ptrdiff_t>(g.dirtyLo),
                        static_cast<std::ptrdiff_t>(hi - g.dirtyLo), vb->bits_.data() + g.dirtyLo);
  }
  g.dirtyLo = ~0u;
  g.dirtyHi = 0;
  return g.name;
}

GLint GlVertices::Point(VertexBufferImpl* vb, uint32_t fvf, uint32_t stride, uint32_t start, uint32_t count) {
  const bool rhw = (fvf & FVF_POSITION_MASK) == FVF_XYZRHW;
  uint32_t off = rhw ? 16 : 12;
  const bool hasNormal = (fvf & FVF_NORMAL) != 0, hasDiffuse = (fvf & FVF_DIFFUSE) != 0;
  const uint32_t normalOff = off;
  if (hasNormal) off += 12;
  const uint32_t diffuseOff = off;
  if (hasDiffuse) off += 4;
  if (fvf & FVF_SPECULAR) off += 4;
  const uint32_t texOff = off;
  const bool hasTex = (fvf & FVF_TEXCOUNT_MASK) != 0;
  const bool bgra = !hasDiffuse || gl_.bgraColors;

  const uint8_t* mem = vb->bits_.data() + static_cast<size_t>(start) * stride;
  GLint first = 0;
  bool inBuffer = false;
  if (!rhw && bgra && gl_.buffers) {
    const GLuint name = Send(vb);
    first = static_cast<GLint>(start);
    if (cache_.PointersAt(name, stride, fvf)) return first;
    cache_.SetPointers(name, stride, fvf);
    inBuffer = true;
  } else {
    cache_.ArrayBuffer(0);
    cache_.SetPointers(~0u, stride, fvf);
  }
  auto at = [&](uint32_t o) -> const void* {
    return inBuffer ? reinterpret_cast<const void*>(static_cast<uintptr_t>(o)) : static_cast<const void*>(mem + o);
  };

  if (rhw) {
    // Screen-space vertices: (x, y, z) scaled by w = 1/rhw so that the divide restores them.
    scratch_.resize(static_cast<size_t>(count) * 4);
    for (uint32_t i = 0; i < count; ++i) {
      float v[4];
      std::memcpy(v, mem + static_cast<size_t>(i) * stride, 16);
      float w = v[3] != 0 ? 1.0f / v[3] : 1.0f;
      scratch_[4 * i] = v[0] * w;
      scratch_[4 * i + 1] = v[1] * w;
      scratch_[4 * i + 2] = v[2] * w;
      scratch_[4 * i + 3] = w;
    }
    gl_.VertexPointer(4, GL_FLOAT, 0, scratch_.data());
  } else {
    gl_.VertexPointer(3, GL_FLOAT, static_cast<GLsizei>(stride), at(0));
  }
  cache_.ClientState(GlStateCache::kVertexArray, true);
  if (hasNormal) {
    gl_.NormalPointer(GL_FLOAT, static_cast<GLsizei>(stride), at(normalOff));
  } else if (!cache_.ClientOff(GlStateCache::kNormalArray)) {
    gl_.Normal3f(0, 0, 0);
  }
  cache_.ClientState(GlStateCache::kNormalArray, hasNormal);
  if (hasDiffuse) {
    if (gl_.bgraColors) {
      gl_.ColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(stride), at(diffuseOff));
    } else {
      colors_.resize(static_cast<size_t>(count) * 4);
      for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* c = mem + static_cast<size_t>(i) * stride + diffuseOff;
        colors_[4 * i] = c[2];
        colors_[4 * i + 1] = c[1];
        colors_[4 * i + 2] = c[0];
        colors_[4 * i + 3] = c[3];
      }
      gl_.ColorPointer(4, GL_UNSIGNED_BYTE, 0, colors_.data());
    }
  } else if (!cache_.ClientOff(GlStateCache::kColorArray)) {
    gl_.Color4f(1, 1, 1, 1);  // no diffuse in the vertex: opaque white
  }
  cache_.ClientState(GlStateCache::kColorArray, hasDiffuse);
  cache_.ClientActiveUnit(0);
  if (hasTex) gl_.TexCoordPointer(2, GL_FLOAT, static_cast<GLsizei>(stride), at(texOff));
  cache_.ClientState(GlStateCache::kTexArray, hasTex);
  return first;
}

}  // namespace plat::gfx
