#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/uUtils.h"

// Uncompressed 32-bit TGA files, images in memory, JPEG and BMP conversion, alpha companions
// and the few pixel operations of the resource builder, the artefact picture and the capture.
// File names are game paths (resolved, never changed otherwise).
namespace selv {

// A file that is missing, short, unreadable or cannot be written.
class ETgaIOError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The 18 header bytes, field by field.
struct TTgaHeader {
  uint8_t IdLength = 0, ColorMapType = 0, ImageType = 0;
  uint16_t ColorMapOrigin = 0, ColorMapLength = 0;
  uint8_t ColorMapDepth = 0;
  uint16_t XOrigin = 0, YOrigin = 0, Width = 0, Height = 0;
  uint8_t PixelDepth = 0, ImageDescriptor = 0;
};
constexpr int kTgaHeaderSize = 18;
constexpr int kTgaFooterSize = 26;
constexpr int64_t kMaxImagePixels = 4194304;  // 2048 x 2048
constexpr int32_t kMaxImageSide = 65535;  // the header's 16-bit width and height

// One image: pixels are 32-bit ARGB (bytes B, G, R, A), row after row. Copies share the pixels.
struct TTgaImage : TTgaHeader {
  std::shared_ptr<uint32_t[]> Pixels;
  uint32_t* Px() const { return Pixels.get(); }
  uint32_t& At(int32_t x, int32_t y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

void EncodeTgaHeader(const TTgaHeader& h, uint8_t out[kTgaHeaderSize]);
void DecodeTgaHeader(const uint8_t in[kTgaHeaderSize], TTgaHeader& h);

// The layout the readers take: type 2, no ID field, no colour map (any depth; each reader checks
// the depths it takes).
bool IsPlainTga(const TTgaHeader& h);

// Reads only the first 18 bytes; throws ETgaIOError.
void ReadTgaHeader(const std::string& fileName, TTgaHeader& header);
// The same; false, and the header untouched, when the file is missing or shorter than a header.
// fileSize := the file's size from the file system.
bool ReadTgaHeaderIfAny(const std::string& fileName, TTgaHeader& header, uint64_t& fileSize);
// mode 0 keeps the file's row order (bottom row first), mode 1 turns it top-down. Only type 2
// with no ID field and no colour map, at 32 or 24 bits, is read (24-bit pixels get alpha 255 and
// the image becomes 32-bit); anything else throws ETgaIOError and logs the file name.
// A mode other than 0 or 1 reads nothing: a log line, the image unchanged.
void LoadTga(const std::string& fileName, TTgaImage& image, uint8_t mode);
// Header, pixels (mode 0 as in memory, mode 1 rows back to bottom-up) and the footer, through a
// temporary file renamed over the old one. Another mode writes nothing: a log line.
void SaveTga(const std::string& fileName, const TTgaImage& image, uint8_t mode);
// The whole file as bytes (what SaveTga writes); empty, with a log line, for another mode.
std::string TgaFileBytes(const TTgaImage& image, uint8_t mode);

void FreeImage(TTgaImage& image);
int32_t ImageSize(const TTgaHeader& image);  // Width x Height x PixelDepth div 8
// Header of a written file (type 2, 32 bits), pixels zero. A side above 65535 or more than
// kMaxImagePixels pixels throws std::out_of_range.
void CreateImage(TTgaImage& image, int32_t width, int32_t height);
void FillImage(const TTgaImage& image, uint32_t value);

// An opaque 32-bit TGA from a JPEG or BMP picture (bottom-up in the file). Unreadable input throws
// ETgaIOError.
void JpgToTga(const std::string& jpgFile, const std::string& tgaFile);
void JpgToTgaIfMissing(const std::string& jpgFile, const std::string& tgaFile);
void BmpToTga(const std::string& bmpFile, const std::string& tgaFile);
// Decoded pictures, top row first, alpha 255.
void LoadJpgImage(const std::string& jpgFile, TTgaImage& image);
void LoadBmpImage(const std::string& bmpFile, TTgaImage& image);
// JPEG of an image's colour (mode-1 rows), for the data generator; gray keeps only the red channel.
std::string JpegBytesOfImage(const TTgaImage& image, bool gray, int quality);

// Colour of one file, alpha from the red channel of the other, in file order; the output carries
// the colour file's header and may be the colour file itself. Different sizes throw
// std::invalid_argument and write nothing.
void MergeAlpha(const std::string& colorFile, const std::string& alphaFile, const std::string& outFile);
// Builds base.tga from base.jpg and base_Alpha.jpg when base.tga is missing (name's extension is
// replaced). The finished TGA appears in one rename.
void PrepareTexture(const std::string& name);

// Straight-alpha blend of a source region onto dst, clipped to both images (mode-1 images).
void BlendBlit(const TTgaImage& src, const TTgaImage& dst, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
               int32_t width, int32_t height);
void BlendBlitImage(const TTgaImage& src, const TTgaImage& dst, int32_t x, int32_t y);
// Bounding box of the visible pixels whose low 24 bits are rgb; empty: (2147483647, 2147483647,
// -2147483648, -2147483648).
void ColorBounds(const TTgaImage& image, uint32_t rgb, TEdgeRect& rect);
// Cuts the masked region into a new file (mode 1). An empty or out-of-image rectangle, or images
// of different sizes, throw std::invalid_argument and write nothing.
void ExtractRegion(const TTgaImage& colorImage, const TTgaImage& maskImage, const TEdgeRect& rect, uint32_t rgb,
                   const std::string& outFile);

}  // namespace selv
