// Mouse cursor files: static Windows cursors (32 x 32, 32-bit colour with an AND mask).
#include <string>

#include "tools/datagen/Canvas.h"
#include "tools/datagen/Datagen.h"
#include "tools/datagen/Parts.h"
#include "tools/datagen/Sprites.h"

namespace datagen {

namespace {

// Writes the low byte first whatever the host's byte order, as the cursor format needs; bits above
// the lowest 16 are dropped.
void U16(std::string& s, unsigned v) {
  s += char(v & 255);
  s += char((v >> 8) & 255);
}
void U32(std::string& s, uint32_t v) {
  U16(s, v & 0xFFFF);
  U16(s, v >> 16);
}

}  // namespace

std::string EncodeCursor(const Image& img, int hotX, int hotY) {
  const int w = img.w, h = img.h;
  // The AND mask has one bit a pixel and its rows fill whole 32-bit words: width 32 gives 4 bytes,
  // 33 would give 8.
  const int maskStride = ((w + 31) / 32) * 4;
  // For a 32 x 32 image this is 40 + 4096 + 128 = 4264 bytes: header, colours and mask, without
  // the 22 bytes before them.
  const uint32_t bytes = 40 + uint32_t(w * h * 4) + uint32_t(maskStride * h);
  std::string s;
  U16(s, 0);  // reserved
  U16(s, 2);  // type: cursor
  U16(s, 1);  // one image
  s += char(w & 255);
  s += char(h & 255);
  s += char(0);  // colour count
  s += char(0);  // reserved
  U16(s, unsigned(hotX));
  U16(s, unsigned(hotY));
  U32(s, bytes);
  // The 6-byte file header and one 16-byte directory entry come first, so the bitmap starts at 22.
  U32(s, 22);  // image offset
  // BITMAPINFOHEADER: the height counts the colour and mask images
  U32(s, 40);
  U32(s, uint32_t(w));
  U32(s, uint32_t(h * 2));
  U16(s, 1);
  U16(s, 32);
  for (int i = 0; i < 6; ++i) U32(s, 0);
  // Bitmap rows are stored bottom up, here and in the mask below.
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) {
      uint32_t p = img.at(x, y);
      s += char(p & 255);
      s += char((p >> 8) & 255);
      s += char((p >> 16) & 255);
      s += char(p >> 24);
    }
  for (int y = h - 1; y >= 0; --y) {
    // A bit is set where alpha is below 128, marking the pixel as transparent; the leftmost pixel
    // takes the highest bit.
    std::string row(size_t(maskStride), '\0');
    for (int x = 0; x < w; ++x)
      if ((img.at(x, y) >> 24) < 128) row[size_t(x / 8)] = char(row[size_t(x / 8)] | (0x80 >> (x % 8)));
    s += row;
  }
  return s;
}

bool WriteCursors(const std::string& root) {
  bool ok = true;
  {
    Canvas c(32, 32);
    DrawPointer(c.cr(), 1, 1, 1.0, 0xFFFFFF);
    Image img = c.ToImage();
    PreviewItems().push_back({"Textures/Cursor_1.xcr", img, 32, 32});
    ok = Put(root, "Textures/Cursor_1.xcr", EncodeCursor(img, 1, 1)) && ok;
  }
  for (int k = 0; k < 2; ++k) {
    Canvas c(32, 32);
    DrawHand(c.cr(), 1, 1, 1.15, k == 1);
    Image img = c.ToImage();
    std::string name = k ? "Textures/Cursor_3.xcr" : "Textures/Cursor_2.xcr";
    PreviewItems().push_back({name, img, 32, 32});
    ok = Put(root, name, EncodeCursor(img, 9, k ? 5 : 1)) && ok;
  }
  return ok;
}

}  // namespace datagen
