// One copy of the game a data folder: a second copy started in the folder of a running one ends at
// once with a box and one log line, and changes nothing of the first's, whatever stands in place of
// the lock file; a copy that was killed leaves no lock and no temporary file of a save behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>

#include "core/uFolderLock.h"
#include "game/uGameDat.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestWorld.h"

using namespace selv;

namespace {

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

// Every file of the folder with its size, time and checksum, but for the log and the test's own.
const char* const kSnapshot =
    "snap() { find . -type f ! -name Error.log ! -name frames.txt ! -name 'probe-*' -printf '%p %s %T@ ' "
    "-exec md5sum {} \\; | sort; }\n";

// A script that starts the game as a user who may not write a read-only folder: root keeps its user
// id and files but gives up the rights that pass over file modes. Anyone else has none of those.
std::string WriteReadOnlyStarter(const testsupport::TempDataDir& d) {
  const std::string run = ::geteuid() == 0 ? "exec setpriv --bounding-set=-dac_override,-dac_read_search,-fowner -- '"
                                           : "exec '";
  d.Write("read-only-user.sh", "#!/bin/sh\n" + run + e2e::AppPath() + "' \"$@\"\n");
  ::chmod((d.Path() + "/read-only-user.sh").c_str(), 0755);
  return d.Path() + "/read-only-user.sh";
}

// SELV_APP for the life of the object: the program RunGame starts.
struct AppOverride {
  explicit AppOverride(const std::string& app) { ::setenv("SELV_APP", app.c_str(), 1); }
  ~AppOverride() { testsupport::RestoreEnv("SELV_APP"); }
  AppOverride(const AppOverride&) = delete;
  AppOverride& operator=(const AppOverride&) = delete;
};

std::string FileKind(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return "none";
  return S_ISREG(st.st_mode) ? "file" : S_ISDIR(st.st_mode) ? "folder" : S_ISFIFO(st.st_mode) ? "fifo" : S_ISLNK(st.st_mode) ? "link" : "other";
}

// The temporary files of saves under root.
std::vector<std::string> Temporaries(const std::string& root) {
  std::vector<std::string> out;
  const std::regex temporary(R"(.*\.[A-Za-z0-9]{6}\.tmp)");
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (std::regex_match(e.path().filename().string(), temporary))
      out.push_back(std::filesystem::relative(e.path(), root).string());
  return out;
}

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
  e2e::WriteFolderWithPlayer(d.Path());
  d.Write("input.txt", "* 0 10 mousemove 700 560\n* 0 10 lbuttondown\n* 0 11 lbuttonup\n");  // skips the intro
  const std::string probe =
      std::string(e2e::kAt) + kSnapshot +
      "at 120\n"
      "snap > probe-before.txt\n"
      "s=$(date +%s%N)\n"
      "env -u SELV_FRAME_LOG -u SELV_SCREEN_SCRIPT '" + e2e::AppPath() + "' > /dev/null 2> probe-stderr.txt\n"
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

// A PlayerData that is a link to the data folder itself (ln -s . PlayerData): the game starts and
// plays, saves its player beside its data, and a second copy is still refused, naming the folder.
TEST(SecondCopy, APlayerDataLinkedToTheDataFolderStartsAndKeepsASecondCopyOut) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  testsupport::TempDataDir d;
  e2e::CopySampleData(d.Path());
  std::filesystem::remove_all(d.Path() + "/PlayerData");
  std::filesystem::create_directory_symlink(".", d.Path() + "/PlayerData");
  testworld::World::WritePlayer();
  GameDat.Players[1].HintShown.fill(1);
  ASSERT_TRUE(SaveGameDat());
  ASSERT_TRUE(d.Exists("Game.dat"));
  d.Write("input.txt", "* 0 10 mousemove 700 560\n* 0 10 lbuttondown\n* 0 11 lbuttonup\n");  // skips the intro
  const std::string probe =
      std::string(e2e::kAt) +
      "at 60\n"
      "env -u SELV_FRAME_LOG -u SELV_SCREEN_SCRIPT '" + e2e::AppPath() + "' > /dev/null 2> probe-stderr.txt\n"
      "echo $? > probe-status.txt\n"
      "at 120\n"
      "kill -TERM $GAME_PID\n";
  auto r = e2e::RunGame(d.Path(), Env(d.Path()), 300, probe);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0) << "the first copy";
  EXPECT_NE(d.Read("frames.txt").find("\n120 "), std::string::npos) << "the first copy played";
  EXPECT_EQ(d.Read("probe-status.txt"), "1\n") << "the second copy";
  const std::string log = d.Read("Error.log");
  EXPECT_EQ(Count(log, "Another copy of the game is running in \"" + d.Path() + "\"; this one ends"), 1) << log;
  EXPECT_EQ(Count(log, "Another copy"), 1) << log;
  EXPECT_EQ(Count(log, "without its folder lock"), 0) << log;
  EXPECT_EQ(FileKind(d.Path() + "/PlayerData"), "link");
  TGameDat disk;
  ASSERT_TRUE(ImageToGameDat(d.Read("Game.dat"), disk));
  EXPECT_EQ(disk.Players[1].SavedGame, 1) << "the running level was saved through the link";
}

// A copy killed (SIGKILL: no clean-up at all) during a level does not refuse the next start.
TEST(SecondCopy, AKilledCopyLeavesNoLockBehind) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  testsupport::TempDataDir d;
  e2e::WriteFolderWithPlayer(d.Path());
  d.Write("input.txt", "* 0 10 mousemove 700 560\n* 0 10 lbuttondown\n* 0 11 lbuttonup\n");
  auto r = e2e::RunGame(d.Path(), Env(d.Path()), 120, std::string(e2e::kAt) + "at 120\nkill -KILL $GAME_PID\n");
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

// Whatever stands in place of PlayerData/Game.lock (a folder, a FIFO, a link to /dev/null), and with
// a PlayerData that neither copy may write, the copy started second is refused as ever: status 1,
// its box and one log line, at once; the first plays on, and what stood there stays.
TEST(SecondCopy, ASecondCopyIsRefusedWhateverStandsInPlaceOfTheLockFile) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  namespace fs = std::filesystem;
  const struct {
    const char* what;
    std::function<void(const std::string& lock)> make;
    const char* kind;  // what the lock file's place holds, before and after
    bool readOnly;     // PlayerData read-only (mode 0555) to both copies
  } cases[] = {
      {"a folder", [](const std::string& lock) { fs::create_directory(lock); }, "folder", false},
      {"a FIFO", [](const std::string& lock) { ::mkfifo(lock.c_str(), 0644); }, "fifo", false},
      {"a link to /dev/null", [](const std::string& lock) { fs::create_symlink("/dev/null", lock); }, "link", false},
      {"a read-only PlayerData", [](const std::string& lock) { ::chmod(fs::path(lock).parent_path().c_str(), 0555); },
       "none", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDataDir d;
    e2e::WriteFolderWithPlayer(d.Path());
    const std::string lock = d.Path() + "/PlayerData/Game.lock";
    fs::remove(lock);
    c.make(lock);
    const std::string app = c.readOnly ? WriteReadOnlyStarter(d) : e2e::AppPath();
    std::optional<AppOverride> first;
    if (c.readOnly) first.emplace(app);
    const std::string probe =
        std::string(e2e::kAt) +
        "at 60\n"
        "s=$(date +%s%N)\n"
        "env -u SELV_FRAME_LOG -u SELV_SCREEN_SCRIPT '" + app + "' > /dev/null 2> probe-stderr.txt\n"
        "echo $? > probe-status.txt\n"
        "echo $(( ($(date +%s%N) - s) / 1000000 )) > probe-ms.txt\n"
        "at 120\n"
        "kill -TERM $GAME_PID\n";
    auto r = e2e::RunGame(d.Path(), Env(d.Path()), 300, probe);
    ::chmod((d.Path() + "/PlayerData").c_str(), 0755);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(d.Read("probe-status.txt"), "1\n") << "the second copy";
    int ms = -1;
    std::istringstream(d.Read("probe-ms.txt")) >> ms;
    EXPECT_LT(ms, 10000) << "the second copy ended at once";
    EXPECT_NE(d.Read("probe-stderr.txt").find(std::string("[box] Selvanoth: ") + kAlreadyRunningText), std::string::npos)
        << d.Read("probe-stderr.txt");
    const std::string log = d.Read("Error.log");
    EXPECT_EQ(Count(log, "Another copy of the game is running in \"" + d.Path() + "\"; this one ends"), 1) << log;
    EXPECT_EQ(Count(log, "without its folder lock"), 0) << log;
    EXPECT_NE(d.Read("frames.txt").find("\n120 "), std::string::npos) << "the first copy played on";
    EXPECT_EQ(FileKind(lock), c.kind);
  }
}

// A copy killed in the middle of saving (here by the file size limit's signal, which ends it as a
// SIGKILL would, at the first byte past 64 KB) leaves the temporary file of its save beside the file
// that PlayerData/Game.dat links to. The next start removes it, and only it: names that merely look
// like temporaries stay, the link stays a link, and each save reaches the link's target.
TEST(SecondCopy, ACopyKilledInItsSaveLeavesNoTemporaryFileAtTheNextStart) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  namespace fs = std::filesystem;
  testsupport::TempDataDir d;
  e2e::WriteFolderWithPlayer(d.Path());
  const std::string player = d.Read("PlayerData/Game.dat");
  fs::create_directory(d.Path() + "/Saves");
  fs::rename(d.Path() + "/PlayerData/Game.dat", d.Path() + "/Saves/Game.dat");
  fs::create_symlink("../Saves/Game.dat", d.Path() + "/PlayerData/Game.dat");
  d.Write("input.txt", "* 0 10 mousemove 700 560\n* 0 10 lbuttondown\n* 0 11 lbuttonup\n"
                       "* 0 130 keydown 17\n* 0 130 keydown 88\n");  // past the intro, then Ctrl+X
  auto savedGame = [&] {
    TGameDat disk;
    return ImageToGameDat(d.Read("Saves/Game.dat"), disk) ? disk.Players[1].SavedGame : -1;
  };
  auto run = [&](const char* what) {
    SCOPED_TRACE(what);
    fs::remove(d.Path() + "/Error.log");
    fs::remove(d.Path() + "/frames.txt");
    const e2e::RunResult r = e2e::RunGame(d.Path(), Env(d.Path()), 120);
    EXPECT_FALSE(r.timedOut);
    return r.exitStatus;
  };
  // A whole run first: it also makes the pictures the level needs, the saves that come before.
  EXPECT_EQ(run("the first run"), 0);
  EXPECT_EQ(savedGame(), 1) << "the running level was saved through the link";
  EXPECT_EQ(fs::read_symlink(d.Path() + "/PlayerData/Game.dat"), "../Saves/Game.dat");

  d.Write("Saves/Game.dat", player);
  const std::vector<std::string> nearMisses = {"PlayerData/Game.dat.abc12.tmp", "PlayerData/Game.dat.abcdef.TMP",
                                               "Saves/Game.dat.abcdefg.tmp", "Saves/Other.dat.abcdef.tmp",
                                               "Game.dat.abcdef.tmp"};
  for (const std::string& n : nearMisses) d.Write(n, n);
  d.Write("cut-short.sh", "#!/bin/sh\nexec prlimit --fsize=65536 -- '" + e2e::AppPath() + "' \"$@\"\n");
  ::chmod((d.Path() + "/cut-short.sh").c_str(), 0755);
  {
    AppOverride cutShort(d.Path() + "/cut-short.sh");
    EXPECT_NE(run("the run cut short"), 0) << "killed in its save";
  }
  std::vector<std::string> cut;
  for (const std::string& t : Temporaries(d.Path()))
    if (std::find(nearMisses.begin(), nearMisses.end(), t) == nearMisses.end()) cut.push_back(t);
  ASSERT_EQ(cut.size(), 1u) << "the cut save left its temporary";
  EXPECT_EQ(cut[0].rfind("Saves/Game.dat.", 0), 0u) << cut[0] << ": beside the link's target";
  EXPECT_EQ(savedGame(), 0) << "the old save stands";

  EXPECT_EQ(run("the next start"), 0);
  EXPECT_FALSE(d.Exists(cut[0]));
  for (const std::string& n : nearMisses) EXPECT_EQ(d.Read(n), n);
  EXPECT_EQ(fs::read_symlink(d.Path() + "/PlayerData/Game.dat"), "../Saves/Game.dat");
  EXPECT_EQ(savedGame(), 1);
}
