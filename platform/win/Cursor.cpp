#include "platform/win/Cursor.h"

#include <SDL.h>

#include <fstream>
#include <iterator>

namespace plat {

namespace {

uint32_t U16(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}
uint32_t U32(const std::string& b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

// The image of one directory entry: a BITMAPINFOHEADER with the colour and AND-mask images.
bool ParseDib(const std::string& b, size_t at, size_t size, int hotX, int hotY, CursorImage& out) {
  if (size < 40 || at > b.size() || size > b.size() - at || U32(b, at) < 40) return false;
  const size_t headerSize = U32(b, at);
  const int32_t w = static_cast<int32_t>(U32(b, at + 4));
  const int32_t h2 = static_cast<int32_t>(U32(b, at + 8));
  const uint32_t bits = U16(b, at + 14), compression = U32(b, at + 16);
  if (w <= 0 || w > 256 || h2 <= 0 || h2 > 512 || h2 % 2 != 0 || compression != 0) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  const int32_t h = h2 / 2;
  uint32_t colours = bits <= 8 ? U32(b, at + 32) : 0;
  if (bits <= 8 && (colours == 0 || colours > (1u << bits))) colours = 1u << bits;
  const size_t palAt = at + headerSize;
  const size_t stride = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
  const size_t maskStride = ((static_cast<size_t>(w) + 31) / 32) * 4;
  const size_t pixAt = palAt + colours * 4;
  const size_t maskAt = pixAt + stride * h;
  if (headerSize > size || maskAt + maskStride * h > at + size) return false;
  out.Width = w;
  out.Height = h;
  out.HotX = hotX < w ? hotX : 0;
  out.HotY = hotY < h ? hotY : 0;
  out.Pixels.assign(static_cast<size_t>(w) * h, 0);
  bool anyAlpha = false;
  for (int32_t row = 0; row < h; ++row) {
    const size_t line = pixAt + stride * (h - 1 - row), mline = maskAt + maskStride * (h - 1 - row);
    for (int32_t x = 0; x < w; ++x) {
      uint32_t c = 0;
      if (bits == 32) {
        c = U32(b, line + 4 * x);
        anyAlpha = anyAlpha || (c >> 24) != 0;
      } else if (bits == 24) {
        c = U16(b, line + 3 * x) | static_cast<uint32_t>(static_cast<uint8_t>(b[line + 3 * x + 2])) << 16;
      } else {
        const size_t bit = static_cast<size_t>(x) * bits;
        uint32_t idx = (static_cast<uint8_t>(b[line + bit / 8]) >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        c = idx < colours ? U32(b, palAt + 4 * idx) & 0xFFFFFFu : 0;
      }
      const bool transparent = (static_cast<uint8_t>(b[mline + x / 8]) >> (7 - x % 8)) & 1;
      out.Pixels[static_cast<size_t>(row) * w + x] = bits == 32 ? c : (transparent ? 0u : (c | 0xFF000000u));
    }
  }
  // A 32-bit image without alpha takes its transparency from the mask.
  if (bits == 32 && !anyAlpha)
    for (int32_t row = 0; row < h; ++row)
      for (int32_t x = 0; x < w; ++x) {
        const size_t mline = maskAt + maskStride * (h - 1 - row);
        const bool transparent = (static_cast<uint8_t>(b[mline + x / 8]) >> (7 - x % 8)) & 1;
        if (!transparent) out.Pixels[static_cast<size_t>(row) * w + x] |= 0xFF000000u;
      }
  return true;
}

bool ParseStatic(const std::string& b, CursorImage& out) {
  if (b.size() < 22 || U16(b, 0) != 0 || (U16(b, 2) != 1 && U16(b, 2) != 2) || U16(b, 4) == 0) return false;
  const bool cursor = U16(b, 2) == 2;
  return ParseDib(b, U32(b, 18), U32(b, 14), cursor ? int(U16(b, 10)) : 0, cursor ? int(U16(b, 12)) : 0, out);
}

// The first "icon" chunk of an animated cursor ("RIFF" .. "ACON").
bool ParseAnimated(const std::string& b, CursorImage& out) {
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::string id = b.substr(at, 4);
    const size_t len = U32(b, at + 4);
    if (id == "LIST") {
      at += 12;  // into the list: "LIST", size, type
      continue;
    }
    if (len > b.size() - at - 8) return false;
    if (id == "icon") return ParseStatic(b.substr(at + 8, len), out);
    at += 8 + len + (len & 1);
  }
  return false;
}

struct SdlCursors final : CursorSystem {
  int counter = 0;
  bool hidden = false;  // no cursor set
  void Apply() {
    if (Available()) SDL_ShowCursor(counter >= 0 && !hidden ? SDL_ENABLE : SDL_DISABLE);
  }
  bool Available() override { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
  Cursor* Load(const std::string& realPath) override {
    std::ifstream f(realPath, std::ios::binary);
    if (!f) return nullptr;
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    CursorImage img;
    if (!ParseCursorFile(bytes, img)) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(img.Pixels.data(), img.Width, img.Height, 32, img.Width * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    SDL_Cursor* c = SDL_CreateColorCursor(s, img.HotX, img.HotY);
    SDL_FreeSurface(s);
    return reinterpret_cast<Cursor*>(c);
  }
  void Free(Cursor* cursor) override {
    if (cursor) SDL_FreeCursor(reinterpret_cast<SDL_Cursor*>(cursor));
  }
  void Set(Cursor* cursor) override {
    hidden = cursor == nullptr;
    if (cursor) SDL_SetCursor(reinterpret_cast<SDL_Cursor*>(cursor));
    Apply();
  }
  int Show(bool show) override {
    counter += show ? 1 : -1;
    Apply();
    return counter;
  }
};

}  // namespace

bool ParseCursorFile(const std::string& bytes, CursorImage& out) {
  if (bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "ACON") == 0)
    return ParseAnimated(bytes, out);
  return ParseStatic(bytes, out);
}

CursorSystem& SystemCursors() {
  static SdlCursors s;
  return s;
}

}  // namespace plat
