#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/uBasic.h"
#include "render/uVisual.h"

// Bitmap fonts (".itf" glyph table plus a TGA picture) and the text labels drawn with them.
// Texts are 8-bit bytes in the code page of the language.
namespace selv {

// Texture coordinates of a glyph, then its file values in world units.
struct TLetterRec {
  float U1 = 0, V1 = 0, U2 = 0, V2 = 0;
  float X = 0, Y = 0, W = 0, H = 0, YOffset = 0;
};

// The glyph record of an ".itf" file (pixels).
struct TItfGlyph {
  int32_t X = 0, Y = 0, W = 0, H = 0, YOffset = 0;
  uint8_t Rotated = 0;
};

constexpr size_t kItfFileSize = 6416;

// The fields of an ".itf" file; false when the data is not a whole file.
struct TItfData {
  std::string Charset;  // record i belongs to Charset[i]
  int32_t LineHeight = 0;
  TItfGlyph Glyphs[256];
};
bool ParseItf(const std::string& bytes, TItfData& out);
std::string WriteItf(const TItfData& data);  // the file image, for the data generator and tests

class TIndexedTextureFont : public TBasic {
 public:
  TLetterRec LetterRecs[256];
  std::string FileName;  // the ".itf" path
  std::string Charset;   // empty while the device objects are invalidated
  TTextureHandle Texture;
  int32_t LineHeight = 0;
  int32_t ImageWidth = 0, ImageHeight = 0;

  explicit TIndexedTextureFont(const std::string& fileName);
  ~TIndexedTextureFont() override;

  int32_t RestoreDeviceObjects() override;  // reads both files again
  void InvalidateDeviceObjects() override;

  // The glyph of a character, or none (reported once per character) when the font lacks it.
  const TLetterRec* GetLetterRec(char ch);
  // Width of a text (glyph widths plus spacing between them) and the line height, world units.
  // Characters the font lacks take no room.
  virtual void TextExtent(const std::string& text, float spacing, float& width, float& height);

  int32_t TexWidth = 0, TexHeight = 0;

 private:
  std::set<uint8_t> Reported;
};

// True for the bytes a label lays out without a glyph (line feed, carriage return).
inline bool IsLayoutControl(char ch) { return ch == '\n' || ch == '\r'; }

// One line of text centred on its position.
class TTexLabel : public TVisual {
 public:
  std::string Text;
  TIndexedTextureFont* Font = nullptr;  // not owned
  float Spacing = 0;                    // world units
  int32_t StateBlock = sbBlend_T_T;
  uint32_t Color = 0xFFFFFFFF;

  TTexLabel(TIndexedTextureFont* font, int32_t spacingPx, const std::string& text);

  // An empty text hides the label behind one zeroed quad; any other shows it.
  void SetText(const std::string& text);

  void PrepareDraw() override;
  void UpdateVertices() override;
  void DrawPrimitives() override;
  virtual void SetVerticesColor(uint32_t argb);
  virtual void SetColor(uint32_t argb);
  // The block's top-left corner half a pixel left of and above the corner of pixel (x, y).
  virtual void SetPosPx(int32_t x, int32_t y);
  virtual void SetPosWorld(float x, float y);
};

struct TTexLabelExParams {
  TIndexedTextureFont* Font = nullptr;
  int32_t LetterSpacing = 0;  // pixels after each glyph
  int32_t LineSpacing = 0;    // pixels between lines
  uint8_t HorzAlign = 0;      // 0 centred, 1 starts at the position, 2 ends at the position
  uint8_t VertAlign = 0;      // 0 centred, 1 bottom edge at the position, 2 top edge at the position
  std::string Text;           // lines separated by line feeds
};

constexpr int32_t kMaxLabelLines = 256;

// Several lines, each aligned, the block aligned on its position and snapped to the pixel grid.
class TTexLabelEx : public TVisual {
 public:
  std::vector<std::string> Lines;
  int32_t LineCount = 0;
  std::string Text;  // never empty: "?" stands for an empty text
  TIndexedTextureFont* Font = nullptr;
  float LetterSpacing = 0, LineSpacing = 0;  // world units
  uint8_t HorzAlign = 0, VertAlign = 0;
  uint32_t Color = 0;
  bool PixelSnap = true;
  int32_t BoxWidth = 0, BoxHeight = 0;  // pixels, for MouseOver

  explicit TTexLabelEx(const TTexLabelExParams& params);

  void SetText(const std::string& text);

  void PrepareDraw() override;
  bool MouseOver() override;  // the mouse inside the text block (right and bottom edges outside)
  void UpdateVertices() override;
  void DrawPrimitives() override;
  virtual void SetColor(uint32_t argb);
  virtual void SetVerticesColor(uint32_t argb);

 private:
  void SplitLines();
};

// Rounds a size to whole pixels; an odd pixel count grows to the next even one, an even one is
// left as it is.
float MakeEvenPixels(float size);

}  // namespace selv
