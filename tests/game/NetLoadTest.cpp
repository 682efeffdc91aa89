/*
 * Loads whole levels into TNet and plays on them. A map is written to a TempDataDir, named with
 * SetLevelFile and loaded by Setup, which draws the random chips and accepts a board with at least
 * two moves; a failed load must leave exactly one line in the log. The helpers build maps, fixed
 * or random, and search a board for lines and holes. The last test then plays many random levels
 * and checks the rules that must hold whenever the board comes to rest.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/uRandom.h"
#include "game/uNet.h"
#include "tests/game/NetTestBoard.h"
#include "tests/support/TestSupport.h"

using namespace selv;
using namespace nettest;
using testsupport::TempDataDir;

namespace {

// The height is the number of rows, but the width is passed in and has to match their length at
// four characters a cell.
std::string Map(const std::string& colours, int w, const std::vector<std::string>& rows) {
  std::string s = "Time 100\n" + colours + "Field " + std::to_string(w) + "x" + std::to_string(rows.size()) + "\n";
  for (const auto& r : rows) s += r + "\n";
  return s;
}

bool LineAnywhere(const TNet& net) {
  for (int32_t c = 1; c <= net.W(); ++c)
    for (int32_t r = 1; r <= net.H(); ++r) {
      int32_t w;
      if (net.HasLine(net.Grid, c, r, w)) return true;
    }
  return false;
}

bool HoleAnywhere(const TNet& net) {
  for (int32_t c = 1; c <= net.W(); ++c)
    for (int32_t r = 1; r <= net.H(); ++r)
      if (net.Grid.At(c, r).Kind == CellEmpty) return true;
  return false;
}

// A random level: 5..12 x 5..12 cells, 4..7 colours, walls (never on the bottom row), voids, art
// pieces, bonuses and locked chips that never touch each other.
std::string RandomLevel(uint32_t seed) {
  // The generator is separate from the game's own, so the map text depends on the seed alone.
  std::mt19937 g(seed);
  auto pick = [&](int n) { return static_cast<int>(g() % static_cast<uint32_t>(n)); };
  const int w = 5 + pick(8), h = 5 + pick(8), colours = 4 + pick(4);
  std::string s = "Time 100\nColorCount " + std::to_string(colours) + "\nColors";
  // Steps of 5 around the 12 colours do not repeat within the 7 used at most: seed 1 gives 2, 7,
  // 12, 5 and so on. Locked chips below use the same formula, so their colours are in the list.
  for (int i = 0; i < colours; ++i) s += " " + std::to_string(1 + (i * 5 + static_cast<int>(seed)) % 12);
  s += "\nField " + std::to_string(w) + "x" + std::to_string(h) + "\n";
  std::vector<std::string> cell(static_cast<size_t>(w * h), "C  0");
  auto at = [&](int c, int r) -> std::string& { return cell[static_cast<size_t>((r - 1) * w + (c - 1))]; };
  // Looks at the eight neighbours of a cell. Locked chips keep the colour from the file, so three
  // in a row could form a line that no random fill can break.
  auto lockedNear = [&](int c, int r) {
    for (int dc = -1; dc <= 1; ++dc)
      for (int dr = -1; dr <= 1; ++dr) {
        const int x = c + dc, y = r + dr;
        if (x >= 1 && x <= w && y >= 1 && y <= h && (at(x, y)[0] == 'x' || at(x, y)[0] == 'X')) return true;
      }
    return false;
  };
  for (int r = 1; r <= h; ++r)
    for (int c = 1; c <= w; ++c) {
      const int roll = pick(100);
      char b[16];
      // On the bottom row a roll below 5 falls through to the next branch and makes a void cell. A
      // locked chip that is refused leaves the plain chip in place.
      if (roll < 5 && r < h) {
        at(c, r) = "W  0";
      } else if (roll < 9) {
        at(c, r) = "-  0";
      } else if (roll < 12) {
        std::snprintf(b, sizeof b, "A%3d", 1 + pick(20));
        at(c, r) = b;
      } else if (roll < 15) {
        std::snprintf(b, sizeof b, "B%3d", 1 + pick(8));
        at(c, r) = b;
      } else if (roll < 20 && !lockedNear(c, r)) {
        std::snprintf(b, sizeof b, "%c%3d", pick(2) ? 'x' : 'X', 1 + (pick(colours) * 5 + static_cast<int>(seed)) % 12);
        at(c, r) = b;
      }
    }
  for (int r = 1; r <= h; ++r) {
    for (int c = 1; c <= w; ++c) s += at(c, r);
    s += "\n";
  }
  return s;
}

}  // namespace

TEST(NetLoad, LoadsALevelWithTwoMovesAndNoLine) {
  TempDataDir d;
  d.Write("m.map", "Time 90\nColorCount 4\nColors 2 4 6 8\nField 6x5\n"
                   "C  0C  0C  0C  0C  0C  0\nC  0A  1C  0C  0B  3C  0\nC  0C  0W  0C  0C  0C  0\n"
                   "C  0x  2C  0C  0C  0-  0\nC  0C  0C  0C  0C  0C  0\n");
  SetRandSeed(3);
  TNet net;
  net.SetLevelFile("m.map", 3);
  ASSERT_TRUE(net.Setup());
  EXPECT_EQ(net.W(), 6);
  EXPECT_EQ(net.Info().Time, 90);
  EXPECT_FALSE(LineAnywhere(net));
  TNetMove m;
  EXPECT_GE(net.FindMoves(true, m), 2);
  EXPECT_EQ(net.Grid.At(2, 4).Value, 2);
  EXPECT_EQ(net.Grid.At(2, 4).Lock, 1);
  // Chips take the style given to SetLevelFile, while the wall at (3, 3) stays at 0.
  EXPECT_EQ(net.Grid.At(1, 1).Style, 3);
  EXPECT_EQ(net.Grid.At(3, 3).Style, 0);
  EXPECT_FALSE(d.Exists("Error.log"));
}

TEST(NetLoad, HopelessOrBadLevelsStopWithALogLine) {
  struct Case {
    const char* name;
    std::string text;  // empty: no file
    const char* log;
  } cases[] = {
      {"missing", "", "uLevelMap.ReadMapFile: File not found in \"m.map\""},
      {"refused", "ColorCount 3\nColors 1 2 3\nField 40x2\n", "Bad field size 40x2"},
      {"everything locked", Map("ColorCount 3\nColors 1 2 3\n", 2, {"X  1X  2", "X  3X  1"}),
       "TNet.LoadLevel: Fewer than two moves after 100 attempts in \"m.map\""},
      // three chips that may never make a line can never make a move either
      {"too small", Map("ColorCount 3\nColors 1 2 3\n", 3, {"C  0C  0C  0"}),
       "TNet.LoadLevel: Fewer than two moves after 100 attempts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDataDir d;
    if (!c.text.empty()) d.Write("m.map", c.text);
    SetRandSeed(1);
    TNet net;
    net.SetLevelFile("m.map", 1);
    EXPECT_FALSE(net.Setup());
    const std::string log = d.Read("Error.log");
    EXPECT_NE(log.find(c.log), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;  // said once, not once per attempt
  }
}

// Two moves are enough: a line no colour could avoid stays for the first cascade.
TEST(NetLoad, OneColourLevelLoadsAtTheFirstAttempt) {
  TempDataDir d;
  d.Write("m.map", Map("ColorCount 1\nColors 5\n", 3, {"C  0C  0C  0", "C  0C  0C  0"}));
  SetRandSeed(1);
  TNet net;
  net.SetLevelFile("m.map", 1);
  ASSERT_TRUE(net.Setup()) << d.Read("Error.log");
  EXPECT_EQ(BoardText(net), "5 5 5 / 5 5 5");
  TNetMove m;
  // Any swap of like chips on a board full of lines counts as a move: two in each of the 2 rows
  // and one in each of the 3 columns make 7.
  EXPECT_EQ(net.FindMoves(true, m), 7);
  EXPECT_FALSE(d.Exists("Error.log")) << d.Read("Error.log");
}

namespace {

class BonusSprites : public TNetSprites {
 public:
  std::vector<std::string> Bonuses;
  // Starts the list afresh, so it holds the bonuses added since the last clear.
  void ClearSprites() override { Bonuses.clear(); }
  void AddBonusSprite(int32_t col, int32_t row, int32_t kind, float, float, float) override {
    Bonuses.push_back(At(col, row) + " " + std::to_string(kind));
  }
};

class Sprites : public Recorder, public BonusSprites {};

}  // namespace

// Bonuses that name no kind load from the file, are drawn as nothing and leave the board with
// LevelBonuses + 1 and no flight.
TEST(NetLoad, BonusesOfNoKindLoadAndLeaveWithoutAFlight) {
  TempDataDir d;
  d.Write("m.map", Map("ColorCount 4\nColors 2 4 6 8\n", 4,
                       {"C  0C  0C  0C  0", "C  0C  0C  0C  0", "C  0C  0C  0C  0", "B  0B  9B  3C  0"}));
  SetRandSeed(2);
  TNet net;
  Sprites rec;
  net.SetHooks(HooksOf(rec));
  net.SetLevelFile("m.map", 1);
  ASSERT_TRUE(net.Setup()) << d.Read("Error.log");
  EXPECT_EQ(net.Grid.At(1, 4).Value, 0);
  EXPECT_EQ(net.Grid.At(2, 4).Value, 9);
  net.RebuildSprites();
  // Bonuses 0 and 9 have been loaded but get no sprite; bonus 3 alone is drawn.
  EXPECT_EQ(rec.Bonuses, std::vector<std::string>{"3,4 3"});
  net.FallAndRefill();
  EXPECT_EQ(*net.Counters().LevelBonuses, 3);
  std::vector<std::string> flights;
  for (const std::string& l : rec.Log)
    if (l.rfind("fall", 0) != 0 && l.rfind("sample", 0) != 0) flights.push_back(l);
  EXPECT_EQ(flights, std::vector<std::string>{"tool 3,4 3"});
  for (int32_t c = 1; c <= 3; ++c) EXPECT_EQ(net.Grid.At(c, 4).Kind, CellChip) << c;
  EXPECT_FALSE(d.Exists("Error.log")) << d.Read("Error.log");
}

TEST(NetLoad, PropertyOverManySeeds) {
  TempDataDir d;
  int32_t swaps = 0, remedies = 0;
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE(seed);
    d.Write("m.map", RandomLevel(seed));
    SetRandSeed(seed);
    TNet net;
    net.SetLevelFile("m.map", 1);
    ASSERT_TRUE(net.Setup()) << d.Read("m.map");
    EXPECT_FALSE(LineAnywhere(net));
    TNetMove m;
    EXPECT_GE(net.FindMoves(true, m), 2);
    for (int move = 0; move < 25; ++move) {
      if (net.FindMoves(true, m) > 0) {
        PlaySwap(net, m);
        ++swaps;
      } else {
        // With no move left the board is changed by blowing chips, and the cascade has to run to
        // its end before the checks below apply.
        net.BlowRandomChips();
        RunCascade(net);
        ++remedies;
      }
      ASSERT_EQ(net.AState, NetIdle);
      ASSERT_FALSE(LineAnywhere(net)) << BoardText(net);
      ASSERT_FALSE(HoleAnywhere(net)) << BoardText(net);
      EXPECT_EQ(*net.Counters().CurrentChain, 0);
      EXPECT_GE(*net.Counters().LevelMaxChain, 1);
    }
  }
  // Makes sure that the 150 x 25 = 3750 rounds are not mostly remedies, which would leave the
  // swaps hardly tested.
  EXPECT_GT(swaps, 1000);
  EXPECT_FALSE(d.Exists("Error.log")) << d.Read("Error.log");
  std::printf("%d swaps and %d remedies played\n", swaps, remedies);
}
