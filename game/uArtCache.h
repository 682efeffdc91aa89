#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/uUtils.h"
#include "render/uTGA.h"

// The artefact data of a country's art folder ("Textures\Arts\<country>") and the per-piece cache
// that the resource builder and the artefact picture fill:
//
//   !Colors.txt   one entry a line, "<index> <rrggbb>": piece number (decimal) and its mask colour
//                 (up to eight hexadecimal digits, any case; the low 24 bits are the RGB); lines
//                 that are blank or start with ";" or "//" skipped
//   Body.tga      Norm.tga with Split.tga blended over it
//   NNN\Coords.txt "x1 y1 x2 y2": inclusive bounds of the piece's mask pixels, from the top left
//   NNN\Slice.tga the piece cut out of the body, alpha from the mask
//   NNN\Glow.tga  the piece's outline glow, made with the textures folder's BlurPen.tga
namespace selv {

constexpr int32_t kMaxArtPieces = 128;

struct TMaskColors {
  std::array<uint32_t, kMaxArtPieces + 1> Color{};  // [1..128], RGB
  std::array<bool, kMaxArtPieces + 1> Listed{};
  int32_t Count = 0;  // entry lines read
};

std::string ArtColorsFile(int32_t country);
// SliceDir: the art folder and the piece number in three digits ("...\007").
std::string SliceDir(int32_t country, int32_t piece);

// Entry lines of a colour list, the one reading that the resource builder and the artefact
// picture share. A line whose index is not a decimal number in 1..128 or whose colour is not one
// to eight hexadecimal digits is logged (naming source) and skipped; it still counts as an entry.
void ParseMaskColors(const std::string& text, TMaskColors& colors, const std::string& source);
// The country's list; a missing file is logged and told, false.
bool ReadMaskColors(int32_t country, TMaskColors& colors);

// The first two numbers of a coordinates text; false without two numbers.
bool ParseCoords(const std::string& text, int32_t& x1, int32_t& y1);
bool ReadCoords(int32_t country, int32_t piece, int32_t& x1, int32_t& y1);
bool WriteCoords(int32_t country, int32_t piece, const TEdgeRect& rect);

// All three files of a piece's folder exist (a folder left half-built is built again).
bool SliceCacheComplete(int32_t country, int32_t piece);
// Body.tga from Norm.tga and Split.tga when it is missing; true when it was built.
bool BuildArtBody(int32_t country);
// The piece's folder: Coords.txt rewritten, Slice.tga and Glow.tga made when missing. A missing
// picture, a body and mask of different sizes or a colour without mask pixels is logged and
// builds nothing: false.
bool BuildSlice(int32_t country, int32_t piece, uint32_t rgb);
// The same from the country's Body.tga and Mask.tga already loaded (the builder cuts every piece
// of a country from one load).
bool BuildSlice(int32_t country, int32_t piece, uint32_t rgb, const TTgaImage& body, const TTgaImage& mask);

}  // namespace selv
