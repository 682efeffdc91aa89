#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/uFolderLock.h"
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

namespace {

bool IsLink(const std::string& path) {
  std::error_code ec;
  return fs::is_symlink(fs::symlink_status(path, ec));
}

// Every entry under root, links not followed ("a/b" for folders too, "a/c -> x" for links), sorted.
std::vector<std::string> Tree(const std::string& root, const std::string& under = std::string()) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(root + "/" + under)) {
    const std::string rel = under + e.path().filename().string();
    const fs::file_status st = e.symlink_status();
    if (fs::is_symlink(st)) {
      out.push_back(rel + " -> " + fs::read_symlink(e.path()).string());
    } else {
      out.push_back(rel);
      if (fs::is_directory(st))
        for (std::string& sub : Tree(root, rel + "/")) out.push_back(std::move(sub));
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A save of path killed as a SIGKILL would kill it, during its write: the file size limit's signal
// ends the process at the first byte past the limit, with its temporary file made.
void KilledSave(const std::string& gamePath) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    (void)WriteFileAtomic(gamePath, std::string(100000, 'k'));
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the save was not cut short";
}

}  // namespace

// Through a symbolic link a save replaces the file the link leads to, and the link stays as it
// was: relative or absolute, a chain, a link into another folder or through a linked folder, a
// dangling one (the file it names is made). No temporary is left in either folder, and a read
// through the link sees the save.
TEST(FileSave, ASaveThroughALinkReachesItsTargetAndTheLinkStays) {
  const struct {
    const char* what;
    std::vector<std::pair<const char*, const char*>> links;  // made in order: path, its text (%s: the data folder)
    const char* target;                                      // the file the save must reach
    bool targetThere;                                        // the target exists before the save
  } cases[] = {
      {"a relative link", {{"PlayerData/Game.dat", "Real.dat"}}, "PlayerData/Real.dat", true},
      {"an absolute link", {{"PlayerData/Game.dat", "%s/Saves/Game.dat"}}, "Saves/Game.dat", true},
      {"a link into another folder", {{"PlayerData/Game.dat", "../Saves/Game.dat"}}, "Saves/Game.dat", true},
      {"a chain of links",
       {{"Saves/Last.dat", "Game.dat"}, {"Saves/Middle.dat", "%s/Saves/Last.dat"}, {"PlayerData/Game.dat", "../Saves/Middle.dat"}},
       "Saves/Game.dat", true},
      // ".." after a linked folder is that folder's parent, as the kernel reads it.
      {"a relative link in a linked folder",
       {{"PlayerData", "Saves/Profile"}, {"Saves/Profile/Game.dat", "../Game.dat"}}, "Saves/Game.dat", true},
      {"a dangling relative link", {{"PlayerData/Game.dat", "../Saves/New.dat"}}, "Saves/New.dat", false},
      {"a dangling absolute link", {{"PlayerData/Game.dat", "%s/Saves/New.dat"}}, "Saves/New.dat", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDataDir d;
    fs::create_directories(d.Path() + "/Saves/Profile");
    d.Write("PlayerData/Real.dat", "old");
    d.Write("Saves/Game.dat", "old");
    for (const auto& [path, text] : c.links) {
      std::string to = text;
      if (to.find("%s") != std::string::npos) to.replace(to.find("%s"), 2, d.Path());
      fs::remove_all(d.Path() + "/" + path);
      fs::create_symlink(to, d.Path() + "/" + path);
    }
    ASSERT_EQ(d.Exists(c.target), c.targetThere);
    const std::vector<std::string> before = Tree(d.Path());
    std::string why;
    ASSERT_TRUE(WriteFileAtomic("PlayerData\\Game.dat", "new", why)) << why;
    EXPECT_EQ(d.Read(c.target), "new");
    EXPECT_TRUE(IsLink(d.Path() + "/" + c.links.back().first));
    std::vector<std::string> after = before;
    if (!c.targetThere) {
      after.push_back(c.target);
      std::sort(after.begin(), after.end());
    }
    EXPECT_EQ(Tree(d.Path()), after) << "every link as it was, nothing but the target added";
    std::string read;
    ASSERT_TRUE(ReadWholeFile("PlayerData\\Game.dat", read));
    EXPECT_EQ(read, "new");
  }
}

// A link that cannot be saved through fails the save, says why, and leaves the link and what it
// leads to as they were: a loop, a chain longer than the kernel follows, a link to a device or a
// FIFO (never replaced by a file). A chain as long as the kernel follows saves.
TEST(FileSave, ALinkThatCannotBeSavedThroughFailsTheSaveAndStays) {
  const struct {
    const char* what;
    int chain;              // links in a chain Game.dat -> L1 -> ... -> Real.dat
    const char* to;         // or Game.dat's one link
    const char* reason;     // empty: the save succeeds; %s: the data folder
  } cases[] = {
      {"a link to itself", 0, "Game.dat", "cannot follow the link \"%s/Game.dat\": Too many levels of symbolic links"},
      {"a loop of two", 0, "Loop.dat", "cannot follow the link \"%s/Game.dat\": Too many levels of symbolic links"},
      {"a chain of 41", 41, "", "cannot follow the link \"%s/Game.dat\": Too many levels of symbolic links"},
      {"a chain of 40", 40, "", ""},
      {"a link to /dev/null", 0, "/dev/null", "cannot replace \"/dev/null\": it is not a regular file"},
      {"a link to a FIFO", 0, "Fifo", "cannot replace \"%s/Fifo\": it is not a regular file"},
      {"a link to a folder", 0, "Folder", "cannot replace \"%s/Folder\": it is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDataDir d;
    d.Write("Real.dat", "old");
    ::mkfifo((d.Path() + "/Fifo").c_str(), 0644);
    fs::create_directory(d.Path() + "/Folder");
    fs::create_symlink("Game.dat", d.Path() + "/Loop.dat");
    if (c.chain > 0) {
      for (int i = 1; i <= c.chain; ++i)
        fs::create_symlink(i == c.chain ? "Real.dat" : "L" + std::to_string(i), d.Path() + (i == 1 ? "/Game.dat" : "/L" + std::to_string(i - 1)));
    } else {
      fs::create_symlink(c.to, d.Path() + "/Game.dat");
    }
    const std::vector<std::string> before = Tree(d.Path());
    std::string why;
    const bool saved = WriteFileAtomic("Game.dat", "new", why);
    std::string reason = c.reason;
    if (reason.find("%s") != std::string::npos) reason.replace(reason.find("%s"), 2, d.Path());
    EXPECT_EQ(why, reason);
    EXPECT_EQ(saved, reason.empty());
    EXPECT_EQ(d.Read("Real.dat"), reason.empty() ? "new" : "old");
    EXPECT_EQ(Tree(d.Path()), before);
    if (c.chain > 0) {
      std::string read;
      EXPECT_EQ(ReadWholeFile("Game.dat", read), reason.empty()) << "a chain is saved through as far as it is read";
    }
  }
  struct stat st;
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// What a killed save left is removed, beside the file and beside the file its link leads to, and
// nothing else: no name that merely looks like a temporary, no temporary of another file or in
// another folder, no folder or link of a temporary's name.
TEST(FileSave, TheTemporariesOfAKilledSaveAreRemovedAndNothingElse) {
  TempDataDir d;
  d.Write("PlayerData/Game.dat", "game");
  d.Write("Saves/Game.dat", "target");
  KilledSave("PlayerData\\Game.dat");
  const std::vector<std::string> cut = Temporaries(d.Path() + "/PlayerData");
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(d.Read("PlayerData/Game.dat"), "game");
  const std::vector<std::string> nearMisses = {
      "Game.dat.abc12.tmp",   "Game.dat.abcdefg.tmp", "Game.dat.abc-ef.tmp",  "Game.dat.abcdef.TMP",
      "Game.dat.abcdef.tmp~", "xGame.dat.abcdef.tmp", "game.dat.abcdef.tmp",  "Game.da.abcdef.tmp",
      "Game.dat.abcdef",      "Game.dat.bad",         "Other.dat.abcdef.tmp", "Game.dat..abcdef.tmp",
  };
  for (const std::string& n : nearMisses) {
    d.Write("PlayerData/" + n, n);
    d.Write("Saves/" + n, n);
  }
  d.Write("PlayerData/Game.dat.Zz09aB.tmp", "made by hand");
  fs::create_directory(d.Path() + "/PlayerData/Game.dat.folder.tmp");
  fs::create_symlink("Game.dat.bad", d.Path() + "/PlayerData/Game.dat.Linked.tmp");
  d.Write("Game.dat.abcdef.tmp", "another folder");
  d.Write("PlayerData/Sub/Game.dat.abcdef.tmp", "a subfolder");
  std::vector<std::string> expected = Tree(d.Path());
  for (const std::string& gone : {"PlayerData/" + cut[0], std::string("PlayerData/Game.dat.Zz09aB.tmp")})
    expected.erase(std::find(expected.begin(), expected.end(), gone));

  EXPECT_EQ(RemoveSaveTemporaries("PlayerData\\Game.dat"), 2);
  EXPECT_EQ(Tree(d.Path()), expected);
  for (const std::string& n : nearMisses) EXPECT_EQ(d.Read("PlayerData/" + n), n);

  // Game.dat a link into Saves: the cut save's temporary is there, beside its target; one left
  // beside the link by a save made before it was one goes too.
  fs::rename(d.Path() + "/PlayerData/Game.dat", d.Path() + "/PlayerData/Game.dat.bad2");
  fs::create_symlink("../Saves/Game.dat", d.Path() + "/PlayerData/Game.dat");
  expected = Tree(d.Path());
  KilledSave("PlayerData\\Game.dat");
  std::vector<std::string> added;
  for (const std::string& e : Tree(d.Path()))
    if (std::find(expected.begin(), expected.end(), e) == expected.end()) added.push_back(e);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].rfind("Saves/Game.dat.", 0), 0u) << added[0];
  d.Write("PlayerData/Game.dat.Before.tmp", "before the link");
  EXPECT_EQ(RemoveSaveTemporaries("PlayerData\\Game.dat"), 2);
  EXPECT_EQ(Tree(d.Path()), expected);
  for (const std::string& n : nearMisses) EXPECT_EQ(d.Read("Saves/" + n), n);
  EXPECT_EQ(d.Read("Saves/Game.dat"), "target");
}

// At the start, what saves cut short left beside each file the game saves is removed: the options,
// the player data, the pictures and coordinates files it makes under Textures (down to a piece's
// folder). Temporaries of other files, elsewhere or deeper, and linked folders are left alone.
TEST(FileSave, TheStartRemovesTheTemporariesOfEveryFileTheGameSaves) {
  TempDataDir d;
  const std::vector<std::string> removed = {
      "Options.txt.a1B2c3.tmp",
      "PlayerData/Game.dat.a1B2c3.tmp",
      "Textures/!!!.tga.a1B2c3.tmp",
      "Textures/Glares1.tga.a1B2c3.tmp",
      "Textures/Menu/Back.TGA.a1B2c3.tmp",
      "Textures/Arts/Greece/Body.tga.a1B2c3.tmp",
      "Textures/Arts/Greece/001/Coords.txt.a1B2c3.tmp",
      "Textures/Arts/Greece/001/Glow.tga.a1B2c3.tmp",
  };
  const std::vector<std::string> kept = {
      "Options.txt",
      "Error.log.a1B2c3.tmp",
      "PlayerData/Options.txt.a1B2c3.tmp",
      "PlayerData/Game.dat.a1B2c3.tmp.old",
      "Levels/Greece/Level.tga.a1B2c3.tmp",
      "Textures/Language.txt.a1B2c3.tmp",
      "Textures/Arts/Greece/!Colors.txt.a1B2c3.tmp",
      "Textures/Arts/Greece/001/Deeper/More/Slice.tga.a1B2c3.tmp",
      "Elsewhere/Slice.tga.a1B2c3.tmp",
  };
  for (const std::string& f : removed) d.Write(f, "cut");
  for (const std::string& f : kept) d.Write(f, "kept");
  fs::create_directory_symlink(d.Path() + "/Elsewhere", d.Path() + "/Textures/Linked");
  std::vector<std::string> expected = Tree(d.Path());
  for (const std::string& f : removed) expected.erase(std::find(expected.begin(), expected.end(), f));

  RemoveSaveLeftovers();
  EXPECT_EQ(Tree(d.Path()), expected);
  for (const std::string& f : kept) EXPECT_EQ(d.Read(f), "kept") << f;
}

// A start's sweep leaves a temporary whose writer lives (another copy saving into a folder shared
// through a link), and removes it once that writer is killed: the kernel drops its lock.
TEST(FileSave, TheSweepLeavesATemporaryWhoseWriterLivesAndRemovesItOnceTheWriterIsKilled) {
  TempDataDir d;
  d.Write("PlayerData/Game.dat", "game");
  const std::string tmp = d.Path() + "/PlayerData/Game.dat.Ab12Cd.tmp";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    const int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const char locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::write(fd, "half", 4) == 4;
    (void)!::write(ready[1], &locked, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char locked = 0;
  ASSERT_TRUE(::read(ready[0], &locked, 1) == 1 && locked);
  ::close(ready[0]);
  EXPECT_EQ(RemoveSaveTemporaries("PlayerData\\Game.dat"), 0);
  EXPECT_EQ(d.Read("PlayerData/Game.dat.Ab12Cd.tmp"), "half") << "a live writer's temporary stays";
  ::kill(writer, SIGKILL);
  ::waitpid(writer, nullptr, 0);
  EXPECT_EQ(RemoveSaveTemporaries("PlayerData\\Game.dat"), 1);
  EXPECT_FALSE(d.Exists("PlayerData/Game.dat.Ab12Cd.tmp"));
  EXPECT_EQ(d.Read("PlayerData/Game.dat"), "game");
}

// Saves while sweeps run beside them without a pause (the starts of other copies of a shared folder):
// every save holds its temporary from its making to its rename, so each one succeeds.
TEST(FileSave, SavesBesideARunningSweepAllSucceed) {
  TempDataDir d;
  std::atomic<bool> saving{true};
  std::thread sweep([&] {
    while (saving) (void)RemoveSaveTemporaries("Game.dat");
  });
  const std::string image(1u << 20, 's');
  int failed = 0;
  std::string why;
  for (int i = 0; i < 100; ++i)
    if (!WriteFileAtomic("Game.dat", image + std::to_string(i), why)) ++failed;
  saving = false;
  sweep.join();
  EXPECT_EQ(failed, 0) << why;
  EXPECT_TRUE(d.Read("Game.dat") == image + "99") << "the last save stands";
  EXPECT_EQ(Temporaries(d.Path()), std::vector<std::string>{});
}
