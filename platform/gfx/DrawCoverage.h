#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/DeviceState.h"
#include "platform/gfx/FrameDamage.h"
#include "platform/gfx/TexturePacking.h"
#include "platform/gfx/Types.h"

// The pixels a draw can change and the pixels where every fragment it makes has alpha 1, from the
// device's states, the vertices and what is known of the textures' alpha: plain data in, boxes out.
namespace plat::gfx {

enum class Reach { kAll, kNone, kBox };
// A part of the picture a draw is issued for, with blending or without.
struct Piece {
  PixelBox box;
  bool blend;
};
// A vertex at its picture position (pixel centres at integers), its w and texture coordinates.
struct CoverPoint {
  float x, y, w, u, v;
};

// A stage's texture as coverage sees it.
struct CoverTexture {
  uint32_t width = 0, height = 0;  // of level 0
  bool inGl = false;               // level 0 holds pixels
  bool mips = false;               // level 1 was filled: a mip filter may sample it
  bool opaque = false;             // every level held has alpha 255 throughout
  TexelBox seen, solid;            // of level 0
};

// One draw: the device's state, its vertices and the picture's size.
struct DrawInput {
  const DeviceState* state = nullptr;
  const CoverTexture* textures[kStageCount] = {};  // none where the stage has no texture
  uint32_t stride = 0;                             // the vertices'
  PrimitiveType type = PT_TRIANGLELIST;
  const uint8_t* vertices = nullptr;  // the draw's first vertex
  uint32_t count = 0;                 // vertices
  uint32_t width = 0, height = 0;     // of the picture
  bool blendEquation = false;  // blending can do other than add

  const RenderStates& Rs() const { return state->rs; }
  const StageStates& Tss(uint32_t stage) const { return state->tss[stage]; }
  uint32_t Fvf() const { return state->fvf; }
  bool Rhw() const { return (Fvf() & FVF_POSITION_MASK) == FVF_XYZRHW; }
  uint32_t DiffuseOffset() const;
  uint32_t TexCoordOffset() const;
};

Matrix WorldViewProjection(const Matrix& world, const Matrix& view, const Matrix& projection);

// A vertex at its picture position (m: world, view and projection for world-space vertices);
// false for one behind the eye or too far out to be looked at.
bool PicturePoint(bool rhw, const Matrix& m, const uint8_t* v, uint32_t texOff, uint32_t width, uint32_t height,
                  CoverPoint& p);

// The alpha test is off or lets alpha 1 through.
bool PassesAlphaOne(const RenderStates& rs);
// Blending adds the source's and the target's parts (the blend operation is add, or GL cannot do
// another).
bool BlendAdds(const RenderStates& rs, bool blendEquation);
// A fragment of alpha 0 leaves the target as it was: blending source alpha over its inverse or
// onto the target, or an alpha test that takes alpha 0 away.
bool AlphaZeroKeepsTarget(const RenderStates& rs, bool blendEquation);
// Whether every fragment of the draw leaves the texture stages with alpha 1.
// solidTexture: the texture's alpha is taken as 1 (the caller keeps to its solid texels).
bool FragmentAlphaOne(const DrawInput& d, bool solidTexture = false);

// Blending and the alpha test, left off where they cannot change a pixel: a replacing blend, or
// source alpha over its inverse (and an alpha test that 1 passes) while every fragment's alpha is 1.
// over: they stay on for source alpha over its inverse with a test that 1 passes, so that
// fragments of alpha 1 would not need them.
struct BlendChoice {
  bool blend, test, over;
};
BlendChoice ChooseBlend(const DrawInput& d);

// Where a draw whose fragments of alpha 0 change nothing can change pixels: nowhere when every
// fragment's alpha is 0, or about the pixels that sample a texel of alpha above 0 (with the
// filter's reach) when the stage's alpha is 0 wherever the texture's is. Only flat triangles
// (one w over each) are looked at; anything else reaches everywhere. pts: scratch.
Reach ChangedPixels(const DrawInput& d, std::vector<CoverPoint>& pts, PixelBox& box);
// The pixels of a draw whose fragments all have alpha 1 (box), and outer: the pixels about its
// vertices, a pixel more on every side, within the picture; found: there are such pixels.
struct SolidFound {
  bool found = false;
  PixelBox box, outer;
};
// The solid pixels of a draw. made: pts already hold every vertex at its picture position with
// its texture coordinates; else they are made there.
SolidFound SolidPixels(const DrawInput& d, std::vector<CoverPoint>& pts, bool made = false);

// ChangedPixels' answer for a draw, kept to issue the same draw again: known once it was asked;
// and SolidPixels', where solidKnown (not while its texture has yet to go to GL).
struct DrawReach {
  bool known = false;
  Reach reach = Reach::kAll;
  PixelBox box;
  bool solidKnown = false;
  SolidFound solid;
};

// Splits a draw that blends source alpha over its inverse, whose solid pixels are `solid` and
// which can change the pixels of `reach`, into its solid box, drawn without blending, and the
// rest of the reach within its vertices' box, blended. Leaves pieces empty when there is no
// solid box worth the extra draws.
void SplitAtSolidPixels(const SolidFound& solid, const PixelBox& reach, std::vector<Piece>& pieces);

// The pixels a draw sets whatever they held, so that nothing drawn before it shows there: those of
// its solid pixels (`solid`) strictly within an axis-aligned quad of two triangles, drawn under
// states that let every fragment of alpha 1 through and take its colour whole: every write gate
// that kRenderStates and kStageStates name passes, and every state they do not name is at 0, the
// value the device starts it at (a state not on the lists is never taken as harmless). Empty for
// any other draw. pts: its vertices at their picture positions, as SolidPixels (or DrawBox) made
// them.
PixelBox OpaqueQuadPixels(const DrawInput& d, const std::vector<CoverPoint>& pts, const SolidFound& solid);

// The picture pixels a draw can change: about its vertices (with a margin for rounding, points
// and lines), within the pixels whose texels can change anything; the whole picture for a
// vertex behind the eye. known: ChangedPixels' and SolidPixels' answers, where they were asked.
PixelBox DrawBox(const DrawInput& d, std::vector<CoverPoint>& pts, DrawReach& known);

}  // namespace plat::gfx
