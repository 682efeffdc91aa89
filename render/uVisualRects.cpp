/*
 * Builds quads in a vertex list in memory and draws them from the buffer that mirrors it. The
 * coloured rectangle is a four-vertex strip, while the sprite sheet and the batch are triangle
 * lists with six vertices per quad, written by one shared helper. For the sheet, a descriptor
 * fills a table of rectangles, entries are copied into display slots, and the visible slots are
 * packed into the list and uploaded. The batch collects its pixel rectangles first and turns them
 * into vertices once its buffer exists.
 */
#include "render/uVisualRects.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "core/uErrorLog.h"
#include "core/uOptions.h"
#include "core/uPaths.h"
#include "core/uUtils.h"

namespace selv {

// The two triangles share the edge from top-right to bottom-left and wind in opposite directions,
// so back-face culling would drop one half of the quad.
void WriteQuad6(TColorTexVertex* v, float l, float t, float r, float b, const TUVRect& uv, uint32_t color) {
  const TColorTexVertex tl{l, t, 0, color, uv.U1, uv.V1}, tr{r, t, 0, color, uv.U2, uv.V1},
      bl{l, b, 0, color, uv.U1, uv.V2}, br{r, b, 0, color, uv.U2, uv.V2};
  v[0] = tl;
  v[1] = tr;
  v[2] = bl;
  v[3] = tr;
  v[4] = bl;
  v[5] = br;
}

// ---- TColorRect ----

TColorRect::TColorRect() {
  SetPrimitiveType(ptTriangleStrip);
  SetVertexFormat(vtColor);
  SetVertexCount(4);
  CreateVertexBuffer();
}

void TColorRect::SetCorners(float l, float t, float r, float b) { SetQuadCorners<TColorVertex>(l, t, r, b); }

void TColorRect::SetRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  const double u = UnitsPerPixel;
  PosX = x;
  PosY = y;
  SetWidth(static_cast<float>(w * u));
  SetHeight(static_cast<float>(h * u));
  SetLeft(PixelXAny(x));
  SetTop(PixelYAny(y));
  // Pixel y grows downwards and world y upwards, hence the swapped subtraction. With
  // Options.HalfWidth 400, x = 410 starts 10 * UnitsPerPixel right of the centre. These corners
  // are computed apart from the PixelXAny / PixelYAny position given to SetLeft and SetTop.
  const float l = static_cast<float>((x - Options.HalfWidth) * u), t = static_cast<float>((Options.HalfHeight - y) * u);
  SetCorners(l, t, l + Width - HalfPixel, t - Height + HalfPixel);
}

void TColorRect::SetSizeWorld(float width, float height) {
  const double u = UnitsPerPixel;
  SetWidth(width);
  SetHeight(height);
  SetLeft(-HalfWidth);
  SetTop(HalfHeight);
  // The corner is converted to a whole pixel and back, so the vertices start on the pixel grid,
  // moved inwards by HalfPixel, and may differ slightly from GetLeft and GetTop. The size itself
  // is not rounded.
  PosX = WorldToPixelX(GetLeft());
  PosY = WorldToPixelY(GetTop());
  const float l = static_cast<float>((PosX - Options.HalfWidth) * u + HalfPixel);
  const float t = static_cast<float>((Options.HalfHeight - PosY) * u - HalfPixel);
  SetCorners(l, t, l + Width, t - Height);
}

void TColorRect::SetVerticesColor(uint32_t argb) {
  for (int i = 0; i < 4; ++i) V()[i].Color = argb;
}

void TColorRect::SetCornerColors(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3) {
  TColorVertex* v = V();
  v[0].Color = c0;
  v[1].Color = c1;
  v[2].Color = c2;
  v[3].Color = c3;
}

void TColorRect::PrepareDraw() {
  PrepareStreamAndBlocks();
  // The identity is sent even without a world matrix, otherwise the transform of the previous
  // drawable would still apply.
  TMatrix m = MatrixIdentity();
  if (UseWorldMatrix) GetWorldMatrix(m);
  CheckResult(DevSetTransform(kTransformWorld, m));
}

void TColorRect::DrawPrimitives() { TVisual::DrawPrimitives(); }

// ---- TTexMultiRect ----

TTexMultiRect::TTexMultiRect(int32_t count, const std::string& descriptorFile) {
  for (bool& b : SlotVisible) b = true;
  // Slots are 1..128; a larger count is cut to the table.
  Count = count < 0 ? 0 : count > kMaxTexMultiRectRects ? kMaxTexMultiRectRects : count;
  // Tested here so that a missing descriptor gives an empty table without the message ReadDscr
  // would report.
  if (FileExists(descriptorFile)) ReadDscr(descriptorFile);
  SetPrimitiveType(ptTriangleList);
  SetVertexFormat(vtColorTex);
  SetVertexCount(Count * 6);
  CreateVertexBuffer();
  StateBlock1 = sbColor_T;
  Color = 0xFFFFFFFF;
}

void TTexMultiRect::ReadDscr(const std::string& fileName) {
  std::vector<std::string> lines;
  if (!FileExists(fileName) || !ReadTextLines(fileName, lines)) {
    if (!ReadRefused(fileName)) LogAndTell("TTexMultiRect.ReadDscr: File not exists \"" + fileName + "\"");
    return;
  }
  enum { None, Head, Body } section = None;
  // Numbering starts at 1, so entry 0 is not filled. The sheet size must be read before the body
  // lines, because their UVs are computed at once; without a head it stays 1 by 1.
  int32_t texW = 1, texH = 1, n = 1, refused = 0;
  bool overflow = false;
  for (const std::string& line : lines) {
    if (IsCommentLine(line)) continue;
    if (line[0] == '[') {
      if (line == "[Head]") section = Head;
      if (line == "[Body]") section = Body;
      continue;
    }
    std::string rest = line, w;
    auto next = [&] {
      SplitFirst(rest, ' ', w);
      return ValInt(w);
    };
    if (section == Head) {
      // Each call to next takes one word off the line, and the two declarators are evaluated left
      // to right, so width comes before height.
      int32_t a = next(), b = next();
      // A zero size would divide by zero: such a head line keeps the sheet's size as it was.
      if (a != 0) texW = a;
      if (b != 0) texH = b;
    } else if (section == Body) {
      if (n > kMaxTexMultiRectRects) {  // the table is full: count on, write nothing
        overflow = true;
        ++n;
        continue;
      }
      int32_t v[6];
      for (int32_t& k : v) k = next();
      const auto [x, y, wd, ht, dx, dy] = v;
      TMultiRectItem& r = Rects[n];
      // Checked before any sum is formed: dx + wd can then reach 131070 at most.
      if (std::any_of(std::begin(v), std::end(v), [](int32_t k) { return k < -kDscrValueLimit || k > kDscrValueLimit; })) {
        // Keeps its number, so that the rectangles after it keep theirs.
        ++refused;
        PixelRects[n] = {};
        r = {};
      } else {
        PixelRects[n] = {x, y, wd, ht};
        PixelRectToUV(x, y, wd, ht, texW, texH, r.UV);
        r.Left = PixelXAny(dx);
        r.Top = PixelYAny(dy);
        r.Right = PixelXAny(dx + wd);
        r.Bottom = PixelYAny(dy + ht);
      }
      ++n;
    }
  }
  // Refused rectangles are counted too. With 130 body lines this gives 130, which the overflow
  // branch below cuts to 128.
  HidRectCount = n - 1;
  if (refused > 0)
    LogLine("TTexMultiRect.ReadDscr: " + IntToText(refused) + (refused == 1 ? " rectangle" : " rectangles") +
            " with a value outside -" + IntToText(kDscrValueLimit) + ".." + IntToText(kDscrValueLimit) +
            " left empty \"" + fileName + "\"");
  if (overflow) {
    LogAndTell("TTexMultiRect.ReadDscr: HidRectCount>MaxTexMultiRectRects");
    HidRectCount = kMaxTexMultiRectRects;
  }
}

// The slot receives a copy, so reading a descriptor again does not change it until the next
// ShowRect. Rectangle 0, or one past those read, normally gives a zero-size quad. The screen
// changes after UpdateVertices.
void TTexMultiRect::ShowRect(int32_t slot, int32_t rect) {
  if (slot < 1 || slot > kMaxTexMultiRectRects || rect < 0 || rect > kMaxTexMultiRectRects) return;
  Slots[slot] = Rects[rect];
  LastShown = rect;
}

void TTexMultiRect::BuildVertices() {
  VisibleCount = 0;
  TColorTexVertex* v = VerticesAs<TColorTexVertex>();
  for (int32_t s = 1; s <= Count; ++s) {
    if (!SlotVisible[s]) continue;
    const TMultiRectItem& r = Slots[s];
    // Hidden slots leave no gap: with slots 1 and 3 visible, slot 3 takes vertices 6 to 11. Older
    // vertices behind the packed ones may remain, but DrawPrimitives stops at VisibleCount.
    WriteQuad6(v + 6 * VisibleCount, r.Left, r.Top, r.Right, r.Bottom, r.UV, Color);
    ++VisibleCount;
  }
}

void TTexMultiRect::UpdateVertices() {
  BuildVertices();
  UploadPrimitives(Count * 2);
}

void TTexMultiRect::PrepareDraw() {
  TVisual::PrepareDraw();
  DevSetTexture(0, TexOfIndex(TexIndex));
}

void TTexMultiRect::DrawPrimitives() {
  // VisibleCount dates from the last BuildVertices, so switching SlotVisible has no effect here
  // until the list is rebuilt.
  if (!VertexBuffer || VisibleCount == 0) return;
  CheckResult(DevDrawPrimitive(ptTriangleList, 0, VisibleCount * 2));
}

// ---- TTexRecter ----

void TTexRecter::AddRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color, const TUVRect& uv) {
  if (Count >= kMaxRecterItems) {
    LogAndTell("TTexRecter.AddRect: Too many rectangles");
    return;
  }
  ++Count;
  Items[Count] = {x, y, w, h, color, uv};
}

void TTexRecter::Build() {
  SetPrimitiveType(ptTriangleList);
  SetVertexFormat(vtColorTex);
  SetPrimitiveCount(Count * 2);
  CreateVertexBuffer();
  FillVertices();
}

void TTexRecter::FillVertices() {
  TColorTexVertex* v = VerticesAs<TColorTexVertex>();
  // The second test keeps writes inside the list when items were added after Build: room for 2
  // items is 12 vertices, and a third would need 18.
  for (int32_t i = 1; i <= Count && 6 * i <= VertexCount; ++i) {
    const TRecterItem& it = Items[i];
    WriteQuad6(v + 6 * (i - 1), PixelXAny(it.X), PixelYAny(it.Y), PixelXAny(it.X + it.W), PixelYAny(it.Y + it.H), it.UV,
               it.Color);
  }
  UploadVertices();
}

// Unlike TColorRect, this sends the world matrix whatever UseWorldMatrix says.
void TTexRecter::PrepareDraw() {
  CheckResult(DevSetStreamSource(0, VertexBuffer.get(), Stride));
  CheckResult(DevSetVertexShader(FVF));
  if (StateBlock1 != 0) DevApplyBlock(StateBlock1);  // block 0 is never recorded
  TMatrix m;
  GetWorldMatrix(m);
  CheckResult(DevSetTransform(kTransformWorld, m));
  DevSetTexture(0, TexOfIndex(TexIndex));
}

}  // namespace selv
