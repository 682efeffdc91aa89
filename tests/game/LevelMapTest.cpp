/*
 * Checks how a level's text becomes a header and a grid of cells, how that grid is stored as
 * bytes, and how chips of value 0 get random colours. Tests write a small map into a TempDataDir,
 * read it back by its bare name with ReadMapFile and look at the returned header, the grid and
 * Error.log in the same folder. The directory object must therefore exist before the read and
 * outlive the look at the log. Tests of the random fill set the seed first, so a failure can be
 * repeated.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "core/uPaths.h"
#include "core/uRandom.h"
#include "game/uLevelMap.h"
#include "game/uNetCell.h"
#include "tests/support/TestSupport.h"

using namespace selv;
using testsupport::TempDataDir;

namespace {

// A valid header with no Field line; tests append the field, or lines that override what stands
// here.
const std::string kHeader = "Time 100\nColorCount 3\nColors 1 2 3\n";

struct Read {
  TLevelInfo info;
  TNetGrid grid;
  bool ok = false;
};

// Overwrites m.map and reads it into a fresh header and grid, so nothing carries over from an
// earlier read. Without randomFill a chip of value 0 stays 0.
Read ReadText(const TempDataDir& d, const std::string& text, int32_t style = 1, bool randomFill = false) {
  d.Write("m.map", text);
  Read r;
  r.ok = ReadMapFile("m.map", r.info, r.grid, style, randomFill);
  return r;
}

// Makes a recognisable pointer to no real object. It may be compared but not followed or freed.
TFly* FakeFly(uintptr_t n) { return reinterpret_cast<TFly*>(n); }

}  // namespace

TEST(LevelMap, ReaderRules) {
  TempDataDir d;
  struct Case {
    const char* name;
    std::string text;
    std::function<void(const Read&)> check;
  } cases[] = {
      {"field value is lower-cased", kHeader + "Field 9X8\n" + [] {
         // A cell takes four characters, a letter and a number of three, so nine columns need a
         // row of 36. The number of WWWW is no number, and the wall loads all the same.
         std::string rows;
         for (int r = 0; r < 8; ++r) rows += std::string(9 * 4, 'W') + "\n";
         return rows;
       }(),
       [](const Read& r) {
         EXPECT_EQ(r.info.Width, 9);
         EXPECT_EQ(r.info.Height, 8);
       }},
      {"keys are case-sensitive, comments only in the first column", kHeader + "time 10\n Time 20\n  ;Time 30\nField 1x1\nC  1\n",
       [](const Read& r) { EXPECT_EQ(r.info.Time, 20); }},
      {"a comment line right after Field is a row", kHeader + "Field 2x1\n;  1A  2\n",
       [](const Read& r) {
         EXPECT_EQ(r.grid.At(1, 1).Kind, CellVoid);
         EXPECT_EQ(r.grid.At(2, 1).Kind, CellArt);
         EXPECT_EQ(r.grid.At(2, 1).Value, 2);
       }},
      {"Colors before ColorCount reads nothing", "Time 9\nColors 7 7 7\nColorCount 2\nColors 4 5 6\nField 1x1\nC  1\n",
       [](const Read& r) {
         // While ColorCount is still 0, a Colors line has no entries to fill. With a count of 2
         // the later line gives 4 and 5, and its third word is left out. Entries count from 1.
         EXPECT_EQ(r.info.ColorCount, 2);
         EXPECT_EQ(r.info.Colors[1], 4);
         EXPECT_EQ(r.info.Colors[2], 5);
         EXPECT_EQ(r.info.Colors[3], 0);
       }},
      {"a second Field reads its rows over the first", kHeader + "Field 2x2\nC  1C  2\nC  3C  4\nField 1x1\nA  9\n",
       [](const Read& r) {
         // The size comes from the second Field, but cells outside its 1 x 1 area keep what the
         // first one put there.
         EXPECT_EQ(r.info.Width, 1);
         EXPECT_EQ(r.grid.At(1, 1).Kind, CellArt);
         EXPECT_EQ(r.grid.At(2, 2).Value, 4);
       }},
      {"padded numbers and hexadecimal", kHeader + "Field 4x1\nC  3C003C 03Cx10\n",
       [](const Read& r) {
         // The number may be padded with blanks or zeros on the left, and a leading x makes it
         // hexadecimal: x10 is 16.
         for (int c = 1; c <= 3; ++c) EXPECT_EQ(r.grid.At(c, 1).Value, 3);
         EXPECT_EQ(r.grid.At(4, 1).Value, 16);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Read r = ReadText(d, c.text);
    ASSERT_TRUE(r.ok) << d.Read("Error.log");
    c.check(r);
  }
  EXPECT_FALSE(d.Exists("Error.log"));
}

TEST(LevelMap, CellLetters) {
  TempDataDir d;
  // The case of a letter matters for locks alone: x is lock 1 and X is lock 2. A blank letter is a
  // chip, and a letter without a meaning, like Z, is a void cell just as the minus sign is. Walls
  // do not take the style 3 passed in; they stay at the grid's 0.
  Read r = ReadText(d, kHeader + "Field 13x1\n    C  1c  2X  3x  4A  5a  6B  7b  8W  9w 10-  1Z  2\n", 3);
  ASSERT_TRUE(r.ok);
  struct Want {
    TCellKind kind;
    int32_t lock, value, style;
  } want[13] = {{CellChip, 0, 0, 3}, {CellChip, 0, 1, 3},  {CellChip, 0, 2, 3}, {CellChip, 2, 3, 3},
                {CellChip, 1, 4, 3}, {CellArt, 0, 5, 3},   {CellArt, 0, 6, 3},  {CellBonus, 0, 7, 3},
                {CellBonus, 0, 8, 3}, {CellWall, 0, 9, 0}, {CellWall, 0, 10, 0}, {CellVoid, 0, 1, 3},
                {CellVoid, 0, 2, 3}};
  for (int c = 1; c <= 13; ++c) {
    SCOPED_TRACE(c);
    const TNetCell& cell = r.grid.At(c, 1);
    EXPECT_EQ(cell.Kind, want[c - 1].kind);
    EXPECT_EQ(cell.Lock, want[c - 1].lock);
    EXPECT_EQ(cell.Value, want[c - 1].value);
    EXPECT_EQ(cell.Style, want[c - 1].style);
    EXPECT_EQ(IsGridCell(r.grid, 13, 1, c, 1), want[c - 1].kind != CellVoid);
  }
}

// A bonus takes whatever number its cell holds, in a game too; only the named kinds have flights.
TEST(LevelMap, BonusesOfAnyValueLoad) {
  TempDataDir d;
  for (bool game : {false, true}) {
    SCOPED_TRACE(game);
    Read r = ReadText(d, kHeader + "Field 5x1\nB  0B  9B 12b999B -5\n", 2, game);
    ASSERT_TRUE(r.ok) << d.Read("Error.log");
    const int32_t want[5] = {0, 9, 12, 999, -5};
    for (int c = 1; c <= 5; ++c) {
      EXPECT_EQ(r.grid.At(c, 1).Kind, CellBonus) << c;
      EXPECT_EQ(r.grid.At(c, 1).Value, want[c - 1]) << c;
    }
  }
  EXPECT_FALSE(d.Exists("Error.log"));
}

TEST(LevelMap, RereadChangesOnlyTheNamedCells) {
  TempDataDir d;
  d.Write("m.map", kHeader + "Field 2x2\nC  1W  0\nx  2A  3\n");
  TLevelInfo info;
  TNetGrid grid;
  // Fills the grid with values the file does not contain, so a field the reader leaves alone can
  // be told from one it writes. The order is kind, value, fly, highlight, style, lock.
  for (TNetCell& c : grid.Cells) c = TNetCell{CellBonus, 7, FakeFly(0x40), 2, 9, 1};
  ASSERT_TRUE(ReadMapFile("m.map", info, grid, 4, false));
  EXPECT_EQ(grid.At(1, 1).Kind, CellChip);
  // A plain chip clears the old lock of 1, while Fly and Highlight below survive the read.
  EXPECT_EQ(grid.At(1, 1).Lock, 0);
  EXPECT_EQ(grid.At(1, 2).Lock, 1);
  EXPECT_EQ(grid.At(2, 2).Value, 3);
  for (int c = 1; c <= 2; ++c)
    for (int r = 1; r <= 2; ++r) {
      EXPECT_EQ(grid.At(c, r).Fly, FakeFly(0x40));
      EXPECT_EQ(grid.At(c, r).Highlight, 2);
      EXPECT_EQ(grid.At(c, r).Style, c == 2 && r == 1 ? 9 : 4);  // a wall keeps its style
    }
  const TNetCell& outside = grid.At(3, 1);
  EXPECT_EQ(outside.Kind, CellBonus);
  EXPECT_EQ(outside.Value, 7);
  EXPECT_EQ(outside.Style, 9);
  EXPECT_EQ(outside.Lock, 1);
}

TEST(LevelMap, BadFilesAreRefusedAndLeaveHeaderAndGrid) {
  struct Case {
    const char* name;
    std::string text;  // empty: no file
    const char* log;
    bool randomFill = false;
  } cases[] = {
      {"missing", "", "uLevelMap.ReadMapFile: File not found in \"m.map\""},
      {"truncated rows", kHeader + "Field 2x3\nC  1C  1\nC  1C  1\n", "File ends in the field rows"},
      {"too wide", kHeader + "Field 33x1\nC  1\n", "Bad field size 33x1"},
      {"too high", kHeader + "Field 1x40\n", "Bad field size 1x40"},
      {"zero height", kHeader + "Field 5\nC  1\n", "Bad field size 5x0"},
      {"negative", kHeader + "Field -3x4\n", "Bad field size -3x4"},
      {"colour count", "ColorCount 33\nColors 1\nField 1x1\nC  1\n", "Bad colour count 33"},
      {"no colours", "Field 1x1\nC  1\n", "Bad colour list"},
      {"colour out of range", "ColorCount 2\nColors 1 13\nField 1x1\nC  1\n", "Bad colour list"},
      {"missing colour word", "ColorCount 3\nColors 1 2\nField 1x1\nC  1\n", "Bad colour list"},
      {"locked colour 0", kHeader + "Field 2x1\nC  1X  0\n", "Bad value in cell 2,1"},
      {"art piece 129", kHeader + "Field 1x2\nC  1\nA129\n", "Bad value in cell 1,2"},
      {"time 0", "Time 0\nColorCount 1\nColors 1\nField 1x1\nC  1\n", "Bad time 0"},
      {"negative time", "Time -5\nColorCount 1\nColors 1\nField 1x1\nC  1\n", "Bad time -5"},
      {"no field", kHeader, "No field"},
      {"colours after the field in a game", "ColorCount 2\nField 1x1\nC  0\nColors 1 2\n", "Bad value in cell 1,1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so the log holds no line from the case before.
    TempDataDir d;
    if (!c.text.empty()) d.Write("m.map", c.text);
    TLevelInfo info;
    // Marks the header and the grid. Many of the bad files begin with a valid header, so these
    // marks show that a refused file hands over nothing, not even the part read before the error.
    info.Width = 5;
    info.Time = 77;
    TNetGrid grid;
    grid.At(1, 1) = TNetCell{CellWall, 3, nullptr, 0, 2, 0};
    EXPECT_FALSE(ReadMapFile("m.map", info, grid, 1, c.randomFill));
    EXPECT_NE(d.Read("Error.log").find(c.log), std::string::npos) << d.Read("Error.log");
    EXPECT_EQ(info.Width, 5);
    EXPECT_EQ(info.Time, 77);
    EXPECT_EQ(info.ColorCount, 0);
    EXPECT_EQ(grid.At(1, 1).Kind, CellWall);
    EXPECT_EQ(grid.At(1, 1).Value, 3);
    EXPECT_EQ(grid.At(1, 2).Kind, CellEmpty);
  }
}

// A short row is named once, however often its level is read (a level start reads it several
// times); the same row of another file is named too.
TEST(LevelMap, ShortRowLeavesVoidCellsAndIsNamedOnce) {
  TempDataDir d;
  const std::string text = kHeader + "Field 3x2\nC  1C  2C  3\nA  4C\n";
  Read r = ReadText(d, text);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.grid.At(1, 2).Kind, CellArt);
  EXPECT_EQ(r.grid.At(2, 2).Kind, CellChip);
  // The second cell has its letter but no number and becomes a chip of value 0; the third has no
  // letter either and becomes void.
  EXPECT_EQ(r.grid.At(2, 2).Value, 0);
  EXPECT_EQ(r.grid.At(3, 2).Kind, CellVoid);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(ReadText(d, text).ok);
  d.Write("n.map", text);
  // The file name counts as well as the row: four reads of m.map give one line, and the first read
  // of n.map adds its own.
  EXPECT_TRUE(ReadMapFile("n.map", r.info, r.grid, 1, true));
  EXPECT_EQ(d.Read("Error.log"),
            "uLevelMap.ReadMapFile: Short field row 2 in \"m.map\"\r\n"
            "uLevelMap.ReadMapFile: Short field row 2 in \"n.map\"\r\n");
}

TEST(StoredCell, ImageLayout) {
  TNetCell cell{CellBonus, -2, FakeFly(0x1234), 2, 0x01020304, 2};
  uint8_t b[24];
  WriteCellImage(cell, b);
  // Six 4-byte fields, lowest byte first: kind, value, fly, highlight, style, lock. The value -2
  // becomes FE FF FF FF and the style 0x01020304 becomes 4, 3, 2, 1. The pointer is stored as
  // zero, as it would mean nothing after loading, and reads back as null.
  const uint8_t want[24] = {5, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 2, 0, 0, 0, 4, 3, 2, 1, 2, 0, 0, 0};
  EXPECT_EQ(0, memcmp(b, want, 24));
  const TNetCell back = ReadCellImage(b);
  EXPECT_EQ(back.Kind, CellBonus);
  EXPECT_EQ(back.Value, -2);
  EXPECT_EQ(back.Fly, nullptr);
  EXPECT_EQ(back.Highlight, 2);
  EXPECT_EQ(back.Style, 0x01020304);
  EXPECT_EQ(back.Lock, 2);

  EXPECT_EQ(CellImageOffset(1, 1), 0);
  EXPECT_EQ(CellImageOffset(1, 2), 24);
  // Cells are stored column by column, 32 rows to a column, whatever the field size. Cell (2, 3)
  // is number 32 + 2 = 34 and starts at byte 816.
  EXPECT_EQ(CellImageOffset(2, 1), 32 * 24);
  EXPECT_EQ(CellImageOffset(32, 32), kGridImageSize - 24);

  TNetGrid grid;
  grid.At(2, 3) = TNetCell{CellChip, 11, FakeFly(8), 1, 6, 1};
  grid.At(32, 1) = TNetCell{CellArt, 128, nullptr, 0, 1, 0};
  TGridImage image;
  GridToImage(grid, image);
  EXPECT_EQ(image[CellImageOffset(2, 3)], CellChip);
  EXPECT_EQ(image[CellImageOffset(2, 3) + 4], 11);
  EXPECT_EQ(image[CellImageOffset(32, 1) + 4], 128);
  TNetGrid back2;
  ASSERT_TRUE(ImageToGrid(image, back2));
  TGridImage again;
  GridToImage(back2, again);
  EXPECT_EQ(image, again);
  EXPECT_EQ(back2.At(2, 3).Fly, nullptr);
}

TEST(StoredCell, ImageWithValuesOutOfRangeIsRefused) {
  struct Case {
    int offset;
    uint8_t byte;
  } cases[] = {{0, 6}, {12, 3}, {20, 3}, {4, 13}, {4, 0}};  // kind, highlight, lock, chip colour 13, colour 0
  for (const Case& c : cases) {
    TNetGrid grid;
    grid.At(4, 4) = TNetCell{CellChip, 2, nullptr, 0, 1, 0};
    TGridImage image;
    GridToImage(grid, image);
    // Patches the lowest byte of one field; its other bytes are zero, so the field takes that
    // value. Colour 0 is refused here, although a text file may hold it for the random fill.
    image[CellImageOffset(4, 4) + c.offset] = c.byte;
    TNetGrid target;
    target.At(1, 1).Kind = CellWall;
    EXPECT_FALSE(ImageToGrid(image, target)) << c.offset;
    // The mark at (1, 1) shows that the target is left as it was when the image is refused.
    EXPECT_EQ(target.At(1, 1).Kind, CellWall);
  }
}

TEST(LevelMap, RandomFillMakesNoLine) {
  TempDataDir d;
  // locked chips keep their colours, even in a line of their own
  const std::string text =
      "Time 100\nColorCount 5\nColors 1 2 3 4 5\nField 8x6\n"
      "C  0C  0C  0C  0C  0C  0C  0C  0\n"
      "C  0x  2C  0C  0C  0A  1C  0C  0\n"
      "C  0C  0C  0C  0W  0C  0C  0C  0\n"
      "C  0C  0X  4C  0C  0C  0-  0C  0\n"
      "C  0C  0C  0C  0C  0C  0C  0C  0\n"
      "X  3X  3X  3C  0C  0B  2C  0C  0\n";
  d.Write("m.map", text);
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    SetRandSeed(seed * 7919u);
    TLevelInfo info;
    TNetGrid grid;
    ASSERT_TRUE(ReadMapFile("m.map", info, grid, 1, true));
    // The second read starts from a grid that is already filled, as it does when a level is read
    // several times, and must avoid lines just as well.
    ASSERT_TRUE(ReadMapFile("m.map", info, grid, 1, true));
    for (int r = 1; r <= 6; ++r)
      for (int c = 1; c <= 8; ++c) {
        const TNetCell& cell = grid.At(c, r);
        int32_t weight = -1;
        if (cell.Kind == CellChip && cell.Lock == 0) {
          EXPECT_GE(cell.Value, 1);
          EXPECT_LE(cell.Value, 5);
          // Filled chips must not be part of a line even beside locked ones: right of the three
          // locked 3s in row 6, cell (4, 6) has to get another colour.
          EXPECT_FALSE(GridHasLine(grid, 8, 6, grid, c, r, weight)) << "seed " << seed << " at " << c << "," << r;
        }
      }
    EXPECT_EQ(grid.At(2, 2).Value, 2);
    EXPECT_EQ(grid.At(1, 6).Value, 3);
    int32_t weight;
    EXPECT_TRUE(GridHasLine(grid, 8, 6, grid, 2, 6, weight));
  }
}

TEST(LevelMap, RandomFillEndsWithTooFewColours) {
  TempDataDir d;
  for (const char* colors : {"Time 100\nColorCount 1\nColors 4\n", "Time 100\nColorCount 2\nColors 4 5\n"}) {
    d.Write("m.map", std::string(colors) + "Field 4x4\n" + std::string(4, ' ') + "C  0C  0C  0\nC  0C  0C  0C  0\n" +
                         "C  0C  0C  0C  0\nC  0C  0C  0C  0\n");
    // With one colour lines cannot be avoided, and with two a cell may have two 4s to its left and
    // two 5s above it, which leaves no free colour. The fill must then settle for a line instead
    // of drawing forever.
    SetRandSeed(99);
    TLevelInfo info;
    TNetGrid grid;
    EXPECT_TRUE(ReadMapFile("m.map", info, grid, 1, true));
    EXPECT_TRUE(ReadMapFile("m.map", info, grid, 1, true));
    for (int r = 1; r <= 4; ++r)
      for (int c = 1; c <= 4; ++c) EXPECT_GE(grid.At(c, r).Value, 4);
  }
}

TEST(LevelMap, RandomColorAvoidsTheExcludedColour) {
  TLevelInfo info;
  info.ColorCount = 3;
  info.Colors = {0, 6, 6, 9};
  SetRandSeed(5);
  bool saw6 = false, saw9 = false;
  for (int i = 0; i < 500; ++i) {
    // Colour 6 fills two of the three entries, so leaving it out must skip both and give 9.
    // Excluding 0 excludes nothing, and both colours turn up within the 500 draws.
    EXPECT_EQ(PickRandomColor(info, 6), 9);
    const int32_t c = PickRandomColor(info, 0);
    saw6 = saw6 || c == 6;
    saw9 = saw9 || c == 9;
  }
  EXPECT_TRUE(saw6 && saw9);
  info.ColorCount = 2;  // one distinct colour: the draw ends with it
  EXPECT_EQ(PickRandomColor(info, 6), 6);
  info.ColorCount = 0;
  EXPECT_EQ(PickRandomColor(info, 0), 0);
}

// A level file that is a FIFO, a folder or far too large is not read, does not block, and is named
// in one log line: the reader's refusal, not a second "File not found" besides.
TEST(LevelMap, ALevelThatIsNotARegularFileOrTooLargeIsNamedOnce) {
  struct Case {
    const char* what;
    std::function<void(const TempDataDir&)> make;
  } cases[] = {
      {"a FIFO", [](const TempDataDir& d) { ::mkfifo((d.Path() + "/m.map").c_str(), 0644); }},
      {"a folder", [](const TempDataDir& d) { d.Write("m.map/inside", "x"); }},
      {"too large", [](const TempDataDir& d) { d.Write("m.map", kHeader + std::string(kTextFileLimit, '1')); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDataDir d;
    // Opening a FIFO for reading normally waits for a writer, so a reader that does not check the
    // file type would hang here.
    c.make(d);
    Read r;
    EXPECT_FALSE(ReadMapFile("m.map", r.info, r.grid, 1, false));
    EXPECT_FALSE(ReadMapFile("m.map", r.info, r.grid, 1, false));
    const std::string log = d.Read("Error.log");
    // Equal first and last positions mean one mention after two reads. An empty log would pass
    // this too, since both searches then return npos, hence the next check.
    EXPECT_EQ(log.find("m.map"), log.rfind("m.map")) << log;
    EXPECT_NE(log.find("m.map"), std::string::npos);
  }
}
