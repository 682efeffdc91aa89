#include "platform/gfx/TexturePacking.h"

#include <algorithm>
#include <cstring>

namespace plat::gfx {

int PackedPixelBytes(Packing p) {
  switch (p) {
    case kWhiteAlpha:
    case kGreyOpaque: return 1;
    case kGrey: return 2;
    default: return 4;
  }
}

bool IsChannelPacking(Packing p) { return p == kWhiteAlpha || p == kGrey || p == kGreyOpaque; }

Packing ChoosePacking(const uint8_t* px, uint32_t w, uint32_t h, int32_t pitch, bool noAlpha, bool swizzle) {
  // Without alpha 4 bits would also hold the ignored byte, which the device samples as 255.
  bool white = swizzle, grey = true, opaque = true, four = !noAlpha;
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* row = px + static_cast<size_t>(pitch) * y;
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t c;
      std::memcpy(&c, row + 4 * x, 4);
      if (noAlpha) c |= 0xFF000000u;
      const uint32_t b = c & 0xFF, g = (c >> 8) & 0xFF, r = (c >> 16) & 0xFF;
      white = white && (c & 0xFFFFFF) == 0xFFFFFF;
      grey = grey && r == g && g == b;
      opaque = opaque && (c >> 24) == 0xFF;
      four = four && ((c >> 4) & 0x0F0F0F0Fu) == (c & 0x0F0F0F0Fu);
    }
    if (!white && !grey && !four) return kAsFormat;
  }
  if (grey && opaque) return kGreyOpaque;
  if (white) return kWhiteAlpha;
  if (grey) return kGrey;
  return four ? kFourBits : kAsFormat;
}

void Pack(Packing p, const uint8_t* px, uint32_t w, uint32_t h, int32_t pitch, std::vector<uint8_t>& out) {
  const int n = PackedPixelBytes(p);
  out.resize(static_cast<size_t>(w) * h * n);
  uint8_t* o = out.data();
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* row = px + static_cast<size_t>(pitch) * y;
    for (uint32_t x = 0; x < w; ++x, o += n) {
      const uint8_t* c = row + 4 * x;
      if (p == kWhiteAlpha) o[0] = c[3];
      else o[0] = c[2];  // red, equal to green and blue
      if (n == 2) o[1] = c[3];
    }
  }
}

void Unpack(Packing p, const std::vector<uint8_t>& in, uint32_t w, uint32_t h, int32_t pitch, bool noAlpha,
            uint8_t* px) {
  const int n = PackedPixelBytes(p);
  const uint8_t* i = in.data();
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* row = px + static_cast<size_t>(pitch) * y;
    for (uint32_t x = 0; x < w; ++x, i += n) {
      uint8_t* c = row + 4 * x;
      const uint8_t l = p == kWhiteAlpha ? 255 : i[0];
      c[0] = c[1] = c[2] = l;
      c[3] = p == kWhiteAlpha ? i[0] : n == 2 ? i[1] : 255;
      if (noAlpha) c[3] = 255;
    }
  }
}

namespace {

bool WithoutAlpha(Format f) { return f == FMT_X8R8G8B8 || f == FMT_X1R5G5B5 || f == FMT_R5G6B5; }
bool AlphaRead(Format f) { return f == FMT_A8R8G8B8 || f == FMT_A1R5G5B5 || f == FMT_A4R4G4B4; }

// The texel's alpha: 0, 255, or between (1), of a format the scan reads.
template <Format F>
int AlphaOf(const uint8_t* row, uint32_t x) {
  if constexpr (F == FMT_A8R8G8B8) {
    return row[4 * x + 3] == 0xFF ? 255 : row[4 * x + 3] ? 1 : 0;
  } else if constexpr (F == FMT_A1R5G5B5) {
    return (row[2 * x + 1] & 0x80) ? 255 : 0;
  } else {
    const uint8_t a = row[2 * x + 1] & 0xF0;
    return a == 0xF0 ? 255 : a ? 1 : 0;
  }
}

// Whether the texel's alpha is 255.
template <Format F>
bool SolidAt(const uint8_t* row, uint32_t x) {
  if constexpr (F == FMT_A8R8G8B8) {
    return row[4 * x + 3] == 0xFF;
  } else if constexpr (F == FMT_A1R5G5B5) {
    return row[2 * x + 1] & 0x80;
  } else {
    return (row[2 * x + 1] & 0xF0) == 0xF0;
  }
}

// The largest rectangle of texels of alpha 255, by the heights of opaque runs above each texel of
// a row. A texel of height 0 closes every rectangle open to its left and opens none: the texels
// before a row's first run only place the left edge of the next ones (base), and the first texel
// of height 0 after its last run closes them all.
template <Format F>
TexelBox SolidTexels(const uint8_t* px, uint32_t w, uint32_t h, int32_t pitch) {
  TexelBox box;
  std::vector<uint32_t> heights(w, 0);
  std::vector<uint32_t> stack;
  stack.reserve(w);
  uint64_t best = 0;
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* row = px + static_cast<size_t>(pitch) * y;
    for (uint32_t x = 0; x < w; ++x) heights[x] = SolidAt<F>(row, x) ? heights[x] + 1 : 0;
    uint32_t lo = 0;
    while (lo < w && !heights[lo]) ++lo;
    if (lo == w) continue;
    uint32_t hi = w - 1;
    while (!heights[hi]) --hi;
    // The widest rectangle of each height ending on this row: columns between lower heights.
    stack.clear();
    uint32_t base = lo;
    for (uint32_t x = lo; x <= hi + 1; ++x) {
      const uint32_t hx = x <= hi ? heights[x] : 0;
      while (!stack.empty() && heights[stack.back()] >= hx) {
        const uint32_t top = heights[stack.back()];
        stack.pop_back();
        const uint32_t left = stack.empty() ? base : stack.back() + 1;
        const uint64_t area = static_cast<uint64_t>(top) * (x - left);
        if (area > best) {
          best = area;
          box = {left, y + 1 - top, x - 1, y};
        }
      }
      if (hx)
        stack.push_back(x);
      else
        base = x + 1;
    }
  }
  return box;
}

TexelBox SolidTexels(Format f, const uint8_t* px, uint32_t w, uint32_t h, int32_t pitch) {
  if (!w || !h) return {};
  if (WithoutAlpha(f)) return {0, 0, w - 1, h - 1};
  if (f == FMT_A8R8G8B8) return SolidTexels<FMT_A8R8G8B8>(px, w, h, pitch);
  if (f == FMT_A1R5G5B5) return SolidTexels<FMT_A1R5G5B5>(px, w, h, pitch);
  if (f == FMT_A4R4G4B4) return SolidTexels<FMT_A4R4G4B4>(px, w, h, pitch);
  return {};
}

// The box of texels above 0: of each row, the first and the last such texel.
template <Format F>
TexelBox SeenTexels(const uint8_t* px, uint32_t w, uint32_t h, int32_t pitch) {
  uint32_t x0 = w, y0 = h, x1 = 0, y1 = 0;
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* row = px + static_cast<size_t>(pitch) * y;
    uint32_t first = 0;
    while (first < w && !AlphaOf<F>(row, first)) ++first;
    if (first == w) continue;
    uint32_t last = w - 1;
    while (!AlphaOf<F>(row, last)) --last;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
  return {x0, y0, x1, y1};
}

TexelBox SeenTexels(Format f, const uint8_t* px, uint32_t w, uint32_t h, int32_t pitch) {
  TexelBox all{0, 0, w ? w - 1 : 0, h ? h - 1 : 0};
  if (!AlphaRead(f)) return all;
  const TexelBox b = f == FMT_A8R8G8B8   ? SeenTexels<FMT_A8R8G8B8>(px, w, h, pitch)
                     : f == FMT_A1R5G5B5 ? SeenTexels<FMT_A1R5G5B5>(px, w, h, pitch)
                                         : SeenTexels<FMT_A4R4G4B4>(px, w, h, pitch);
  if (b.x0 > b.x1 || b.y0 > b.y1) return {1, all.y0, 0, all.y1};
  return b;
}

bool LevelOpaque(Format f, const uint8_t* px, uint32_t w, uint32_t h, int32_t pitch) {
  if (WithoutAlpha(f)) return true;
  if (f != FMT_A8R8G8B8) return false;
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* row = px + static_cast<size_t>(pitch) * y;
    for (uint32_t x = 0; x < w; ++x)
      if (row[4 * x + 3] != 0xFF) return false;
  }
  return true;
}

}  // namespace

LevelAlpha ScanLevelAlpha(Format f, const uint8_t* px, uint32_t w, uint32_t h, int32_t pitch) {
  return {LevelOpaque(f, px, w, h, pitch), SeenTexels(f, px, w, h, pitch), SolidTexels(f, px, w, h, pitch)};
}

}  // namespace plat::gfx
