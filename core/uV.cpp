/*
 * Turns the picture size into the shared screen metrics, and converts between world units and
 * pixels, packed and float colours, and vertex and primitive counts. ScreenMetrics has to run
 * first, and again when the size changes: until then the globals are zero, and several conversions
 * divide by UnitsPerPixel, WorldWidth or WorldHeight. It also fills the pixel tables from
 * CalcPixelX and CalcPixelY, which PixelX and PixelY then look up. The colour, vertex and
 * primitive functions use none of these metrics.
 */
#include "core/uV.h"

#include <cassert>
#include <cmath>

#include "core/uErrorLog.h"
#include "core/uOptions.h"
#include "platform/gfx/Types.h"

namespace selv {

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the screen metrics, set by ScreenMetrics for the back buffer's size
float WorldBottom = 0, WorldTop = 0, WorldLeft = 0, WorldRight = 0;
float WorldWidth = 0, WorldHeight = 0, HalfWorldWidth = 0, HalfWorldHeight = 0;
float UnitsPerPixel = 0, HalfPixel = 0;
float PixelColumnX[kPixelTableSize] = {};
float PixelRowY[kPixelTableSize] = {};
TFloatPoint Units40Px, Units20Px;
int32_t ScreenWidth = 0, ScreenHeight = 0;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

void ScreenMetrics() { ScreenMetrics(Options.Width, Options.Height); }

// Intermediate results are double, stored values float32.
void ScreenMetrics(int32_t w, int32_t h) {
  ScreenWidth = w;
  ScreenHeight = h;
  // Integer halves: an odd size loses its half pixel, so 601 gives 300.
  Options.HalfWidth = w / 2;
  Options.HalfHeight = h / 2;
  WorldBottom = -1;
  WorldTop = 1;
  // The half-width is the aspect ratio: 800 x 600 gives -1.3333 to 1.3333, so WorldWidth is 2.6667
  // and UnitsPerPixel 2.6667 / 800 = 0.003333.
  WorldLeft = static_cast<float>(-static_cast<double>(w) / h);
  WorldRight = static_cast<float>(static_cast<double>(w) / h);
  WorldWidth = WorldRight - WorldLeft;
  WorldHeight = WorldTop - WorldBottom;
  HalfWorldWidth = WorldWidth * 0.5f;
  HalfWorldHeight = WorldHeight * 0.5f;
  UnitsPerPixel = static_cast<float>(static_cast<double>(WorldWidth) / w);
  HalfPixel = UnitsPerPixel / 2;
  // A mode wider or taller than the tables fills only what fits.
  for (int32_t i = 0; i < kPixelTableSize; ++i) {
    // Both formulas read UnitsPerPixel, HalfPixel and the world edges, so the loop has to follow
    // those assignments.
    PixelColumnX[i] = i < w ? CalcPixelX(i) : 0.0f;
    PixelRowY[i] = i < h ? CalcPixelY(i) : 0.0f;
  }
  const float u40 = static_cast<float>(40.0 * UnitsPerPixel), u20 = static_cast<float>(20.0 * UnitsPerPixel);
  Units40Px = {u40, u40};
  Units20Px = {u20, u20};
}

float PixelX(int32_t i) {
  // The limit is the table's, not the picture's: an index past the picture but inside the table
  // returns 0.0, the middle of the world.
  assert(i >= 0 && i < kPixelTableSize);
  return PixelColumnX[i];
}

float PixelY(int32_t j) {
  assert(j >= 0 && j < kPixelTableSize);
  return PixelRowY[j];
}

float CalcPixelX(int32_t i) {
  return static_cast<float>(static_cast<double>(i) * UnitsPerPixel - WorldRight + HalfPixel);
}

float CalcPixelY(int32_t j) {
  return static_cast<float>(-static_cast<double>(j) * UnitsPerPixel + WorldTop + HalfPixel);
}

// Truncates where WorldToScreen rounds: a point 10.6 pixels from the left edge gives 10 here and
// 11 there.
int32_t WorldToPixelX(float x) {
  return static_cast<int32_t>(std::trunc((static_cast<double>(x) + WorldRight) / UnitsPerPixel));
}

int32_t WorldToPixelY(float y) {
  return static_cast<int32_t>(std::trunc((static_cast<double>(WorldTop) - y) / UnitsPerPixel));
}

void WorldToScreen(int32_t& px, int32_t& py, float x, float y) {
  px = RoundHalfEven((static_cast<double>(x) + WorldRight) * ScreenWidth / WorldWidth);
  py = RoundHalfEven((static_cast<double>(WorldTop) - y) * ScreenHeight / WorldHeight);
}

// Matches CalcPixelX(i - 1) and CalcPixelY(j + 1): half a pixel left of the column's left edge and
// half a pixel below the row's top edge.
void PixelToWorldCorner(int32_t i, int32_t j, float& x, float& y) {
  x = static_cast<float>(static_cast<double>(i) * UnitsPerPixel - WorldRight - HalfPixel);
  y = static_cast<float>(-static_cast<double>(j) * UnitsPerPixel + WorldTop + HalfPixel - UnitsPerPixel);
}

// Rounds to the nearest pixel, then returns the point PixelToWorldCorner gives for it. At 800 x
// 600, (0, 0) becomes pixel (400, 300) and comes back as (-0.001667, -0.001667).
void SnapToPixel(float& x, float& y) {
  int32_t px, py;
  WorldToScreen(px, py, x, y);
  x = static_cast<float>((px - 0.5) * UnitsPerPixel - HalfWorldWidth);
  y = static_cast<float>(-(py + 0.5) * UnitsPerPixel + HalfWorldHeight);
}

float PixelsToUnits(int32_t n) { return static_cast<float>(static_cast<double>(n) * UnitsPerPixel); }

int32_t UnitsToPixels(float x) { return RoundHalfEven(static_cast<double>(x) / UnitsPerPixel); }

namespace {
// One byte from a 0..1 component; out-of-range components are clamped rather than spilling into
// the neighbouring byte.
uint32_t ToByte(double f) {
  // The clamp follows the rounding: 0.2 gives 51, while 1.2 gives 306 and is cut to 255.
  int32_t b = RoundHalfEven(f * 255.0);
  return static_cast<uint32_t>(b < 0 ? 0 : b > 255 ? 255 : b);
}
}  // namespace

uint32_t ColorWithAlpha(uint32_t rgb, float alpha) { return rgb | (ToByte(alpha) << 24); }

void ColorToFloats(uint32_t c, TColorValue& v) {
  float f[4];
  plat::gfx::ArgbToFloats(c, f);
  v = {f[0], f[1], f[2], f[3]};
}

TColorValue ColorToFloats(uint32_t c) {
  TColorValue v;
  ColorToFloats(c, v);
  return v;
}

uint32_t FloatsToColor(const TColorValue& v) {
  return (ToByte(v.a) << 24) | (ToByte(v.r) << 16) | (ToByte(v.g) << 8) | ToByte(v.b);
}

// t is not limited to 0..1; beyond it the line is extended and FloatsToColor clamps the result.
// Red from 0.2 to 0.6 at t = 0.5 is 0.4, byte 102.
uint32_t LerpColor(const TColorValue& v1, const TColorValue& v2, float t) {
  TColorValue c;
  c.r = v1.r + t * (v2.r - v1.r);
  c.g = v1.g + t * (v2.g - v1.g);
  c.b = v1.b + t * (v2.b - v1.b);
  c.a = v1.a + t * (v2.a - v1.a);
  return FloatsToColor(c);
}

// The bits must describe the same members as the struct that GetVertexSize measures for that type,
// so change the two together.
uint32_t GetVertexShader(int32_t type) {
  switch (type) {
    case vtColor: return FVF_XYZ | FVF_DIFFUSE;
    case vtNormalColor: return FVF_XYZ | FVF_NORMAL | FVF_DIFFUSE;
    case vtScreenTex: return FVF_XYZRHW | FVF_TEX1;
    case vtTex: return FVF_XYZ | FVF_TEX1;
    case vtColorTex: return FVF_XYZ | FVF_DIFFUSE | FVF_TEX1;
  }
  LogAndTell("uV.GetVertexShader: Unknown vertex buffer type");
  return 0;
}

int32_t GetVertexSize(int32_t type) {
  switch (type) {
    case vtColor: return sizeof(TColorVertex);
    case vtNormalColor: return sizeof(TNormalColorVertex);
    case vtScreenTex: return sizeof(TScreenTexVertex);
    case vtTex: return sizeof(TTexVertex);
    case vtColorTex: return sizeof(TColorTexVertex);
  }
  LogAndTell("uV.GetVertexSize: Unknown vertex buffer type");
  return 0;
}

int32_t GetPrimitiveCount(int32_t primType, int32_t n) {
  int32_t p;
  switch (primType) {
    case 0: p = 0; break;
    case ptPointList: p = n; break;
    case ptLineList: p = n / 2; break;
    case ptLineStrip: p = n - 1; break;
    case ptTriangleList: p = n / 3; break;
    case ptTriangleStrip:
    case ptTriangleFan: p = n - 2; break;
    default: LogAndTell("uV.GetPrimitiveCount: Unknown vertex buffer type"); return 0;
  }
  // List types drop leftover vertices by integer division (7 in a triangle list make 2), but
  // strips and fans can go negative: one vertex in a strip of triangles gives -1, returned as 0.
  return p < 0 ? 0 : p;
}

// The fewest vertices that make p primitives, so a round trip can shrink: 7 list vertices make 2
// triangles, which need 6.
int32_t GetVertexCount(int32_t primType, int32_t p) {
  switch (primType) {
    case 0: return 0;
    case ptPointList: return p;
    case ptLineList: return 2 * p;
    case ptLineStrip: return p + 1;
    case ptTriangleList: return 3 * p;
    case ptTriangleStrip:
    case ptTriangleFan: return p + 2;
  }
  LogAndTell("uV.GetVertexCount: Unknown vertex buffer type");
  return 0;
}

}  // namespace selv
