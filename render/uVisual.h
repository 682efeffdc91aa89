#pragma once
#include <cstdint>
#include <vector>

#include "core/uPrior.h"
#include "core/uV.h"
#include "render/uDevCalls.h"
#include "render/uTexUV.h"

// The drawable base and the textured rectangle.
namespace selv {

// State-block indices of the depot.
enum : int32_t {
  sbDefault = 11,
  sbColor_T = 12,
  sbColor_D = 13,
  sbColor_TD = 14,
  sbBlend_D_D = 15,
  sbBlend_T_D = 16,
  sbBlend_TD_D = 17,
  sbBlend_T_T = 19,
  sbBlend_D_T = 20,
  sbBlend_TD_T = 21,
  sbBlend_T_TD = 22,
  sbBlend_D_TD = 23,
  sbBlend_TD_TD = 24,
  sbBlend_TpD_TD = 25,
  sbLinearFilter = 30,
  sbFlatShade = 31,
  sbAdditiveBlend = 32,
  sbWrapAddress = 33,
  sbGouraudShade = 34,
};

// Vertex bytes that read as zeros until written. A large list is mapped from the system as it is,
// so only the pages written take memory (the particle list has room for 16384 quads and mostly
// holds a few hundred).
class TVertexBytes {
 public:
  TVertexBytes() = default;
  ~TVertexBytes() { Release(); }
  TVertexBytes(const TVertexBytes&) = delete;
  TVertexBytes& operator=(const TVertexBytes&) = delete;

  void Reset(size_t n);  // n zero bytes in fresh memory; the old bytes are released
  uint8_t* data() { return bytes_; }
  const uint8_t* data() const { return bytes_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  uint8_t* begin() { return bytes_; }
  uint8_t* end() { return bytes_ + size_; }

 private:
  void Release();
  uint8_t* bytes_ = nullptr;
  size_t size_ = 0;
  bool mapped_ = false;
};

// A drawable: a vertex list in memory mirrored in one managed, write-only vertex buffer that is
// re-created from the list after a device reset. A change of geometry is UpdateVertices, then
// UploadVertices.
class TVisual : public TPrior {
 public:
  int32_t PrimCount = 0;
  int32_t PrimType = 0;
  int32_t VertexCount = 0;
  int32_t BufferBytes = 0;
  TVertexBufferHandle VertexBuffer;  // none between invalidate and restore
  uint32_t FVF = 0;
  int32_t Stride = 0;
  uint8_t VertexFormat = 0;
  TVertexBytes Vertices;          // BufferBytes long
  bool Visible = true;            // Draw does nothing while false
  int32_t StateBlock1 = 0, StateBlock2 = 0, StateBlock3 = 0;

  TVisual() = default;
  ~TVisual() override;

  int32_t RestoreDeviceObjects() override;  // CreateVertexBuffer, UploadVertices
  void InvalidateDeviceObjects() override;  // releases the buffer; the list stays
  void PrepareDraw() override;
  void Draw() override;  // when Visible: PrepareDraw, DrawPrimitives

  virtual void SetPrimitiveType(int32_t type);
  virtual void SetVertexCount(int32_t n);     // reallocates the list, zeroed
  virtual void SetPrimitiveCount(int32_t n);  // likewise, from a primitive count
  virtual void SetVertexFormat(uint8_t format);
  virtual void CreateVertexBuffer();
  virtual void UpdateVertices();
  virtual void UploadVertices();
  virtual void UploadPrimitives(int32_t n);  // only the vertices of the first n primitives
  virtual void DrawPrimitives();

  template <class V>
  V* VerticesAs() {
    return reinterpret_cast<V*>(Vertices.data());
  }

 protected:
  // The stream, the vertex format and the non-zero state blocks of 1, 2, 3 in order.
  void PrepareStreamAndBlocks();
  void AllocateVertices(int32_t n);
  // The first four vertices as a strip quad: top-left, top-right, bottom-left, bottom-right, at z 0.
  template <class V>
  void SetQuadCorners(float l, float t, float r, float b) {
    V* v = VerticesAs<V>();
    v[0].X = l, v[0].Y = t;
    v[1].X = r, v[1].Y = t;
    v[2].X = l, v[2].Y = b;
    v[3].X = r, v[3].Y = b;
    for (int i = 0; i < 4; ++i) v[i].Z = 0;
  }
  // The first bytes of the list into the buffer; false when the buffer refused its lock. With no
  // buffer there is nothing to send (the list is sent whole when it is made again).
  bool UploadBytes(int32_t bytes);
};

// A rectangle in world units.
struct TWorldRect {
  float Left = 0, Bottom = 0, Right = 0, Top = 0;
};

// PixelX / PixelY with the formula used for positions outside the screen tables.
float PixelXAny(int32_t i);
float PixelYAny(int32_t j);
// The pixel-corner convention: the world position of the top-left corner of pixel (x, y).
float PixelCornerX(int32_t x);
float PixelCornerY(int32_t y);

// The texture of a table entry, none for an empty entry, an index outside the table or no table.
TDevTexture* TexOfIndex(int32_t index);

// One quad drawn as a four-vertex strip with one texture of the table.
// Vertices: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right of the picture.
class TTexRect : public TVisual {
 public:
  int32_t PosX = 0, PosY = 0;  // pixel of the top-left corner, as last placed in pixels
  int32_t TexIndex = 0;
  uint32_t Color = 0xFFFFFFFF;

  TTexRect();

  void PrepareDraw() override;  // the drawable set-up, then the texture

  // Placement. All of these change only the vertex list; the caller uploads.
  virtual void SetupFromTexture(int32_t x, int32_t y, bool centred);     // pixel corner; the entry's size and UVs
  virtual void SetRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);  // PixelX / PixelY
  void SetRectWorld(const TWorldRect& r);
  // Pixel corner, also moves the TPrior centre; rotation 1..3 quarter turns, other values upright.
  virtual void SetRectRotated(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t rotation);
  // Upside down; with mirrorX also mirrored left-right.
  virtual void SetRectFlipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool mirrorX);
  virtual void SetUV(const TUVRect& uv, uint8_t flip);  // flip 1: upside down; other values but 0: nothing
  void SetUVRect(const TUVRect& uv);
  virtual void SetFullTextureUV();
  virtual void SetUVFromPixels(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  virtual void SetUVFloats(float u1, float v1, float u2, float v2);
  virtual void SetUV01();
  virtual void CentreOnOrigin();
  virtual void MoveTo(int32_t x, int32_t y);  // pixel corner
  virtual void MoveToWorld(float x, float y);
  // Rewrites the four colours and uploads, unless the colour is unchanged.
  void SetColor(uint32_t argb);

  TColorTexVertex* V() { return VerticesAs<TColorTexVertex>(); }

 protected:
  void SetCorners(float l, float t, float r, float b);
  void SetCornerUVs(float u1, float v1, float u2, float v2);
  void SetColors(uint32_t argb);
  void SetSizePx(int32_t w, int32_t h);
};

}  // namespace selv
