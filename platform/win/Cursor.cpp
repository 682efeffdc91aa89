/*
 * Decodes Windows cursor and icon files into ARGB pixels and serves them as SDL cursors through
 * one shared object. ParseCursorFile chooses the route by content: an animated file is walked to
 * its first icon chunk, which then takes the same path as a static file. A refusal comes back as
 * false with a reason, which Load drops, returning null. Whether the pointer shows depends on a
 * counter and on whether a cursor is set, and Apply combines the two.
 */
#include "platform/win/Cursor.h"

#include <SDL.h>

#include <fstream>
#include <iterator>

namespace plat {

namespace {

// Little-endian, whatever the host. The uint8_t cast keeps a byte such as 0xFF from being
// sign-extended where char is signed. Callers must have checked the bounds.
uint32_t U16(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}
uint32_t U32(const std::string& b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

// The image of one directory entry: a BITMAPINFOHEADER with the colour and AND-mask images.
bool Refuse(std::string& why, const std::string& what) {
  why = what;
  return false;
}

bool ParseDib(const std::string& b, size_t at, size_t size, int hotX, int hotY, CursorImage& out, std::string& why) {
  // Testing at before subtracting it keeps the unsigned difference from wrapping, and no sum of
  // the two file values is needed.
  if (size < 40 || at > b.size() || size > b.size() - at) return Refuse(why, "an image beyond the end of the file");
  if (U32(b, at) < 40) return Refuse(why, "an image header of " + std::to_string(U32(b, at)) + " bytes");
  const size_t headerSize = U32(b, at);
  const int32_t w = static_cast<int32_t>(U32(b, at + 4));
  const int32_t h2 = static_cast<int32_t>(U32(b, at + 8));
  const uint32_t bits = U16(b, at + 14), compression = U32(b, at + 16);
  if (w <= 0 || w > 256) return Refuse(why, "a width of " + std::to_string(w));
  // The stored height covers the image and its mask stacked, so a 32-row cursor says 64.
  if (h2 <= 0 || h2 > 512 || h2 % 2 != 0) return Refuse(why, "a height of " + std::to_string(h2) + " for image and mask");
  if (compression != 0) return Refuse(why, "a compressed image");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    return Refuse(why, "a bit depth of " + std::to_string(bits));
  const int32_t h = h2 / 2;
  uint32_t colours = bits <= 8 ? U32(b, at + 32) : 0;
  // A count of 0 stands for the full palette, 16 colours at 4 bits; a larger count is cut to that.
  if (bits <= 8 && (colours == 0 || colours > (1u << bits))) colours = 1u << bits;
  const size_t palAt = at + headerSize;
  // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, giving a stride of 32, and
  // their mask row takes 4.
  const size_t stride = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
  const size_t maskStride = ((static_cast<size_t>(w) + 31) / 32) * 4;
  const size_t pixAt = palAt + colours * 4;
  const size_t maskAt = pixAt + stride * h;
  // Palette, pixels and mask must all fit in the entry, because the loops below index the bytes
  // without further checks.
  if (headerSize > size || maskAt + maskStride * h > at + size) return Refuse(why, "an image beyond the end of the file");
  // Nothing is written to out before this point, so a refused image leaves it as it was.
  out.Width = w;
  out.Height = h;
  out.HotX = hotX < w ? hotX : 0;
  out.HotY = hotY < h ? hotY : 0;
  out.Pixels.assign(static_cast<size_t>(w) * h, 0);
  bool anyAlpha = false;
  for (int32_t row = 0; row < h; ++row) {
    // Rows are stored bottom up: of 32 rows, output row 0 is stored row 31.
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
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12, so it is
        // byte 1 shifted by 0, the low half.
        uint32_t idx = (static_cast<uint8_t>(b[line + bit / 8]) >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        // An index past the palette gives black instead of reading into the pixel data.
        c = idx < colours ? U32(b, palAt + 4 * idx) & 0xFFFFFFu : 0;
      }
      const bool transparent = (static_cast<uint8_t>(b[mline + x / 8]) >> (7 - x % 8)) & 1;
      // 32-bit pixels keep their own alpha here, since only after the last one is it known whether
      // any alpha was set.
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

// Only the first entry of the directory is read.
bool ParseStatic(const std::string& b, CursorImage& out, std::string& why, std::string& note) {
  // 22 bytes are the 6-byte header and one 16-byte entry, which covers the fixed offsets read
  // below.
  if (b.size() < 22 || U16(b, 0) != 0 || (U16(b, 2) != 1 && U16(b, 2) != 2)) return Refuse(why, "not a cursor file");
  const uint32_t count = U16(b, 4);
  if (count == 0) return Refuse(why, "a directory without images");
  const bool cursor = U16(b, 2) == 2;
  // In an icon's entry the words at 10 and 12 are not a hot spot, so icons get 0, 0.
  if (!ParseDib(b, U32(b, 18), U32(b, 14), cursor ? int(U16(b, 10)) : 0, cursor ? int(U16(b, 12)) : 0, out, why))
    return false;
  // The directory's width byte counts 256 as 0.
  const int entryWidth = static_cast<uint8_t>(b[6]) == 0 ? 256 : static_cast<uint8_t>(b[6]);
  if (6 + 16 * static_cast<size_t>(count) > b.size())
    note = "the directory counts " + std::to_string(count) + " images, more than the file holds";
  else if (entryWidth != out.Width)
    note = "the directory gives a width of " + std::to_string(static_cast<uint8_t>(b[6])) + " for an image " +
           std::to_string(out.Width) + " wide";
  return true;
}

// The first "icon" chunk of an animated cursor ("RIFF" .. "ACON").
bool ParseAnimated(const std::string& b, CursorImage& out, std::string& why, std::string& note) {
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::string id = b.substr(at, 4);
    const size_t len = U32(b, at + 4);
    if (id == "LIST") {
      // Stepping into the list instead of over it lets one loop walk nested chunks as a flat
      // sequence.
      at += 12;  // into the list: "LIST", size, type
      continue;
    }
    if (len > b.size() - at - 8) return Refuse(why, "a chunk beyond the end of the file");
    // The image offset inside the chunk counts from the chunk's own start, so the chunk is cut out
    // before parsing.
    if (id == "icon") return ParseStatic(b.substr(at + 8, len), out, why, note);
    // Chunks are padded to an even length: one of 5 bytes advances 8 + 5 + 1 = 14.
    at += 8 + len + (len & 1);
  }
  return Refuse(why, "an animated cursor without a frame");
}

struct SdlCursors final : CursorSystem {
  int counter = 0;
  bool hidden = false;  // no cursor set
  void Apply() {
    // With video down, the counter and flag still change but SDL is not told; the next Set or Show
    // with video up applies them.
    if (Available()) SDL_ShowCursor(counter >= 0 && !hidden ? SDL_ENABLE : SDL_DISABLE);
  }
  bool Available() override { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
  Cursor* Load(const std::string& realPath) override {
    std::ifstream f(realPath, std::ios::binary);
    if (!f) return nullptr;
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    CursorImage img;
    if (!ParseCursorFile(bytes, img)) return nullptr;
    // The surface borrows img.Pixels without copying, so img must outlive it. The cursor holds its
    // own copy, so both can go once it is made.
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
    // Clearing the cursor leaves the counter alone, so a later Set shows the pointer again only if
    // the counter is 0 or more.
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

bool ParseCursorFile(const std::string& bytes, CursorImage& out, std::string* why, std::string* note) {
  std::string refused, odd;
  // Content too short for the 12-byte RIFF header goes to ParseStatic, which refuses it.
  const bool ok = bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "ACON") == 0
                      ? ParseAnimated(bytes, out, refused, odd)
                      : ParseStatic(bytes, out, refused, odd);
  if (why) *why = ok ? std::string() : refused;
  if (note) *note = ok ? odd : std::string();
  return ok;
}

CursorSystem& SystemCursors() {
  static SdlCursors s;
  return s;
}

}  // namespace plat
