#pragma once
#include <cstdint>
#include <string>

#include "render/uVisual.h"

// Coloured rectangles, sprite sheets from a descriptor, and batches of textured rectangles.
namespace selv {

// An untextured quad with one colour per corner (vertices 0 top-left, 1 top-right, 2 bottom-left,
// 3 bottom-right). Binds no texture: its users pick diffuse-only state blocks.
class TColorRect : public TVisual {
 public:
  int32_t PosX = 0, PosY = 0;

  TColorRect();

  // Edges on the pixel grid (x, y, w, h in pixels); none of the setters upload.
  virtual void SetRect(int32_t x, int32_t y, int32_t w, int32_t h);
  // A size in world units, centred on the origin.
  virtual void SetSizeWorld(float width, float height);
  virtual void SetVerticesColor(uint32_t argb);
  virtual void SetCornerColors(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3);

  void PrepareDraw() override;  // world matrix only when UseWorldMatrix
  void DrawPrimitives() override;

  TColorVertex* V() { return VerticesAs<TColorVertex>(); }

 private:
  void SetCorners(float l, float t, float r, float b);
};

constexpr int32_t kMaxTexMultiRectRects = 128;
// The largest magnitude of a descriptor's rectangle values: a picture's largest side. A rectangle
// with a value past it is left empty, so that its users' sums stay far inside 32 bits.
constexpr int32_t kDscrValueLimit = 65535;

struct TMultiRectItem {
  float Left = 0, Top = 0, Right = 0, Bottom = 0;  // world units
  TUVRect UV;
};

struct TPixelRectXYWH {
  int32_t X = 0, Y = 0, W = 0, H = 0;
};

// A sprite sheet: numbered sub-rectangles of one texture read from a ".dscr" descriptor, shown in
// numbered display slots (1-based) and drawn in one call.
class TTexMultiRect : public TVisual {
 public:
  uint32_t Color = 0xFFFFFFFF;
  int32_t TexIndex = 0;
  int32_t HidRectCount = 0;
  int32_t Count = 0;  // display slots, fixed at construction
  TPixelRectXYWH PixelRects[kMaxTexMultiRectRects + 1];
  TMultiRectItem Rects[kMaxTexMultiRectRects + 1];
  TMultiRectItem Slots[kMaxTexMultiRectRects + 1];
  bool SlotVisible[kMaxTexMultiRectRects + 1];
  int32_t VisibleCount = 0;
  int32_t LastShown = 0;

  TTexMultiRect(int32_t count, const std::string& descriptorFile);

  virtual void ReadDscr(const std::string& fileName);
  virtual void BuildVertices();  // visible slots packed from the start of the list
  virtual void ShowRect(int32_t slot, int32_t rect);

  void PrepareDraw() override;
  void UpdateVertices() override;  // BuildVertices, then the upload of every slot's room
  void DrawPrimitives() override;
};

struct TRecterItem {
  int32_t X = 0, Y = 0, W = 0, H = 0;  // pixels
  uint32_t Color = 0;
  TUVRect UV;
};

constexpr int32_t kMaxRecterItems = 256;

// A batch of textured rectangles in pixels, each with its own colour and texture coordinates.
class TTexRecter : public TVisual {
 public:
  int32_t Count = 0;
  int32_t TexIndex = 0;
  TRecterItem Items[kMaxRecterItems + 1];  // 1-based

  TTexRecter() = default;

  // Appends one item; items past the table are refused (and reported).
  void AddRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color, const TUVRect& uv);
  // Called once after the last AddRect.
  void Build();
  void FillVertices();

  void PrepareDraw() override;  // StateBlock1 only
};

// Six vertices of a quad as two triangles: top-left, top-right, bottom-left; top-right, bottom-left,
// bottom-right.
void WriteQuad6(TColorTexVertex* v, float l, float t, float r, float b, const TUVRect& uv, uint32_t color);

}  // namespace selv
