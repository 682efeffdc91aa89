#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "game/uGameDat.h"
#include "render/uTGA.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/support/TestWorld.h"
#include "tests/support/TestSupport.h"

using namespace selv;

namespace {

// A player on level 1 who has seen every hint (no bubble stands between the mouse and the board).
void WriteSeenPlayer() {
  testworld::World::WritePlayer();
  GameDat.Players[1].HintShown.fill(1);
  SaveGameDat();
}

// That player's record holding level 1 stored as it runs once play starts (on the memory device).
bool PlayerWithARunningLevel(TPlayerRec& saved) {
  testworld::World w;
  WriteSeenPlayer();
  w.Start();
  if (!w.RunUntil([&] { return w.InPlay(); }, 1000)) return false;
  CurrentGame->StoreRunningLevel();
  saved = CurPlayer();
  return true;
}

// A copy of the sample data whose Game.dat holds that player as saved.
void WriteDataFolderWithPlayer(testsupport::TempDataDir& d, const TPlayerRec& saved) {
  e2e::CopySampleData(d.Path());
  std::filesystem::create_directories(d.Path() + "/PlayerData");
  WriteSeenPlayer();
  GameDat.Players[1] = saved;
  SaveGameDat();
}

struct Move {
  int32_t x1, y1, x2, y2;
};

// The first swap the board of level 1 offers with the test seed, in window pixels, worked out on
// the memory device with the same data set and seed.
Move FirstMove() {
  testworld::World w;
  WriteSeenPlayer();
  w.Start();
  w.Frame();
  TNet& net = *CurrentGame->Board;
  TNetMove m;
  EXPECT_GT(net.FindMoves(false, m), 0);
  Move mv{};
  testworld::World::CellPixel(net, m.Col1, m.Row1, mv.x1, mv.y1);
  testworld::World::CellPixel(net, m.Col2, m.Row2, mv.x2, mv.y2);
  return mv;
}

std::map<std::string, std::string> Env(const std::string& dir, const std::string& shot) {
  return {{"SELV_HEADLESS_BOXES", "1"},
          {"SELV_VIEWER_SOCKET", dir + "/no-viewer"},
          {"SELV_SCREEN_SCRIPT", dir + "/input.txt"},
          {"SELV_SCREENSHOT", shot},
          {"SELV_FIRST_SCREEN", "4"},
          {"SELV_RANDOM_SEED", testworld::World::kSeed},
          {"SELV_FIXED_TIME_FACTOR", "1"},  // one tick a frame, as the script counts, however busy the machine
          {"SDL_AUDIODRIVER", "dummy"}};
}

std::array<int, 3> Rgb(const TTgaImage& img, int x, int y) {
  uint32_t c = img.At(x, y);
  return {int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)};
}

// Lines of the log that report a failure, but for the glare sheets that the resource builder
// derives (it has not run in these data folders).
std::vector<std::string> ErrorLines(const std::string& log) {
  std::vector<std::string> bad;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line.find("Glares") != std::string::npos) continue;
    for (const char* w : {"rror", "ailed", "not exist", "No window", "Invalid", "damaged"})
      if (line.find(w) != std::string::npos) bad.push_back(line);
  }
  return bad;
}

void KeepShot(const std::string& from, const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(SELV_BUILD_DIR) / "screenshots";
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(from, dir / name, std::filesystem::copy_options::overwrite_existing);
}

// A data folder with that player and an input script: a click skips the intro; the swap: press and
// release on one cell, then on its neighbour; then the quit hot key.
void WriteSwapFolder(testsupport::TempDataDir& d, const Move& mv) {
  e2e::CopySampleData(d.Path());
  std::filesystem::create_directories(d.Path() + "/PlayerData");
  WriteSeenPlayer();
  std::ostringstream script;
  script << "* 0 10 mousemove 700 560\n* 0 10 lbuttondown\n* 0 11 lbuttonup\n"
         << "* 0 40 mousemove " << mv.x1 << " " << mv.y1 << "\n* 0 41 lbuttondown\n* 0 43 lbuttonup\n"
         << "* 0 46 mousemove " << mv.x2 << " " << mv.y2 << "\n* 0 47 lbuttondown\n* 0 49 lbuttonup\n"
         << "* 0 200 keydown 17\n* 0 200 keydown 88\n";
  d.Write("input.txt", script.str());
}

TEST(GameScreenWindow, ASwapByMouseAndTheBoardMidFall) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  const Move mv = FirstMove();
  testsupport::TempDataDir d;
  WriteSwapFolder(d, mv);
  auto r = e2e::RunGame(d.Path(), Env(d.Path(), "80:" + d.Path() + "/shot.tga"), 120);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(ErrorLines(d.Read("Error.log")), std::vector<std::string>{}) << d.Read("Error.log");

  TTgaImage shot;
  LoadTga(d.Path() + "/shot.tga", shot, 1);
  ASSERT_GT(shot.Width, 0);
  KeepShot(d.Path() + "/shot.tga", "game-fall.tga");
  ASSERT_EQ(shot.Width, 800);
  // The left panel, the country picture behind the board, and chips in the bottom row of the board
  // (cells of 40 pixels from (388, 113)).
  auto panel = Rgb(shot, 20, 300);
  EXPECT_NE(panel, (std::array<int, 3>{255, 255, 255}));
  EXPECT_NE(panel, (std::array<int, 3>{0, 0, 0}));
  int chips = 0;
  for (int c = 0; c < 8; ++c) {
    auto px = Rgb(shot, 388 + 40 * c + 20, 113 + 6 * 40 + 20);
    const int hi = std::max({px[0], px[1], px[2]}), lo = std::min({px[0], px[1], px[2]});
    chips += hi - lo > 50;
  }
  EXPECT_GE(chips, 5) << "the bottom row shows coloured chips";
  // The player record: the level was saved as it ran when the program closed.
  TGameDat disk;
  ASSERT_TRUE(ImageToGameDat(d.Read("PlayerData/Game.dat"), disk));
  EXPECT_EQ(disk.Players[1].SavedGame, 1);
  EXPECT_GT(disk.Players[1].Score, 0) << "the swap scored";
}

// A logout, a service stop or Ctrl+C in a terminal, or the X server's end (a session's end can take
// it down before or without the signal): the running level is stored and the program ends at once
// with status 0, as with Ctrl+X. The X server's end is named in one log line.
TEST(GameScreenWindow, EndSignalsOrTheXServersEndDuringALevelEndTheProgramWithTheLevelSaved) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  struct Case {
    const char* signal;
    bool toXServer;  // else to the game
  } cases[] = {{"TERM", false}, {"INT", false}, {"HUP", false}, {"KILL", true}, {"TERM", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.signal) + (c.toXServer ? " to the X server" : " to the game"));
    testsupport::TempDataDir d;
    e2e::CopySampleData(d.Path());
    std::filesystem::create_directories(d.Path() + "/PlayerData");
    WriteSeenPlayer();
    d.Write("input.txt", "* 0 10 mousemove 700 560\n* 0 10 lbuttondown\n* 0 11 lbuttonup\n");  // skips the intro
    const std::string dir = d.Path();
    // The signal after 240 presents; the probe times the process until it has exited.
    const std::string probe =
        "while ! grep -q '^240 ' '" + dir + "/frames.txt' 2>/dev/null; do\n"
        "  kill -0 $GAME_PID 2>/dev/null || exit 0; sleep 0.02; done\n"
        "s=$(date +%s%N); kill -" + c.signal + (c.toXServer ? " $XPID" : " $GAME_PID") + "\n"
        "while [ -e /proc/$GAME_PID ] && ! grep -q ') Z' /proc/$GAME_PID/stat 2>/dev/null; do\n"
        "  [ $(( ($(date +%s%N) - s) / 1000000 )) -gt 5000 ] && break; sleep 0.01; done\n"
        "echo $(( ($(date +%s%N) - s) / 1000000 )) > '" + dir + "/ended-ms.txt'\n";
    auto env = Env(dir, "");
    env["SELV_FRAME_LOG"] = dir + "/frames.txt";
    auto r = e2e::RunGame(dir, env, 120, probe);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitStatus, 0);
    int ms = -1;
    std::istringstream(d.Read("ended-ms.txt")) >> ms;
    EXPECT_GE(ms, 0) << "the signal was sent";
    EXPECT_LT(ms, 2000) << "the program ended within 2 s";
    TGameDat disk;
    ASSERT_TRUE(ImageToGameDat(d.Read("PlayerData/Game.dat"), disk));
    EXPECT_EQ(disk.Players[1].SavedGame, 1) << "the running level was stored";
    const std::string log = d.Read("Error.log");
    EXPECT_EQ(ErrorLines(log), std::vector<std::string>{});
    const std::vector<std::string> lines = e2e::ReadLines(d.Path() + "/Error.log");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("X server") != std::string::npos; }),
              c.toXServer ? 1 : 0)
        << log;
  }
}

// The X server's end while a message box is up (a cursor file missing, in a window): the box is
// shown by a fork of the game, which meets the end as well. Only the game logs and saves, once, and
// ends with status 0. The saves are counted by tracing both processes' renames onto Game.dat.
TEST(GameScreenWindow, TheXServersEndUnderAMessageBoxIsHandledOnceByTheGame) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace to count the saves";
  testsupport::TempDataDir d;
  e2e::CopySampleData(d.Path());
  std::filesystem::create_directories(d.Path() + "/PlayerData");
  WriteSeenPlayer();
  std::filesystem::remove(d.Path() + "/Textures/Cursor_1.xcr");
  const std::string dir = d.Path();
  // The box's process is the game's child; its window is the second one of the game's title.
  const std::string probe =
      "box=''\n"
      "until [ -n \"$box\" ] && [ $(xwininfo -root -tree | grep -c '\"Selvanoth\"') -ge 2 ]; do\n"
      "  kill -0 $GAME_PID 2>/dev/null || exit 0; box=$(pgrep -n -P $GAME_PID); sleep 0.05; done\n"
      "strace -f -qq -e trace=rename,renameat,renameat2 -o '" + dir + "/renames.txt' -p $GAME_PID -p $box 2>/dev/null &\n"
      "traced() { grep -q '^TracerPid:[[:space:]]*[1-9]' /proc/$1/status 2>/dev/null; }\n"
      "n=0; until traced $GAME_PID && traced $box || [ $n -ge 200 ]; do sleep 0.05; n=$((n+1)); done\n"
      "echo $box > '" + dir + "/box.txt'\n"
      "kill -KILL $XPID\n"
      "wait\n";
  auto env = Env(dir, "");
  env["SELV_HEADLESS_BOXES"] = "";
  auto r = e2e::RunGame(dir, env, 120, probe);
  ASSERT_FALSE(r.timedOut);
  ASSERT_TRUE(d.Exists("box.txt")) << "no box came up\n" << d.Read("Error.log");
  EXPECT_EQ(r.exitStatus, 0);
  const std::vector<std::string> lines = e2e::ReadLines(dir + "/Error.log");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("X server") != std::string::npos; }),
            1)
      << d.Read("Error.log");
  int saves = 0;
  for (const std::string& l : e2e::ReadLines(dir + "/renames.txt"))
    saves += l.find("Game.dat\"") != std::string::npos && l.find(") = 0") != std::string::npos;
  EXPECT_EQ(saves, 1) << d.Read("renames.txt");
  TGameDat disk;
  ASSERT_TRUE(ImageToGameDat(d.Read("PlayerData/Game.dat"), disk));
  EXPECT_EQ(disk.Players[1].Name, "Tester");
}

TEST(GameScreenWindow, AResumedLevelWithItsPiecesPlacedEndsOnTheStatisticsPanel) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  TPlayerRec saved;
  ASSERT_TRUE(PlayerWithARunningLevel(saved));
  for (int i = 1; i <= 128; ++i) saved.SliceStates[i] = 1;
  for (TNetCell& c : saved.SavedBoard.Cells)
    if (c.Kind == CellArt) c = TNetCell{CellChip, 9, nullptr, 0, c.Style, 0};
  saved.SavedTime = 265 * 60 * 0.8f;
  testsupport::TempDataDir d;
  WriteDataFolderWithPlayer(d, saved);
  // A click ends the tally early; the panel waits for its Ok; Esc presses it.
  d.Write("input.txt", "* 0 150 mousemove 700 560\n* 0 150 lbuttondown\n* 0 151 lbuttonup\n* 0 400 keydown 27\n* 0 401 keyup 27\n"
          "* 0 450 keydown 17\n* 0 450 keydown 88\n");
  auto r = e2e::RunGame(d.Path(), Env(d.Path(), "360:" + d.Path() + "/stats.tga"), 120);
  // Ok leaves for the gallery; Ctrl+X ends the program there.
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  TTgaImage shot;
  LoadTga(d.Path() + "/stats.tga", shot, 1);
  ASSERT_GT(shot.Width, 0);
  KeepShot(d.Path() + "/stats.tga", "game-stats.tga");
  // The panel's blue in the middle of the block area, the board dimmed around it.
  auto inPanel = Rgb(shot, 560, 200);
  EXPECT_GT(inPanel[2], inPanel[0]) << "the panel is there";
  TGameDat disk;
  ASSERT_TRUE(ImageToGameDat(d.Read("PlayerData/Game.dat"), disk));
  EXPECT_EQ(disk.Players[1].Level, 2) << "Ok booked the win";
  EXPECT_EQ(disk.Players[1].SavedGame, 0);
}

}  // namespace

namespace {

// Level 1 for a new player: a click skips the intro, and the first board check brings the hint
// bubbles; then, in a second run, Esc opens the pause menu over the board.
TEST(GameScreenWindow, AHintBubbleAndThePauseMenuOverTheBoard) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  struct Run {
    const char* script;
    int frame;
    const char* name;
  } runs[] = {
      {"* 0 10 mousemove 700 560\n* 0 10 lbuttondown\n* 0 11 lbuttonup\n* 0 10 mousemove 790 590\n* 0 160 keydown 17\n* 0 160 keydown 88\n",
       120, "game-hint.tga"},
      {"* 0 10 mousemove 700 560\n* 0 10 lbuttondown\n* 0 11 lbuttonup\n* 0 10 mousemove 790 590\n* 0 130 keydown 27\n* 0 131 keyup 27\n"
       "* 0 200 keydown 17\n* 0 200 keydown 88\n",
       180, "game-pause.tga"},
  };
  std::vector<TTgaImage> shots;
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    testsupport::TempDataDir d;
    e2e::CopySampleData(d.Path());
    std::filesystem::create_directories(d.Path() + "/PlayerData");
    testworld::World::WritePlayer();
    d.Write("input.txt", run.script);
    auto r = e2e::RunGame(d.Path(), Env(d.Path(), std::to_string(run.frame) + ":" + d.Path() + "/shot.tga"), 120);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(ErrorLines(d.Read("Error.log")), std::vector<std::string>{}) << d.Read("Error.log");
    TTgaImage shot;
    LoadTga(d.Path() + "/shot.tga", shot, 1);
    ASSERT_EQ(shot.Width, 800);
    KeepShot(d.Path() + "/shot.tga", run.name);
    TGameDat disk;
    ASSERT_TRUE(ImageToGameDat(d.Read("PlayerData/Game.dat"), disk));
    EXPECT_EQ(disk.Players[1].HintShown[0], 1) << "the move hint was shown";
    shots.push_back(shot);
  }
  ASSERT_EQ(shots.size(), 2u);
  // The move hint's bubble left of the board (its text block at about (350, 300)) is there in the
  // first shot and hidden under the pause; the menu's panel is blue.
  EXPECT_NE(Rgb(shots[0], 262, 300), Rgb(shots[1], 262, 300));
  auto panel = Rgb(shots[1], 430, 250);
  EXPECT_GT(panel[2], panel[0]) << "the pause menu's panel";
}

}  // namespace

namespace {

// A player holding a saved running level of level 1 starts the game on a level file that cannot be
// read: the level does not start, the map comes back, and a close leaves Game.dat as it was.
TEST(GameScreenWindow, AnUnreadableLevelFileLeavesThePlayerDataAsItWas) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  TPlayerRec saved;
  ASSERT_TRUE(PlayerWithARunningLevel(saved));
  ASSERT_EQ(saved.SavedGame, 1);
  struct Case {
    const char* name;
    bool crOnly;  // else missing
  } cases[] = {{"CR-only lines", true}, {"missing", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDataDir d;
    WriteDataFolderWithPlayer(d, saved);
    const std::string before = d.Read("PlayerData/Game.dat");
    const std::string map = "Levels/Greece/01.map";
    if (c.crOnly) {
      std::string text = d.Read(map);
      std::erase(text, '\n');
      d.Write(map, text);
    } else {
      std::filesystem::remove(d.Path() + "/" + map);
    }
    // On the map: the record as it stands, then a close answered Yes (Enter) in the exit dialog.
    d.Write("screens.txt", "15 1 10 dat " + d.Path() + "/on-map.dat\n15 1 20 close\n15 1 30 keydown 13\n15 1 31 keyup 13\n");
    auto env = Env(d.Path(), "5:" + d.Path() + "/shot.tga");
    env["SELV_SCREEN_SCRIPT"] = d.Path() + "/screens.txt";
    auto r = e2e::RunGame(d.Path(), env, 90);
    ASSERT_FALSE(r.timedOut) << "the map did not come back, or its close was not taken\n" << d.Read("Error.log");
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_TRUE(d.Exists("on-map.dat")) << "the map did not come back\n" << d.Read("Error.log");
    EXPECT_NE(d.Read("Error.log").find("TW_Game.Create: Level 1 could not be read from"), std::string::npos)
        << d.Read("Error.log");
    EXPECT_TRUE(d.Read("PlayerData/Game.dat") == before) << "Game.dat changed";
  }
}

// The widest title of the sample campaign, Carthage's second level, on the intro of its level.
TEST(GameScreenWindow, TheWidestLevelTitleStaysBesideTheLeftPanel) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  testsupport::TempDataDir d;
  e2e::CopySampleData(d.Path());
  std::filesystem::create_directories(d.Path() + "/PlayerData");
  testworld::World::WritePlayer(45);
  d.Write("input.txt", "* 0 60 keydown 17\n* 0 60 keydown 88\n");
  auto r = e2e::RunGame(d.Path(), Env(d.Path(), "30:" + d.Path() + "/shot.tga"), 120);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  e2e::Shot shot(d.Path() + "/shot.tga");
  ASSERT_EQ(shot.img.Width, 800);
  KeepShot(d.Path() + "/shot.tga", "game-title.tga");
  // The title's letters: bright pixels over the dimmed board in the title row, none at the right
  // edge; the dimmed left panel holds nothing as bright.
  auto bright = [](const std::array<int, 3>& c) { return c[0] > 230 && c[1] > 200; };
  EXPECT_GT(shot.Count(298, 799, 280, 300, bright), 200);
  EXPECT_EQ(shot.Count(792, 799, 270, 330, bright), 0);
}

}  // namespace

// The game screen drawn only where each frame changes shows, frame by frame, what it shows drawn
// whole: the same swap, shots before it, during the fall and after it, compared byte for byte.
TEST(GameScreenWindow, FramesDrawnWhereTheyChangedShowWhatWholeFramesShow) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  const Move mv = FirstMove();
  const int frames[] = {30, 60, 80, 150};
  std::vector<TTgaImage> shots[2];
  for (int whole = 0; whole < 2; ++whole) {
    testsupport::TempDataDir d;
    WriteSwapFolder(d, mv);
    std::string list;
    for (int f : frames) list += (list.empty() ? "" : ",") + std::to_string(f) + ":" + d.Path() + "/f" + std::to_string(f) + ".tga";
    auto env = Env(d.Path(), list);
    if (whole) env["SELV_GL_WHOLE_FRAMES"] = "1";
    auto r = e2e::RunGame(d.Path(), env, 120);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitStatus, 0);
    for (int f : frames) {
      TTgaImage img;
      LoadTga(d.Path() + "/f" + std::to_string(f) + ".tga", img, 1);
      ASSERT_EQ(img.Width, 800) << "frame " << f;
      shots[whole].push_back(img);
    }
  }
  for (size_t i = 0; i < std::size(frames); ++i) {
    int differing = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) differing += shots[0][i].At(x, y) != shots[1][i].At(x, y);
    EXPECT_EQ(differing, 0) << "frame " << frames[i];
  }
  // The shots differ from each other: the board moved between them.
  int moved = 0;
  for (int y = 100; y < 400; ++y)
    for (int x = 380; x < 710; ++x) moved += shots[0][1].At(x, y) != shots[0][2].At(x, y);
  EXPECT_GT(moved, 1000);
}
