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
  GlBuffer* g = &GlOf(vb);
  for (size_t i = 0; i < placed_.size(); ++i)
    if (placed_[i] == g) {
      placed_[i] = placed_.back();
      placed_.pop_back();
      break;
    }
  vb->backEnd.reset();  // its range is taken again when the buffer object is laid out anew
}

void GlVertices::Release() {
  if (arena_) gl_.DeleteBuffers(1, &arena_);
  cache_.ForgetArrayBuffer(arena_);
  arena_ = 0;
  arenaSize_ = arenaEnd_ = 0;
  for (GlBuffer* g : placed_) g->placed = false;
  placed_.clear();
}

namespace {
uint32_t RoundUp(uint32_t v, uint32_t to) { return (v + to - 1) / to * to; }
}  // namespace

// A range at the end of the buffer object, with a quarter more room. When it does not fit, the
// object is made anew, larger, and every buffer placed again from its start (sent again whole when
// next drawn): ranges left behind by buffers that grew or went are taken back then.
void GlVertices::Place(GlBuffer& g, uint32_t bytes, uint32_t stride) {
  if (!g.placed) placed_.push_back(&g);
  g.placed = true;
  g.align = stride ? stride : 1;
  g.room = RoundUp(std::max<uint32_t>(128, bytes + bytes / 4), 64);
  g.size = 0;
  g.base = RoundUp(arenaEnd_, g.align);
  if (arena_ && static_cast<uint64_t>(g.base) + g.room <= arenaSize_) {
    arenaEnd_ = g.base + g.room;
    return;
  }
  uint64_t need = 0;
  for (const GlBuffer* p : placed_) need += p->room + p->align;
  uint64_t size = std::max<uint64_t>({uint64_t{256} << 10, need + need / 2, 2 * uint64_t{arenaSize_}});
  size = std::min<uint64_t>(size, 0x7FFFFFFFu);
  if (!arena_) gl_.GenBuffers(1, &arena_);
  cache_.ArrayBuffer(arena_);
  gl_.BufferData(GL_ARRAY_BUFFER, static_cast<std::ptrdiff_t>(size), nullptr, GL_STREAM_DRAW);
  arenaSize_ = static_cast<uint32_t>(size);
  arenaEnd_ = 0;
  for (GlBuffer* p : placed_) {
    p->base = RoundUp(arenaEnd_, p->align);
    p->size = 0;
    arenaEnd_ = p->base + p->room;
  }
  cache_.SetPointers(GlStateCache::kInMemory, 0, 0);  // every range moved
}

uint32_t GlVertices::Send(VertexBufferImpl* vb, uint32_t stride) {
  GlBuffer& g = GlOf(vb);
  const uint32_t have = static_cast<uint32_t>(vb->bits_.size());
  if (!g.placed || have > g.room) Place(g, have, stride);
  cache_.ArrayBuffer(arena_);
  if (have > g.size) {
    // Newly placed or grown (a draw reached past what was locked, or a first draw): sent whole.
    gl_.BufferSubData(GL_ARRAY_BUFFER, static_cast<std::ptrdiff_t>(g.base), static_cast<std::ptrdiff_t>(have),
                      vb->bits_.data());
    g.size = have;
  } else if (g.dirtyLo < g.dirtyHi) {
    const uint32_t hi = std::min(g.dirtyHi, have);
    if (g.dirtyLo < hi)
      gl_.BufferSubData(GL_ARRAY_BUFFER, static_cast<std::ptrdiff_t>(g.base + g.dirtyLo),
                        static_cast<std::ptrdiff_t>(hi - g.dirtyLo), vb->bits_.data() + g.dirtyLo);
  }
  g.dirtyLo = ~0u;
  g.dirtyHi = 0;
  return g.base;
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
  uint32_t off0 = 0;
  if (!rhw && bgra && gl_.buffers) {
    // The arrays start at the range's start less whole vertices, so that every range placed for
    // this stride shares them.
    const uint32_t base = Send(vb, stride);
    const uint32_t offset = base % stride;
    first = static_cast<GLint>(base / stride + start);
    const uint64_t place = GlStateCache::Place(arena_, offset);
    if (cache_.PointersAt(place, stride, fvf)) return first;
    cache_.SetPointers(place, stride, fvf);
    inBuffer = true;
    off0 = offset;
  } else {
    cache_.ArrayBuffer(0);
    cache_.SetPointers(GlStateCache::kInMemory, stride, fvf);
  }
  auto at = [&](uint32_t o) -> const void* {
    return inBuffer ? reinterpret_cast<const void*>(static_cast<uintptr_t>(off0 + o))
                    : static_cast<const void*>(mem + o);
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
