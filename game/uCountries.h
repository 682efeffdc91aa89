#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

// The country catalogue "Countries.txt" of the levels folder and the global level numbers.
// Levels are numbered from 1 through all countries in catalogue order; a player's level is
// 0 before the campaign and 77 after its last level.
namespace selv {

constexpr int32_t kMaxCountries = 16;
constexpr int32_t kMaxCountryLevels = 32;
constexpr int32_t kCampaignLevels = 76;

struct TTownCoord {
  int32_t X = 0, Y = 0;
};

// Filled by LoadCountries, never cleared within a session; arrays are 1-based (index 0 unused).
// Views into the open session's state (game/uGameContext.h).
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the named views into the open context
extern int32_t& CountryCount;
extern std::array<std::string, kMaxCountries + 1>& CountryNames;
extern std::array<int32_t, kMaxCountries + 1>& LevelCount;
extern std::array<std::array<TTownCoord, kMaxCountryLevels + 1>, kMaxCountries + 1>& TownCoords;
extern std::array<std::array<std::string, kMaxCountryLevels + 1>, kMaxCountries + 1>& TownNames;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// Reads LevelsDir + "\Countries.txt" into the catalogue; false when the file is missing.
bool LoadCountries();
// Empties the catalogue (tests and a fresh start).
void ClearCountries();

// Level 0 gives country 1, index 0; a level past the catalogue gives country 0, index 0.
void SplitLevel(int32_t level, int32_t& country, int32_t& index);
int32_t LevelCountry(int32_t level);
std::string LevelCountryName(int32_t level);
// LevelsDir\<country name>\NN.map
std::string LevelFileName(int32_t level);
bool IsLastLevelOfCountry(int32_t level);
int32_t FirstLevelOfCountry(int32_t country);
// "Textures\Arts\<country name>", relative to the data folder.
std::string ArtsDir(int32_t country);
std::string ArtFileName(int32_t country, const std::string& name);

// Text key of a country's localised name ("" for a country the table does not know).
std::string CountryNameKey(int32_t country);
// Looks a text up by key; leaves the text unchanged when the key is missing.
using TTextLookup = std::function<void(const std::string& key, std::string& text)>;
// Both texts are cleared first. Level 0: the "None" text twice. A level past the catalogue: two
// empty texts. Otherwise the country's localised name and the town's name from the catalogue.
void GetLevelPlaceNames(int32_t level, std::string& countryText, std::string& townText, const TTextLookup& getText);
// The same through the language table.
void GetLevelPlaceNames(int32_t level, std::string& countryText, std::string& townText);

}  // namespace selv
