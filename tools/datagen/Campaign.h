#pragma once
#include <string>
#include <vector>

#include "tools/datagen/LevelPlan.h"

// The towns of the campaign's maps, shared by the catalogue and the map pictures. Country names,
// level counts and art pieces come from the level plan.
namespace datagen {

constexpr int kCountryCount = kPlanCountries;

// Map picture of a country: 766 x 449 pixels; town positions are pixels on it.
constexpr int kMapWidth = 766, kMapHeight = 449;
struct Town {
  int x, y;
  std::string name;
};
// Towns of country c (0-based), one per level, in level order.
const std::vector<Town>& Towns(int c);

}  // namespace datagen
