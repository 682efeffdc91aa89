// The country catalogue "Levels\Countries.txt" and the 76 level map files.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/datagen/Campaign.h"
#include "tools/datagen/Datagen.h"
#include "tools/datagen/LevelPlan.h"
#include "tools/datagen/Parts.h"

namespace datagen {

const char* const kPlanCountryNames[kPlanCountries] = {"Greece",   "Babylon",      "EgyptLower",  "EgyptUpper",
                                                       "Rome",     "Carthage",     "KorvelinWest", "KorvelinEast"};
// Sums to the 76 levels of the campaign; level 23 (the angry chip) is the last of country 3.
const int kPlanLevelCounts[kPlanCountries] = {10, 9, 4, 10, 10, 11, 11, 11};

namespace {

int GlobalLevel(int country, int index) {
  int level = index;
  for (int c = 1; c < country; ++c) level += kPlanLevelCounts[c - 1];
  return level;
}

// Board columns of a level; its art pieces start in columns 2 .. w - 1, one each.
int PlanWidth(int level) { return 7 + level % 3 + level / 30; }

}  // namespace

// The first two levels, which a new player meets first, hold few pieces; the others five and
// every fifth six, as the board has room. That makes 389 pieces, so the builder's bar, which
// grows by 0.0013 a piece from one half, ends full.
int PlanPieceCount(int country, int index) {
  const int level = GlobalLevel(country, index);
  if (level <= 2) return 2 + index % 2;
  const int want = 5 + (level % 5 == 0 ? 1 : 0);
  return want < PlanWidth(level) - 2 ? want : PlanWidth(level) - 2;
}

int PlanFirstPiece(int country, int index) {
  int first = 1;
  for (int k = 1; k < index; ++k) first += PlanPieceCount(country, k);
  return first;
}

int PlanCountryPieces(int country) {
  return PlanFirstPiece(country, kPlanLevelCounts[country - 1] + 1) - 1;
}

namespace {

// A small generator of our own, so the data set does not depend on the game's generator.
struct TPlanRandom {
  uint32_t s;
  explicit TPlanRandom(uint32_t seed) : s(seed * 2654435761u + 12345u) {}
  int Next(int n) {
    s = s * 1103515245u + 12345u;
    return static_cast<int>(((s >> 8) & 0xFFFFFF) % static_cast<uint32_t>(n));
  }
};

std::string TownName(int country, int index) { return Towns(country - 1)[static_cast<size_t>(index - 1)].name; }

std::string Num3(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%3d", n);
  return b;
}

struct TCellPlan {
  char Letter = 'C';
  int Number = 0;
};

std::string LevelText(int level, int country, int index) {
  TPlanRandom rnd(static_cast<uint32_t>(level));
  const int w = PlanWidth(level);
  const int h = 7 + (level + 1) % 2 + level / 30;
  const int colorCount = 5;
  std::vector<int> colors;
  for (int i = 0; i < colorCount; ++i) colors.push_back((country * 3 + i) % 10 + 1);
  const int pieces = PlanPieceCount(country, index);
  const int first = PlanFirstPiece(country, index);

  std::vector<std::vector<TCellPlan>> g(static_cast<size_t>(w + 1), std::vector<TCellPlan>(static_cast<size_t>(h + 1)));
  auto at = [&](int c, int r) -> TCellPlan& { return g[static_cast<size_t>(c)][static_cast<size_t>(r)]; };
  auto set = [&](int c, int r, char letter, int number) { at(c, r) = TCellPlan{letter, number}; };

  // Voids shape the board; items leave through the bottom row or above a void.
  switch (level % 4) {
    case 1: set(1, 1, '-', 0); set(w, 1, '-', 0); break;
    case 2: set((w + 1) / 2, h, '-', 0); break;
    case 3: set(1, 1, '-', 0); set(w, 1, '-', 0); set(1, h, '-', 0); set(w, h, '-', 0); break;
    default: break;
  }
  auto plain = [&](int c, int r) { return c >= 1 && c <= w && r >= 1 && r <= h && at(c, r).Letter == 'C'; };
  auto freeAround = [&](int c, int r, char letter) {
    for (int dc = -1; dc <= 1; ++dc)
      for (int dr = -1; dr <= 1; ++dr)
        if (c + dc >= 1 && c + dc <= w && r + dr >= 1 && r + dr <= h && at(c + dc, r + dr).Letter == letter) return false;
    return true;
  };
  // Walls: never on the bottom row, where an item resting on one could not leave.
  if (level >= 6) {
    const int walls = 1 + level % 3;
    for (int n = 0, tries = 0; n < walls && tries < 100; ++tries) {
      const int c = 1 + rnd.Next(w), r = 3 + rnd.Next(h - 4);
      if (!plain(c, r) || !freeAround(c, r, 'W')) continue;
      set(c, r, 'W', 0);
      ++n;
    }
  }
  // Locked chips, apart from each other so that they never form a line of their own, and off
  // the bottom row.
  if (level >= 4) {
    const int locks = level / 12 + 1 < 5 ? level / 12 + 1 : 5;
    for (int n = 0, tries = 0; n < locks && tries < 200; ++tries) {
      const int c = 1 + rnd.Next(w), r = 3 + rnd.Next(h - 3);
      if (!plain(c, r) || !freeAround(c, r, 'x') || !freeAround(c, r, 'X')) continue;
      const char letter = level >= 25 && rnd.Next(3) == 0 ? 'X' : 'x';
      set(c, r, letter, colors[static_cast<size_t>(rnd.Next(colorCount))]);
      ++n;
    }
  }
  // Art pieces near the top, in different columns, each resting on a chip.
  std::vector<int> cols;
  for (int c = 2; c < w; ++c) cols.push_back(c);
  for (size_t i = cols.size(); i > 1; --i) std::swap(cols[i - 1], cols[static_cast<size_t>(rnd.Next(static_cast<int>(i)))]);
  int placed = 0;
  for (int c : cols) {
    if (placed == pieces) break;
    for (int r = 1; r <= 2; ++r)
      if (plain(c, r) && plain(c, r + 1)) {
        set(c, r, 'A', first + placed++);
        break;
      }
  }
  // Bonuses; the angry chip on level 23.
  std::vector<int> bonuses = {1 + (level * 5) % 7};
  if (level % 4 == 0) bonuses.push_back(1 + (level * 3 + 2) % 7);
  if (level == 23) bonuses.push_back(8);
  for (size_t b = 0, tries = 0; b < bonuses.size() && tries < 200; ++tries) {
    const int c = 1 + rnd.Next(w), r = 1 + rnd.Next(3);
    if (!plain(c, r) || !plain(c, r + 1)) continue;
    set(c, r, 'B', bonuses[b++]);
  }

  std::string s;
  s += "; " + std::string(kPlanCountryNames[country - 1]) + " level " + std::to_string(index) + ": " +
       TownName(country, index) + "\r\n";
  s += "Time " + std::to_string(150 + 30 * pieces + 5 * (w * h / 10)) + "\r\n";
  s += "ColorCount " + std::to_string(colorCount) + "\r\n";
  s += "Colors";
  for (int c : colors) s += " " + std::to_string(c);
  s += "\r\n";
  s += "Field " + std::to_string(w) + "x" + std::to_string(h) + "\r\n";
  for (int r = 1; r <= h; ++r) {
    for (int c = 1; c <= w; ++c) s += at(c, r).Letter + Num3(at(c, r).Number);
    s += "\r\n";
  }
  return s;
}

}  // namespace

bool WriteLevels(const std::string& root) {
  bool ok = true;
  std::string cat;
  cat += "; The countries of the campaign, their levels and the towns on their maps\r\n";
  cat += "CountryCount " + std::to_string(kPlanCountries) + "\r\n";
  cat += "CountryNames";
  for (const char* n : kPlanCountryNames) cat += std::string(" ") + n;
  cat += "\r\nLevelCount";
  for (int n : kPlanLevelCounts) cat += " " + std::to_string(n);
  cat += "\r\n";
  int level = 0;
  for (int c = 1; c <= kPlanCountries; ++c) {
    const int count = kPlanLevelCounts[c - 1];
    cat += "\r\nTownCoords " + std::string(kPlanCountryNames[c - 1]) + "\r\n";
    for (int k = 1; k <= count; ++k) {
      // towns along the road drawn on the country's map picture
      const int x = Towns(c - 1)[static_cast<size_t>(k - 1)].x;
      const int y = Towns(c - 1)[static_cast<size_t>(k - 1)].y;
      cat += std::to_string(k) + " " + std::to_string(x) + " " + std::to_string(y) + " " + TownName(c, k) + "\r\n";
      ++level;
      char file[64];
      std::snprintf(file, sizeof file, "Levels/%s/%02d.map", kPlanCountryNames[c - 1], k);
      ok = Put(root, file, LevelText(level, c, k)) && ok;
    }
  }
  ok = Put(root, "Levels/Countries.txt", cat) && ok;
  return ok;
}

}  // namespace datagen
