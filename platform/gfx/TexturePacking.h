#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/Types.h"

// How the GL device holds a texture's pixels, and what it knows of their alpha: plain pixels in,
// plain answers out.
namespace plat::gfx {

// A 32-bit picture goes into the smallest format that gives back exactly its pixels, both to
// sampling (the combiners see the same colours) and to a lock's read-back.
enum Packing : uint8_t {
  kAsFormat,     // the texture's own format
  kWhiteAlpha,   // every colour white: alpha alone, sampled as (1, 1, 1, a) through a swizzle
  kGrey,         // red = green = blue in every pixel: luminance and alpha
  kGreyOpaque,   // the same, every alpha 255 (or no alpha): luminance alone
  kFourBits,     // every channel a multiple of 17: 4 bits a channel, expanded exactly
};

// A pixel's bytes in the packing as uploaded and read back.
int PackedPixelBytes(Packing p);
// Whether the packing holds one or two channels a pixel (uploaded through Pack, read through Unpack).
bool IsChannelPacking(Packing p);

// The smallest packing for a level of B,G,R,A bytes; noAlpha reads every alpha as 255; swizzle:
// the context can sample alpha alone as white.
Packing ChoosePacking(const uint8_t* px, uint32_t w, uint32_t h, int32_t pitch, bool noAlpha, bool swizzle);

// B,G,R,A bytes to the bytes of a one- or two-channel packing, and back.
void Pack(Packing p, const uint8_t* px, uint32_t w, uint32_t h, int32_t pitch, std::vector<uint8_t>& out);
void Unpack(Packing p, const std::vector<uint8_t>& in, uint32_t w, uint32_t h, int32_t pitch, bool noAlpha,
            uint8_t* px);

// Texels of a level, inclusive; empty when x0 > x1.
struct TexelBox {
  uint32_t x0 = 1, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x0 > x1 || y0 > y1; }
  bool operator==(const TexelBox&) const = default;
};

// What a level's pixels say about its alpha.
struct LevelAlpha {
  bool opaque = false;  // every alpha is 255 (a format without alpha: always)
  TexelBox seen;        // the box of texels whose alpha is above 0 (every texel without alpha)
  TexelBox solid;       // the largest rectangle of texels of alpha 255 (the whole level without alpha)
};
// Of a level of the format, pitch bytes a row. Formats the scan does not read (other than 32-bit
// and 16-bit with or without alpha) count as neither opaque nor solid, and seen throughout.
LevelAlpha ScanLevelAlpha(Format f, const uint8_t* px, uint32_t w, uint32_t h, int32_t pitch);

}  // namespace plat::gfx
