// The level files and the catalogue of the generated sample data set.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "core/uOptions.h"
#include "core/uPaths.h"
#include "game/uCountries.h"
#include "game/uLevelMap.h"
#include "game/uNet.h"
#include "core/uRandom.h"
#include "tests/game/NetTestBoard.h"
#include "tests/support/TestSupport.h"

using namespace selv;
using testsupport::TempDataDir;

namespace {

// The sample data folder written by the build; the log goes to the temporary folder.
class SampleData : public ::testing::Test {
 protected:
  void SetUp() override {
    LevelsDir = std::string(SELV_BUILD_DIR) + "/data\\Levels";
    ASSERT_TRUE(FileExists(LevelsDir + "\\Countries.txt")) << "run datagen into " << SELV_BUILD_DIR << "/data";
    // The catalogue lives in globals shared by the tests of a process, so it is emptied before
    // each load.
    ClearCountries();
    ASSERT_TRUE(LoadCountries());
  }
  TempDataDir dir_;
};

}  // namespace

TEST_F(SampleData, CatalogueHoldsTheCampaign) {
  EXPECT_EQ(CountryCount, 8);
  int32_t total = 0;
  for (int c = 1; c <= CountryCount; ++c) {
    total += LevelCount[c];
    for (int k = 1; k <= LevelCount[c]; ++k) EXPECT_FALSE(TownNames[c][k].empty()) << c << " " << k;
  }
  EXPECT_EQ(total, kCampaignLevels);
  // Levels are numbered through the whole campaign, not per country: 23 must close country 3.
  EXPECT_TRUE(IsLastLevelOfCountry(23));
  EXPECT_EQ(LevelCountry(23), 3);
  EXPECT_FALSE(dir_.Exists("Error.log"));
}

TEST_F(SampleData, EveryLevelReadsAndHoldsItsRunOfArtPieces) {
  int32_t nextPiece = 1, country = 1;
  for (int32_t level = 1; level <= kCampaignLevels; ++level) {
    SCOPED_TRACE(level);
    // Piece numbers run on from level to level within a country and start again at 1 with the
    // next.
    if (LevelCountry(level) != country) {
      country = LevelCountry(level);
      nextPiece = 1;
    }
    TLevelInfo info;
    TNetGrid grid;
    ASSERT_TRUE(ReadLevelMap(level, info, grid, false));
    EXPECT_GE(info.Width, 5);
    EXPECT_LE(info.Width, 12);
    EXPECT_GE(info.Height, 5);
    EXPECT_LE(info.Height, 12);
    EXPECT_GE(info.Time, 60);
    // The colours in use stand at indices 1 to ColorCount; the set drops repeats, so at least four
    // must differ.
    std::set<int32_t> colours(info.Colors.begin() + 1, info.Colors.begin() + 1 + info.ColorCount);
    EXPECT_GE(colours.size(), 4u);
    std::set<int32_t> pieces;
    int32_t angry = 0;
    for (int c = 1; c <= info.Width; ++c)
      for (int r = 1; r <= info.Height; ++r) {
        const TNetCell& cell = grid.At(c, r);
        // The comparison counts as 0 or 1: a wall must have style 0, any other cell its country's
        // style.
        EXPECT_EQ(cell.Style, CountryStyle(country) * (cell.Kind != CellWall));
        if (cell.Kind == CellArt) {
          EXPECT_TRUE(pieces.insert(cell.Value).second) << "piece twice: " << cell.Value;
        }
        if (cell.Kind == CellBonus && cell.Value == BonusAngryChip) ++angry;
        // an item resting on a wall of the bottom row could never leave
        if (r == info.Height) {
          EXPECT_NE(cell.Kind, CellWall);
        }
      }
    // The lines below dereference the set's first and last element, which an empty set does not
    // have.
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(*pieces.begin(), nextPiece);
    // The set is sorted and free of repeats, so the right first and last number leave no room for
    // a gap: with nextPiece 5 and three pieces the last must be 7, hence 5, 6, 7.
    EXPECT_EQ(*pieces.rbegin(), nextPiece + static_cast<int32_t>(pieces.size()) - 1);
    nextPiece += static_cast<int32_t>(pieces.size());
    EXPECT_EQ(angry, level == 23 ? 1 : 0);
  }
  EXPECT_FALSE(dir_.Exists("Error.log")) << dir_.Read("Error.log");
}

TEST_F(SampleData, EveryLevelCanBeWon) {
  int32_t most = 0, mostLevel = 0;
  for (int32_t level = 1; level <= kCampaignLevels; ++level) {
    SCOPED_TRACE(level);
    // The seed depends on the level alone (62 for level 2), so a level's play does not hang on how
    // many random numbers the levels before it drew.
    SetRandSeed(static_cast<uint32_t>(level) * 31u);
    TNet net;
    net.SetLevel(level);
    ASSERT_TRUE(net.Setup());
    int32_t pieces = 0;
    for (int c = 1; c <= net.W(); ++c)
      for (int r = 1; r <= net.H(); ++r) pieces += net.Grid.At(c, r).Kind == CellArt;
    int32_t moves = 0;
    // The limit ends the loop on a board that is not finished in time; the check after it then
    // fails and prints the board.
    while (*net.Counters().LevelSlices < pieces && moves < 3000) {
      nettest::PlayLowMove(net);
      ++moves;
    }
    EXPECT_EQ(*net.Counters().LevelSlices, pieces) << nettest::BoardText(net);
    if (moves > most) {
      most = moves;
      mostLevel = level;
    }
  }
  std::printf("longest level for a player who plays low: %d moves (level %d)\n", most, mostLevel);
}
