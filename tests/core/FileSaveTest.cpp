#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "core/uPaths.h"
#include "tests/support/TestSupport.h"

using namespace selv;
using testsupport::FileSizeLimit;
using testsupport::TempDataDir;

namespace {

namespace fs = std::filesystem;

// The temporary files a save left in a folder.
std::vector<std::string> Temporaries(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".tmp") out.push_back(e.path().filename().string());
  return out;
}

}  // namespace

// A saved file gets the mode a newly made file gets (0666 less the umask), whether it is new or
// replaces one of another mode, and no temporary file is left beside it.
TEST(FileSave, TheSavedFileHasTheModeOfANewFile) {
  const struct {
    mode_t umask, mode;
  } cases[] = {{022, 0644}, {002, 0664}, {077, 0600}, {0, 0666}};
  const mode_t keep = ::umask(022);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.umask);
    TempDataDir d;
    ::umask(c.umask);
    ASSERT_TRUE(WriteFileAtomic("New.dat", "one"));
    d.Write("Old.dat", "old");
    ::chmod((d.Path() + "/Old.dat").c_str(), 0400);
    ASSERT_TRUE(WriteFileAtomic("Old.dat", "two"));
    ::umask(keep);
    for (const char* f : {"New.dat", "Old.dat"}) {
      struct stat st;
      ASSERT_EQ(::stat((d.Path() + "/" + f).c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, c.mode) << f;
    }
    EXPECT_EQ(d.Read("Old.dat"), "two");
    EXPECT_EQ(Temporaries(d.Path()), std::vector<std::string>{});
  }
  ::umask(keep);
}

// Two processes saving one file over and over: each save writes a temporary of its own, so the file
// is always one writer's whole image, never a mix or a cut one.
TEST(FileSave, TwoWritersOfOneFileNeverMixTheirBytes) {
  TempDataDir d;
  const std::string a(256 << 10, 'a'), b(256 << 10, 'b');
  ASSERT_TRUE(WriteFileAtomic("Game.dat", a));
  std::vector<pid_t> writers;
  for (const std::string* image : {&a, &b}) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = true;
      for (int i = 0; i < 60; ++i) ok = WriteFileAtomic("Game.dat", *image) && ok;
      ::_exit(ok ? 0 : 1);
    }
    writers.push_back(pid);
  }
  int seen = 0, bad = 0;
  for (bool running = true; running;) {
    running = false;
    for (pid_t pid : writers) running = ::waitpid(pid, nullptr, WNOHANG) == 0 || running;
    const std::string now = d.Read("Game.dat");
    ++seen;
    bad += now != a && now != b;
  }
  EXPECT_EQ(bad, 0) << "of " << seen << " reads";
  for (pid_t pid : writers) ::waitpid(pid, nullptr, 0);
  const std::string last = d.Read("Game.dat");
  EXPECT_TRUE(last == a || last == b);
  EXPECT_EQ(Temporaries(d.Path()), std::vector<std::string>{});
}

// A save that fails at any step keeps the old file, removes its temporary and says which step
// failed, on which file, and why.
TEST(FileSave, AFailedSaveKeepsTheOldFileAndRemovesItsTemporary) {
  const struct {
    const char* what;
    const char* file;    // the save's target in the data folder
    const char* reason;  // the real path in place of %s, the temporary's name part as XXXXXX
    bool sizeLimit;
  } cases[] = {
      {"a write that fails", "Game.dat", "cannot write \"%s.XXXXXX.tmp\": File too large", true},
      {"no such folder", "Missing/Game.dat", "cannot create a temporary file for \"%s\": No such file or directory",
       false},
      {"a folder in the way", "Folder", "cannot replace \"%s\": Is a directory", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDataDir d;
    d.Write("Game.dat", "old");
    fs::create_directory(d.Path() + "/Folder");
    std::string why;
    {
      std::optional<FileSizeLimit> limit;
      if (c.sizeLimit) limit.emplace(64 << 10);
      EXPECT_FALSE(WriteFileAtomic(c.file, std::string(100000, 'n'), why));
    }
    std::string reason = c.reason;
    reason.replace(reason.find("%s"), 2, d.Path() + "/" + c.file);
    EXPECT_EQ(std::regex_replace(why, std::regex(R"(\.[A-Za-z0-9]{6}\.tmp)"), ".XXXXXX.tmp"), reason);
    EXPECT_EQ(d.Read("Game.dat"), "old");
    EXPECT_TRUE(fs::is_directory(d.Path() + "/Folder"));
    EXPECT_EQ(Temporaries(d.Path()), std::vector<std::string>{});
  }
}
