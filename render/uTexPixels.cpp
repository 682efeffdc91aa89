/*
 * Turns a TGA picture into a top-down block of texture pixels and works out power-of-two texture
 * sizes. ReadTgaPixels checks the header and length first, then either copies rows as they are for
 * the 32-bit formats or goes through AddNoise and ReFormat32BitImage for the 16-bit ones.
 * NoiseAmplitude is the state they share: SetNoiseAmplitude derives it from Options.Format, so it
 * has to run after the format is chosen and before pictures are loaded.
 */
#include "render/uTexPixels.h"

#include <cstring>
#include <memory>

#include "core/uErrorLog.h"
#include "core/uOptions.h"
#include "core/uPaths.h"
#include "core/uRandom.h"
#include "render/uTGA.h"

namespace selv {

int32_t NoiseAmplitude = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the noise the texture loader adds, set for the display format

std::string TgaReadResultText(TgaReadResult r) {
  switch (r) {
    case TgaReadResult::Ok: return "Ok";
    case TgaReadResult::Missing: return "File not exists";
    case TgaReadResult::Short: return "File is too short";
    case TgaReadResult::BadDepth: return "Pixel depth is not 32";
    case TgaReadResult::Unsupported: return "Unsupported image file";
  }
  // Reached only by a value outside the enumeration, since the switch covers each named result.
  return "";
}

TgaReadResult ReadTgaPixels(const std::string& fileName, int32_t& width, int32_t& height, std::vector<uint8_t>& pixels,
                            TFormat format) {
  const std::string name = FileExists(fileName) ? fileName : Dir + fileName;
  // A size no real file has. If it is still there after a failed read, the file counts as missing;
  // any other size means it was opened but is too short.
  constexpr uint64_t kUnopened = ~uint64_t{0};
  uint64_t fileSize = kUnopened;
  char head[kTgaHeaderSize];
  if (!ReadFileHead(name, head, sizeof head, kPictureFileLimit, fileSize))
    return fileSize == kUnopened ? TgaReadResult::Missing : TgaReadResult::Short;
  TTgaHeader tga;
  DecodeTgaHeader(reinterpret_cast<const uint8_t*>(head), tga);
  const int32_t w = tga.Width, h = tga.Height;
  if (!IsPlainTga(tga)) return TgaReadResult::Unsupported;
  // Rows are read as 4 bytes per pixel; another depth would be read as garbage.
  if (tga.PixelDepth != 32) return TgaReadResult::BadDepth;
  // For a 64 x 32 picture a row is 256 bytes and the pixels 8192, plus the header. Only a smaller
  // file is refused; bytes after the pixels are ignored.
  const size_t rowBytes = static_cast<size_t>(w) * 4, size = kTgaHeaderSize + rowBytes * h;
  if (fileSize < size) return TgaReadResult::Short;
  // Read straight into memory that is not cleared first: every byte of it is the file's.
  const std::unique_ptr<char[]> file(new char[size]);
  if (!ReadFileHead(name, file.get(), size, kPictureFileLimit, fileSize)) return TgaReadResult::Short;
  const uint8_t* rows = reinterpret_cast<const uint8_t*>(file.get()) + kTgaHeaderSize;
  // The outputs are first touched here, after the last check that can fail, so a failed read
  // leaves the caller's values alone.
  width = w;
  height = h;
  if (format == FMT_A8R8G8B8 || format == FMT_X8R8G8B8) {
    // The file is bottom-up; each row is copied once, to its place in the top-down block.
    pixels.clear();
    pixels.reserve(rowBytes * h);
    for (int32_t r = h - 1; r >= 0; --r) pixels.insert(pixels.end(), rows + rowBytes * r, rows + rowBytes * (r + 1));
    return TgaReadResult::Ok;
  }
  const int32_t count = w * h;
  std::vector<uint32_t> argb(count);
  // The rowBytes test skips the copy for a picture of zero width, where the vector may have no
  // storage.
  for (int32_t r = 0; r < h && rowBytes; ++r)
    std::memcpy(argb.data() + static_cast<size_t>(w) * (h - 1 - r), rows + rowBytes * r, rowBytes);
  AddNoise(argb.data(), count, NoiseAmplitude);
  // The 16-bit formats are the ones converted; any other is reported and left zeroed.
  pixels.assign(static_cast<size_t>(count) * FormatBytes(format), 0);
  std::vector<uint16_t> out(count);
  if (ReFormat32BitImage(argb.data(), out.data(), count, format) && FormatBytes(format) == 2 && count)
    std::memcpy(pixels.data(), out.data(), pixels.size());
  return TgaReadResult::Ok;
}

// Alpha is kept. With a = 4 the offset is -4 to 3, so a channel of 254 can reach 257 and is
// clamped to 255 instead of spilling into its neighbour.
void AddNoise(uint32_t* pixels, int32_t count, int32_t a) {
  for (int32_t i = 0; i < count; ++i) {
    uint32_t p = pixels[i];
    for (int shift : {16, 8, 0}) {  // red, green, blue
      int32_t c = static_cast<int32_t>((p >> shift) & 0xFF) + Random(2 * a) - a;
      c = c < 0 ? 0 : c > 255 ? 255 : c;
      p = (p & ~(0xFFu << shift)) | (static_cast<uint32_t>(c) << shift);
    }
    pixels[i] = p;
  }
}

void SetNoiseAmplitude(int32_t amplitude) {
  const int32_t bits = FormatBits(Options.Format);
  if (bits == 16)
    NoiseAmplitude = amplitude;
  else if (bits == 32)
    NoiseAmplitude = 0;
}

bool ReFormat32BitImage(const uint32_t* src, uint16_t* dst, int32_t count, TFormat format) {
  switch (format) {
    case FMT_R5G6B5:
      for (int32_t i = 0; i < count; ++i) {
        uint32_t p = src[i];
        // Example: 0xFFFF8040 gives red 31, green 32 and blue 8, packed as 0xFC08; alpha is
        // dropped.
        dst[i] =
            static_cast<uint16_t>((((p >> 16) & 0xFF) >> 3) << 11 | (((p >> 8) & 0xFF) >> 2) << 5 | (p & 0xFF) >> 3);
      }
      return true;
    case FMT_X1R5G5B5:
    case FMT_A1R5G5B5:
      for (int32_t i = 0; i < count; ++i) {
        uint32_t p = src[i];
        // Only the top alpha bit survives, so alpha 128 and above gives 1. The X1 format gets that
        // bit too.
        dst[i] = static_cast<uint16_t>((p >> 31) << 15 | (((p >> 16) & 0xFF) >> 3) << 10 |
                                       (((p >> 8) & 0xFF) >> 3) << 5 | (p & 0xFF) >> 3);
      }
      return true;
    case FMT_A4R4G4B4:
    case FMT_X4R4G4B4:
      for (int32_t i = 0; i < count; ++i) {
        uint32_t p = src[i];
        // Keeps the high four bits of each channel: 0x80FF4020 becomes 0x8F42.
        dst[i] = static_cast<uint16_t>((p >> 28) << 12 | (((p >> 16) & 0xFF) >> 4) << 8 |
                                       (((p >> 8) & 0xFF) >> 4) << 4 | (p & 0xFF) >> 4);
      }
      return true;
    default: LogAndTell("ReFormat32BitImage: unknown format.  Format=" + FormatName(format)); return false;
  }
}

// 100 gives 128, 128 stays 128, and zero or less gives 1. Doubling stops at 2^30 because one more
// step would overflow the signed type.
int32_t PowerOfTwoAtLeast(int32_t n) {
  int32_t p = 1;
  while (p < n && p < (1 << 30)) p <<= 1;
  return p;
}

void TextureSizeFor(int32_t width, int32_t height, bool squareOnly, int32_t& texWidth, int32_t& texHeight) {
  texWidth = PowerOfTwoAtLeast(width);
  texHeight = PowerOfTwoAtLeast(height);
  // A 200 x 60 picture needs 256 x 64, or 256 x 256 when squares are required.
  if (squareOnly) texWidth = texHeight = texWidth > texHeight ? texWidth : texHeight;
}

}  // namespace selv
