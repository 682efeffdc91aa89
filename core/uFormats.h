/*
 * Defines the pixel format codes as plain 32-bit integers and declares the lookups from a code to
 * its depth or name and back. Since TFormat is only an alias of int32_t, the compiler accepts any
 * integer as a format; the lookups answer an unlisted one with a negative depth or "UNKNOWN".
 */
#pragma once
#include <cstdint>
#include <string>

// Display and texture format codes (numeric values as the device reports them),
// their names and depths.
namespace selv {

using TFormat = int32_t;

// The first character lands in the lowest byte: 'D', 'X', 'T', '1' (0x44, 0x58, 0x54, 0x31) give
// 0x31545844. The step through uint8_t keeps a negative char from spreading its sign over the
// higher bytes.
constexpr int32_t FourCC(char a, char b, char c, char d) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(a)) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24));
}

enum : TFormat {
  FMT_UNKNOWN = 0,
  FMT_R8G8B8 = 20, FMT_A8R8G8B8 = 21, FMT_X8R8G8B8 = 22, FMT_R5G6B5 = 23, FMT_X1R5G5B5 = 24,
  FMT_A1R5G5B5 = 25, FMT_A4R4G4B4 = 26, FMT_R3G3B2 = 27, FMT_A8 = 28, FMT_A8R3G3B2 = 29,
  FMT_X4R4G4B4 = 30, FMT_A2B10G10R10 = 31, FMT_G16R16 = 34, FMT_A8P8 = 40, FMT_P8 = 41,
  FMT_L8 = 50, FMT_A8L8 = 51, FMT_A4L4 = 52, FMT_V8U8 = 60, FMT_L6V5U5 = 61, FMT_X8L8V8U8 = 62,
  FMT_Q8W8V8U8 = 63, FMT_V16U16 = 64, FMT_W11V11U10 = 65, FMT_A2W10V10U10 = 67,
  FMT_UYVY = FourCC('U', 'Y', 'V', 'Y'), FMT_YUY2 = FourCC('Y', 'U', 'Y', '2'),
  FMT_DXT1 = FourCC('D', 'X', 'T', '1'), FMT_DXT2 = FourCC('D', 'X', 'T', '2'),
  FMT_DXT3 = FourCC('D', 'X', 'T', '3'), FMT_DXT4 = FourCC('D', 'X', 'T', '4'),
  FMT_DXT5 = FourCC('D', 'X', 'T', '5'),
  FMT_D16_LOCKABLE = 70, FMT_D32 = 71, FMT_D15S1 = 73, FMT_D24S8 = 75, FMT_D24X8 = 77,
  FMT_D24X4S4 = 79, FMT_D16 = 80, FMT_VERTEXDATA = 100, FMT_INDEX16 = 101, FMT_INDEX32 = 102,
};

// 4 + 42; the definition of FormatTable takes its length from here.
constexpr int kFormatTableSize = 46;
extern const TFormat FormatTable[kFormatTableSize];  // 4 display formats, then the 42 named ones

int32_t FormatBits(TFormat f);
int32_t FormatBytes(TFormat f);
std::string FormatName(TFormat f);
TFormat FormatFromName(const std::string& name);

}  // namespace selv
