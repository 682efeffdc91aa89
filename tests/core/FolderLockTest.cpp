#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/uFolderLock.h"
#include "platform/win/Sys.h"
#include "tests/support/TestSupport.h"

extern char** environ;

using namespace selv;
using testsupport::BoxRecorder;
using testsupport::TempDataDir;

namespace {

using TResult = TFolderLock::TResult;

// A child process that takes the lock, tells through a pipe, and waits to be killed.
pid_t ChildHoldingTheLock() {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    TFolderLock lock;
    std::string why;
    const char held = lock.Take(why) == TResult::Held;
    (void)!::write(ready[1], &held, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char held = 0;
  const bool told = ::read(ready[0], &held, 1) == 1 && held;
  ::close(ready[0]);
  return told ? pid : -1;
}

}  // namespace

// One holder at a time, in this process or another; the lock goes with its holder, however the
// holder ends (a SIGKILL leaves no stale lock), and a taken lock changes nothing in the folder but
// the lock file.
TEST(FolderLock, OneHolderAtATimeAndTheLockEndsWithItsHolder) {
  TempDataDir d;
  d.Write("PlayerData/Game.dat", "saved");
  std::string why;
  {
    TFolderLock first, second;
    EXPECT_EQ(first.Take(why), TResult::Held);
    EXPECT_EQ(second.Take(why), TResult::HeldElsewhere);
    EXPECT_FALSE(second.Held());
  }
  TFolderLock again;
  EXPECT_EQ(again.Take(why), TResult::Held) << "freed with its holder";
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(d.Path())) files.push_back(e.path().filename());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"Game.dat", "Game.lock", "PlayerData"}));
  EXPECT_EQ(d.Read("PlayerData/Game.dat"), "saved");
  EXPECT_EQ(d.Read("PlayerData/Game.lock"), "");
}

TEST(FolderLock, AnotherProcessHoldsItUntilItIsKilled) {
  TempDataDir d;  // no PlayerData yet: the first holder makes it
  const pid_t child = ChildHoldingTheLock();
  ASSERT_GT(child, 0);
  std::string why;
  {
    TFolderLock lock;
    EXPECT_EQ(lock.Take(why), TResult::HeldElsewhere);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  TFolderLock lock;
  EXPECT_EQ(lock.Take(why), TResult::Held) << "a killed copy leaves no lock behind";
}

// A program started while the lock is held (the desktop's opener at exit) does not keep it.
TEST(FolderLock, AProgramStartedByTheHolderDoesNotKeepTheLock) {
  TempDataDir d;
  std::string why;
  pid_t sleeper = -1;
  {
    TFolderLock lock;
    ASSERT_EQ(lock.Take(why), TResult::Held);
    char sleep[] = "sleep", secs[] = "30";
    char* argv[] = {sleep, secs, nullptr};
    ASSERT_EQ(::posix_spawnp(&sleeper, "sleep", nullptr, nullptr, argv, environ), 0);
  }
  // The child holds a copy of every descriptor until its exec; where the spawn does not wait for
  // the exec (a sanitizer's fork), the lock is free only once that is done.
  TFolderLock next;
  TResult r = next.Take(why);
  for (int i = 0; i < 200 && r == TResult::HeldElsewhere; ++i) {
    ::usleep(10000);
    r = next.Take(why);
  }
  EXPECT_EQ(r, TResult::Held) << "the program started kept the lock";
  ::kill(sleeper, SIGKILL);
  ::waitpid(sleeper, nullptr, 0);
}

// At the start: a second copy logs one line, shows the box and ends; a lock that cannot be made is
// named and the game goes on without it.
TEST(FolderLock, TheStartRefusesASecondCopyAndGoesOnWithoutALockItCannotMake) {
  {
    BoxRecorder boxes;
    TempDataDir d;
    TFolderLock first, second;
    ASSERT_TRUE(TakeFolderLockOrTell(first));
    EXPECT_FALSE(d.Exists("Error.log"));
    EXPECT_FALSE(TakeFolderLockOrTell(second));
    EXPECT_EQ(d.Read("Error.log"),
              "Project: Another copy of the game is running in \"" + d.Path() + "\"; this one ends\r\n");
    EXPECT_EQ(boxes.texts, std::vector<std::string>{kAlreadyRunningText});
  }
  const struct {
    const char* what;
    const char* file;  // made in the way
    const char* why;
  } cases[] = {
      {"a file in place of the folder", "PlayerData", "cannot open \"%s/PlayerData/Game.lock\": Not a directory"},
      {"a folder in place of the lock file", "PlayerData/Game.lock/x", "cannot open \"%s/PlayerData/Game.lock\": Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BoxRecorder boxes;
    TempDataDir d;
    d.Write(c.file, "x");
    TFolderLock lock;
    EXPECT_TRUE(TakeFolderLockOrTell(lock));
    EXPECT_FALSE(lock.Held());
    std::string why = c.why;
    why.replace(why.find("%s"), 2, d.Path());
    EXPECT_EQ(d.Read("Error.log"), "Project: The game runs without its folder lock (" + why + ")\r\n");
    EXPECT_EQ(boxes.texts, std::vector<std::string>{});
  }
}
