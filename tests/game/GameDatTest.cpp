/*
 * Checks how the player data travels between the TGameDat record, its 100032-byte image and
 * Game.dat on disk. Populated builds a record and, independently, the bytes expected for it, and
 * most tests start from that pair: they compare it, damage it or save it. The disk tests work in a
 * temporary data folder on the global GameDat, which LoadGameDat fills and SaveGameDat writes, and
 * they read the file, its backups and Error.log afterwards. Loading comes before saving in several
 * of them because a load also decides whether the next save may replace the file and whether a
 * failure is shown to the player again.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <regex>
#include <vector>

#include "core/uLanguage.h"
#include "core/uOptions.h"
#include "core/uPaths.h"
#include "game/uGameDat.h"
#include "platform/win/Sys.h"
#include "tests/support/TestSupport.h"

using namespace selv;
using testsupport::FileSizeLimit;
using testsupport::TempDataDir;

namespace {

// The temporary files a save left in PlayerData.
int Temporaries(const TempDataDir& dir) {
  int n = 0;
  std::error_code ec;
  // With the error code, a PlayerData that is absent or is a plain file gives an empty range
  // instead of an exception, so the count is 0.
  for (const auto& e : std::filesystem::directory_iterator(dir.Path() + "/PlayerData", ec))
    n += e.path().extension() == ".tmp";
  return n;
}

// A save's temporary file has a name of its own: its random part as XXXXXX.
std::string SameTemporaryNames(const std::string& log) {
  // Turns an ending such as ".a1B2c3.tmp" into ".XXXXXX.tmp", so that whole log texts can be
  // compared although the name differs at each save.
  return std::regex_replace(log, std::regex(R"(\.[A-Za-z0-9]{6}\.tmp)"), ".XXXXXX.tmp");
}

// Answers each message box with Ok while it lives, so that a refused file or a failed save cannot
// stop the test waiting for a click. The destructor takes the hook out again, since it is shared
// by the whole process.
struct QuietBoxes {
  QuietBoxes() {
    plat::SetMessageBoxHook([](const std::string&, const std::string&, plat::BoxIcon) { return plat::BoxAnswer::Ok; });
  }
  ~QuietBoxes() { plat::SetMessageBoxHook(nullptr); }
};

void Put8(std::string& b, size_t off, uint8_t v) { b[off] = static_cast<char>(v); }
// Writes the lowest byte first whatever the host's own order: 250000, which is 0x0003D090, becomes
// 90 D0 03 00.
void Put32(std::string& b, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<char>(v >> (8 * i));
}
void PutF(std::string& b, size_t off, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  Put32(b, off, u);
}
uint32_t Get32(const std::string& b, size_t off) {
  uint32_t u = 0;
  // The step through uint8_t keeps bytes from 0x80 up from being sign-extended where char is
  // signed, which would set all the higher bits of the result.
  for (int i = 0; i < 4; ++i) u |= uint32_t(uint8_t(b[off + i])) << (8 * i);
  return u;
}
// Player records count from 1 and take 0x6178 bytes each. Four of them from 0x18 end at 0x185F8,
// exactly where the score rows of H begin; ten rows of 20 bytes then end at 100032.
size_t P(int k) { return 0x18 + size_t(k - 1) * 0x6178; }
size_t H(int i) { return 0x185F8 + size_t(i - 1) * 20; }

// A record with a distinct value in every field, and the file image built by hand from the offsets.
void Populated(TGameDat& d, std::string& e) {
  d = TGameDat{};
  // The image starts as zeros, so fields left at zero, such as ShowHelp here and the Fly field of
  // a cell, need no write of their own, and stray bytes in a gap would show up in the comparison.
  e.assign(100032, '\0');
  d.SoundVolume = 0.5f, PutF(e, 0x04, 0.5f);
  d.MusicVolume = 0.25f, PutF(e, 0x08, 0.25f);
  d.FullScreen = 1, Put8(e, 0x0C, 1);
  d.ShowHelp = 0;
  d.DragNDrop = 1, Put8(e, 0x0E, 1);
  d.PlayerCount = 3, Put32(e, 0x10, 3);
  d.CurrentPlayer = 2, Put32(e, 0x14, 2);
  for (int k = 1; k <= 4; ++k) {
    TPlayerRec& p = d.Players[k];
    const size_t b = P(k);
    // The base keeps the players' numbers apart, so a record written to the wrong place is
    // noticed: Score is the fourth entry below, which makes it 2004 for player 2 and 4004 for
    // player 4.
    const int32_t m = 1000 * k;
    p.Name = "Player" + std::to_string(k);
    // A name is stored as a length byte followed by its characters; "Player" and one digit make 7.
    Put8(e, b, 7);
    std::memcpy(&e[b + 1], p.Name.data(), 7);
    int32_t* ints[] = {&p.Level, &p.Lives, &p.StartLives, &p.Score, &p.StartScore};
    for (int i = 0; i < 5; ++i) *ints[i] = m + i + 1, Put32(e, b + 0x0C + 4 * i, m + i + 1);
    for (int j = 1; j <= 12; ++j) {
      p.Bonuses[j] = m + 20 + j, Put32(e, b + 0x20 + 4 * (j - 1), m + 20 + j);
      // Negative values check that the sign survives the trip through the unsigned bytes.
      p.StartBonuses[j] = -(m + j), Put32(e, b + 0x50 + 4 * (j - 1), uint32_t(-(m + j)));
    }
    p.SavedTime = 123.5f * k, PutF(e, b + 0x80, 123.5f * k);
    p.SavedXX[1] = {2, 10.25f}, Put32(e, b + 0x84, 2), PutF(e, b + 0x88, 10.25f);
    p.SavedXX[2] = {3, 20.5f}, Put32(e, b + 0x8C, 3), PutF(e, b + 0x90, 20.5f);
    int32_t* level[] = {&p.LevelChips, &p.LevelChains, &p.LevelMaxChain, &p.CurrentChain, &p.LevelSlices, &p.LevelBonuses};
    for (int i = 0; i < 6; ++i) *level[i] = m + 40 + i, Put32(e, b + 0xA4 + 4 * i, m + 40 + i);
    p.SavedGame = 1, Put8(e, b + 0xBC, 1);
    // Cell (3, 5): a locked chip; cell (32, 32): the last cell of the grid.
    TNetCell& c = p.SavedBoard.At(3, 5);
    c.Kind = CellChip, c.Value = 7, c.Highlight = 2, c.Style = 4, c.Lock = 2;
    // Cells are 24 bytes and lie with the second index running fastest. Cell (3, 5) is number 2 *
    // 32 + 4 = 68, so it starts 1632 bytes into the board.
    size_t co = b + 0xC0 + ((3 - 1) * 32 + (5 - 1)) * 24;
    Put8(e, co, 2), Put32(e, co + 4, 7), Put8(e, co + 12, 2), Put32(e, co + 16, 4), Put32(e, co + 20, 2);
    p.SavedBoard.At(32, 32).Kind = CellWall;
    // The last cell is number 1023 and ends at 0x60C0 within the record, where the slice states
    // start, so a wrong cell size or grid size would collide with them.
    Put8(e, b + 0xC0 + (31 * 32 + 31) * 24, 3);
    p.SliceStates[1] = 1, Put8(e, b + 0x60C0, 1);
    p.SliceStates[128] = 5, Put8(e, b + 0x60C0 + 127, 5);
    p.HintShown[0] = 1, Put8(e, b + 0x6140, 1);
    // Hints count from 0 while slice states count from 1, so index 22 is the byte at 0x6140 + 22
    // here, but slice 128 is the byte at 0x60C0 + 127.
    p.HintShown[22] = 9, Put8(e, b + 0x6140 + 22, 9);
    int32_t* totals[] = {&p.TotalChips, &p.TotalChains, &p.TotalBonuses, &p.TotalSlices, &p.BestChain, &p.TotalTime, &p.TotalLives};
    for (int i = 0; i < 7; ++i) *totals[i] = m + 60 + i, Put32(e, b + 0x6158 + 4 * i, m + 60 + i);
    p.ShowHelp = 1, Put8(e, b + 0x6174, 1);
    p.DragNDrop = 1, Put8(e, b + 0x6175, 1);
  }
  for (int i = 1; i <= 10; ++i) {
    // The scores fall from 999999 in row 1 to 999990 in row 10, which keeps the table in order;
    // later tests recognise a loaded file by that 999999.
    d.HiScores[i] = {"Hi" + std::to_string(i), i + 60, 1000000 - i};
    std::string n = d.HiScores[i].Name;
    Put8(e, H(i), uint8_t(n.size()));
    std::memcpy(&e[H(i) + 1], n.data(), n.size());
    Put32(e, H(i) + 12, i + 60);
    Put32(e, H(i) + 16, 1000000 - i);
  }
}

}  // namespace

TEST(GameDat, ImageMatchesTheOffsetsByteForByte) {
  TGameDat d;
  std::string expect;
  Populated(d, expect);
  std::string image = GameDatToImage(d);
  ASSERT_EQ(image.size(), 100032u);
  // Comparing byte by byte makes a failure name the first wrong offset, which leads straight to
  // the field in Populated.
  for (size_t i = 0; i < image.size(); ++i) ASSERT_EQ(uint8_t(image[i]), uint8_t(expect[i])) << "offset 0x" << std::hex << i;

  TGameDat back;
  ASSERT_TRUE(ImageToGameDat(expect, back));
  // Turning the loaded record back into an image checks all stored fields at once; the lines after
  // it look at a few directly.
  EXPECT_EQ(GameDatToImage(back), expect);
  EXPECT_EQ(back.Players[2].SavedBoard.At(3, 5).Lock, 2);
  EXPECT_EQ(back.Players[2].SavedBoard.At(3, 5).Fly, nullptr);
  EXPECT_EQ(back.Players[4].Name, "Player4");
}

TEST(GameDat, DefaultsAndTheirImage) {
  QuietBoxes q;
  TempDataDir dir;
  dir.Write("Texts/Language.txt", "Eng\n");
  dir.Write("Texts/TextResourses.txt", "$$>TEXT_Nobody\nEng: \"Nobody at all here\"\n$$<\n");
  // The text files have to be there before TLang is made, and TLang before the load, because the
  // default score names come from TEXT_Nobody. They are cut to 11 characters: "Nobody at all here"
  // becomes "Nobody at a".
  auto lang = std::make_unique<TLang>();
  LoadGameDat();  // no file
  EXPECT_EQ(GameDat.SoundVolume, 0.75f);
  EXPECT_EQ(GameDat.PlayerCount, 0);
  EXPECT_EQ(GameDat.CurrentPlayer, 0);
  EXPECT_EQ(GameDat.HiScores[1].Name, "Nobody at a");
  std::string img = GameDatToImage(GameDat);
  // The explicit length is needed because the text contains zero bytes and would otherwise end at
  // the first one. The bytes 00 00 40 3F are 0.75f, once for each volume.
  EXPECT_EQ(img.substr(0, 0x18), std::string("\0\0\0\0\0\0\x40\x3F\0\0\x40\x3F\x01\x01\0\0\0\0\0\0\0\0\0\0", 0x18));
  const int32_t scores[] = {250000, 200000, 150000, 120000, 100000, 80000, 60000, 40000, 20000, 10000};
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(img.substr(H(i), 12), std::string("\x0BNobody at a", 12)) << i;
    EXPECT_EQ(Get32(img, H(i) + 12), 0u);
    EXPECT_EQ(Get32(img, H(i) + 16), uint32_t(scores[i - 1]));
  }
  EXPECT_EQ(img.substr(H(1) + 16, 4), std::string("\x90\xD0\x03\x00", 4));
  // Players and everything between are zero.
  EXPECT_EQ(img.find_first_not_of('\0', 0x18), H(1));
  // A file that does not exist is an ordinary first start and is not logged, unlike an empty or
  // short one.
  EXPECT_FALSE(dir.Exists("Error.log"));
}

TEST(GameDat, LoadByFileSize) {
  QuietBoxes q;
  TempDataDir dir;
  TGameDat src;
  std::string image;
  Populated(src, image);
  struct Case {
    size_t size;
    bool loads;
  } cases[] = {{100031, false}, {100032, true}, {100033, true}, {0, false}, {1, false}, {50000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::string file = image;
    // Shorter sizes cut the image and 100033 adds one byte of 0x55. Only a file below 100032 bytes
    // is refused; the extra byte at the end is ignored.
    file.resize(c.size, '\x55');
    dir.Write("PlayerData/Game.dat", file);
    std::filesystem::remove(dir.Path() + "/Error.log");
    // Without this the first backup name would still be taken by the previous case, and the file
    // would move to another name than the one checked below.
    std::filesystem::remove(dir.Path() + "/PlayerData/Game.dat.bad");
    LoadGameDat();
    EXPECT_EQ(GameDat.PlayerCount, c.loads ? 3 : 0);
    EXPECT_EQ(GameDat.HiScores[1].Score, c.loads ? 999999 : 250000);
    std::string log = dir.Exists("Error.log") ? dir.Read("Error.log") : "";
    if (c.loads) {
      // A file that loads stays where it is; loading never writes.
      EXPECT_EQ(dir.Read("PlayerData/Game.dat"), file);
      EXPECT_EQ(log, "");
    } else {
      // A refused file is moved aside whole before anything can replace it.
      EXPECT_FALSE(dir.Exists("PlayerData/Game.dat"));
      EXPECT_EQ(dir.Read("PlayerData/Game.dat.bad"), file);
      EXPECT_EQ(log, "uGameDat.LoadGameDat: Bad data file, defaults used \"" + GameDatFile + "\"\r\n" +
                         "uGameDat.LoadGameDat: The refused file is kept as \"" + GameDatFile + ".bad\"\r\n");
    }
  }
}

// Every refused file gets a name of its own; the defaults saved at exit never replace one.
TEST(GameDat, RefusedFilesAreKeptNeverOverAnEarlierBackup) {
  QuietBoxes q;
  TempDataDir dir;
  DefaultGameDat();
  const std::string names[] = {"Game.dat.bad", "Game.dat.bad2", "Game.dat.bad3"};
  // Each round refuses a short file, moves it aside and saves a full one in its place. The backup
  // names go from .bad straight to .bad2, with no .bad1.
  for (int i = 0; i < 3; ++i) {
    dir.Write("PlayerData/Game.dat", "short " + std::to_string(i));
    LoadGameDat();
    ASSERT_TRUE(SaveGameDat());
    EXPECT_EQ(dir.Read("PlayerData/Game.dat").size(), 100032u);
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dir.Read("PlayerData/" + names[i]), "short " + std::to_string(i));
  const std::string log = dir.Read("Error.log");
  EXPECT_NE(log.find("The refused file is kept as \"" + GameDatFile + ".bad3\""), std::string::npos);

  // A refused file that cannot be moved aside (here every backup name is taken) is never overwritten.
  for (int n = 4; n <= 999; ++n) dir.Write("PlayerData/Game.dat.bad" + std::to_string(n), "");
  dir.Write("PlayerData/Game.dat", "short again");
  // This load refuses the file but finds no free name among .bad to .bad999. The save after it
  // must then return false, as writing would destroy the only copy of what the player had.
  LoadGameDat();
  EXPECT_FALSE(SaveGameDat());
  EXPECT_EQ(dir.Read("PlayerData/Game.dat"), "short again");
  EXPECT_NE(dir.Read("Error.log").find("The refused file cannot be moved aside and will not be overwritten \"" +
                                       GameDatFile + "\""),
            std::string::npos);
  // The gap is in the middle of the names, so the search has to find any free one and not merely
  // go on after the highest.
  std::filesystem::remove(dir.Path() + "/PlayerData/Game.dat.bad500");
  LoadGameDat();  // a name is free again: the file moves and saving goes on
  EXPECT_EQ(dir.Read("PlayerData/Game.dat.bad500"), "short again");
  EXPECT_TRUE(SaveGameDat());
}

TEST(GameDat, LoadBringsValuesIntoRange) {
  TGameDat src;
  std::string image;
  Populated(src, image);
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    std::function<void(const TGameDat&)> check;
  } cases[] = {
      {"player count 9, current player 7",
       [](std::string& b) { Put32(b, 0x10, 9), Put32(b, 0x14, 7); },
       [](const TGameDat& d) {
         // The two numbers are repaired differently: a count of 9 is lowered to the maximum of 4,
         // but a current player of 7 becomes 0, no player, rather than somebody else's record.
         EXPECT_EQ(d.PlayerCount, 4);
         EXPECT_EQ(d.CurrentPlayer, 0);
       }},
      {"negative counts", [](std::string& b) { Put32(b, 0x10, uint32_t(-1)), Put32(b, 0x14, uint32_t(-2)); },
       [](const TGameDat& d) {
         EXPECT_EQ(d.PlayerCount, 0);
         EXPECT_EQ(d.CurrentPlayer, 0);
       }},
      {"name length 200", [](std::string& b) { Put8(b, P(1), 200), Put8(b, H(3), 200); },
       [](const TGameDat& d) {
         EXPECT_EQ(d.Players[1].Name.size(), 11u);
         EXPECT_EQ(d.HiScores[3].Name.size(), 11u);
       }},
      {"volumes out of range", [](std::string& b) { PutF(b, 0x04, std::nanf("")), PutF(b, 0x08, 7.0f); },
       [](const TGameDat& d) {
         // NaN cannot be brought to either end of the range, so it gives the default 0.75, while
         // 7.0 is lowered to 1.0.
         EXPECT_EQ(d.SoundVolume, 0.75f);
         EXPECT_EQ(d.MusicVolume, 1.0f);
       }},
      {"saved board cell of kind 9 drops the saved level",
       [](std::string& b) { Put8(b, P(2) + 0xC0 + 24 * 40, 9); },
       [](const TGameDat& d) {
         // The damaged cell is number 40, which is (2, 9), yet the check looks at the intact cell
         // (3, 5): one bad cell empties that player's whole board. Player 1 keeps the saved level.
         EXPECT_EQ(d.Players[2].SavedGame, 0);
         EXPECT_EQ(d.Players[2].SavedBoard.At(3, 5).Kind, CellEmpty);
         EXPECT_EQ(d.Players[1].SavedGame, 1);
         EXPECT_EQ(d.Players[1].SavedBoard.At(3, 5).Value, 7);
       }},
      {"a Fly field is never taken", [](std::string& b) { Put32(b, P(1) + 0xC0 + ((3 - 1) * 32 + 4) * 24 + 8, 0xDEADBEEF); },
       [](const TGameDat& d) { EXPECT_EQ(d.Players[1].SavedBoard.At(3, 5).Fly, nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string b = image;
    c.damage(b);
    TGameDat d;
    // An image of the right size is accepted even with bad values in it; they are repaired one by
    // one, so a single bad field does not cost the player the whole file.
    ASSERT_TRUE(ImageToGameDat(b, d));
    c.check(d);
  }
}

TEST(GameDat, SaveReplacesTheFileWholeOrNotAtAll) {
  QuietBoxes q;
  TempDataDir dir;
  std::string image;
  Populated(GameDat, image);
  ASSERT_TRUE(SaveGameDat());  // creates the folder
  EXPECT_EQ(dir.Read("PlayerData/Game.dat"), image);
  EXPECT_EQ(Temporaries(dir), 0);

  // A save that cannot write its temporary file leaves the old file intact and says so.
  GameDat.Players[1].Score = 5;
  {
    // 64 KiB is 65536 bytes, less than the 100032 of an image, so the write fails part way
    // through. The block ends the limit before the later save, which has to succeed.
    FileSizeLimit limit(64 << 10);
    EXPECT_FALSE(SaveGameDat());
  }
  EXPECT_EQ(dir.Read("PlayerData/Game.dat"), image);
  EXPECT_EQ(SameTemporaryNames(dir.Read("Error.log")),
            "uGameDat.SaveGameDat: Cann't save data\r\nuGameDat.SaveGameDat: cannot write \"" + ResolvePath(GameDatFile) +
                ".XXXXXX.tmp\": File too large\r\n");
  EXPECT_EQ(Temporaries(dir), 0);

  // A bad file is moved aside at load; the next save writes a new one.
  dir.Write("PlayerData/Game.dat", "short");
  LoadGameDat();
  EXPECT_EQ(dir.Read("PlayerData/Game.dat.bad"), "short");
  ASSERT_TRUE(SaveGameDat());
  EXPECT_EQ(dir.Read("PlayerData/Game.dat").size(), 100032u);
}

TEST(GameDat, AFailedSaveNamesTheFileAndTheReasonAndTellsThePlayerOnce) {
  namespace fs = std::filesystem;
  const struct {
    const char* what;
    std::function<void(const TempDataDir&)> damage;
    // The reason holds %s where the path goes. A failed write names the temporary file, as that is
    // the one being written; the other failures name Game.dat.
    std::string file, reason;  // the file relative to the data folder, the system's reason
    bool sizeLimit = false;    // the saves run with a file size limit below Game.dat's size
  } cases[] = {
      {"a directory in the way", [](const TempDataDir& d) { fs::create_directories(d.Path() + "/PlayerData/Game.dat"); },
       "PlayerData/Game.dat", "cannot replace \"%s\": Is a directory"},
      {"a file where the folder should be", [](const TempDataDir& d) { d.Write("PlayerData", "x"); },
       "PlayerData/Game.dat", "cannot create a temporary file for \"%s\": Not a directory"},
      {"a write that fails", [](const TempDataDir& d) { fs::create_directories(d.Path() + "/PlayerData"); },
       "PlayerData/Game.dat.XXXXXX.tmp", "cannot write \"%s\": File too large", true},
      {"a read-only folder",
       [](const TempDataDir& d) {
         fs::create_directory(d.Path() + "/PlayerData");
         fs::permissions(d.Path() + "/PlayerData", fs::perms::owner_read | fs::perms::owner_exec);
       },
       "PlayerData/Game.dat", "cannot create a temporary file for \"%s\": Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "a read-only folder" && ::geteuid() == 0) continue;  // root writes anyway
    std::vector<std::string> boxes;
    plat::SetMessageBoxHook([&](const std::string&, const std::string& text, plat::BoxIcon) {
      if (text.find("ReceiveMessage") == std::string::npos) boxes.push_back(text);  // not the debug viewer's
      return plat::BoxAnswer::Ok;
    });
    TempDataDir dir;
    // Besides loading defaults from the empty folder, this starts a new run as far as the message
    // box is concerned; otherwise the box shown in the previous case would suppress this one.
    LoadGameDat();
    std::optional<FileSizeLimit> limit;
    if (c.sizeLimit) limit.emplace(64 << 10);
    for (int save = 0; save < 2; ++save) {
      // The obstacle is put up again before each save so that it is surely there; doing so twice
      // does no harm, as existing folders are accepted and the file is written with the same
      // content.
      c.damage(dir);
      EXPECT_FALSE(SaveGameDat());
    }
    const std::string real = dir.Path() + "/" + c.file;
    std::string reason = c.reason;
    reason.replace(reason.find("%s"), 2, real);
    // Both failures are logged in full although the box appears only once, so the log still tells
    // how often saving failed.
    const std::string twice = "uGameDat.SaveGameDat: Cann't save data\r\nuGameDat.SaveGameDat: " + reason + "\r\n";
    EXPECT_EQ(SameTemporaryNames(dir.Read("Error.log")), twice + twice);
    EXPECT_EQ(boxes, std::vector<std::string>{"Your progress could not be saved."}) << "once a run";
    LoadGameDat();  // the next run tells again
    c.damage(dir);
    EXPECT_FALSE(SaveGameDat());
    limit.reset();
    EXPECT_EQ(Temporaries(dir), 0) << "a failed save removes its temporary file";
    EXPECT_EQ(boxes.size(), 2u);
    // Write permission is given back so that the temporary folder can be cleared away after the
    // read-only case.
    fs::permissions(dir.Path() + "/PlayerData", fs::perms::owner_all, fs::perm_options::add);
    plat::SetMessageBoxHook(nullptr);
  }
}

// A process saving in a loop is killed at 1,000 random points: Game.dat is always one whole image.
TEST(GameDat, KilledDuringSavesLeavesAWholeFile) {
  QuietBoxes q;
  TempDataDir dir;
  std::string image;
  Populated(GameDat, image);
  // The two records differ only in one score, so either image is a valid result after a kill, and
  // a mixture of old and new or a short file matches neither.
  TGameDat other = GameDat;
  other.Players[1].Score = 77;
  const std::string otherImage = GameDatToImage(other);
  const TGameDat first = GameDat;
  ASSERT_TRUE(SaveGameDat());
  uint32_t seed = 12345;
  int midWrite = 0;  // kills that left a temporary file: the save was cut short
  for (int i = 0; i < 1000; ++i) {
    // The child tells when its first save is done, so that a slow fork (a sanitizer build) never
    // uses up the wait before the saves begin.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      // The child never leaves this loop, so it cannot return into the test framework; only the
      // SIGKILL below ends it. It alternates between the two records, starting with the first.
      for (uint32_t n = 0;; ++n) {
        GameDat = (n & 1) ? other : first;
        SaveGameDat();
        if (n == 0) {
          const char byte = 1;
          (void)!::write(ready[1], &byte, 1);
          ::close(ready[1]);
        }
      }
    }
    ::close(ready[1]);
    char byte = 0;
    // This waits for the child's first save. As the parent has closed its own writing end, a child
    // that died early would give 0 here instead of blocking for ever.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    // The seed is fixed, so the waits are the same in each run. The unsigned product wraps around
    // harmlessly, and the shift skips the low bits, which vary least in such a generator. The wait
    // is 200 to 3199 microseconds.
    seed = seed * 1664525u + 1013904223u;
    ::usleep(200 + (seed >> 8) % 3000);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The child has been waited for by now, so nothing is still writing while the file is read.
    const std::string now = dir.Read("PlayerData/Game.dat");
    ASSERT_TRUE(now == image || now == otherImage) << "after kill " << i << ": " << now.size() << " bytes";
    // A save cut short leaves its temporary file, of a name of its own: counted and cleared.
    for (const auto& e : std::filesystem::directory_iterator(dir.Path() + "/PlayerData"))
      if (e.path().extension() == ".tmp") midWrite += std::filesystem::remove(e.path());
  }
  // If no kill had landed inside a save, the checks above would have shown nothing about
  // interrupted writes.
  EXPECT_GT(midWrite, 0);
  RecordProperty("KillsDuringAWrite", midWrite);
}

TEST(GameDat, AddHiScoreTable) {
  struct Case {
    int32_t score;
    int32_t row;
    std::vector<int32_t> scores;  // rows 1..10 afterwards
  } cases[] = {
      {150000, 4, {250000, 200000, 150000, 150000, 120000, 100000, 80000, 60000, 40000, 20000}},
      {5000, 10, {250000, 200000, 150000, 120000, 100000, 80000, 60000, 40000, 20000, 5000}},
      {250001, 1, {250001, 250000, 200000, 150000, 120000, 100000, 80000, 60000, 40000, 20000}},
      {10000, 10, {250000, 200000, 150000, 120000, 100000, 80000, 60000, 40000, 20000, 10000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    DefaultGameDat();
    GameDat.HiScores[10].Name = "old";
    // A tie goes below the score already there: 150000 meets an equal score in row 3 and takes row
    // 4. A score lower than all others, such as 5000, still takes row 10. The name is cut to 11
    // characters.
    EXPECT_EQ(AddHiScore("A name of 14ch", 33, c.score), c.row);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(GameDat.HiScores[i].Score, c.scores[i - 1]) << i;
    EXPECT_EQ(GameDat.HiScores[c.row].Name, "A name of 1");
    EXPECT_EQ(GameDat.HiScores[c.row].Level, 33);
  }
  EXPECT_NE(GameDat.HiScores[10].Name, "old");  // the old last row always drops out
}

TEST(GameDat, ResetRestartAndCurrentPlayer) {
  TGameDat src;
  std::string image;
  Populated(src, image);
  GameDat = src;
  GameDat.Players[2].Name = "Twelve chars";
  // Restarting clears the player's progress, totals and board and gives 3 lives, but keeps the
  // name, cut to 11 characters, and the hints already shown. ResetPlayer below clears those two as
  // well.
  RestartPlayer(2);
  const TPlayerRec& p = GameDat.Players[2];
  EXPECT_EQ(p.Name, "Twelve char");
  EXPECT_EQ(p.HintShown[0], 1);
  EXPECT_EQ(p.HintShown[22], 9);
  EXPECT_EQ(p.Lives, 3);
  EXPECT_EQ(p.ShowHelp, 1);
  EXPECT_EQ(p.DragNDrop, 0);
  EXPECT_EQ(p.Level, 0);
  EXPECT_EQ(p.Score, 0);
  EXPECT_EQ(p.SavedGame, 0);
  EXPECT_EQ(p.TotalChips, 0);
  EXPECT_EQ(p.Bonuses[3], 0);
  EXPECT_EQ(p.SavedBoard.At(3, 5).Kind, CellEmpty);

  ResetPlayer(3);
  EXPECT_EQ(GameDat.Players[3].Name, "");
  EXPECT_EQ(GameDat.Players[3].HintShown[0], 0);
  EXPECT_EQ(GameDat.Players[3].Lives, 3);
  ResetPlayer(0), ResetPlayer(5), RestartPlayer(-1);  // no player: nothing happens
  // Player 4 still has the 4004 from Populated, so the calls with 0, 5 and -1 did not spill into a
  // neighbouring record.
  EXPECT_EQ(GameDat.Players[4].Score, 4004);

  GameDat.CurrentPlayer = 4;
  EXPECT_EQ(&CurPlayer(), &GameDat.Players[4]);
  GameDat.CurrentPlayer = 0;
  // With no current player CurPlayer() still returns a record that can be written to, so callers
  // need no check. Equal images before and after show that such writes never reach the file.
  std::string before = GameDatToImage(GameDat);
  CurPlayer().Score = 77;  // the spare record, never saved
  EXPECT_EQ(GameDatToImage(GameDat), before);
  for (int k = 1; k <= 4; ++k) EXPECT_NE(GameDat.Players[k].Score, 77);
}
