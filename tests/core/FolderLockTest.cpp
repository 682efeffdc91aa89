#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/uFolderLock.h"
#include "core/uOptions.h"
#include "platform/win/Sys.h"
#include "tests/support/TestSupport.h"

extern char** environ;

using namespace selv;
using testsupport::BoxRecorder;
using testsupport::TempDataDir;

namespace {

namespace fs = std::filesystem;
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

// At the start: a second copy logs one line, shows the box and ends.
TEST(FolderLock, TheStartRefusesASecondCopyWithABoxAndOneLine) {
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

namespace {

// Takes the file rights of a user: a folder of mode 0555 refuses new files, as it does to anyone but
// root. Root keeps its user id (and so the files it owns) and gives up only the rights that pass over
// file modes.
bool WithoutOverridingFileModes() {
  if (::geteuid() != 0) return true;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
    data[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
    data[CAP_TO_INDEX(cap)].permitted &= ~CAP_TO_MASK(cap);
  }
  return ::syscall(SYS_capset, &header, data) == 0;
}

// A copy in a process of its own, with or without the right to write a read-only folder: what its
// Take answered (or -1: it did not answer within 10 s; -2: the folder it must not write took a file).
// One that holds the lock keeps it until it is killed.
struct Copy {
  pid_t pid = -1;
  int result = -1;
  ~Copy() { End(); }
  void End() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }
};

void StartCopy(Copy& copy, bool readOnly, const std::string& notWritable) {
  int answer[2];
  ASSERT_EQ(::pipe(answer), 0);
  copy.pid = ::fork();
  ASSERT_GE(copy.pid, 0);
  if (copy.pid == 0) {
    ::close(answer[0]);
    char result = -2;
    const std::string probe = notWritable + "/probe";
    if (readOnly && (!WithoutOverridingFileModes() || ::open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644) >= 0)) {
      ::unlink(probe.c_str());
      (void)!::write(answer[1], &result, 1);
      ::_exit(1);
    }
    TFolderLock lock;
    std::string why;
    result = static_cast<char>(lock.Take(why));
    (void)!::write(answer[1], &result, 1);
    for (;;) ::pause();
  }
  ::close(answer[1]);
  pollfd p{answer[0], POLLIN, 0};
  char result = -1;
  if (::poll(&p, 1, 10000) == 1 && ::read(answer[0], &result, 1) == 1) copy.result = result;
  ::close(answer[0]);
}

std::string FileKind(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return "none";
  return S_ISREG(st.st_mode) ? "file" : S_ISDIR(st.st_mode) ? "folder" : S_ISFIFO(st.st_mode) ? "fifo" : S_ISLNK(st.st_mode) ? "link" : "other";
}

}  // namespace

// Whatever stands in place of the lock file or the PlayerData folder, and whichever of the two
// copies may write there, the second copy is refused while the first runs, and can run once the
// first has ended; nothing in the folder is changed or waited on, and no lock is taken on a device.
TEST(FolderLock, ASecondCopyIsRefusedWhateverStandsInTheFolder) {
  const struct {
    const char* what;
    std::function<void(const TempDataDir&)> make;
    const char* readOnly;  // a folder made read-only (mode 0555), "" for none
    bool firstReadOnly, secondReadOnly;  // the copy may not write it
    const char* kept;      // what stays in place
    const char* kind;
  } cases[] = {
      {"a folder as the lock file", [](const TempDataDir& d) { d.Write("PlayerData/Game.lock/x", "x"); }, "", false, false,
       "PlayerData/Game.lock", "folder"},
      {"a FIFO as the lock file",
       [](const TempDataDir& d) {
         fs::create_directory(d.Path() + "/PlayerData");
         ::mkfifo((d.Path() + "/PlayerData/Game.lock").c_str(), 0644);
       },
       "", false, false, "PlayerData/Game.lock", "fifo"},
      {"a link to /dev/null as the lock file",
       [](const TempDataDir& d) {
         fs::create_directory(d.Path() + "/PlayerData");
         fs::create_symlink("/dev/null", d.Path() + "/PlayerData/Game.lock");
       },
       "", false, false, "PlayerData/Game.lock", "link"},
      {"a link into a missing folder as the lock file",
       [](const TempDataDir& d) {
         fs::create_directory(d.Path() + "/PlayerData");
         fs::create_symlink("Missing/Game.lock", d.Path() + "/PlayerData/Game.lock");
       },
       "", false, false, "PlayerData/Game.lock", "link"},
      {"a file as the PlayerData folder", [](const TempDataDir& d) { d.Write("PlayerData", "x"); }, "", false, false,
       "PlayerData", "file"},
      {"a read-only PlayerData without a lock file",
       [](const TempDataDir& d) { fs::create_directory(d.Path() + "/PlayerData"); }, "PlayerData", true, true,
       "PlayerData/Game.lock", "none"},
      {"a read-only data folder without PlayerData", [](const TempDataDir&) {}, ".", true, true, "PlayerData", "none"},
      // A lock file made by a copy that could write; the second copy may open it for reading only.
      {"a lock file the second may not write",
       [](const TempDataDir& d) {
         d.Write("PlayerData/Game.lock", "");
         ::chmod((d.Path() + "/PlayerData/Game.lock").c_str(), 0444);
       },
       "PlayerData", false, true, "PlayerData/Game.lock", "file"},
      // The first copy cannot make the lock file; the second can, and meets the first on the folder.
      {"a read-only PlayerData for the first copy only",
       [](const TempDataDir& d) { fs::create_directory(d.Path() + "/PlayerData"); }, "PlayerData", true, false,
       "PlayerData", "folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDataDir d;
    c.make(d);
    const std::string readOnly = d.Path() + "/" + c.readOnly;
    if (*c.readOnly) ::chmod(readOnly.c_str(), 0555);
    {
      Copy first, second;
      StartCopy(first, c.firstReadOnly, readOnly);
      ASSERT_NE(first.result, -2) << "the folder could not be made read-only for the first copy";
      ASSERT_EQ(first.result, static_cast<int>(TResult::Held));
      StartCopy(second, c.secondReadOnly, readOnly);
      ASSERT_NE(second.result, -2) << "the folder could not be made read-only for the second copy";
      EXPECT_EQ(second.result, static_cast<int>(TResult::HeldElsewhere));
      // A shared lock on /dev/null is free: the copy locked nothing there.
      const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      EXPECT_EQ(::flock(null, LOCK_SH | LOCK_NB), 0);
      ::close(null);
      second.End();
      first.End();
      Copy next;
      StartCopy(next, c.secondReadOnly, readOnly);
      EXPECT_EQ(next.result, static_cast<int>(TResult::Held)) << "the first copy's lock ended with it";
    }
    EXPECT_EQ(FileKind(d.Path() + "/" + c.kept), c.kind);
    if (*c.readOnly) ::chmod(readOnly.c_str(), 0755);
  }
}

// Where no lock at all can be made, the game goes on without one, and its one line says why for
// each it tried and what that means.
TEST(FolderLock, WithoutAnyLockTheStartGoesOnAndSaysASecondCopyIsNotKeptOut) {
  BoxRecorder boxes;
  TempDataDir d;
  d.Write("File", "x");
  const std::string dir = d.Path() + "/File";
  testsupport::Override keepDir(Dir, dir);
  testsupport::Override keepPlayerData(PlayerDataDir, dir + "\\PlayerData");
  TFolderLock lock;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(TakeFolderLockOrTell(lock));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(lock.Held());
  EXPECT_EQ(err, "Project: The game runs without its folder lock (cannot open \"" + dir +
                     "/PlayerData/Game.lock\": Not a directory; cannot open \"" + dir +
                     "/PlayerData\": Not a directory; cannot open \"" + dir +
                     "\": Not a directory): a second copy started in this folder is not kept out\n");
  EXPECT_EQ(boxes.texts, std::vector<std::string>{});
}

// A PlayerData that is a link to the data folder itself is one folder: locked once, so the copy
// runs, and a second copy is refused on it as ever.
TEST(FolderLock, APlayerDataThatIsTheDataFolderIsLockedOnce) {
  BoxRecorder boxes;
  for (const bool absolute : {false, true}) {
    SCOPED_TRACE(absolute ? "ln -s <data folder> PlayerData" : "ln -s . PlayerData");
    TempDataDir d;
    fs::create_directory_symlink(absolute ? d.Path() : ".", d.Path() + "/PlayerData");
    {
      TFolderLock first, second;
      ASSERT_TRUE(TakeFolderLockOrTell(first));
      EXPECT_TRUE(first.Held());
      EXPECT_FALSE(d.Exists("Error.log"));
      EXPECT_FALSE(TakeFolderLockOrTell(second));
      EXPECT_EQ(d.Read("Error.log"),
                "Project: Another copy of the game is running in \"" + d.Path() + "\"; this one ends\r\n");
    }
    EXPECT_EQ(FileKind(d.Path() + "/Game.lock"), "file");
    TFolderLock again;
    std::string why;
    EXPECT_EQ(again.Take(why), TResult::Held);
  }
}

// Two data folders that share a folder through a link: the second copy's refusal names the folder
// whose lock the first holds, and the first's own folder is named where that is what is held.
TEST(FolderLock, TheRefusalNamesTheSharedFolderWhoseLockIsHeld) {
  BoxRecorder boxes;
  const struct {
    const char* what;
    const char* link;  // in the second data folder, to the first's
    const char* to;
    const char* named;  // the first's folder named: "" for the first's data folder
  } cases[] = {
      {"the PlayerData folder", "PlayerData", "PlayerData", "/PlayerData"},
      {"the lock file", "PlayerData/Game.lock", "PlayerData/Game.lock", "/PlayerData"},
      {"PlayerData a link to the other data folder", "PlayerData", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDataDir d;
    const std::string first = d.Path() + "/First", second = d.Path() + "/Second";
    fs::create_directories(first + "/PlayerData");
    fs::create_directories(fs::path(second + "/" + c.link).parent_path());
    fs::create_symlink(first + "/" + c.to, second + "/" + c.link);
    TFolderLock held, refused;
    {
      testsupport::Override dir(Dir, first), playerData(PlayerDataDir, first + "\\PlayerData");
      ASSERT_TRUE(TakeFolderLockOrTell(held));
    }
    testsupport::Override dir(Dir, second), playerData(PlayerDataDir, second + "\\PlayerData");
    EXPECT_FALSE(TakeFolderLockOrTell(refused));
    EXPECT_EQ(d.Read("Second/Error.log"),
              "Project: Another copy of the game is running in \"" + first + c.named + "\"; this one ends\r\n");
    EXPECT_EQ(boxes.texts.back(), kAlreadyRunningText);
  }
}
