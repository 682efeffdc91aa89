#pragma once
#include <cstdint>

#include "core/uUtils.h"

// World and pixel coordinates, packed colours and the five vertex layouts.
// World: y from -1 (bottom) to +1 (top), x from -Width/Height to +Width/Height; one pixel is
// 2/Height units. Pixels count from the top-left corner of the back buffer.
namespace selv {

constexpr int32_t kPixelTableSize = 4096;

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the screen metrics, set by ScreenMetrics for the back buffer's size
extern float WorldBottom, WorldTop, WorldLeft, WorldRight;
extern float WorldWidth, WorldHeight, HalfWorldWidth, HalfWorldHeight;
extern float UnitsPerPixel, HalfPixel;
// Centre of pixel column i; entries from Width on are 0.
extern float PixelColumnX[kPixelTableSize];
// Half a pixel above the top edge of pixel row j; entries from Height on are 0.
extern float PixelRowY[kPixelTableSize];
extern TFloatPoint Units40Px, Units20Px;  // 40 and 20 pixels in world units, for x and y
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// The size every screen is laid out for: the game's back buffer, whatever the display mode or
// the window (the picture is scaled to fit them).
constexpr int32_t kLayoutWidth = 800, kLayoutHeight = 600;
// Width and height in pixels of the picture the metrics describe (the back buffer's size).
extern int32_t ScreenWidth, ScreenHeight;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the screen metrics, set by ScreenMetrics for the back buffer's size

// Fills the globals above (and Options.HalfWidth/HalfHeight) for a picture of w x h pixels.
void ScreenMetrics(int32_t w, int32_t h);
// The same from Options.Width and Height.
void ScreenMetrics();

float PixelX(int32_t i);
float PixelY(int32_t j);
float CalcPixelX(int32_t i);  // the table formulas for any integer
float CalcPixelY(int32_t j);
int32_t WorldToPixelX(float x);
int32_t WorldToPixelY(float y);
void WorldToScreen(int32_t& px, int32_t& py, float x, float y);
void PixelToWorldCorner(int32_t i, int32_t j, float& x, float& y);
void SnapToPixel(float& x, float& y);
float PixelsToUnits(int32_t n);
int32_t UnitsToPixels(float x);

// Colours: 32-bit ARGB (alpha in the top byte); the float form is red, green, blue, alpha in 0..1.
// Packing clamps each component to 0..255.
uint32_t ColorWithAlpha(uint32_t rgb, float alpha);  // rgb's own top byte is kept (pass alpha 0)
void ColorToFloats(uint32_t c, TColorValue& v);
TColorValue ColorToFloats(uint32_t c);
uint32_t FloatsToColor(const TColorValue& v);
uint32_t LerpColor(const TColorValue& v1, const TColorValue& v2, float t);

// Flexible-vertex-format bits.
constexpr uint32_t FVF_XYZ = 0x002;
constexpr uint32_t FVF_XYZRHW = 0x004;
constexpr uint32_t FVF_NORMAL = 0x010;
constexpr uint32_t FVF_DIFFUSE = 0x040;
constexpr uint32_t FVF_TEX1 = 0x100;

// Vertex type codes.
constexpr uint8_t vtColor = 1;        // x, y, z; colour
constexpr uint8_t vtNormalColor = 2;  // x, y, z; nx, ny, nz; colour
constexpr uint8_t vtScreenTex = 3;    // x, y, z, rhw (screen pixels); u, v
constexpr uint8_t vtTex = 4;          // x, y, z; u, v
constexpr uint8_t vtColorTex = 5;     // x, y, z; colour; u, v

struct TColorVertex {
  float X, Y, Z;
  uint32_t Color;
};
struct TNormalColorVertex {
  float X, Y, Z, NX, NY, NZ;
  uint32_t Color;
};
struct TScreenTexVertex {
  float X, Y, Z, RHW, U, V;
};
struct TTexVertex {
  float X, Y, Z, U, V;
};
struct TColorTexVertex {
  float X, Y, Z;
  uint32_t Color;
  float U, V;
};
static_assert(sizeof(TColorVertex) == 16 && sizeof(TNormalColorVertex) == 28 && sizeof(TScreenTexVertex) == 24 &&
              sizeof(TTexVertex) == 20 && sizeof(TColorTexVertex) == 24);

// Primitive types.
constexpr int32_t ptPointList = 1;
constexpr int32_t ptLineList = 2;
constexpr int32_t ptLineStrip = 3;
constexpr int32_t ptTriangleList = 4;
constexpr int32_t ptTriangleStrip = 5;
constexpr int32_t ptTriangleFan = 6;

// Unknown types are logged and sent, and give 0.
uint32_t GetVertexShader(int32_t type);  // FVF code
int32_t GetVertexSize(int32_t type);     // stride in bytes
// Never below 0: too few vertices make no primitive.
int32_t GetPrimitiveCount(int32_t primType, int32_t vertexCount);
int32_t GetVertexCount(int32_t primType, int32_t primCount);

// Releases an interface held in p, when it holds one, and clears p.
template <class T>
void ClearInterface(T*& p) {
  if (p) {
    p->Release();
    p = nullptr;
  }
}

}  // namespace selv
