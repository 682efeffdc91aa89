#include "platform/gfx/GlVertices.h"

#include <algorithm>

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
      gl_.BufferSubData(GL_ARRAY_BUFFER, static_cast<std::ptrdiff_t>(g.base) + g.dirtyLo,
                        static_cast<std::ptrdiff_t>(hi - g.dirtyLo), vb->bits_.data() + g.dirtyLo);
  }
  g.dirtyLo = ~0u;
  g.dirtyHi = 0;
  return g.base;
}

GLint GlVertices::Point(GlPipeline& pipeline, VertexBufferImpl* vb, uint32_t fvf, uint32_t stride, uint32_t start,
                        uint32_t count) {
  const VertexLayout layout = VertexLayoutOf(fvf);
  const bool bgra = !layout.diffuse || gl_.bgraColors;
  VertexArrays at;
  at.memory = vb->bits_.data() + static_cast<size_t>(start) * stride;
  at.stride = stride;
  at.count = count;
  GLint first = 0;
  if (!layout.rhw && bgra && gl_.buffers) {
    // The arrays start at the range's start less whole vertices, so that every range placed for
    // this stride shares them.
    const uint32_t base = Send(vb, stride);
    const uint32_t offset = base % stride;
    first = static_cast<GLint>(base / stride + start);
    const uint64_t place = GlStateCache::Place(arena_, offset);
    if (cache_.PointersAt(place, stride, fvf)) return first;
    cache_.SetPointers(place, stride, fvf);
    at.inBuffer = true;
    at.offset = offset;
  } else {
    cache_.ArrayBuffer(0);
    cache_.SetPointers(GlStateCache::kInMemory, stride, fvf);
  }
  pipeline.PointArrays(layout, at);
  return first;
}

}  // namespace plat::gfx
