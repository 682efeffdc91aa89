/*
 * Reads, writes, converts and combines pictures held as 32-bit pixels, alpha in the top byte and
 * blue in the lowest. The loaders read a whole file, check its layout and size, fill a local image
 * and assign it to the caller's only at the end, so a throw on the way leaves the caller's image
 * as it was. The TGA functions take a row mode: 0 keeps the order of rows, 1 reverses it, so a
 * picture saved with 1 must be loaded with 1 to come back the same way up.
 */
#include "render/uTGA.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "core/uErrorLog.h"
#include "core/uPaths.h"
#include "platform/gfx/Jpeg.h"

namespace selv {

namespace {

// Put together from bytes, so the result does not depend on the byte order of the machine.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  // Each byte is widened before its shift, which keeps a high top byte out of the sign bit of an
  // int.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

std::string ReadFileOrThrow(const std::string& fileName) {
  std::string bytes;
  // A failed read becomes an exception here, so the loaders go on only with the bytes in hand.
  if (!ReadWholeFile(fileName, bytes, kPictureFileLimit)) throw ETgaIOError("cannot read " + fileName);
  return bytes;
}

void WriteFileOrThrow(const std::string& fileName, const std::string& bytes) {
  if (!WriteFileAtomic(fileName, bytes)) throw ETgaIOError("cannot write " + fileName);
}

// The folder part of a game path ("" when there is none).
std::string FolderOf(const std::string& path) {
  size_t p = path.find_last_of("\\/");
  return p == std::string::npos ? std::string() : path.substr(0, p);
}

// The path without its extension.
std::string StripExtension(const std::string& path) {
  size_t sep = path.find_last_of("\\/");
  size_t dot = path.find_last_of('.');
  // A dot before the last separator belongs to a folder: "a.b/c" comes back whole, "a.b/c.jpg" as
  // "a.b/c".
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return path;
  return path.substr(0, dot);
}

void AllocPixels(TTgaImage& image) {
  size_t n = static_cast<size_t>(image.Width) * image.Height;
  // The trailing () zeroes the pixels, so a new image starts fully transparent. An empty image
  // still gets one element, so its pointer is not null.
  image.Pixels.reset(new uint32_t[n ? n : 1]());
}

}  // namespace

// Written field by field at fixed offsets, so padding in the struct cannot reach the file.
// DecodeTgaHeader mirrors these offsets; change both together.
void EncodeTgaHeader(const TTgaHeader& h, uint8_t o[kTgaHeaderSize]) {
  o[0] = h.IdLength;
  o[1] = h.ColorMapType;
  o[2] = h.ImageType;
  Put16(o + 3, h.ColorMapOrigin);
  Put16(o + 5, h.ColorMapLength);
  o[7] = h.ColorMapDepth;
  Put16(o + 8, h.XOrigin);
  Put16(o + 10, h.YOrigin);
  Put16(o + 12, h.Width);
  Put16(o + 14, h.Height);
  o[16] = h.PixelDepth;
  o[17] = h.ImageDescriptor;
}

void DecodeTgaHeader(const uint8_t in[kTgaHeaderSize], TTgaHeader& h) {
  h.IdLength = in[0];
  h.ColorMapType = in[1];
  h.ImageType = in[2];
  h.ColorMapOrigin = Get16(in + 3);
  h.ColorMapLength = Get16(in + 5);
  h.ColorMapDepth = in[7];
  h.XOrigin = Get16(in + 8);
  h.YOrigin = Get16(in + 10);
  h.Width = Get16(in + 12);
  h.Height = Get16(in + 14);
  h.PixelDepth = in[16];
  h.ImageDescriptor = in[17];
}

// On false the header keeps what it held before.
bool ReadTgaHeaderIfAny(const std::string& fileName, TTgaHeader& header, uint64_t& fileSize) {
  // The header's bytes only, not a buffer's worth of the pixels.
  char bytes[kTgaHeaderSize];
  if (!ReadFileHead(fileName, bytes, sizeof bytes, kPictureFileLimit, fileSize)) return false;
  DecodeTgaHeader(reinterpret_cast<const uint8_t*>(bytes), header);
  return true;
}

void ReadTgaHeader(const std::string& fileName, TTgaHeader& header) {
  uint64_t size = 0;
  if (!ReadTgaHeaderIfAny(fileName, header, size)) throw ETgaIOError("cannot read the header of " + fileName);
}

// Type 2 is uncompressed true colour. Without an id field or colour map the pixels follow the
// header at once, which is where LoadTga looks for them.
bool IsPlainTga(const TTgaHeader& h) { return h.ImageType == 2 && h.IdLength == 0 && h.ColorMapType == 0; }

int32_t ImageSize(const TTgaHeader& image) {
  return static_cast<int32_t>(static_cast<int64_t>(image.Width) * image.Height * image.PixelDepth / 8);
}

// A mode above 1 is logged and leaves the image untouched without a throw; other failures throw.
// The order of rows comes from mode alone, not from the header's descriptor.
void LoadTga(const std::string& fileName, TTgaImage& image, uint8_t mode) {
  if (mode > 1) {
    LogLine("uTGA.LoadTga: Bad mode " + std::to_string(mode) + " for " + fileName);
    return;
  }
  std::string bytes = ReadFileOrThrow(fileName);
  if (bytes.size() < static_cast<size_t>(kTgaHeaderSize)) throw ETgaIOError("short file " + fileName);
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  TTgaHeader h;
  DecodeTgaHeader(p, h);
  if (!IsPlainTga(h) || (h.PixelDepth != 32 && h.PixelDepth != 24)) {
    LogLine("uTGA.LoadTga: Unsupported image file " + fileName);
    throw ETgaIOError("unsupported TGA layout in " + fileName);
  }
  if (static_cast<int64_t>(h.Width) * h.Height > kMaxImagePixels) throw std::out_of_range("image too large");
  const int bpp = h.PixelDepth / 8;
  const size_t row = static_cast<size_t>(h.Width) * bpp;
  // Only a shortage is refused; bytes after the pixels, such as a footer, are ignored.
  if (bytes.size() < kTgaHeaderSize + row * h.Height) throw ETgaIOError("short file " + fileName);
  TTgaImage img;
  static_cast<TTgaHeader&>(img) = h;
  // The pixels are widened to 32 bits even from a 24-bit file, and the header must say so because
  // TgaFileBytes writes it out as it stands.
  img.PixelDepth = 32;
  AllocPixels(img);
  for (int y = 0; y < h.Height; ++y) {
    const uint8_t* src = p + kTgaHeaderSize + row * y;
    // With a height of 4 and mode 1, file row 0 lands in row 3.
    int dy = mode == 1 ? h.Height - 1 - y : y;
    uint32_t* dst = img.Px() + static_cast<size_t>(dy) * h.Width;
    // 32-bit pixels keep their own alpha; 24-bit ones become opaque.
    for (int x = 0; x < h.Width; ++x, src += bpp)
      dst[x] = bpp == 4 ? Get32(src) : (0xFF000000u | src[0] | (src[1] << 8) | (src[2] << 16));
  }
  image = img;
}

// Writes four bytes a pixel whatever the header says, so PixelDepth has to be 32, as LoadTga and
// CreateImage leave it. A bad mode gives an empty string.
std::string TgaFileBytes(const TTgaImage& image, uint8_t mode) {
  if (mode > 1) {
    LogLine("uTGA.SaveTga: Bad mode " + std::to_string(mode));
    return std::string();
  }
  std::string out(kTgaHeaderSize, '\0');
  EncodeTgaHeader(image, reinterpret_cast<uint8_t*>(out.data()));
  size_t rowBytes = static_cast<size_t>(image.Width) * 4;
  out.reserve(out.size() + rowBytes * image.Height + kTgaFooterSize);
  for (int y = 0; y < image.Height; ++y) {
    int sy = mode == 1 ? image.Height - 1 - y : y;
    const uint32_t* row = image.Px() + static_cast<size_t>(sy) * image.Width;
    for (int x = 0; x < image.Width; ++x) {
      uint32_t v = row[x];
      char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                   static_cast<char>(v >> 24)};
      out.append(b, 4);
    }
  }
  // The TGA 2.0 footer: two zero 4-byte offsets mean no extension or developer area, then come 17
  // characters of signature and a closing zero, 26 bytes together.
  out.append(8, '\0');
  out.append("TRUEVISION-XFILE.");
  out.push_back('\0');
  return out;
}

void SaveTga(const std::string& fileName, const TTgaImage& image, uint8_t mode) {
  // Checked before TgaFileBytes is called, because its empty answer to a bad mode would otherwise
  // be written over the file.
  if (mode > 1) {
    LogLine("uTGA.SaveTga: Bad mode " + std::to_string(mode) + " for " + fileName);
    return;
  }
  WriteFileOrThrow(fileName, TgaFileBytes(image, mode));
}

// Width and Height stay, so the image must not go to the pixel functions until it is filled again.
void FreeImage(TTgaImage& image) { image.Pixels.reset(); }

void CreateImage(TTgaImage& image, int32_t width, int32_t height) {
  // The sides are tested before they are narrowed to the header's 16-bit fields. A side of 0 is
  // accepted.
  if (width < 0 || height < 0 || width > kMaxImageSide || height > kMaxImageSide) throw std::out_of_range("image side");
  if (static_cast<int64_t>(width) * height > kMaxImagePixels) throw std::out_of_range("image too large");
  TTgaImage img;
  img.ImageType = 2;
  img.Width = static_cast<uint16_t>(width);
  img.Height = static_cast<uint16_t>(height);
  img.PixelDepth = 32;
  AllocPixels(img);
  image = img;
}

// The image is const but its pixels are not: const covers the header and the handle, not the
// memory behind it.
void FillImage(const TTgaImage& image, uint32_t value) {
  size_t n = static_cast<size_t>(image.Width) * image.Height;
  for (size_t i = 0; i < n; ++i) image.Px()[i] = value;
}

// ---------------------------------------------------------------- conversion

void LoadJpgImage(const std::string& jpgFile, TTgaImage& image) {
  std::string bytes = ReadFileOrThrow(jpgFile);
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  std::string err;
  if (!plat::DecodeJpeg(bytes, w, h, rgb, err, kMaxImagePixels))
    throw ETgaIOError("unreadable JPEG " + jpgFile + ": " + err);
  TTgaImage img;
  CreateImage(img, w, h);
  // The decoder's bytes are red, green, blue: 0x10, 0x20, 0x30 become 0xFF102030.
  for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i)
    img.Px()[i] = 0xFF000000u | (rgb[3 * i] << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i + 2];
  image = img;
}

void LoadBmpImage(const std::string& bmpFile, TTgaImage& image) {
  std::string bytes = ReadFileOrThrow(bmpFile);
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  // 54 bytes are the 14-byte file header and the 40-byte info header, so the fixed reads below,
  // the last ending at offset 33, stay inside the file.
  if (bytes.size() < 54 || p[0] != 'B' || p[1] != 'M') throw ETgaIOError("not a BMP file " + bmpFile);
  uint32_t dataOffset = Get32(p + 10);
  uint32_t infoSize = Get32(p + 14);
  int32_t w = static_cast<int32_t>(Get32(p + 18));
  int64_t h64 = static_cast<int32_t>(Get32(p + 22));
  uint16_t bits = Get16(p + 28);
  uint32_t compression = Get32(p + 30);
  // A negative height marks a BMP whose top row comes first; otherwise the bottom row does.
  bool topDown = h64 < 0;
  if (topDown) h64 = -h64;  // 64 bits: a height of -2^31 has no positive 32-bit counterpart
  // Uncompressed 24 or 32 bits (32-bit bit fields in the usual B, G, R order are read the same).
  if (infoSize < 40 || w <= 0 || h64 <= 0 || (bits != 24 && bits != 32) ||
      !(compression == 0 || (compression == 3 && bits == 32)))
    throw ETgaIOError("unsupported BMP layout in " + bmpFile);
  if (w > 65535 || h64 > 65535 || static_cast<int64_t>(w) * h64 > kMaxImagePixels)
    throw std::out_of_range("image too large");
  const int32_t h = static_cast<int32_t>(h64);
  size_t bpp = bits / 8;
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, and (15 + 3)
  // & ~3 gives 16.
  size_t stride = (static_cast<size_t>(w) * bpp + 3) & ~static_cast<size_t>(3);
  // The offset is tested first, so the subtraction cannot wrap below zero.
  if (dataOffset > bytes.size() || bytes.size() - dataOffset < stride * h) throw ETgaIOError("short file " + bmpFile);
  TTgaImage img;
  CreateImage(img, w, h);
  for (int32_t r = 0; r < h; ++r) {
    // Row r of the image is always the r-th from the top, whichever way the file runs.
    const uint8_t* src = p + dataOffset + stride * (topDown ? r : h - 1 - r);
    uint32_t* dst = img.Px() + static_cast<size_t>(r) * w;
    // The fourth byte of a 32-bit pixel is skipped, so the picture comes out opaque.
    for (int32_t x = 0; x < w; ++x, src += bpp) dst[x] = 0xFF000000u | src[0] | (src[1] << 8) | (src[2] << 16);
  }
  image = img;
}

void JpgToTga(const std::string& jpgFile, const std::string& tgaFile) {
  TTgaImage img;
  LoadJpgImage(jpgFile, img);
  SaveTga(tgaFile, img, 1);
}

void JpgToTgaIfMissing(const std::string& jpgFile, const std::string& tgaFile) {
  // Only existence counts: a changed JPEG is not converted again until the TGA is gone.
  if (!FileExists(tgaFile)) JpgToTga(jpgFile, tgaFile);
}

void BmpToTga(const std::string& bmpFile, const std::string& tgaFile) {
  TTgaImage img;
  LoadBmpImage(bmpFile, img);
  SaveTga(tgaFile, img, 1);
}

// Alpha is dropped. Gray takes the red byte alone, not a weighted mix, so it suits pictures whose
// channels are equal.
std::string JpegBytesOfImage(const TTgaImage& image, bool gray, int quality) {
  size_t n = static_cast<size_t>(image.Width) * image.Height;
  int comps = gray ? 1 : 3;
  std::vector<uint8_t> buf(n * comps);
  for (size_t i = 0; i < n; ++i) {
    uint32_t v = image.Px()[i];
    if (gray) {
      buf[i] = static_cast<uint8_t>(v >> 16);
    } else {
      buf[3 * i] = static_cast<uint8_t>(v >> 16);
      buf[3 * i + 1] = static_cast<uint8_t>(v >> 8);
      buf[3 * i + 2] = static_cast<uint8_t>(v);
    }
  }
  std::string out;
  if (!plat::EncodeJpeg(buf.data(), image.Width, image.Height, comps, quality, out))
    throw ETgaIOError("JPEG encoding failed");
  return out;
}

// ---------------------------------------------------------------- alpha companions

namespace {
// The red byte of the alpha picture becomes the alpha: 0xFF112233 with 0xFF808080 gives
// 0x80112233. Pictures of different sizes throw.
TTgaImage MergedImage(const TTgaImage& color, const TTgaImage& alpha) {
  if (color.Width != alpha.Width || color.Height != alpha.Height)
    throw std::invalid_argument("colour and alpha pictures differ in size");
  TTgaImage out;
  // The header goes first, since AllocPixels takes the size from it.
  static_cast<TTgaHeader&>(out) = color;
  AllocPixels(out);
  size_t n = static_cast<size_t>(color.Width) * color.Height;
  for (size_t i = 0; i < n; ++i)
    out.Px()[i] = (((alpha.Px()[i] >> 16) & 0xFF) << 24) | (color.Px()[i] & 0x00FFFFFFu);
  return out;
}
}  // namespace

void MergeAlpha(const std::string& colorFile, const std::string& alphaFile, const std::string& outFile) {
  TTgaImage color, alpha;
  // No step turns the rows over, so both files must share one row order, and the result keeps it.
  LoadTga(colorFile, color, 0);
  LoadTga(alphaFile, alpha, 0);
  SaveTga(outFile, MergedImage(color, alpha), 0);
}

// The extension of the name is ignored, and an existing ".tga" ends the work at once, even if the
// JPEGs are newer.
void PrepareTexture(const std::string& name) {
  std::string base = StripExtension(name);
  std::string T = base + ".tga", J = base + ".jpg", AJ = base + "_Alpha.jpg", AT = base + "_Alpha.tga";
  if (FileExists(T)) return;
  // Comes before the test for J, so the alpha TGA is made even where there is no colour JPEG.
  if (FileExists(AJ) && !FileExists(AT)) JpgToTga(AJ, AT);
  if (!FileExists(J)) return;
  // The colour picture and its alpha are joined in memory, so T appears complete or not at all.
  TTgaImage color;
  LoadJpgImage(J, color);
  if (FileExists(AT)) {
    TTgaImage alpha;
    // Mode 1 undoes the reversal JpgToTga wrote with, so the alpha rows line up with the colour
    // rows just decoded.
    LoadTga(AT, alpha, 1);
    color = MergedImage(color, alpha);
  }
  SaveTga(T, color, 1);
}

// ---------------------------------------------------------------- pixel operations

void BlendBlit(const TTgaImage& src, const TTgaImage& dst, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
               int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  // Source rectangle clipped to the source image.
  int64_t sl = srcX, st = srcY, sr = static_cast<int64_t>(srcX) + width - 1, sb = static_cast<int64_t>(srcY) + height - 1;
  // Clipping here does not shift the target: srcX = -5 with a width of 20 leaves source columns
  // 0..14, and column 0 lands on dstX.
  if (sl < 0) sl = 0;
  if (st < 0) st = 0;
  if (sr > src.Width - 1) sr = src.Width - 1;
  if (sb > src.Height - 1) sb = src.Height - 1;
  if (sl > sr || st > sb) return;
  // Its top-left corner placed at (dstX, dstY), clipped to the destination.
  int64_t dx = dstX - sl, dy = dstY - st;
  // dx and dy lead from source to destination and back, so clipping keeps the pairs: with dstX =
  // -3 and srcX = 0, destination column 0 reads source column 3.
  int64_t dl = sl + dx, dt = st + dy, dr = sr + dx, db = sb + dy;
  if (dl < 0) dl = 0;
  if (dt < 0) dt = 0;
  if (dr > dst.Width - 1) dr = dst.Width - 1;
  if (db > dst.Height - 1) db = dst.Height - 1;
  if (dl > dr || dt > db) return;
  for (int64_t y = dt; y <= db; ++y) {
    for (int64_t x = dl; x <= dr; ++x) {
      uint32_t s = src.Px()[(y - dy) * src.Width + (x - dx)];
      uint32_t& d = dst.Px()[y * dst.Width + x];
      uint32_t sa = s >> 24;
      // Opaque pixels replace and fully transparent ones change nothing. What remains has an alpha
      // of at least 1, so ab is above 0 in the divisions below.
      if (sa == 255) {
        d = s;
        continue;
      }
      if (sa == 0) continue;
      float a = static_cast<float>(sa) / 255.0f;
      // The destination counts only for what the source lets through. Source alpha 128 over an
      // opaque pixel gives a = 0.502, b = 0.498 and ab = 1, so channel values 200 over 100 come to
      // 150.
      float b = static_cast<float>(d >> 24) / 255.0f * (1.0f - a);
      double ab = static_cast<double>(a) + b;
      uint32_t outA = static_cast<uint32_t>(RoundHalfEven(ab * 255.0));
      uint32_t out = outA << 24;
      for (int shift = 0; shift <= 16; shift += 8) {
        double c = ((s >> shift) & 0xFF) * static_cast<double>(a) / ab + ((d >> shift) & 0xFF) * static_cast<double>(b) / ab;
        int32_t v = RoundHalfEven(c);
        // Clamped before it is shifted in, so a value cannot spill into the next channel.
        out |= static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v) << shift;
      }
      d = out;
    }
  }
}

void BlendBlitImage(const TTgaImage& src, const TTgaImage& dst, int32_t x, int32_t y) {
  BlendBlit(src, dst, x, y, 0, 0, src.Width, src.Height);
}

// Finds the inclusive bounds of one colour, skipping fully transparent pixels and ignoring the top
// byte of rgb. Without a match Left stays above Right, which ExtractRegion refuses.
void ColorBounds(const TTgaImage& image, uint32_t rgb, TEdgeRect& rect) {
  rect.Left = rect.Top = std::numeric_limits<int32_t>::max();
  rect.Right = rect.Bottom = std::numeric_limits<int32_t>::min();
  for (int32_t y = 0; y < image.Height; ++y)
    for (int32_t x = 0; x < image.Width; ++x) {
      uint32_t v = image.At(x, y);
      if ((v >> 24) == 0 || (v & 0xFFFFFF) != (rgb & 0xFFFFFF)) continue;
      if (x < rect.Left) rect.Left = x;
      if (x > rect.Right) rect.Right = x;
      if (y < rect.Top) rect.Top = y;
      if (y > rect.Bottom) rect.Bottom = y;
    }
}

void ExtractRegion(const TTgaImage& colorImage, const TTgaImage& maskImage, const TEdgeRect& rect, uint32_t rgb,
                   const std::string& outFile) {
  if (colorImage.Width != maskImage.Width || colorImage.Height != maskImage.Height)
    throw std::invalid_argument("colour and mask images differ in size");
  if (rect.Left > rect.Right || rect.Top > rect.Bottom || rect.Left < 0 || rect.Top < 0 ||
      rect.Right >= colorImage.Width || rect.Bottom >= colorImage.Height)
    throw std::invalid_argument("region outside the image");
  std::string folder = FolderOf(outFile);
  if (!folder.empty() && !DirExists(folder)) CreateDirGame(folder);
  TTgaImage out;
  // Both edges belong to the region, hence the + 1: Left 4 and Right 6 make 3 columns.
  CreateImage(out, rect.Right - rect.Left + 1, rect.Bottom - rect.Top + 1);
  for (int32_t y = rect.Top; y <= rect.Bottom; ++y)
    for (int32_t x = rect.Left; x <= rect.Right; ++x) {
      uint32_t m = maskImage.At(x, y);
      bool in = (m >> 24) != 0 && (m & 0xFFFFFF) == (rgb & 0xFFFFFF);
      // A matching pixel takes its alpha from the mask and its colour from the colour image, the
      // rest become 0: mask 0x80FF0000 over 0xFF123456 gives 0x80123456 when rgb is 0xFF0000.
      out.At(x - rect.Left, y - rect.Top) = in ? ((m & 0xFF000000u) | (colorImage.At(x, y) & 0x00FFFFFFu)) : 0;
    }
  SaveTga(outFile, out, 1);
}

}  // namespace selv
