#pragma once
#include <cstdint>
#include <map>
#include <set>

#include "platform/gfx/GlApi.h"
#include "platform/gfx/Types.h"

// What GL was last given, so that only what differs is sent: the device's render and stage
// states, transforms and lights, and the bindings the other units make.
namespace plat::gfx {

// The device's states a draw is made under.
struct DeviceStates {
  const uint32_t* rs = nullptr;
  const uint32_t (*tss)[kStageStateCount] = nullptr;
  uint32_t fvf = 0;
  const Matrix* world = nullptr;
  const Matrix* view = nullptr;
  const Matrix* projection = nullptr;
  const Material* material = nullptr;
  std::map<uint32_t, Light>* lights = nullptr;  // a light enabled but never given is made default
  const std::set<uint32_t>* lightsOn = nullptr;
  uint64_t lightSerial = 0;
  uint32_t width = 0, height = 0;  // of the picture
};

class GlStateCache {
 public:
  explicit GlStateCache(GlApi& gl) : gl_(gl) { Invalidate(); }

  // Forgets everything: after calls that went past the cache, or a new target.
  void Invalidate();

  enum Cap { kAlphaTest, kBlend, kCull, kLighting, kColorMaterial, kLight0, kTexture0 = kLight0 + 8, kCaps = kTexture0 + 2 };
  // Texture units are enabled on the active unit: the caller makes it active first.
  void Enable(int cap, bool on);
  bool Known(int cap, bool on) const { return caps_[cap] == (on ? 1 : 0); }
  void ActiveUnit(uint32_t unit);
  void ClientActiveUnit(uint32_t unit);
  enum ClientArray { kVertexArray, kNormalArray, kColorArray, kTexArray, kClientArrays };
  void ClientState(ClientArray array, bool on);
  bool ClientOn(ClientArray array) const { return client_[array] == 1; }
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

  // Sends the device's states that differ from what GL holds; rhw: screen-space vertices. The
  // device's states of a serial are sent once (for each kind of vertices) until it changes.
  void ApplyStates(const DeviceStates& st, uint64_t serial, bool rhw);

  // The stage's colour and alpha operations as its unit's texture environment. Only a unit that
  // samples needs them: a disabled unit passes the colour on whatever they are.
  void ApplyCombiner(const uint32_t* stageStates, uint32_t textureFactor, uint32_t stage);
  static constexpr int kEnvValues = 13;  // a unit's texture-environment values

 private:
  void ApplyTransforms(const DeviceStates& st, bool rhw);
  void PlaceLights(const DeviceStates& st);

  GlApi& gl_;
  uint64_t applied_;  // the device's state serial last sent; 0: none
  bool appliedRhw_ = false;
  // ~0 or -1 stands for "not known".
  GLuint framebuffer_, clipOrigin_, arrayBuffer_;
  GLsizei viewportW_, viewportH_;
  int32_t caps_[kCaps];
  int32_t depthMask_, polygonMode_, shadeModel_, alphaFunc_, blendSrc_, blendDst_, blendEq_, cullFace_, colorMask_;
  float alphaRef_, pointSize_, clearColor_[4], ambient_[4];
  Material material_;
  bool materialKnown_;
  int32_t activeUnit_, clientUnit_, client_[kClientArrays];
  uint64_t pointerPlace_;
  uint32_t pointerStride_, pointerFvf_;
  uint32_t combiner_[kStageCount][7];  // colour op, alpha op, their arguments, texture factor
  bool combinerKnown_[kStageCount];
  GLint texEnv_[kStageCount][kEnvValues];  // per unit, in the order of the names sent
  uint64_t envColor_[kStageCount];          // the texture factor given as the unit's colour
  float projection_[16];
  bool projectionKnown_;
  int32_t scissorOn_;
  GLint scissor_[4];
  // The modelview: screen space, or the view (with the lights placed under it) times the world.
  int32_t modelRhw_;
  Matrix view_, world_;
  uint64_t lightSerial_;
  GLuint bound_[kStageCount];
  GLuint sampler_[kStageCount];
};

}  // namespace plat::gfx
