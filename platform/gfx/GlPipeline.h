#pragma once
#include <cstdint>
#include <memory>

#include "platform/gfx/DeviceState.h"
#include "platform/gfx/GlApi.h"
#include "platform/gfx/GlStateCache.h"
#include "platform/gfx/Types.h"

// What the device's states become in GL: the render states, transforms, lights and material a
// draw is made under, the stages' sampling and combiners, blending and the vertex arrays; the
// context's own settings, and the off-screen picture drawn over the window. The device and its
// targets speak to GL's pipeline through these calls alone; one implementation of them speaks
// fixed-function GL. What GL holds of the bindings is the state cache's; an implementation keeps
// its own record of what it sent and forgets it whenever the cache forgets.
namespace plat::gfx {

// A draw's vertices: `count` of them from `memory`, `stride` bytes apart, and when `inBuffer` the
// same bytes at `offset` in the bound array buffer.
struct VertexArrays {
  const uint8_t* memory = nullptr;
  uint32_t stride = 0, count = 0;
  bool inBuffer = false;
  uint32_t offset = 0;
};

class GlPipeline {
 public:
  virtual ~GlPipeline() = default;

  // Sends the device's states that differ from what GL holds, for a picture of width x height;
  // rhw: screen-space vertices. The device's states of a serial are sent once (for each kind of
  // vertices) until it changes.
  virtual void ApplyStates(const DeviceState& st, uint32_t width, uint32_t height, uint64_t serial, bool rhw) = 0;
  // Whether the stage's unit samples (the unit is left active when it does). Units from the
  // first that does not sample on pass the colour on.
  virtual void SampleStage(uint32_t stage, bool on) = 0;
  // The stage's colour and alpha operations. Only a unit that samples needs them: a disabled
  // unit passes the colour on whatever they are.
  virtual void ApplyCombiner(const uint32_t* stageStates, uint32_t textureFactor, uint32_t stage) = 0;
  // Blending (as the render states give it) and the alpha test, each on or off for the next draws.
  virtual void Blending(bool blend, bool alphaTest) = 0;
  // The arrays the next draw reads, in the layout given.
  virtual void PointArrays(const VertexLayout& layout, const VertexArrays& at) = 0;

  // The settings a new context keeps for good: every unit's texture coordinates untransformed and
  // its combiner in use, lights seen from infinity, no fog. Leaves GL's state past the cache.
  virtual void SetUpContext() = 0;

  // The picture in `texture` drawn unchanged over the viewport, its first row along the top,
  // sampled with `filter` (GL_NEAREST or GL_LINEAR, made the texture's own): BeginPicture sets
  // the states for it (the texture bound on unit 0), DrawPicture draws it where the scissor test
  // lets it through, as often as needed, and EndPicture gives unit 0 its combiner back. Leaves
  // GL's state past the cache.
  virtual void BeginPicture(GLuint texture, GLint filter) = 0;
  virtual void DrawPicture() = 0;
  virtual void EndPicture() = 0;
};

// Fixed-function GL 2.1 with the combine texture environment.
std::unique_ptr<GlPipeline> MakeFixedPipeline(GlApi& gl, GlStateCache& cache);

}  // namespace plat::gfx
