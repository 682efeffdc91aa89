#pragma once
#include <cstdint>

#include "platform/gfx/DrawCoverage.h"
#include "platform/gfx/PixelBox.h"
#include "platform/gfx/Types.h"

namespace plat::gfx {

class TextureImpl;

// What a draw's signature and box are made from, but for its vertices' bytes, which the vertex
// buffer's version stands for.
struct DrawKey {
  uint64_t bufferVersion;
  uint32_t start, count, stride, fvf;
  PrimitiveType type;
  uint64_t state;                      // StateHasher's hash of the device's state
  uint64_t textures[kStageCount][3];   // each stage's texture: serial, version, level 0 in GL
  uint32_t width, height;              // of the picture
  bool operator==(const DrawKey&) const = default;
};

// One draw as it is remembered from frame to frame, held until Present and issued again: what it
// is made from, and what was found of it under that.
struct HeldDraw {
  DrawKey key{};
  uint64_t signature = 0;  // of everything that decides its pixels, its vertices' bytes included
  PixelBox box;            // the pixels it can change
  PixelBox opaque;         // the pixels it sets whatever they held (OpaqueQuadPixels)
  DrawReach reach;         // DrawBox's, when the box was made, for issuing it again
  // The textures bound at the draw, and the texture epoch (DrawMemos') they were last matched in.
  TextureImpl* textures[kStageCount] = {};
  uint64_t epoch = 0;
};

}  // namespace plat::gfx
