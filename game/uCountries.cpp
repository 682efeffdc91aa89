/*
 * Reads the country catalogue from a text file into shared arrays and answers questions about
 * levels from them. SplitLevel turns a global level number into a country and a level within it,
 * and the file names, place names and last-level test build on it. LoadCountries has to run first,
 * and the numbering follows the order of the countries in the file. Country 0 stands for no
 * country.
 */
#include "game/uCountries.h"

#include <algorithm>
#include <vector>

#include "core/uErrorLog.h"
#include "core/uLanguage.h"
#include "core/uOptions.h"
#include "core/uPaths.h"
#include "core/uUtils.h"

namespace selv {

static void CatalogueError(const std::string& what) { LogLine("uCountries.LoadCountries: " + what); }

// Resets every row, not just the first CountryCount, because LoadCountries overwrites only what
// its file supplies.
void ClearCountries() {
  CountryCount = 0;
  for (auto& s : CountryNames) s.clear();
  LevelCount.fill(0);
  for (auto& row : TownCoords) row.fill(TTownCoord{});
  for (auto& row : TownNames)
    for (auto& s : row) s.clear();
}

static int32_t FindCountry(const std::string& name) {
  for (int32_t i = 1; i <= CountryCount; ++i)
    if (CountryNames[i] == name) return i;
  return 0;
}

// Works in one pass where later keys lean on earlier ones: CountryCount bounds the name and level
// loops, and a TownCoords block needs the names to find its country and LevelCount to know how
// many lines to take. Bad content is logged, then clamped or skipped, and the result is still
// true; only a file that cannot be read gives false.
bool LoadCountries() {
  const std::string path = LevelsDir + "\\Countries.txt";
  std::vector<std::string> lines;
  if (!FileExists(path) || !ReadTextLines(path, lines)) {
    if (!ReadRefused(path)) CatalogueError("File not found \"" + path + "\"");
    return false;
  }
  std::array<bool, kMaxCountries + 1> hadTowns{};
  size_t i = 0;
  std::string key, rest;
  while (NextKeyLine(lines, i, key, rest)) {
    if (key == "CountryCount") {
      int32_t n = ValInt(rest);
      if (n < 0 || n > kMaxCountries) {
        CatalogueError("Bad country count " + IntToText(n));
        n = n < 0 ? 0 : kMaxCountries;
      }
      CountryCount = n;
    } else if (key == "CountryNames") {
      for (int32_t c = 1; c <= CountryCount; ++c) {
        std::string word;
        SplitFirst(rest, ' ', word);
        CountryNames[c] = word;
        if (word.empty()) {
          CatalogueError("Missing country names");
          break;
        }
      }
    } else if (key == "LevelCount") {
      for (int32_t c = 1; c <= CountryCount; ++c) {
        std::string word;
        SplitFirst(rest, ' ', word);
        if (word.empty()) {
          CatalogueError("Missing level counts");
          break;
        }
        int32_t n = ValInt(word);
        if (n < 0 || n > kMaxCountryLevels) {
          CatalogueError("Bad level count " + IntToText(n) + " of country " + IntToText(c));
          n = n < 0 ? 0 : kMaxCountryLevels;
        }
        LevelCount[c] = n;
      }
    } else if (key == "TownCoords") {
      const std::string name = TrimSpaces(rest);
      const int32_t c = FindCountry(name);
      if (c == 0) {
        CatalogueError("Unknown country \"" + name + "\"");
        continue;
      }
      hadTowns[c] = true;
      for (int32_t k = 1; k <= LevelCount[c]; ++k) {
        if (i >= lines.size()) {
          CatalogueError("Town list of " + name + " ends early");
          break;
        }
        // Taking the line here moves i past it, so NextKeyLine goes on after the block. "3 120 85
        // Old Port" gives X 120, Y 85 and the name "Old Port", which may hold spaces because it is
        // whatever follows the third word.
        std::string town = lines[i++], word;
        SplitFirst(town, ' ', word);  // the town number: towns take the order of the lines
        SplitFirst(town, ' ', word);
        TownCoords[c][k].X = ValInt(word);
        SplitFirst(town, ' ', word);
        TownCoords[c][k].Y = ValInt(word);
        TownNames[c][k] = TrimSpaces(town);
      }
    }
  }
  // A file that gives no country with a name and levels leaves the campaign empty: say so.
  bool usable = false;
  for (int32_t c = 1; c <= CountryCount; ++c) usable = usable || (!CountryNames[c].empty() && LevelCount[c] > 0);
  if (!usable) CatalogueError("No country with a name and levels in \"" + path + "\"");
  // Town lists for some countries but not all: the file was cut or damaged.
  const bool someTowns = std::find(hadTowns.begin(), hadTowns.end(), true) != hadTowns.end();
  for (int32_t c = 1; c <= CountryCount && someTowns; ++c)
    if (LevelCount[c] > 0 && !CountryNames[c].empty() && !hadTowns[c])
      CatalogueError("No town list of " + CountryNames[c] + " in \"" + path + "\"");
  return true;
}

// With 5 and 7 levels in the first two countries, level 8 leaves 3 after the first and becomes
// country 2, index 3. A level of 0 or below stops at country 1 with the number unchanged as its
// index.
void SplitLevel(int32_t level, int32_t& country, int32_t& index) {
  country = 0;
  index = 0;
  for (int32_t i = 1; i <= CountryCount; ++i) {
    if (level - LevelCount[i] <= 0) {
      country = i;
      index = level;
      return;
    }
    level -= LevelCount[i];
  }
}

int32_t LevelCountry(int32_t level) {
  int32_t country, index;
  SplitLevel(level, country, index);
  return country;
}

std::string LevelCountryName(int32_t level) { return CountryNames[LevelCountry(level)]; }

std::string LevelFileName(int32_t level) {
  int32_t country, index;
  SplitLevel(level, country, index);
  // at least two digits, zero-padded (a sign stays in front)
  std::string num = Int64ToText(index < 0 ? -static_cast<int64_t>(index) : index);
  // Index 7 gives "07" and -3 gives "-03"; the widening above keeps the smallest int32_t from
  // overflowing when negated.
  if (num.size() < 2) num = "0" + num;
  if (index < 0) num = "-" + num;
  return LevelsDir + "\\" + CountryNames[country] + "\\" + num + ".map";
}

bool IsLastLevelOfCountry(int32_t level) {
  int32_t country, index;
  SplitLevel(level, country, index);
  // A level past the catalogue has index 0, which could equal LevelCount[0], hence the test for
  // country 0.
  return country != 0 && index == LevelCount[country];
}

// Adds up the levels of the countries before it: counts of 5 and 7 make country 3 start at level
// 13.
int32_t FirstLevelOfCountry(int32_t country) {
  int32_t n = 1;
  for (int32_t i = 1; i < country && i <= kMaxCountries; ++i) n += LevelCount[i];
  return n;
}

std::string ArtsDir(int32_t country) {
  const std::string name = country >= 1 && country <= kMaxCountries ? CountryNames[country] : std::string();
  return "Textures\\Arts\\" + name;
}

std::string ArtFileName(int32_t country, const std::string& name) { return ArtsDir(country) + "\\" + name + ".tga"; }

// Goes by the position in the catalogue and not by the name, so reordering Countries.txt needs a
// change here. 3 and 4 share a key, as do 7 and 8.
std::string CountryNameKey(int32_t country) {
  switch (country) {
    case 0: return "TEXT_CountryName_None";
    case 1: return "TEXT_CountryName_Greece";
    case 2: return "TEXT_CountryName_Babylon";
    case 3:
    case 4: return "TEXT_CountryName_Egypt";
    case 5: return "TEXT_CountryName_Rome";
    case 6: return "TEXT_CountryName_Carthage";
    case 7:
    case 8: return "TEXT_CountryName_Korvelin";
    default: return std::string();
  }
}

void GetLevelPlaceNames(int32_t level, std::string& countryText, std::string& townText, const TTextLookup& getText) {
  countryText.clear();
  townText.clear();
  // Has to come before SplitLevel, which would give country 1 for level 0.
  if (level == 0) {
    if (getText) getText(CountryNameKey(0), countryText);
    townText = countryText;
    return;
  }
  int32_t country, index;
  SplitLevel(level, country, index);
  if (country == 0) return;
  const std::string key = CountryNameKey(country);
  if (getText && !key.empty()) getText(key, countryText);
  // A negative level arrives here with a negative index; the range test keeps it out of TownNames
  // and the town stays empty.
  if (index >= 1 && index <= kMaxCountryLevels) townText = TownNames[country][index];
}

void GetLevelPlaceNames(int32_t level, std::string& countryText, std::string& townText) {
  GetLevelPlaceNames(level, countryText, townText, [](const std::string& key, std::string& text) { GetText(key, text); });
}

}  // namespace selv
