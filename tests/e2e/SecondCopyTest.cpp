// One copy of the game a data folder: a second copy started in the folder of a running one ends at
// once with a box and one log line, and changes nothing of the first's; a copy that was killed
// leaves no lock behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "core/uFolderLock.h"
#include "game/uGameDat.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestWorld.h"

using namespace selv;

namespace {

std::string AppPath() {
  const char* app = std::getenv("SELV_APP");
  return app ? app : std::string(SELV_BUILD_DIR) + "/app/selvanoth";
}

// The sample data with a player on level 1 who has seen every hint.
void WriteFolderWithPlayer(testsupport::TempDataDir& d) {
  e2e::CopySampleData(d.Path());
  std::filesystem::create_directories(d.Path() + "/PlayerData");
  testworld::World::WritePlayer();
  GameDat.Players[1].HintShown.fill(1);
  ASSERT_TRUE(SaveGameDat());
}

std::map<std::string, std::string> Env(const std::string& dir) {
  return {{"SELV_HEADLESS_BOXES", "1"},
          {"SELV_VIEWER_SOCKET", dir + "/no-viewer"},
          {"SELV_SCREEN_SCRIPT", dir + "/input.txt"},
          {"SELV_FRAME_LOG", dir + "/frames.txt"},
          {"SELV_FIRST_SCREEN", "4"},
          {"SELV_RANDOM_SEED", testworld::World::kSeed},
          {"SELV_FIXED_TIME_FACTOR", "1"},
          {"SDL_AUDIODRIVER", "dummy"}};
}

// The probe's wait for the game's present number $1 (the frame log counts by 60).
const char* const kAt =
    "at() { while ! grep -q \"^$1 \" frames.txt 2>/dev/null; do\n"
    "  kill -0 $GAME_PID 2>/dev/null || exit 0; sleep 0.02; done; }\n";

// Every file of the folder with its size, time and checksum, but for the log and the test's own.
const char* const kSnapshot =
    "snap() { find . -type f ! -name Error.log ! -name frames.txt ! -name 'probe-*' -printf '%p %s %T@ ' "
    "-exec md5sum {} \\; | sort; }\n";

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

// The first copy plays level 1; at its 120th present a second copy starts in the same folder and
// X session. The second ends within seconds with status 1, its box and one log line, and leaves
// every other file as it was; the first plays on, and its save at a logout's SIGTERM stands.
TEST(SecondCopy, ASecondCopyInTheSameFolderEndsAndTheFirstPlaysOn) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  testsupport::TempDataDir d;
  WriteFolderWithPlayer(d);
  d.Write("input.txt", "* 0 10 mousemove 700 560\n* 0 10 lbuttondown\n* 0 11 lbuttonup\n");  // skips the intro
  const std::string probe =
      std::string(kAt) + kSnapshot +
      "at 120\n"
      "snap > probe-before.txt\n"
      "s=$(date +%s%N)\n"
      "env -u SELV_FRAME_LOG -u SELV_SCREEN_SCRIPT '" + AppPath() + "' > /dev/null 2> probe-stderr.txt\n"
      "echo $? > probe-status.txt\n"
      "echo $(( ($(date +%s%N) - s) / 1000000 )) > probe-ms.txt\n"
      "snap > probe-after.txt\n"
      "at 240\n"
      "kill -TERM $GAME_PID\n";
  auto r = e2e::RunGame(d.Path(), Env(d.Path()), 300, probe);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0) << "the first copy";

  ASSERT_TRUE(d.Exists("probe-status.txt")) << "the second copy was started";
  EXPECT_EQ(d.Read("probe-status.txt"), "1\n") << "the second copy";
  int ms = -1;
  std::istringstream(d.Read("probe-ms.txt")) >> ms;
  EXPECT_LT(ms, 10000) << "the second copy ended at once";
  EXPECT_NE(d.Read("probe-stderr.txt").find(std::string("[box] Selvanoth: ") + kAlreadyRunningText), std::string::npos)
      << d.Read("probe-stderr.txt");
  EXPECT_NE(d.Read("probe-before.txt"), "");
  EXPECT_EQ(d.Read("probe-after.txt"), d.Read("probe-before.txt")) << "the second copy changed a file";

  const std::string log = d.Read("Error.log");
  EXPECT_EQ(Count(log, "Another copy of the game is running in \"" + d.Path() + "\"; this one ends"), 1) << log;
  EXPECT_EQ(Count(log, "*****\r\n"), 5) << "one start block: the first copy's";
  EXPECT_NE(d.Read("frames.txt").find("\n240 "), std::string::npos) << "the first copy played on";
  TGameDat disk;
  ASSERT_TRUE(ImageToGameDat(d.Read("PlayerData/Game.dat"), disk));
  EXPECT_EQ(disk.Players[1].SavedGame, 1) << "the first copy's running level was saved";
}

// A copy killed (SIGKILL: no clean-up at all) during a level does not refuse the next start.
TEST(SecondCopy, AKilledCopyLeavesNoLockBehind) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  testsupport::TempDataDir d;
  WriteFolderWithPlayer(d);
  d.Write("input.txt", "* 0 10 mousemove 700 560\n* 0 10 lbuttondown\n* 0 11 lbuttonup\n");
  auto r = e2e::RunGame(d.Path(), Env(d.Path()), 120, std::string(kAt) + "at 120\nkill -KILL $GAME_PID\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_NE(r.exitStatus, 0) << "killed";
  EXPECT_TRUE(d.Exists("PlayerData/Game.lock"));

  std::filesystem::remove(d.Path() + "/Error.log");
  std::filesystem::remove(d.Path() + "/frames.txt");
  d.Write("input.txt", "* 0 130 keydown 17\n* 0 130 keydown 88\n");  // Ctrl+X
  r = e2e::RunGame(d.Path(), Env(d.Path()), 120);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_NE(d.Read("frames.txt").find("\n120 "), std::string::npos) << "the next start played";
  EXPECT_EQ(Count(d.Read("Error.log"), "Another copy"), 0) << d.Read("Error.log");
}
