/*
 * Keeps a record of the last value sent for each piece of GL state it covers, and skips the GL
 * call when a request matches that record. Invalidate sets the records to values that no valid
 * request matches, so the next request for each goes through to GL. It also advances a generation
 * number, by which a pipeline knows to drop its own record. GL calls made around these methods
 * leave the records stale, so Invalidate has to follow them.
 */
#include "platform/gfx/GlStateCache.h"

#include <cstring>

namespace plat::gfx {

namespace {

GLenum CapName(int cap) {
  switch (cap) {
    case GlStateCache::kAlphaTest: return GL_ALPHA_TEST;
    case GlStateCache::kBlend: return GL_BLEND;
    case GlStateCache::kCull: return GL_CULL_FACE;
    case GlStateCache::kLighting: return GL_LIGHTING;
    case GlStateCache::kColorMaterial: return GL_COLOR_MATERIAL;
    // Texture capabilities of all units map to the same GL name, so the unit must be made active
    // before Enable; lights map by offset, kLight0 + 3 giving GL_LIGHT0 + 3.
    default: return cap >= GlStateCache::kTexture0 ? GL_TEXTURE_2D : GL_LIGHT0 + (cap - GlStateCache::kLight0);
  }
}

GLenum ClientArrayName(GlStateCache::ClientArray a) {
  switch (a) {
    case GlStateCache::kVertexArray: return GL_VERTEX_ARRAY;
    case GlStateCache::kNormalArray: return GL_NORMAL_ARRAY;
    case GlStateCache::kColorArray: return GL_COLOR_ARRAY;
    default: return GL_TEXTURE_COORD_ARRAY;
  }
}

}  // namespace

void GlStateCache::Invalidate() {
  ++generation_;
  // Every field a value GL never holds.
  framebuffer_ = clipOrigin_ = arrayBuffer_ = ~0u;
  viewportW_ = viewportH_ = -1;
  // All bits set equals neither 0 nor 1, so the next Enable of a capability reaches GL whichever
  // way it goes.
  std::memset(caps_, 0xFF, sizeof caps_);
  colorMask_ = -1;
  clearColor_[0] = clearColor_[1] = clearColor_[2] = clearColor_[3] = -1;
  activeUnit_ = clientUnit_ = -1;
  for (int32_t& c : client_) c = -1;
  // With this place recorded PointersAt fails for every place asked about, so the arrays are
  // pointed again.
  pointerPlace_ = kInMemory;
  pointerStride_ = pointerFvf_ = ~0u;
  scissorOn_ = -1;
  std::memset(scissor_, 0xFF, sizeof scissor_);
  ForgetBindings();
  sampler_[0] = sampler_[1] = ~0u;
}

void GlStateCache::Enable(int cap, bool on) {
  if (caps_[cap] == (on ? 1 : 0)) return;
  if (on)
    gl_.Enable(CapName(cap));
  else
    gl_.Disable(CapName(cap));
  caps_[cap] = on ? 1 : 0;
}

void GlStateCache::ActiveUnit(uint32_t unit) {
  if (activeUnit_ == static_cast<int32_t>(unit)) return;
  gl_.ActiveTexture(GL_TEXTURE0 + unit);
  activeUnit_ = static_cast<int32_t>(unit);
}

// GL selects the unit for texture coordinate arrays separately from the one ActiveUnit selects,
// hence a second record.
void GlStateCache::ClientActiveUnit(uint32_t unit) {
  if (clientUnit_ == static_cast<int32_t>(unit)) return;
  gl_.ClientActiveTexture(GL_TEXTURE0 + unit);
  clientUnit_ = static_cast<int32_t>(unit);
}

void GlStateCache::ClientState(ClientArray array, bool on) {
  int32_t& slot = client_[array];
  if (slot == (on ? 1 : 0)) return;
  if (on)
    gl_.EnableClientState(ClientArrayName(array));
  else
    gl_.DisableClientState(ClientArrayName(array));
  slot = on ? 1 : 0;
}

void GlStateCache::ColorMask(uint32_t cw) {
  // Only the low four bits count, so 0x17 is kept as 7: red, green and blue written, alpha not.
  // The masked value can't equal the -1 of an unknown record.
  SendChanged(colorMask_, static_cast<int32_t>(cw & 0xF), [&] {
    gl_.ColorMask(cw & 1 ? GL_TRUE : GL_FALSE, cw & 2 ? GL_TRUE : GL_FALSE, cw & 4 ? GL_TRUE : GL_FALSE,
                  cw & 8 ? GL_TRUE : GL_FALSE);
  });
}

void GlStateCache::ArrayBuffer(GLuint name) {
  if (!gl_.buffers) return;
  SendChanged(arrayBuffer_, name, [&] { gl_.BindBuffer(GL_ARRAY_BUFFER, name); });
}

// GL may hand a deleted name out again; a record still holding it would make ArrayBuffer skip
// binding the new buffer.
void GlStateCache::ForgetArrayBuffer(GLuint name) {
  if (arrayBuffer_ == name) arrayBuffer_ = ~0u;
}

bool GlStateCache::PointersAt(uint64_t place, uint32_t stride, uint32_t fvf) const {
  return place != kInMemory && pointerPlace_ == place && pointerStride_ == stride && pointerFvf_ == fvf;
}

void GlStateCache::SetPointers(uint64_t place, uint32_t stride, uint32_t fvf) {
  pointerPlace_ = place;
  pointerStride_ = stride;
  pointerFvf_ = fvf;
}

void GlStateCache::BindFramebuffer(GLuint fb, GLenum origin) {
  if (framebuffer_ != fb) {
    gl_.BindFramebuffer(GL_FRAMEBUFFER, fb);
    framebuffer_ = fb;
  }
  // The depth range stays -1..1, which the fixed pipeline's projection is built for.
  if (gl_.clipControl && clipOrigin_ != origin) {
    gl_.ClipControl(origin, GL_NEGATIVE_ONE_TO_ONE);
    clipOrigin_ = origin;
  }
}

void GlStateCache::Viewport(GLsizei w, GLsizei h) {
  if (viewportW_ == w && viewportH_ == h) return;
  gl_.Viewport(0, 0, w, h);
  viewportW_ = w;
  viewportH_ = h;
}

void GlStateCache::Scissor(const GLint* r) {
  const int32_t on = r ? 1 : 0;
  if (scissorOn_ != on) {
    if (on)
      gl_.Enable(GL_SCISSOR_TEST);
    else
      gl_.Disable(GL_SCISSOR_TEST);
    scissorOn_ = on;
  }
  // A null rectangle only turns the test off; the recorded one stays valid in GL, so asking for it
  // again costs just the enable.
  if (!r || std::memcmp(r, scissor_, sizeof scissor_) == 0) return;
  gl_.Scissor(r[0], r[1], r[2], r[3]);
  std::memcpy(scissor_, r, sizeof scissor_);
}

void GlStateCache::ClearColor(uint32_t color) {
  GLfloat c[4];
  ArgbToFloats(color, c);
  if (std::memcmp(c, clearColor_, sizeof c) == 0) return;  // NOLINT(bugprone-suspicious-memory-comparison): bit-exact against the cached copy; -0 and 0 only cost a repeated call
  gl_.ClearColor(c[0], c[1], c[2], c[3]);
  std::memcpy(clearColor_, c, sizeof c);
}

void GlStateCache::BindTexture(uint32_t unit, GLuint name) {
  // The unit is made active even when the texture is already bound, so texture calls that follow
  // act on it.
  ActiveUnit(unit);
  if (bound_[unit] == name) return;
  gl_.BindTexture(GL_TEXTURE_2D, name);
  bound_[unit] = name;
}

void GlStateCache::BindSampler(uint32_t unit, GLuint sampler) {
  if (sampler_[unit] == sampler) return;
  gl_.BindSampler(unit, sampler);
  sampler_[unit] = sampler;
}

// One texture may be bound on several units, so every record of the name is cleared.
void GlStateCache::ForgetTexture(GLuint name) {
  for (GLuint& b : bound_)
    if (b == name) b = ~0u;
}

}  // namespace plat::gfx
