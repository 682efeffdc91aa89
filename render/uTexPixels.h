#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/uFormats.h"

// Picture files turned into texture pixels: reading a TGA top-down in the texture format's layout,
// the 16-bit conversion with its noise, and power-of-two texture sizes.
namespace selv {

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the noise the texture loader adds, set for the display format
extern int32_t NoiseAmplitude;  // 0 at start

enum class TgaReadResult { Ok, Missing, Short, BadDepth, Unsupported };

// Reads a 32-bit TGA into a top-down block in the pixel layout of format (32-bit ARGB values or
// 16-bit values), with AddNoise before a 16-bit conversion. The name is used when such a file
// exists, else it is taken under Dir.
TgaReadResult ReadTgaPixels(const std::string& fileName, int32_t& width, int32_t& height, std::vector<uint8_t>& pixels,
                            TFormat format);
// Its log text: "File not exists", "File is too short", "Pixel depth is not 32", "Unsupported image file"
// (compressed, colour-mapped or with an ID field: what the image reader refuses too).
std::string TgaReadResultText(TgaReadResult r);

// To red, green and blue of every pixel a random integer -a .. a-1 of the shared generator, clamped.
void AddNoise(uint32_t* pixels, int32_t count, int32_t amplitude);
// 16 bits per display pixel: amplitude; 32: 0; other depths leave it.
void SetNoiseAmplitude(int32_t amplitude);
// 32-bit pixels to R5G6B5, X1R5G5B5/A1R5G5B5 or A4R4G4B4/X4R4G4B4 by truncation; false (and reported)
// for any other format, leaving dst unfilled.
bool ReFormat32BitImage(const uint32_t* src, uint16_t* dst, int32_t count, TFormat format);

// The smallest power of two at or above n (from 1).
int32_t PowerOfTwoAtLeast(int32_t n);
// Texture size for a picture: powers of two, both the larger when square textures are required.
void TextureSizeFor(int32_t width, int32_t height, bool squareOnly, int32_t& texWidth, int32_t& texHeight);

}  // namespace selv
