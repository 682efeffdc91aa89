#pragma once
#include <cstdint>
#include <string>
#include <vector>

// JPEG decoding and encoding through libjpeg.
namespace plat {

// Decodes a JPEG held in memory into 8-bit RGB rows, top row first (grayscale pictures are
// expanded to RGB). False with a message for unreadable data, an unsupported colour space, or a
// picture whose header declares more than maxPixels pixels (0: no limit), which is refused before
// anything is decoded or allocated for it.
bool DecodeJpeg(const std::string& bytes, int& width, int& height, std::vector<uint8_t>& rgb, std::string& error,
                int64_t maxPixels = 0);

// Encodes rows top first: components 3 (RGB) or 1 (gray), quality 1..100. False on failure.
bool EncodeJpeg(const uint8_t* pixels, int width, int height, int components, int quality, std::string& out);

}  // namespace plat
