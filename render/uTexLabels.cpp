/*
 * Converts glyph tables to and from their file form, keeps a font as one texture with a record per
 * character, and builds labels as lists of textured triangles. A label measures its text with
 * TextExtent, then LayoutLine writes six vertices per glyph into the label's own vertex memory,
 * around its origin. Both skip the same characters, so the measured width matches what is drawn.
 * Glyph sizes are kept in world units, where y grows upwards, so lower lines have smaller y.
 * Labels only point to their font, which must outlive them.
 */
#include "render/uTexLabels.h"

#include <cstring>

#include "core/uErrorLog.h"
#include "core/uInput.h"
#include "core/uPaths.h"
#include "core/uUtils.h"
#include "render/uTex.h"

namespace selv {

// ---- ".itf" files ----

namespace {
// Reads four bytes, lowest first, by starting from the highest: 2C 01 00 00 gives 300. The cast to
// uint8_t keeps bytes above 127 from spreading their sign. The caller makes sure that o + 3 is
// inside the string.
int32_t I32(const std::string& b, size_t o) {
  uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<uint8_t>(b[o + k]);
  return static_cast<int32_t>(v);
}
void PutI32(std::string& b, size_t o, int32_t v) {
  // Shifting the unsigned value keeps the bit pattern of negative numbers, so -1 is written as
  // four FF bytes and I32 reads it back as -1.
  for (int k = 0; k < 4; ++k) b[o + k] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
}
// Byte 0 is the length of the character list, whose text fills at most bytes 1 to 255. The line
// height follows at 256 and the 256 glyph records start at 272, so the last one begins at 272 +
// 255 * 24 = 6392.
constexpr size_t kItfLineHeight = 256, kItfGlyphs = 272, kItfGlyphSize = 24;
}  // namespace

bool ParseItf(const std::string& bytes, TItfData& out) {
  // This one test covers the fixed offsets read below. Longer files are accepted, and out is
  // untouched when the result is false.
  if (bytes.size() < kItfFileSize) return false;
  const size_t n = static_cast<uint8_t>(bytes[0]);
  out.Charset = bytes.substr(1, n);
  out.LineHeight = I32(bytes, kItfLineHeight);
  for (size_t i = 0; i < 256; ++i) {
    const size_t o = kItfGlyphs + i * kItfGlyphSize;
    TItfGlyph& g = out.Glyphs[i];
    // The order must match both the fields of TItfGlyph and the offsets in WriteItf. Only 21 of
    // the 24 bytes of a record are used.
    g = {I32(bytes, o),      I32(bytes, o + 4),  I32(bytes, o + 8),
         I32(bytes, o + 12), I32(bytes, o + 16), static_cast<uint8_t>(bytes[o + 20])};
  }
  return true;
}

std::string WriteItf(const TItfData& d) {
  std::string b(kItfFileSize, '\0');
  // The length has to fit in one byte, so a list of 300 characters is cut to its first 255. All
  // 256 glyph records are written regardless, and bytes without a field stay zero.
  const size_t n = d.Charset.size() < 255 ? d.Charset.size() : 255;
  b[0] = static_cast<char>(n);
  std::memcpy(&b[1], d.Charset.data(), n);
  PutI32(b, kItfLineHeight, d.LineHeight);
  for (size_t i = 0; i < 256; ++i) {
    const size_t o = kItfGlyphs + i * kItfGlyphSize;
    const TItfGlyph& g = d.Glyphs[i];
    PutI32(b, o, g.X);
    PutI32(b, o + 4, g.Y);
    PutI32(b, o + 8, g.W);
    PutI32(b, o + 12, g.H);
    PutI32(b, o + 16, g.YOffset);
    b[o + 20] = static_cast<char>(g.Rotated);
  }
  return b;
}

// ---- TIndexedTextureFont ----

TIndexedTextureFont::TIndexedTextureFont(const std::string& fileName) : FileName(fileName) { RestoreDeviceObjects(); }

TIndexedTextureFont::~TIndexedTextureFont() = default;

int32_t TIndexedTextureFont::RestoreDeviceObjects() {
  // Forgetting the reported characters lets each unknown one be reported once more after a
  // restore.
  Reported.clear();
  std::string bytes;
  TItfData d;
  if (!ReadWholeFile(FileName, bytes) || !ParseItf(bytes, d)) {
    // A missing or short glyph table gives an empty font: every character is skipped.
    if (!ReadRefused(FileName))
      LogAndTell("TIndexedTextureFont.RestoreDeviceObjects: Cann't read font \"" + FileName + "\"");
    Charset.clear();
    return 0;
  }
  std::string picture = FileName;
  size_t dot = picture.find_last_of('.');
  size_t sep = picture.find_last_of("\\/");
  // Only a dot behind the last separator starts an extension. "Fonts.v2\Big" becomes
  // "Fonts.v2\Big.tga"; without the separator test it would be cut to "Fonts".
  if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) picture.resize(dot);
  picture += ".tga";
  TTexRec rec;
  Texture.reset();
  if (!LoadTexRec(rec, picture, "TIndexedTextureFont.RestoreDeviceObjects")) {
    ClearTexRec(rec);
    Charset.clear();
    return 0;
  }
  Texture = std::move(rec.Texture);  // the record's reference becomes the font's
  Charset = d.Charset;
  LineHeight = d.LineHeight;
  ImageWidth = rec.ImageWidth;
  ImageHeight = rec.ImageHeight;
  TexWidth = rec.TexWidth;
  TexHeight = rec.TexHeight;
  // Texture coordinates are fractions of the texture, which is the picture's size for
  // power-of-two pictures and still right for any other.
  const float tw = static_cast<float>(TexWidth > 0 ? TexWidth : 1),
              th = static_cast<float>(TexHeight > 0 ? TexHeight : 1);
  const double u = UnitsPerPixel;
  int32_t outside = 0;
  // Character i of the list belongs to glyph i. The list holds at most 255 characters because its
  // length came from one byte.
  for (size_t i = 0; i < Charset.size(); ++i) {
    const TItfGlyph& g = d.Glyphs[i];
    // A glyph lies inside the picture as stored, or turned when it is marked rotated.
    auto fits = [&](int64_t x, int64_t y, int64_t w, int64_t h) {
      return x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= ImageWidth && y + h <= ImageHeight;
    };
    // A glyph marked rotated passes if it fits either way, so only those outside in both readings
    // are counted.
    if (!fits(g.X, g.Y, g.W, g.H) && !(g.Rotated && fits(g.Y, g.X, g.H, g.W))) ++outside;
    TLetterRec& r = LetterRecs[i];
    // Sums in 64 bits: a damaged table may hold values near 2^31.
    const float left = g.X / tw, top = g.Y / th, right = static_cast<float>(static_cast<int64_t>(g.X) + g.W) / tw,
                bottom = static_cast<float>(static_cast<int64_t>(g.Y) + g.H) / th;
    if (g.Rotated == 0) {
      r.U1 = left, r.V1 = top, r.U2 = right, r.V2 = bottom;
    } else {
      r.U1 = top, r.V1 = left, r.U2 = bottom, r.V2 = right;
    }
    r.X = static_cast<float>(g.X * u);
    r.Y = static_cast<float>(g.Y * u);
    r.W = static_cast<float>(g.W * u);
    r.H = static_cast<float>(g.H * u);
    r.YOffset = static_cast<float>(g.YOffset * u);
  }
  // Such glyphs are kept as the file gives them; a damaged table is named.
  if (outside > 0)
    LogLine("TIndexedTextureFont.RestoreDeviceObjects: " + IntToText(outside) + " glyphs outside the picture in \"" +
            FileName + "\"");
  return 0;
}

void TIndexedTextureFont::InvalidateDeviceObjects() {
  // With an empty list GetLetterRec finds nothing, so text laid out in this state has no glyphs.
  // LineHeight is kept.
  Charset.clear();
  Texture.reset();
}

// The place of the first match in Charset is also the index of the letter record, so a repeated
// character uses its first glyph. The pointer leads into the font's own array, which the next
// restore rewrites.
const TLetterRec* TIndexedTextureFont::GetLetterRec(char ch) {
  size_t pos = Charset.find(ch);
  if (pos != std::string::npos) return &LetterRecs[pos];
  // insert tells whether the character is new to the set, which limits the log to one message per
  // character however often the text is laid out.
  if (Reported.insert(static_cast<uint8_t>(ch)).second)
    LogAndTell(std::string("Invalid char in TIndexedTextureFont.GetLetterRec: \"") + ch + "\"");
  return nullptr;
}

void TIndexedTextureFont::TextExtent(const std::string& text, float spacing, float& width, float& height) {
  // The height is that of one line, whatever the text contains, even when it is empty.
  height = static_cast<float>(LineHeight * static_cast<double>(UnitsPerPixel));
  width = 0;
  int32_t n = 0;
  for (char ch : text) {
    if (IsLayoutControl(ch)) continue;
    if (const TLetterRec* g = GetLetterRec(ch)) {
      width += g->W;
      ++n;
    }
  }
  // Spacing goes between glyphs only: three glyphs of width 10 with spacing 2 give 34. Skipped
  // characters add neither width nor a gap.
  if (n > 1) width += spacing * (n - 1);
}

// ---- shared layout ----

namespace {

// Six vertices of one glyph with its top-left corner at (x0, y0).
void WriteGlyph(TColorTexVertex* v, float x0, float y0, const TLetterRec& g, uint32_t color) {
  const float x1 = x0 + g.W, y1 = y0 - g.H;
  const TColorTexVertex a{x0, y0, 0, color, g.U1, g.V1}, b{x1, y0, 0, color, g.U2, g.V1},
      c{x0, y1, 0, color, g.U1, g.V2}, d{x1, y1, 0, color, g.U2, g.V2};
  // Two triangles, a-b-c and b-c-d, share the diagonal from top right to bottom left.
  v[0] = a, v[1] = b, v[2] = c, v[3] = b, v[4] = c, v[5] = d;
}

// Lays out one line from x; returns the number of glyph quads written.
int32_t LayoutLine(TIndexedTextureFont* font, const std::string& line, float x, float top, float spacing,
                   uint32_t color, TColorTexVertex* v, int32_t room) {
  int32_t q = 0;
  for (char ch : line) {
    if (IsLayoutControl(ch)) continue;
    const TLetterRec* g = font ? font->GetLetterRec(ch) : nullptr;
    // A character that is unknown or finds no room takes no quad and does not move x. The returned
    // count therefore tells the caller where the next free quad is.
    if (!g || q >= room) continue;
    WriteGlyph(v + 6 * q, x, top - g->YOffset, *g, color);
    x += g->W + spacing;
    ++q;
  }
  return q;
}

void FillColor(TVisual& vis, uint32_t argb) {
  TColorTexVertex* v = vis.VerticesAs<TColorTexVertex>();
  for (int32_t i = 0; i < vis.VertexCount; ++i) v[i].Color = argb;
}

}  // namespace

// ---- TTexLabel ----

TTexLabel::TTexLabel(TIndexedTextureFont* font, int32_t spacingPx, const std::string& text) {
  Font = font;
  Spacing = static_cast<float>(spacingPx * static_cast<double>(UnitsPerPixel));
  Text = text.empty() ? "?" : text;
  Color = 0xFFFFFFFF;
  SetPrimitiveType(ptTriangleList);
  SetVertexFormat(vtColorTex);
  // One quad per byte of text is an upper limit, since skipped characters need none. The "?" for
  // empty text keeps the count above zero.
  SetVertexCount(6 * static_cast<int32_t>(Text.size()));
  UpdateVertices();
  RestoreDeviceObjects();
  StateBlock = sbBlend_T_T;
}

void TTexLabel::SetText(const std::string& text) {
  if (text == Text) return;
  if (!text.empty()) {
    Text = text;
    // Any new non-empty text shows the label again, even if the caller had hidden it.
    Visible = true;
    SetVertexCount(6 * static_cast<int32_t>(text.size()));
  } else {
    Text.clear();
    Visible = false;
    SetVertexCount(6);  // one zeroed quad, so that the count is never 0
  }
  UpdateVertices();
  RestoreDeviceObjects();
}

void TTexLabel::UpdateVertices() {
  // Quads that the layout leaves unused must have no area. If one of five characters is unknown,
  // 24 of the 30 vertices are written and the last six stay at zero, drawing nothing.
  std::fill(Vertices.begin(), Vertices.end(), 0);
  if (!Font) return;
  float width, height;
  Font->TextExtent(Text, Spacing, width, height);
  SetWidth(width);
  SetHeight(height);
  // Starting at minus half the width and plus half the height centres the text on the label's
  // origin.
  LayoutLine(Font, Text, -width / 2, height / 2, Spacing, Color, VerticesAs<TColorTexVertex>(), VertexCount / 6);
}

void TTexLabel::PrepareDraw() {
  CheckResult(DevSetStreamSource(0, VertexBuffer.get(), Stride));
  CheckResult(DevSetVertexShader(FVF));
  if (StateBlock != 0) DevApplyBlock(StateBlock);
  DevSetTexture(0, Font ? Font->Texture.get() : nullptr);
  TMatrix m;
  GetWorldMatrix(m);
  CheckResult(DevSetTransform(kTransformWorld, m));
}

void TTexLabel::DrawPrimitives() { TVisual::DrawPrimitives(); }

// Changes the vertices in memory but not Color, so the next UpdateVertices goes back to Color.
void TTexLabel::SetVerticesColor(uint32_t argb) { FillColor(*this, argb); }

void TTexLabel::SetColor(uint32_t argb) {
  if (argb == Color) return;
  Color = argb;
  SetVerticesColor(argb);
  // SetVerticesColor touches only the copy in memory, so the new colour has to be uploaded. The
  // layout does not change and is not rebuilt.
  UploadVertices();
}

void TTexLabel::SetPosPx(int32_t x, int32_t y) {
  const double u = UnitsPerPixel;
  // Pixel y grows downwards and world y upwards, hence the reversed sign below. With one unit per
  // pixel and half sizes of 400 and 300, pixel (10, 20) gives left -390.5 and top 280.5.
  SetLeft(static_cast<float>((x - 0.5) * u - HalfWorldWidth));
  SetTop(static_cast<float>((0.5 - y) * u + HalfWorldHeight));
}

void TTexLabel::SetPosWorld(float x, float y) {
  SnapToPixel(x, y);
  SetLeft(x);
  SetTop(y);
}

// ---- TTexLabelEx ----

float MakeEvenPixels(float size) {
  const int32_t n = UnitsToPixels(size);
  // An odd size grows by one pixel, 7 to 8, so that half of it is a whole number of pixels when a
  // box is centred. An even size is returned as it came, without rounding.
  if (n % 2 != 0) return static_cast<float>((n + 1) * static_cast<double>(UnitsPerPixel));
  return size;
}

TTexLabelEx::TTexLabelEx(const TTexLabelExParams& p) {
  const double u = UnitsPerPixel;
  Font = p.Font;
  LetterSpacing = static_cast<float>(p.LetterSpacing * u);
  LineSpacing = static_cast<float>(p.LineSpacing * u);
  HorzAlign = p.HorzAlign;
  VertAlign = p.VertAlign;
  Text = p.Text.empty() ? "?" : p.Text;
  // Must come before UpdateVertices, which reads Lines and LineCount.
  SplitLines();
  SetPrimitiveType(ptTriangleList);
  SetVertexFormat(vtColorTex);
  SetVertexCount(6 * static_cast<int32_t>(Text.size()));
  PixelSnap = true;
  UpdateVertices();
  RestoreDeviceObjects();
  StateBlock1 = sbBlend_T_T;
}

void TTexLabelEx::SplitLines() {
  Lines.clear();
  size_t start = 0;
  for (;;) {
    size_t lf = Text.find('\n', start);
    // Once the limit is reached, the remaining text goes into one line with its line feeds still
    // inside. Otherwise empty lines are kept: "A", two line feeds and "B" give three lines, and
    // there is at least one line for any text.
    if (static_cast<int32_t>(Lines.size()) == kMaxLabelLines - 1)
      lf = std::string::npos;  // the last line takes the rest
    Lines.push_back(Text.substr(start, lf == std::string::npos ? std::string::npos : lf - start));
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  LineCount = static_cast<int32_t>(Lines.size());
}

void TTexLabelEx::SetText(const std::string& text) {
  if (text == Text) return;
  // Unlike TTexLabel, which hides itself, this label shows "?" for empty text.
  Text = text.empty() ? "?" : text;
  SplitLines();
  SetVertexCount(6 * static_cast<int32_t>(Text.size()));
  UpdateVertices();
  RestoreDeviceObjects();
}

void TTexLabelEx::UpdateVertices() {
  std::fill(Vertices.begin(), Vertices.end(), 0);
  if (!Font) return;
  const double u = UnitsPerPixel;
  std::vector<float> w(LineCount);
  float width = 0, lineHeight = 0;
  for (int32_t i = 0; i < LineCount; ++i) {
    Font->TextExtent(Lines[i], LetterSpacing, w[i], lineHeight);
    if (w[i] > width) width = w[i];
  }
  // There is one gap fewer than there are lines: three lines of 20 with a spacing of 4 give 68.
  float height = static_cast<float>(LineCount * (Font->LineHeight * u) + (LineCount - 1) * LineSpacing);
  if (PixelSnap) {
    width = MakeEvenPixels(width);
    height = MakeEvenPixels(height);
  }
  // The origin is the middle of the box for 0, its bottom edge for 1 and its top edge for any
  // other value. MouseOver has to follow the same cases.
  float y = VertAlign == 0 ? height / 2 : VertAlign == 1 ? height : 0;
  TColorTexVertex* v = VerticesAs<TColorTexVertex>();
  int32_t used = 0;
  for (int32_t i = 0; i < LineCount; ++i) {
    // Each line is aligned by its own width, not that of the box: centred for 0, starting at the
    // origin for 1, ending there otherwise.
    float xi = HorzAlign == 0 ? -w[i] / 2 : HorzAlign == 1 ? 0 : -w[i];
    float yi = y;
    if (PixelSnap) {
      SnapToPixel(xi, yi);
      xi += HalfPixel;
      yi += HalfPixel;
    }
    y -= lineHeight + LineSpacing;  // the unsnapped value carries on
    // Lines are packed one after another, so the unused quads gather at the end, where they stay
    // zero. The room left shrinks by what earlier lines took.
    used += LayoutLine(Font, Lines[i], xi, yi, LetterSpacing, Color, v + 6 * used, VertexCount / 6 - used);
  }
  SetWidth(width);
  SetHeight(height);
  BoxWidth = UnitsToPixels(width);
  BoxHeight = UnitsToPixels(height);
}

void TTexLabelEx::PrepareDraw() {
  PrepareStreamAndBlocks();
  // Applied after the label's own state blocks, so that linear filtering has the last word when
  // the label is scaled.
  if (Scaled) DevApplyBlock(sbLinearFilter);
  DevSetTexture(0, Font ? Font->Texture.get() : nullptr);
  TMatrix m;
  GetWorldMatrix(m);
  CheckResult(DevSetTransform(kTransformWorld, m));
}

void TTexLabelEx::DrawPrimitives() { TVisual::DrawPrimitives(); }

bool TTexLabelEx::MouseOver() {
  if (!MyMouse) return false;
  const int32_t px = WorldToPixelX(CentreX), py = WorldToPixelY(CentreY);
  const int32_t left = HorzAlign == 0 ? px - BoxWidth / 2 : HorzAlign == 1 ? px : px - BoxWidth;
  // Pixel y grows downwards, so a box standing on its origin starts a full height above it. With a
  // height of 40 at pixel 100, the top is 80 for 0, 60 for 1 and 100 otherwise.
  const int32_t top = VertAlign == 0 ? py - BoxHeight / 2 : VertAlign == 1 ? py - BoxHeight : py;
  return MyMouse->InRect(TPixelRect{left, top, BoxWidth, BoxHeight});
}

void TTexLabelEx::SetColor(uint32_t argb) {
  // An unchanged colour costs no upload, so this may be called every frame.
  if (argb == Color) return;
  Color = argb;
  SetVerticesColor(argb);
  UploadVertices();
}

void TTexLabelEx::SetVerticesColor(uint32_t argb) { FillColor(*this, argb); }

}  // namespace selv
