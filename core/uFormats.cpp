/*
 * Answers questions about a format code: its depth, its name, and the code that belongs to a name.
 * All of these scan kEntries from the front, while FormatTable is a separate list whose order
 * matters to whoever indexes it. A new format therefore needs a row in kEntries, a place in
 * FormatTable and a larger kFormatTableSize.
 */
#include "core/uFormats.h"

namespace selv {

// The four display formats come again among the named ones, so an index says more than a code:
// FMT_R5G6B5 stands at 2 and at 7. With fewer values than kFormatTableSize the rest would be zero,
// which is FMT_UNKNOWN.
const TFormat FormatTable[kFormatTableSize] = {
    FMT_X4R4G4B4, FMT_X1R5G5B5, FMT_R5G6B5, FMT_X8R8G8B8,
    FMT_R8G8B8, FMT_A8R8G8B8, FMT_X8R8G8B8, FMT_R5G6B5, FMT_X1R5G5B5, FMT_A1R5G5B5, FMT_A4R4G4B4,
    FMT_R3G3B2, FMT_A8, FMT_A8R3G3B2, FMT_X4R4G4B4, FMT_A2B10G10R10, FMT_A8P8, FMT_G16R16, FMT_P8,
    FMT_L8, FMT_A8L8, FMT_A4L4, FMT_V8U8, FMT_L6V5U5, FMT_X8L8V8U8, FMT_Q8W8V8U8, FMT_V16U16,
    FMT_W11V11U10, FMT_A2W10V10U10, FMT_UYVY, FMT_YUY2, FMT_DXT1, FMT_DXT2, FMT_DXT3, FMT_DXT4,
    FMT_DXT5, FMT_D16_LOCKABLE, FMT_D32, FMT_D15S1, FMT_D24S8, FMT_D16, FMT_D24X8, FMT_D24X4S4,
    FMT_VERTEXDATA, FMT_INDEX16, FMT_INDEX32,
};

namespace {
struct Entry {
  TFormat f;
  const char* name;
  int32_t bits;
};
const Entry kEntries[] = {
    {FMT_R8G8B8, "R8G8B8", 24}, {FMT_A8R8G8B8, "A8R8G8B8", 32}, {FMT_X8R8G8B8, "X8R8G8B8", 32},
    {FMT_R5G6B5, "R5G6B5", 16}, {FMT_X1R5G5B5, "X1R5G5B5", 16}, {FMT_A1R5G5B5, "A1R5G5B5", 16},
    {FMT_A4R4G4B4, "A4R4G4B4", 16}, {FMT_R3G3B2, "R3G3B2", 8}, {FMT_A8, "A8", 8},
    {FMT_A8R3G3B2, "A8R3G3B2", 16}, {FMT_X4R4G4B4, "X4R4G4B4", 16}, {FMT_A2B10G10R10, "A2B10G10R10", 32},
    {FMT_A8P8, "A8P8", 16}, {FMT_G16R16, "G16R16", 32}, {FMT_P8, "P8", 8}, {FMT_L8, "L8", 8},
    {FMT_A8L8, "A8L8", 16}, {FMT_A4L4, "A4L4", 8}, {FMT_V8U8, "V8U8", 16}, {FMT_L6V5U5, "L6V5U5", 16},
    {FMT_X8L8V8U8, "X8L8V8U8", 32}, {FMT_Q8W8V8U8, "Q8W8V8U8", 32}, {FMT_V16U16, "V16U16", 32},
    {FMT_W11V11U10, "W11V11U10", 32}, {FMT_A2W10V10U10, "A2W10V10U10", 32}, {FMT_UYVY, "UYVY", 32},
    {FMT_YUY2, "YUY2", 32}, {FMT_DXT1, "DXT1", 32}, {FMT_DXT2, "DXT2", 32}, {FMT_DXT3, "DXT3", 32},
    {FMT_DXT4, "DXT4", 32}, {FMT_DXT5, "DXT5", 32}, {FMT_D16_LOCKABLE, "D16_LOCKABLE", 16},
    {FMT_D32, "D32", 32}, {FMT_D15S1, "D15S1", 16}, {FMT_D24S8, "D24S8", 32}, {FMT_D16, "D16", 16},
    {FMT_D24X8, "D24X8", 32}, {FMT_D24X4S4, "D24X4S4", 32}, {FMT_VERTEXDATA, "VERTEXDATA", 32},
    {FMT_INDEX16, "INDEX16", 16}, {FMT_INDEX32, "INDEX32", 32},
};
// The pointer leads into the constant table and stays valid; it is null for a code without a row,
// FMT_UNKNOWN included.
const Entry* Find(TFormat f) {
  for (const auto& e : kEntries)
    if (e.f == f) return &e;
  return nullptr;
}
}  // namespace

int32_t FormatBits(TFormat f) {
  const Entry* e = Find(f);
  return e ? e->bits : -99;
}

// Whole division: 24 bits give 3 bytes. An unlisted code gives -99 / 8 = -12, so test for a
// negative result and not for -99.
int32_t FormatBytes(TFormat f) { return FormatBits(f) / 8; }

std::string FormatName(TFormat f) {
  const Entry* e = Find(f);
  return e ? e->name : "UNKNOWN";
}

// The match is exact, with case and without the FMT_ prefix: "A8R8G8B8" is found, "a8r8g8b8" gives
// FMT_UNKNOWN.
TFormat FormatFromName(const std::string& name) {
  for (const auto& e : kEntries)
    if (name == e.name) return e.f;
  return FMT_UNKNOWN;
}

}  // namespace selv
