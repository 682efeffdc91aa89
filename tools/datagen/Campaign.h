#pragma once
#include <string>
#include <vector>

// The campaign's geography, shared by every writer that names a country: the catalogue and the
// level files, the map pictures with their towns, the country backgrounds and the artefact folders.
namespace datagen {

constexpr int kCountryCount = 8;
// Folder names (Levels\<name>, Textures\Arts\<name>, Textures\Maps\<name>.tga, Textures\Countries\<name>.tga).
extern const char* const kCountryNames[kCountryCount];
// Levels per country: 76 in all, the first three countries end on level 23.
extern const int kLevelCounts[kCountryCount];
// Pieces of each country's artefact: 1..N, every level of the country holds the next run of pieces
// and the country's last level ends on N.
extern const int kArtPieces[kCountryCount];

// Map picture of a country: 766 x 449 pixels; town positions are pixels on it.
constexpr int kMapWidth = 766, kMapHeight = 449;
struct Town {
  int x, y;
  std::string name;
};
// Towns of country c (0-based), one per level, in level order.
const std::vector<Town>& Towns(int c);

}  // namespace datagen
