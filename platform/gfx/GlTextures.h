#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/DeviceBase.h"
#include "platform/gfx/DrawCoverage.h"
#include "platform/gfx/GlApi.h"
#include "platform/gfx/GlStateCache.h"
#include "platform/gfx/TexturePacking.h"

// Texture objects in GL: names, the packing of their pixels, uploads and read-backs of levels,
// and the sampler parameters each was last given.
namespace plat::gfx {

// What the GL device keeps with a texture.
struct GlTexture : BackEndData {
  struct Level {
    bool inGl = false;  // the GL texture holds this level (the memory copy may then be released)
    LevelAlpha alpha;   // of the pixels GL holds
  };
  GLuint name = 0;
  Packing packing = kAsFormat;
  // Sampler parameters last given (filters and addressing are stage state); -1 when not known.
  int32_t min = -1, mag = -1, wrapS = -1, wrapT = -1, maxLevel = -1;
  uint64_t border = ~0ull;  // the border colour, ~0 when not given
  uint64_t version = 0;     // grows with every change of the pixels GL holds
  bool baseInGl = false;    // levels[0].inGl, beside what every draw reads
  std::vector<Level> levels;
};
// The texture's GL record, made at the first call.
GlTexture& GlOf(TextureImpl* t);

class GlTextures {
 public:
  GlTextures(GlApi& gl, GlStateCache& cache) : gl_(gl), cache_(cache) {}

  // Binds the texture on a unit (names it first) and leaves that unit active.
  void BindOn(TextureImpl* t, uint32_t unit);
  // One level into the bound texture; no pixels stand for zeros.
  void UploadLevel(TextureImpl* t, uint32_t level, const uint8_t* pixels);
  // A level of the bound texture into pixels of the texture's format, at the level's pitch.
  void ReadLevel(TextureImpl* t, uint32_t level, uint8_t* out);
  void DeleteName(TextureImpl* t);
  // Binds the texture on the stage's unit with the stage's sampler parameters; a texture drawn
  // before anything was written to it shows zeros. Answers whether level 0 had to be sent.
  bool Prepare(TextureImpl* t, uint32_t stage, const uint32_t* stageStates);
  // What coverage needs to know of the texture.
  static CoverTexture Cover(TextureImpl* t);
  // Deletes the sampler objects; with the context current, before it goes.
  void Release();

 private:
  struct TexFormat {
    GLint internal;
    GLenum format, type;
  };
  TexFormat FormatOf(Format f) const;
  Packing PackingFor(TextureImpl* t, uint32_t level, const uint8_t* pixels);
  void SetPacking(TextureImpl* t, Packing p);
  void WriteLevel(TextureImpl* t, uint32_t level, const uint8_t* pixels);

  // Filters and addressing in a sampler object of each set of them (where the context has
  // them), so that a texture drawn under other stage states does not have its parameters sent.
  struct SamplerKey {
    GLint min, mag, wrapS, wrapT;
    uint32_t border;  // 0 unless an axis is clamped to the border
    bool operator==(const SamplerKey&) const = default;
  };
  GLuint SamplerFor(const SamplerKey& key);

  GlApi& gl_;
  GlStateCache& cache_;
  std::vector<std::pair<SamplerKey, GLuint>> samplers_;
};

}  // namespace plat::gfx
