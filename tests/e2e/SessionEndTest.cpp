// A logout never waits on the game: an end signal or the X server's end during play ends it at once
// with status 0, a save that fails then is logged and shows no box; an end signal while the window
// manager holds the window's map ends the start at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "game/uGameDat.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestWorld.h"

// After gtest, whose names Xlib's macros (None) would take.
#include "tests/support/StandInX.h"

using namespace selv;

namespace {

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

int Number(const std::string& text) {
  int n = -1;
  std::istringstream(text) >> n;
  return n;
}

// SELV_APP for the life of the object: the program RunGame starts.
struct AppOverride {
  explicit AppOverride(const std::string& app) { ::setenv("SELV_APP", app.c_str(), 1); }
  ~AppOverride() { testsupport::RestoreEnv("SELV_APP"); }
  AppOverride(const AppOverride&) = delete;
  AppOverride& operator=(const AppOverride&) = delete;
};

// The probe's test of whether process $1 runs: a process that has ended counts as gone before its
// parent (the game's: the run's shell, which waits for the probe first) collects it.
const char* const kRuns = "runs() { st=$(ps -o stat= -p $1) && [ \"${st#Z}\" = \"$st\" ]; }\n";

}  // namespace

// In play, PlayerData/Game.dat becomes a link that no save can go through; then the session ends,
// by a logout's SIGTERM or by the X server's end. The save at that exit fails: one log line, no box
// (the game starts no process of its own for one, and real boxes are asked for: no headless ones),
// and the game ends with status 0 within seconds, where a box would hold it until answered.
TEST(SessionEnd, AFailedSaveAtTheSessionsEndIsLoggedAndShowsNoBox) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  const struct {
    const char* what;
    const char* unsavable;  // the probe's script: makes PlayerData/Game.dat such a link
    const char* end;        // the probe's script: ends the session
    const char* endLine;    // the game's own line for that end, or none
  } cases[] = {
      {"a link to a device, SIGTERM", "ln -sfn /dev/full PlayerData/Game.dat\n", "kill -TERM $GAME_PID\n", nullptr},
      {"a link into a read-only folder, SIGTERM",
       "mkdir ro; cp PlayerData/Game.dat ro/; chmod 555 ro; ln -sfn \"$PWD/ro/Game.dat\" PlayerData/Game.dat\n",
       "kill -TERM $GAME_PID\n", nullptr},
      {"a link to a device, the X server's end", "ln -sfn /dev/full PlayerData/Game.dat\n", "kill -TERM $XPID\n",
       "Project: The X server has gone: the running level and Game.dat are saved and the game ends"},
      {"a link into a read-only folder, the X server's end",
       "mkdir ro; cp PlayerData/Game.dat ro/; chmod 555 ro; ln -sfn \"$PWD/ro/Game.dat\" PlayerData/Game.dat\n",
       "kill -TERM $XPID\n",
       "Project: The X server has gone: the running level and Game.dat are saved and the game ends"},
  };
  // A run first, with boxes answered on standard error, up to the main menu, where a SIGTERM ends it:
  // the first start builds the pictures that the data set leaves to the game, which a start without
  // them would tell of, each in a box. Each case starts from a copy of that folder.
  testsupport::TempDataDir ready;
  e2e::WriteFolderWithPlayer(ready.Path());
  const std::string player = ready.Read("PlayerData/Game.dat");
  std::ostringstream build;
  // The builder's bar, pressed until it is taken once the builder waits.
  for (int f = 300; f <= 1500; f += 200)
    build << "9 1 " << f << " mousemove 400 531\n9 1 " << f + 2 << " lbuttondown\n9 1 " << f + 30 << " lbuttonup\n";
  build << "11 1 10 shot menu.tga\n";
  ready.Write("input.txt", build.str());
  auto env = std::map<std::string, std::string>{{"SELV_VIEWER_SOCKET", ready.Path() + "/no-viewer"},
                                                {"SELV_SCREEN_SCRIPT", "input.txt"},
                                                {"SELV_FRAME_LOG", "frames.txt"},
                                                {"SELV_RANDOM_SEED", testworld::World::kSeed},
                                                {"SELV_FIXED_TIME_FACTOR", "1"},
                                                {"SDL_AUDIODRIVER", "dummy"}};
  const char* const kAtMenu =
      "while [ ! -s menu.tga ]; do kill -0 $GAME_PID 2>/dev/null || exit 0; sleep 0.05; done\n"
      "kill -TERM $GAME_PID\n";
  ASSERT_EQ(e2e::RunGame(ready.Path(), env, 200, kAtMenu).exitStatus, 0) << "the first run";
  ASSERT_TRUE(ready.Exists("Textures/Glares2.tga")) << "the first run built the pictures";
  ready.Write("PlayerData/Game.dat", player);
  for (const char* f : {"Error.log", "frames.txt", "menu.tga"}) std::filesystem::remove(ready.Path() + "/" + f);
  // Real boxes from now on, and the game screen first.
  env["SELV_HEADLESS_BOXES"] = "";
  env["SELV_FIRST_SCREEN"] = "4";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDataDir d;
    std::filesystem::copy(ready.Path(), d.Path(), std::filesystem::copy_options::recursive);
    // Root keeps its user id and files but gives up the rights that pass over file modes, so that a
    // read-only folder holds for it too.
    d.Write("read-only-user.sh", "#!/bin/sh\n" +
                                     std::string(::geteuid() == 0
                                                     ? "exec setpriv --bounding-set=-dac_override,-dac_read_search,-fowner -- '"
                                                     : "exec '") +
                                     e2e::AppPath() + "' \"$@\"\n");
    ::chmod((d.Path() + "/read-only-user.sh").c_str(), 0755);
    AppOverride app(d.Path() + "/read-only-user.sh");
    d.Write("input.txt", "* 0 10 mousemove 700 560\n* 0 10 lbuttondown\n* 0 11 lbuttonup\n");  // skips the intro
    // After the end: a process of the game's own (a box's) is noted while the game runs; one still
    // there after 20 s (a box waiting for its answer) is ended with the game, so that the run ends.
    const std::string probe = std::string(e2e::kAt) + kRuns +
                              "at 120\n" + c.unsavable +
                              "s=$(date +%s%N)\n" + c.end +
                              "while runs $GAME_PID; do\n"
                              "  c=$(pgrep -P $GAME_PID) && echo $c > probe-children.txt\n"
                              "  [ $(( ($(date +%s%N) - s) / 1000000 )) -gt 20000 ] && break; sleep 0.01\n"
                              "done\n"
                              "echo $(( ($(date +%s%N) - s) / 1000000 )) > probe-ms.txt\n"
                              "for p in $(pgrep -P $GAME_PID); do kill -KILL $p; done; kill -KILL $GAME_PID 2>/dev/null\n";
    const e2e::RunResult r = e2e::RunGame(d.Path(), env, 300, probe);
    ::chmod((d.Path() + "/ro").c_str(), 0755);
    ASSERT_FALSE(r.timedOut);
    ASSERT_TRUE(d.Exists("probe-ms.txt")) << "the game played to its 120th present";
    const int ms = Number(d.Read("probe-ms.txt"));
    std::cout << "[ figure ] " << c.what << ": the game ended " << ms << " ms after the end\n";
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_LT(ms, 5000) << "the game ended at once";
    EXPECT_EQ(d.Exists("probe-children.txt") ? d.Read("probe-children.txt") : "", "") << "no process of a box";
    const std::string log = d.Read("Error.log");
    EXPECT_EQ(Count(log, "uGameDat.SaveGameDat: Cann't save data"), 1) << log;
    if (c.endLine) {
      EXPECT_EQ(Count(log, c.endLine), 1) << log;
    }
  }
}

// A box is open (the first start in a folder whose pictures were never built tells of a missing one)
// when the game is asked to end or is killed: the box's process ends with it. After a SIGTERM the game
// then ends as ever, with status 0.
TEST(SessionEnd, ABoxOpenWhenTheGameEndsClosesWithIt) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  const struct {
    const char* signal;
    int status;  // the game's, as the shell gives it
  } cases[] = {{"TERM", 0}, {"KILL", 128 + SIGKILL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    testsupport::TempDataDir d;
    e2e::WriteFolderWithPlayer(d.Path());
    // The box's process (the game's one child) is waited for, then the game signalled; the time until
    // both are gone is noted (at most 20 s; what is left then is ended, so that the run ends).
    const std::string probe =
        std::string(kRuns) +
        "until box=$(pgrep -P $GAME_PID); do kill -0 $GAME_PID 2>/dev/null || exit 0; sleep 0.02; done\n"
        "s=$(date +%s%N)\n"
        "kill -" + std::string(c.signal) + " $GAME_PID\n"
        "while runs $box || runs $GAME_PID; do\n"
        "  [ $(( ($(date +%s%N) - s) / 1000000 )) -gt 20000 ] && break; sleep 0.01\n"
        "done\n"
        "echo $(( ($(date +%s%N) - s) / 1000000 )) > probe-ms.txt\n"
        "kill -KILL $box $GAME_PID 2>/dev/null\n";
    const e2e::RunResult r = e2e::RunGame(d.Path(), {{"SELV_HEADLESS_BOXES", ""},
                                                     {"SELV_VIEWER_SOCKET", d.Path() + "/no-viewer"},
                                                     {"SELV_FIRST_SCREEN", "4"},
                                                     {"SDL_AUDIODRIVER", "dummy"}},
                                          120, probe);
    ASSERT_FALSE(r.timedOut);
    ASSERT_TRUE(d.Exists("probe-ms.txt")) << "a box was shown";
    const int ms = Number(d.Read("probe-ms.txt"));
    std::cout << "[ figure ] SIG" << c.signal << " with a box open: the game and the box gone " << ms << " ms after\n";
    EXPECT_LT(ms, 5000) << "the box's process ended with the game";
    EXPECT_EQ(r.exitStatus, c.status);
  }
}

// The window manager maps nothing, so the window's show waits (up to its limit of 5 s); a SIGTERM
// half a second into that wait ends the game before its device and scenes are made, with status 0
// well before the wait would end.
TEST(SessionEnd, AnEndSignalWhileTheWindowWaitsForItsMapEndsTheGameAtOnce) {
  if (!testworld::HaveSampleData()) GTEST_SKIP() << "no sample data set";
  testsupport::TempDataDir d;
  e2e::CopySampleData(d.Path());
  standinx::OwnXServer server;
  ASSERT_FALSE(server.Name().empty());
  standinx::DroppingManager manager(server.Name(), standinx::DroppingManager::kNever);
  ASSERT_TRUE(manager.Up());
  const std::string app = e2e::AppPath();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("DISPLAY", server.Name().c_str(), 1);
    ::execl(app.c_str(), app.c_str(), nullptr);
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  using Clock = std::chrono::steady_clock;
  // Half a second into the wait: the first request of the map, however long the start took to get
  // there on a loaded machine, and 0.5 s more.
  for (const auto start = Clock::now(); manager.Requests() == 0 && Clock::now() - start < std::chrono::seconds(60);)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GT(manager.Requests(), 0) << "the game's window asked to be mapped";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ::kill(pid, SIGTERM);
  const auto signalled = Clock::now();
  int status = 0;
  pid_t w = 0;
  while ((w = ::waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() - signalled < std::chrono::seconds(30))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - signalled);
  if (w == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  std::cout << "[ figure ] the game ended " << took.count() << " ms after its SIGTERM in the map wait\n";
  ASSERT_EQ(w, pid) << "the game ended";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_LT(took, std::chrono::milliseconds(2000)) << "well within what is left of the map wait's 5 s";
  const std::string log = d.Read("Error.log");
  EXPECT_EQ(Count(log, "Project: The game ends before it starts (an end signal)"), 1) << log;
  EXPECT_EQ(Count(log, "The window is not shown"), 0) << log;
}
