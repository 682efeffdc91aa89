/*
 * Places the towns of each country along a winding road on its map and pairs each position with a
 * name from a fixed table. A country's list is computed on the first request and kept for later
 * ones. The scatter comes from hashed indices, so every run gives the same map.
 */
#include "tools/datagen/Campaign.h"

#include <cmath>

#include "tools/datagen/Canvas.h"

namespace datagen {

// Row is the country, column the level. Towns reads as many names as the plan has levels, so a
// level count must not exceed 11.
static const char* const kTownNames[kCountryCount][11] = {
    {"Amphora Bay", "Olive Hill", "Thessa", "Marble Cove", "Kyros", "Lyre Springs", "Delphon", "Sparta Gate",
     "Ionis", "Temple Rock", ""},
    {"Ur Sands", "Ziggur", "Reed Marsh", "Ishtar Gate", "Lapis Well", "Nineva", "Tigris Ford", "Cedar Camp",
     "Hanging Gardens", "", ""},
    {"Nile Delta", "Sphinx Rest", "Lotus Pool", "Red Dunes", "", "", "", "", "", "", ""},
    {"Karnak", "Papyrus Mill", "Scarab Hollow", "Oasis Ma'at", "Ibis Point", "Sun Barque", "Valley of Kings",
     "Obelisk Square", "Jackal Ridge", "Memphis", ""},
    {"Tiber Bend", "Seven Hills", "Forum Vale", "Aqua Arch", "Laurel Field", "Vesta", "Ostia", "Legion Camp",
     "Capua", "Colosseo", ""},
    {"Byrsa", "Purple Dye Works", "Elephant Pass", "Tanit Shrine", "Salt Flats", "Harbour of Ships", "Utica",
     "Date Palms", "Hadrum", "Sicca", "Cape Bon"},
    {"Misty Fjord", "Rune Stone", "Amber Coast", "Wolf Hollow", "Pine Gate", "Frost Mere", "Elk Meadow",
     "Longhouse", "Iron Hill", "Silver Falls", "Storm Cape"},
    {"Crystal Lake", "Old Watchtower", "Sunken Bell", "Raven Crag", "Glass Dunes", "Moon Harbour", "Coral Steps",
     "Last Lighthouse", "Deep Gate", "Tidal Throne", "Korvelin Heart"},
};

const std::vector<Town>& Towns(int c) {
  static std::vector<Town> towns[kCountryCount];
  std::vector<Town>& t = towns[c];
  // Once filled, a list is not changed again, so references handed out earlier stay valid.
  if (!t.empty()) return t;
  int n = kPlanLevelCounts[c];
  for (int i = 0; i < n; ++i) {
    // A winding road from the left edge to the right edge of the map.
    double u = (i + 0.5) / n;
    // With 10 towns, u runs from 0.05 to 0.95 and x from about 101 to 665.
    double x = 70 + u * (kMapWidth - 140);
    // a zigzag: odd towns lie higher, so their names go above and the others' below
    double y = kMapHeight / 2.0 + std::sin(u * 3 + c * 1.3) * 80 + (i % 2 ? -60 : 60) + (HashF(c * 100 + i) - 0.5) * 20;
    // The extra 50 gives x noise of its own; with at most 11 towns the two index ranges do not
    // meet.
    x += (HashF(c * 100 + i + 50) - 0.5) * 30;
    if (y < 50) y = 50;
    if (y > kMapHeight - 50) y = kMapHeight - 50;
    t.push_back({int(std::lround(x)), int(std::lround(y)), kTownNames[c][i]});
  }
  return t;
}

}  // namespace datagen
