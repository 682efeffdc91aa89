#pragma once
#include <cstdint>
#include <string>

// Cursor files made in memory for the tests of the reader and of the cursor object.
namespace cursortest {

inline void U16(std::string& s, unsigned v) {
  s += char(v & 255);
  s += char((v >> 8) & 255);
}
inline void U32(std::string& s, uint32_t v) {
  U16(s, v & 0xFFFF);
  U16(s, v >> 16);
}

// A w x h cursor of the given depth: pixel (x, y) has colour index or value x + 16 y; the AND mask
// marks the left column transparent.
inline std::string CursorFile(int w, int h, int bits, int hotX, int hotY) {
  const int stride = ((w * bits + 31) / 32) * 4, maskStride = ((w + 31) / 32) * 4;
  const int colours = bits <= 8 ? (1 << bits) : 0;
  std::string img;
  U32(img, 40);
  U32(img, uint32_t(w));
  U32(img, uint32_t(h * 2));
  U16(img, 1);
  U16(img, unsigned(bits));
  for (int i = 0; i < 6; ++i) U32(img, 0);
  for (int i = 0; i < colours; ++i) U32(img, uint32_t(0x010203 * i));
  for (int y = h - 1; y >= 0; --y) {
    std::string row(size_t(stride), '\0');
    for (int x = 0; x < w; ++x) {
      uint32_t v = uint32_t(x + 16 * y);
      if (bits == 32) {
        uint32_t p = 0x80000000u | v;
        for (int k = 0; k < 4; ++k) row[size_t(4 * x + k)] = char(p >> (8 * k));
      } else if (bits == 24) {
        for (int k = 0; k < 3; ++k) row[size_t(3 * x + k)] = char(v >> (8 * k));
      } else {
        int bit = x * bits;
        row[size_t(bit / 8)] = char(row[size_t(bit / 8)] | ((v % colours) << (8 - bits - bit % 8)));
      }
    }
    img += row;
  }
  for (int y = 0; y < h; ++y) {
    std::string row(size_t(maskStride), '\0');
    row[0] = char(0x80);
    img += row;
  }
  std::string s;
  U16(s, 0);
  U16(s, 2);
  U16(s, 1);
  s += char(w), s += char(h), s += char(0), s += char(0);
  U16(s, unsigned(hotX));
  U16(s, unsigned(hotY));
  U32(s, uint32_t(img.size()));
  U32(s, 22);
  return s + img;
}

}  // namespace cursortest
