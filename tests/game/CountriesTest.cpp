/*
 * Loads level catalogues written as text into a temporary data directory and checks what the
 * loader makes of them. The tables it fills are globals that outlive a test, so they are cleared
 * before each load, and the checks then read them directly or through the numbering, file name and
 * place name functions. A damaged catalogue still loads and is reported in Error.log, while an
 * absent one makes the load fail; the tests tell the two apart by the return value and the log
 * text.
 */
#include <gtest/gtest.h>

#include "core/uOptions.h"
#include "game/uCountries.h"
#include "tests/support/TestSupport.h"

using namespace selv;
using testsupport::TempDataDir;

namespace {

// Puts the file in place and empties the tables, but leaves the call of LoadCountries to the test.
// Without the clearing, a text that sets too little would leave an earlier test's countries
// standing and the checks would read those.
void WriteCatalogue(const TempDataDir& d, const std::string& text) {
  d.Write("Levels/Countries.txt", text);
  ClearCountries();
}

}  // namespace

TEST(Countries, ReadsCatalogue) {
  TempDataDir d;
  WriteCatalogue(d,
                 "; sample catalogue\r\n"
                 "// another comment\r\n"
                 "\r\n"
                 "countrycount 5\r\n"
                 "  CountryCount 2\r\n"
                 "CountryNames Alpha Beta Gamma\r\n"
                 "LevelCount 3 $2\r\n"
                 "TownCoords Beta\r\n"
                 "7 10 20 Old  Harbour \r\n"
                 "; not a comment here\r\n"
                 "Unknown key here\r\n"
                 "TownCoords   Alpha  \r\n"
                 "1 120 45 First Town\r\n"
                 "\r\n"
                 "3 -5 0x10 Third\r\n");
  ASSERT_TRUE(LoadCountries());
  // Of two count lines the later one holds, here the indented 2 after the 5. The third name on the
  // CountryNames line lies beyond that count and is dropped.
  EXPECT_EQ(CountryCount, 2);
  EXPECT_EQ(CountryNames[1], "Alpha");
  EXPECT_EQ(CountryNames[2], "Beta");
  EXPECT_EQ(CountryNames[3], "");
  EXPECT_EQ(LevelCount[1], 3);
  // A number may be written in hexadecimal with a dollar sign, as here, or with 0x: the 0x10 of
  // the last town line becomes 16.
  EXPECT_EQ(LevelCount[2], 2);
  // a town block is read as it stands: the leading number does not matter, a comment line and
  // an empty line are towns
  EXPECT_EQ(TownCoords[2][1].X, 10);
  // Beta has two levels, so its block takes exactly the next two lines, and "Unknown key here" is
  // again looked at as a key and skipped. Alpha's block takes three. Blocks may come in any order
  // of countries.
  EXPECT_EQ(TownCoords[2][1].Y, 20);
  // The name is the rest of the line: the double space inside it stays, the blank at its end goes.
  EXPECT_EQ(TownNames[2][1], "Old  Harbour");
  // The second field is the word "not", which is no number and gives 0.
  EXPECT_EQ(TownCoords[2][2].X, 0);
  EXPECT_EQ(TownNames[2][2], "comment here");  // fields ";", "not", "a", then the name
  EXPECT_EQ(TownCoords[1][1].X, 120);
  EXPECT_EQ(TownCoords[1][1].Y, 45);
  EXPECT_EQ(TownNames[1][1], "First Town");
  EXPECT_EQ(TownNames[1][2], "");
  EXPECT_EQ(TownCoords[1][3].X, -5);
  EXPECT_EQ(TownCoords[1][3].Y, 16);
  EXPECT_EQ(TownNames[1][3], "Third");
  EXPECT_FALSE(d.Exists("Error.log"));
}

// Levels are numbered through all countries. With counts 10 and 9, level 10 is the last of Alpha,
// level 11 becomes 11 - 10 = 1 of Beta, and level 19 is Beta's ninth and last. Level 0 belongs to
// the first country with index 0.
TEST(Countries, LevelNumbering) {
  TempDataDir d;
  WriteCatalogue(d, "CountryCount 2\nCountryNames Alpha Beta\nLevelCount 10 9\n");
  ASSERT_TRUE(LoadCountries());
  struct Case {
    int32_t level, country, index;
    bool last;
    const char* file;  // relative to the levels folder
  } cases[] = {
      {0, 1, 0, false, "\\Alpha\\00.map"},  {1, 1, 1, false, "\\Alpha\\01.map"},
      {7, 1, 7, false, "\\Alpha\\07.map"},  {10, 1, 10, true, "\\Alpha\\10.map"},
      {11, 2, 1, false, "\\Beta\\01.map"},  {19, 2, 9, true, "\\Beta\\09.map"},
      {20, 0, 0, false, "\\\\00.map"},  // past the catalogue: defined, empty outputs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // Starting from -1 shows that both outputs are written even for a level past the catalogue,
    // where 0 is expected.
    int32_t country = -1, index = -1;
    SplitLevel(c.level, country, index);
    EXPECT_EQ(country, c.country);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(LevelCountry(c.level), c.country);
    EXPECT_EQ(IsLastLevelOfCountry(c.level), c.last);
    EXPECT_EQ(LevelFileName(c.level), LevelsDir + c.file);
  }
  EXPECT_EQ(LevelCountryName(12), "Beta");
  EXPECT_EQ(FirstLevelOfCountry(1), 1);
  EXPECT_EQ(FirstLevelOfCountry(2), 11);
  // Country 3 does not exist; the answer is the number after the last level, 1 + 10 + 9 = 20.
  EXPECT_EQ(FirstLevelOfCountry(3), 20);
  EXPECT_EQ(ArtsDir(2), "Textures\\Arts\\Beta");
  EXPECT_EQ(ArtFileName(1, "Norm"), "Textures\\Arts\\Alpha\\Norm.tga");
}

TEST(Countries, PlaceNames) {
  TempDataDir d;
  WriteCatalogue(d,
                 "CountryCount 4\nCountryNames A B C D\nLevelCount 1 1 1 1\n"
                 "TownCoords C\n1 0 0 Sand Town\nTownCoords D\n1 0 0 River Town\n");
  ASSERT_TRUE(LoadCountries());
  // Leaves text untouched for a key it does not know, so the empty results expected below for
  // level 1 cannot come from the lookup itself.
  const TTextLookup lookup = [](const std::string& key, std::string& text) {
    if (key == "TEXT_CountryName_None") text = "nowhere";
    if (key == "TEXT_CountryName_Egypt") text = "the desert";
  };
  struct Case {
    int32_t level;
    const char *country, *town;
  } cases[] = {{0, "nowhere", "nowhere"}, {3, "the desert", "Sand Town"}, {4, "the desert", "River Town"},
               {1, "", ""},  // a key the table does not hold leaves the text empty
               {9, "", ""}};
  for (const Case& c : cases) {
    std::string country = "old", town = "old";
    GetLevelPlaceNames(c.level, country, town, lookup);
    EXPECT_EQ(country, c.country) << c.level;
    EXPECT_EQ(town, c.town) << c.level;
  }
  // The third and fourth countries have folders of their own but share one text key, so the player
  // reads the same country name for both. Countries 7 and 8 share a key in the same way.
  EXPECT_NE(LevelCountryName(3), LevelCountryName(4));
  EXPECT_EQ(CountryNameKey(7), CountryNameKey(8));
}

// Out-of-range numbers are cut to the limit and the load goes on: 17 countries become 16, 40
// levels become 32. What follows a fault is still read, as the level count 4 after the missing
// name shows.
TEST(Countries, MalformedCataloguesAreSurvivedWithALogLine) {
  struct Case {
    const char* text;
    const char* log;  // expected in Error.log
    int32_t countries;
    int32_t lastLevelCount;
  } cases[] = {
      {"CountryCount 17\nCountryNames A\n", "uCountries.LoadCountries: Bad country count 17", 16, 0},
      {"CountryCount 2\nCountryNames A\nLevelCount 3 4\n", "uCountries.LoadCountries: Missing country names", 2, 4},
      {"CountryCount 2\nCountryNames A B\nLevelCount 3\n", "uCountries.LoadCountries: Missing level counts", 2, 0},
      {"CountryCount 1\nCountryNames A\nLevelCount 40\n", "uCountries.LoadCountries: Bad level count 40 of country 1",
       1, 32},
      {"CountryCount 1\nCountryNames A\nLevelCount 2\nTownCoords Z\n1 2 3 Town\n",
       "uCountries.LoadCountries: Unknown country \"Z\"", 1, 2},
      {"CountryCount 1\nCountryNames A\nLevelCount 3\nTownCoords A\n1 2 3 Town\n",
       "uCountries.LoadCountries: Town list of A ends early", 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new directory for each case keeps the log lines of one case out of the next.
    TempDataDir d;
    WriteCatalogue(d, c.text);
    EXPECT_TRUE(LoadCountries());
    EXPECT_NE(d.Read("Error.log").find(c.log), std::string::npos) << d.Read("Error.log");
    EXPECT_EQ(CountryCount, c.countries);
    // The index is the country count itself, since countries count from 1; this reads the last
    // country's entry.
    EXPECT_EQ(LevelCount[c.countries], c.lastLevelCount);
  }
}

// A catalogue that is read but gives no usable country says so; a usable one does not.
TEST(Countries, ACatalogueWithNothingUsableIsNamedInTheLog) {
  // A lone carriage return does not end a line, so the third text yields no country although it
  // holds all three keys. A country with a name but 0 levels is not usable either.
  struct Case {
    const char* text;
    bool logged;
  } cases[] = {{"", true},
               {"\r\r\r\n", true},
               {"CountryCount 1\rCountryNames A\rLevelCount 3\r", true},
               {"CountryCount 1\nCountryNames A\nLevelCount 0\n", true},
               {"CountryCount 1\nCountryNames A\nLevelCount 1\n", false}};
  // Town lists for some countries but not for all: the file was cut.
  {
    TempDataDir d;
    ClearCountries();
    WriteCatalogue(d, "CountryCount 2\nCountryNames A B\nLevelCount 1 1\nTownCoords A\n1 2 3 T\n");
    EXPECT_TRUE(LoadCountries());
    // The whole log is compared, so this must be its only line.
    EXPECT_EQ(d.Read("Error.log"),
              "uCountries.LoadCountries: No town list of B in \"" + LevelsDir + "\\Countries.txt\"\r\n");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TempDataDir d;
    ClearCountries();
    WriteCatalogue(d, c.text);
    EXPECT_TRUE(LoadCountries());
    // A load without complaints may leave no log file at all, hence the check before reading.
    const std::string log = d.Exists("Error.log") ? d.Read("Error.log") : "";
    EXPECT_EQ(log.find("uCountries.LoadCountries: No country with a name and levels in \"" + LevelsDir +
                       "\\Countries.txt\"") != std::string::npos,
              c.logged)
        << log;
  }
}

TEST(Countries, MissingCatalogueIsLoggedAndNumberingStaysDefined) {
  TempDataDir d;
  // Nothing is written here, so the tables must be emptied by hand; otherwise level 5 could be
  // found in a country of an earlier test.
  ClearCountries();
  EXPECT_FALSE(LoadCountries());
  EXPECT_NE(d.Read("Error.log").find("uCountries.LoadCountries: File not found"), std::string::npos);
  int32_t country = -1, index = -1;
  SplitLevel(5, country, index);
  EXPECT_EQ(country, 0);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(LevelCountryName(5), "");
  EXPECT_FALSE(IsLastLevelOfCountry(5));
}
