#include "core/uPaths.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "core/uErrorLog.h"
#include "core/uOptions.h"

namespace selv {

namespace {

// What failed, the file, and the system's text of errno.
std::string SystemReason(const char* what, const std::string& realPath) {
  const int e = errno;
  return std::string(what) + " \"" + realPath + "\": " + std::strerror(e);
}

bool Exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// Finds an entry of dir whose name matches name without regard to ASCII case.
bool FindCaseless(const std::string& dir, const std::string& name, std::string& found) {
  DIR* d = ::opendir(dir.empty() ? "/" : dir.c_str());
  if (!d) return false;
  bool ok = false;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      ok = true;
      break;
    }
  }
  ::closedir(d);
  return ok;
}

}  // namespace

std::string ResolvePath(const std::string& gamePath) {
  std::string p = gamePath;
  for (char& c : p)
    if (c == '\\') c = '/';
  // Windows drive prefix from a Dir built on Windows is not expected here; Dir is a POSIX path.
  std::string base;
  size_t i = 0;
  if (!p.empty() && p[0] == '/') {
    // Absolute when it starts inside the data folder path or names an existing root path;
    // a single leading separator otherwise means the data folder.
    const std::string& dir = Dir;
    if (!dir.empty() && (p.compare(0, dir.size(), dir) == 0 || Exists(p.substr(0, p.find('/', 1))))) {
      base = "";
    } else {
      base = dir;
    }
  } else {
    base = Dir;
  }
  // The path as written, doubled separators collapsed: when it exists, every component does, and
  // the walk below would give the same path (one stat in place of one a component).
  std::string written = base;
  for (size_t k = i; k <= p.size();) {
    size_t j = p.find('/', k);
    if (j == std::string::npos) j = p.size();
    if (j > k && p.compare(k, j - k, ".") != 0) written.append("/").append(p, k, j - k);
    k = j + 1;
  }
  if (!written.empty() && Exists(written)) return written;
  std::string out = base;
  // Split into components, collapsing doubled separators.
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string comp = p.substr(i, j - i);
    i = j + 1;
    if (comp.empty() || comp == ".") continue;
    std::string cand = out + "/" + comp;
    if (comp != ".." && !Exists(cand)) {
      std::string found;
      if (FindCaseless(out.empty() ? "/" : out, comp, found)) cand = out + "/" + found;
    }
    out = cand;
  }
  if (out.empty()) out = "/";
  return out;
}

bool FileExists(const std::string& gamePath) {
  struct stat st;
  return ::stat(ResolvePath(gamePath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirExists(const std::string& gamePath) {
  struct stat st;
  return ::stat(ResolvePath(gamePath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFileGame(const std::string& gamePath) { return ::unlink(ResolvePath(gamePath).c_str()) == 0; }

bool CreateDirGame(const std::string& gamePath) {
  std::string why;
  return CreateDirGame(gamePath, why);
}

bool CreateDirGame(const std::string& gamePath, std::string& why) {
  std::string real = ResolvePath(gamePath);
  for (size_t k = 1; k <= real.size(); ++k) {
    if (k == real.size() || real[k] == '/') {
      std::string part = real.substr(0, k);
      if (!Exists(part) && ::mkdir(part.c_str(), 0755) != 0) {
        why = SystemReason("cannot create the folder", part);
        return false;
      }
    }
  }
  return true;
}

namespace {

// The real paths refused so far: each is logged once, however often it is read.
std::set<std::string>& RefusedPaths() {
  static std::set<std::string> refused;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the files already named in the log
  return refused;
}

void Refuse(const std::string& gamePath, const std::string& real, const std::string& why) {
  if (RefusedPaths().insert(real).second) LogLine("uPaths.ReadWholeFile: \"" + gamePath + "\" " + why + "; it is not read");
}

// A file that is there but cannot be opened or read (a failing disk, no permission): named once with
// the system's reason, and refused as above, so that no reader calls it missing.
void FailedRead(const std::string& gamePath, const std::string& real, const char* what, int error) {
  if (RefusedPaths().insert(real).second)
    LogLine("uPaths.ReadWholeFile: \"" + gamePath + "\" " + what + ": " + std::strerror(error));
}

}  // namespace

namespace {

// Opens a data file for reading without blocking; -1 (and the refusal logged) when it is not there,
// is not a regular file or holds more than limit bytes. size := its size from the file system.
int OpenChecked(const std::string& gamePath, const std::string& real, size_t limit, uint64_t& size) {
  // Not blocking: a FIFO or a device opens at once and is refused below.
  const int fd = ::open(real.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    struct stat st;
    // Not there at all: the reader's own missing-file line says so.
    if (::stat(real.c_str(), &st) != 0) return -1;
    if (!S_ISREG(st.st_mode))
      Refuse(gamePath, real, "is not a regular file");
    else
      FailedRead(gamePath, real, "cannot be opened", error);
    return -1;
  }
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0;
  if (ok && !S_ISREG(st.st_mode)) {
    Refuse(gamePath, real, "is not a regular file");
    ok = false;
  } else if (ok && static_cast<uint64_t>(st.st_size) > limit) {
    Refuse(gamePath, real, "is larger than " + std::to_string(limit) + " bytes");
    ok = false;
  }
  if (!ok) {
    ::close(fd);
    return -1;
  }
  size = static_cast<uint64_t>(st.st_size);
  return fd;
}

// Reads up to n bytes; the count read, or -1 on an error.
ssize_t ReadUpTo(int fd, char* out, size_t n) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, out + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(got);
}

}  // namespace

bool ReadWholeFile(const std::string& gamePath, std::string& bytes, size_t limit) {
  const std::string real = ResolvePath(gamePath);
  uint64_t size = 0;
  const int fd = OpenChecked(gamePath, real, limit, size);
  if (fd < 0) return false;
  // Up to one byte past the limit, so that a file that grew since fstat is refused too.
  std::string out(static_cast<size_t>(size) + 1, '\0');
  size_t got = 0;
  bool ok = true;
  for (;;) {
    if (got == out.size()) {
      if (out.size() > limit) break;
      out.resize(std::min(out.size() * 2, limit + 1));
    }
    const ssize_t n = ReadUpTo(fd, out.data() + got, out.size() - got);
    if (n < 0) {
      FailedRead(gamePath, real, "cannot be read", errno);
      ok = false;
      break;
    }
    got += static_cast<size_t>(n);
    if (got < out.size()) break;  // the end of the file
  }
  if (ok && got > limit) {
    Refuse(gamePath, real, "is larger than " + std::to_string(limit) + " bytes");
    ok = false;
  }
  if (ok) {
    out.resize(got);
    bytes = std::move(out);
  }
  ::close(fd);
  return ok;
}

bool ReadFileHead(const std::string& gamePath, char* head, size_t n, size_t limit, uint64_t& fileSize) {
  const std::string real = ResolvePath(gamePath);
  const int fd = OpenChecked(gamePath, real, limit, fileSize);
  if (fd < 0) return false;
  const ssize_t got = ReadUpTo(fd, head, n);
  if (got < 0) FailedRead(gamePath, real, "cannot be read", errno);
  ::close(fd);
  return got == static_cast<ssize_t>(n);
}

bool ReadRefused(const std::string& gamePath) {
  const std::string real = ResolvePath(gamePath);
  if (RefusedPaths().count(real) != 0) return true;
  struct stat st;
  if (::stat(real.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return false;
  Refuse(gamePath, real, "is not a regular file");
  return true;
}

bool WriteFileAtomic(const std::string& gamePath, const std::string& bytes) {
  std::string why;
  return WriteFileAtomic(gamePath, bytes, why);
}

namespace {

// The mode a file made with fopen gets: 0666 less the process's file mode mask. The kernel tells the
// mask without changing it; umask() alone would set it while reading it.
mode_t NewFileMode() {
  unsigned mask = 022;
  bool found = false;
  if (FILE* f = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(f);
  }
  if (!found) {
    mask = ::umask(022);
    ::umask(static_cast<mode_t>(mask));
  }
  return static_cast<mode_t>(0666 & ~mask);
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The kernel's own bound on the links of one path.
constexpr int kMaxLinks = 40;
// What WriteFileAtomic adds to the name of the file it saves: "." and six letters or digits
// (mkstemps), then the suffix.
constexpr const char kTemporarySuffix[] = ".tmp";
constexpr size_t kTemporaryRandom = 6;
constexpr size_t kTemporaryTail = 1 + kTemporaryRandom + sizeof kTemporarySuffix - 1;
// Temporaries made in turn when a start's sweep takes each before its lock.
constexpr int kTemporaryTries = 8;

// The folder part of a path with its last separator ("/a/b/" of "/a/b/c").
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a save of path replaces: path itself, or the file its chain of symbolic links ends at,
// a relative link read from the link's own folder. A dangling link gives the path it names. False
// (errno set) when a link cannot be read or the chain is longer than kMaxLinks.
bool SaveTarget(const std::string& path, std::string& target) {
  target = path;
  for (int links = 0;; ++links) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    if (links == kMaxLinks) {
      errno = ELOOP;
      return false;
    }
    // The size lstat gives may be 0 (some file systems) or stale: read until the text fits.
    std::string to(std::max<size_t>(static_cast<size_t>(st.st_size), 64) + 1, '\0');
    ssize_t n;
    while ((n = ::readlink(target.c_str(), to.data(), to.size())) == static_cast<ssize_t>(to.size()))
      to.resize(to.size() * 2);
    if (n < 0) return false;
    to.resize(static_cast<size_t>(n));
    // ".." is left to the kernel: after a link to a folder it means that folder's parent.
    target = !to.empty() && to[0] == '/' ? to : FolderOf(target) + to;
  }
}

// The name of the file whose save makes a temporary file of this name; empty when it is not the
// name of one.
std::string SavedNameOf(const std::string& name) {
  if (name.size() <= kTemporaryTail) return std::string();
  const size_t at = name.size() - kTemporaryTail;
  if (name[at] != '.' || name.compare(at + 1 + kTemporaryRandom, std::string::npos, kTemporarySuffix) != 0)
    return std::string();
  for (size_t i = at + 1; i <= at + kTemporaryRandom; ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return std::string();
  }
  return name.substr(0, at);
}

// Takes the lock of a temporary without waiting; EINTR is retried. A writer holds it from the
// temporary's making until its rename; the kernel drops it with a killed writer.
int LockNow(int fd) {
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  return r;
}

bool SameObject(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes the temporary name of folder dir when no writer holds its lock: one cut short, whose
// writer was killed. One another copy writes (a folder shared through a link) stays, and so does one
// that cannot be opened or locked. Opened without following a link or waiting (a FIFO put there).
bool RemoveIfAbandoned(int dir, const char* name) {
  const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat held, named;
  // Still the file locked when it is removed: not one made since under the name.
  const bool abandoned = LockNow(fd) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
                         ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameObject(held, named);
  const bool removed = abandoned && ::unlinkat(dir, name, 0) == 0;
  ::close(fd);
  return removed;
}

// Removes the regular files of folder that are temporaries of a save of a file that saved accepts
// (given that file's name), and of its subfolders (not those reached through a link) down to depth
// more levels, but for those a writer still holds. The count removed.
template <class Saved>
int RemoveTemporariesIn(const std::string& folder, int depth, const Saved& saved) {
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return 0;
  int removed = 0;
  std::vector<std::string> subfolders;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (depth > 0) subfolders.push_back(name);
      continue;
    }
    const std::string savedName = SavedNameOf(name);
    if (S_ISREG(st.st_mode) && !savedName.empty() && saved(savedName) && RemoveIfAbandoned(::dirfd(d), e->d_name))
      ++removed;
  }
  ::closedir(d);
  for (const std::string& sub : subfolders) removed += RemoveTemporariesIn(folder + sub + "/", depth - 1, saved);
  return removed;
}

// The temporaries of saves of file in its folder.
int RemoveTemporariesBeside(const std::string& file) {
  const std::string name = file.substr(file.rfind('/') + 1);
  return RemoveTemporariesIn(FolderOf(file), 0, [&](const std::string& saved) { return saved == name; });
}

}  // namespace

bool WriteFileAtomic(const std::string& gamePath, const std::string& bytes, std::string& why) {
  const std::string real = ResolvePath(gamePath);
  // Through a symbolic link the save replaces the file the link leads to, and the link stays.
  std::string target;
  if (!SaveTarget(real, target)) {
    why = SystemReason("cannot follow the link", real);
    return false;
  }
  struct stat st;
  if (target != real && ::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    // A link to a device or a FIFO (/dev/null) is never replaced by a file.
    why = "cannot replace \"" + target + "\": it is not a regular file";
    return false;
  }
  // A temporary file of its own beside the target: two writers of one file never write into one
  // temporary, and the rename stays within one file system. Locked until the rename, so that a start
  // of another copy whose folder shares this one through a link leaves it alone.
  std::string tmp;
  int fd = -1;
  for (int tries = 0; fd < 0; ++tries) {
    if (tries == kTemporaryTries) {
      why = "cannot lock a temporary file for \"" + target + "\"";
      return false;
    }
    tmp = target + "." + std::string(kTemporaryRandom, 'X') + kTemporarySuffix;
    fd = ::mkostemps(tmp.data(), sizeof kTemporarySuffix - 1, O_CLOEXEC);
    if (fd < 0) {
      why = SystemReason("cannot create a temporary file for", target);
      return false;
    }
    // A start's sweep may have taken it between its making and the lock, and removes it: another.
    // Where the file system has no locks, no sweep there removes it either.
    struct stat made, named;
    const bool locked = LockNow(fd) == 0 || errno != EWOULDBLOCK;
    if (!locked || ::fstat(fd, &made) != 0 || ::lstat(tmp.c_str(), &named) != 0 || !SameObject(made, named)) {
      ::close(fd);
      fd = -1;
    }
  }
  // The first step that fails gives the reason.
  auto step = [&](bool done, const char* what) {
    if (!done && why.empty()) why = SystemReason(what, tmp);
    return done;
  };
  // mkstemp makes the file for its owner alone; the saved file keeps the mode a new file gets.
  bool ok = step(::fchmod(fd, NewFileMode()) == 0, "cannot set the mode of");
  ok = ok && step(WriteAll(fd, bytes), "cannot write");
  ok = ok && step(::fsync(fd) == 0, "cannot write");
  // The lock belongs to the open file, so a second descriptor keeps it past the close, whose result
  // counts (a network file system reports its write errors there), until the rename is done.
  const int hold = ok ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
  ok = ok && step(hold >= 0, "cannot write");
  ok = step(::close(fd) == 0, "cannot write") && ok;
  if (ok && std::rename(tmp.c_str(), target.c_str()) != 0) {
    why = SystemReason("cannot replace", target);
    ok = false;
  }
  if (!ok) ::unlink(tmp.c_str());
  if (hold >= 0) ::close(hold);
  return ok;
}

int RemoveSaveTemporaries(const std::string& gamePath) {
  const std::string real = ResolvePath(gamePath);
  // Beside the path itself (saves made before it became a link) and beside the link's target.
  int removed = RemoveTemporariesBeside(real);
  std::string target;
  if (SaveTarget(real, target) && target != real) removed += RemoveTemporariesBeside(target);
  return removed;
}

int RemoveSaveTemporariesUnder(const std::string& gameFolder, int depth,
                               const std::function<bool(const std::string&)>& saved) {
  return RemoveTemporariesIn(ResolvePath(gameFolder) + "/", depth, saved);
}

bool RenameNoReplace(const std::string& fromGamePath, const std::string& toGamePath) {
  const std::string from = ResolvePath(fromGamePath), to = ResolvePath(toGamePath);
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) return false;
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool AppendTextLines(const std::string& gamePath, const std::vector<std::string>& lines) {
  FILE* f = std::fopen(ResolvePath(gamePath).c_str(), "ab");
  if (!f) return false;
  bool ok = true;
  for (const std::string& l : lines) {
    ok = std::fwrite(l.data(), 1, l.size(), f) == l.size() && ok;
    ok = std::fwrite("\r\n", 1, 2, f) == 2 && ok;
  }
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

std::vector<std::string> SplitTextLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < bytes.size()) {
    size_t j = bytes.find('\n', i);
    if (j == std::string::npos) j = bytes.size();
    std::string line = bytes.substr(i, j - i);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    i = j + 1;
  }
  return lines;
}

void NoteByteOrderMark(const std::string& bytes, const std::string& who, const std::string& gamePath) {
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
    LogLine(who + ": a UTF-8 byte-order mark stands before the first key \"" + gamePath + "\"");
}

bool ReadTextLines(const std::string& gamePath, std::vector<std::string>& lines, size_t limit) {
  std::string bytes;
  if (!ReadWholeFile(gamePath, bytes, limit)) return false;
  NoteByteOrderMark(bytes, "uPaths.ReadTextLines", gamePath);
  lines = SplitTextLines(bytes);
  return true;
}

}  // namespace selv
