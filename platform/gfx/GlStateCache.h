#pragma once
#include <cstdint>

#include "platform/gfx/GlApi.h"
#include "platform/gfx/Types.h"

// What GL holds, so that only what differs is sent: the capabilities on, the bindings, the
// arrays' place, the viewport, scissor, colour mask and clear colour. What the device's states
// become in GL is the pipeline's (GlPipeline.h), which sends it through here or keeps its own
// record of it, forgotten with this one.
namespace plat::gfx {

// Sends a value through `send` only when it differs from the one last given (slot).
template <class T, class F>
void SendChanged(T& slot, T value, F send) {
  if (slot == value) return;
  slot = value;
  send();
}

class GlStateCache {
 public:
  explicit GlStateCache(GlApi& gl) : gl_(gl) { Invalidate(); }

  // Forgets everything: after calls that went past the cache, or a new target.
  void Invalidate();
  // Grows with every Invalidate: a record kept beside this one is forgotten when it moves.
  uint64_t Generation() const { return generation_; }

  enum Cap { kAlphaTest, kBlend, kCull, kLighting, kColorMaterial, kLight0, kTexture0 = kLight0 + 8, kCaps = kTexture0 + 2 };
  // Texture units are enabled on the active unit: the caller makes it active first.
  void Enable(int cap, bool on);
  bool Known(int cap, bool on) const { return caps_[cap] == (on ? 1 : 0); }
  void ActiveUnit(uint32_t unit);
  void ClientActiveUnit(uint32_t unit);
  enum ClientArray { kVertexArray, kNormalArray, kColorArray, kTexArray, kClientArrays };
  void ClientState(ClientArray array, bool on);
  bool ClientOff(ClientArray array) const { return client_[array] == 0; }
  void ColorMask(uint32_t colorWrite);
  void ArrayBuffer(GLuint name);
  void ForgetArrayBuffer(GLuint name);  // the buffer is deleted
  // The vertex arrays point at this place (a buffer object and an offset in it; kInMemory: memory)
  // with this stride and layout.
  static constexpr uint64_t kInMemory = ~0ull;
  static uint64_t Place(GLuint buffer, uint32_t offset) { return uint64_t{buffer} << 32 | offset; }
  bool PointersAt(uint64_t place, uint32_t stride, uint32_t fvf) const;
  void SetPointers(uint64_t place, uint32_t stride, uint32_t fvf);
  void BindFramebuffer(GLuint fb, GLenum origin);
  GLuint Framebuffer() const { return framebuffer_; }  // ~0u when not known
  void Viewport(GLsizei w, GLsizei h);
  // A scissor rectangle in GL's window coordinates, or none: the test off.
  void Scissor(const GLint* rect);
  void ScissorSentOff() { scissorOn_ = 0; }  // disabled past the cache
  bool ScissorOn() const { return scissorOn_ == 1; }
  void ClearColor(uint32_t color);
  // The texture on a unit (which is made active).
  void BindTexture(uint32_t unit, GLuint name);
  void ForgetTexture(GLuint name);  // deleted, or the unit's binding changed behind the cache
  void ForgetBindings() { bound_[0] = bound_[1] = ~0u; }
  // The sampler object on a unit.
  void BindSampler(uint32_t unit, GLuint sampler);

 private:
  GlApi& gl_;
  uint64_t generation_ = 0;
  // ~0 or -1 stands for "not known".
  GLuint framebuffer_, clipOrigin_, arrayBuffer_;
  GLsizei viewportW_, viewportH_;
  int32_t caps_[kCaps];
  int32_t colorMask_;
  float clearColor_[4];
  int32_t activeUnit_, clientUnit_, client_[kClientArrays];
  uint64_t pointerPlace_;
  uint32_t pointerStride_, pointerFvf_;
  int32_t scissorOn_;
  GLint scissor_[4];
  GLuint bound_[kStageCount];
  GLuint sampler_[kStageCount];
};

}  // namespace plat::gfx
