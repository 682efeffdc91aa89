#include "core/uFolderLock.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/uErrorLog.h"
#include "core/uOptions.h"
#include "core/uPaths.h"
#include "platform/win/Sys.h"

namespace selv {

const char* const kAlreadyRunningText =
    "Selvanoth is already running from this folder.\n\n"
    "Go on playing in its window, or close it before you start the game again.";

namespace {

std::string Reason(const char* what, const std::string& path, int error) {
  return std::string(what) + " \"" + path + "\": " + std::strerror(error);
}

// The lock file, made when missing; -1 (and the reason added) when it cannot be opened. Anything but
// a regular file in its place is not opened at all: opening a FIFO or a device could wait or act,
// and a lock on a device (a link to /dev/null) would be shared with every folder and program that
// locks it. Not inherited: a program started from the game (the desktop's opener at exit) must not
// keep the lock after the game ends.
int OpenLockFile(const std::string& path, std::vector<std::string>& reasons) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    reasons.push_back("\"" + path + "\" is not a regular file");
    return -1;
  }
  // Not blocking, should a FIFO take its place meanwhile.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) {
    // A lock needs no right to write: the file of a copy run by another user, or in a folder made
    // read-only since, is locked as well read-only.
    const int error = errno;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
      reasons.push_back(Reason("cannot open", path, error));
      return -1;
    }
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    reasons.push_back("\"" + path + "\" is not a regular file");
    ::close(fd);
    return -1;
  }
  return fd;
}

// A folder itself, read-only: its lock needs no file of the game's.
int OpenFolder(const std::string& path, std::vector<std::string>& reasons) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) reasons.push_back(Reason("cannot open", path, errno));
  return fd;
}

// The path with every link followed; empty when it cannot be found.
std::string RealPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return std::string();
  std::string out = real;
  std::free(real);
  return out;
}

// The folder of the file a path names, every link followed.
std::string FolderOfPath(const std::string& file) {
  const std::string real = RealPath(file);
  const size_t slash = real.rfind('/');
  return slash == std::string::npos ? std::string() : real.substr(0, slash == 0 ? 1 : slash);
}

// The folder to name when another process holds the lock of folder: this copy's own data folder
// when the folder is it or its own PlayerData, else (a folder reached through a link, which another
// data folder may share) that folder itself.
std::string HeldFolder(const std::string& folder, const std::string& playerData) {
  const std::string real = RealPath(folder), dir = RealPath(Dir);
  if (real.empty() || dir.empty() || real == dir) return Dir;
  const std::string name = playerData.substr(playerData.rfind('/') + 1);
  return real == dir + "/" + name ? Dir : real;
}

}  // namespace

TFolderLock::~TFolderLock() { Release(); }

void TFolderLock::Release() {
  for (int fd : fds_) ::close(fd);
  fds_.clear();
}

TFolderLock::TResult TFolderLock::Take(std::string& why) {
  if (Held()) return TResult::Held;
  std::string notMade;
  (void)CreateDirGame(PlayerDataDir, notMade);  // when it cannot be made, its open below says why
  const std::string playerData = ResolvePath(PlayerDataDir), file = ResolvePath(PlayerDataDir + "\\Game.lock"),
                    data = ResolvePath(Dir);
  std::vector<std::string> reasons;
  std::vector<std::pair<dev_t, ino_t>> locked;
  for (int which = 0; which < 3; ++which) {
    const std::string& path = which == 0 ? file : which == 1 ? playerData : data;
    const int fd = which == 0 ? OpenLockFile(path, reasons) : OpenFolder(path, reasons);
    if (fd < 0) continue;
    // One lock a file system object: two locks of one process on one object (a PlayerData that is
    // a link to the data folder) would refuse each other.
    struct stat st;
    if (::fstat(fd, &st) == 0) {
      const std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
      if (std::find(locked.begin(), locked.end(), id) != locked.end()) {
        ::close(fd);
        continue;
      }
      locked.push_back(id);
    }
    int r;
    do {
      r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r == 0) {
      fds_.push_back(fd);
      continue;
    }
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) {
      Release();
      why = HeldFolder(which == 0 ? FolderOfPath(path) : path, playerData);
      return TResult::HeldElsewhere;
    }
    reasons.push_back(Reason("cannot lock", path, e));
  }
  if (Held()) return TResult::Held;
  why.clear();
  for (const std::string& r : reasons) why += (why.empty() ? "" : "; ") + r;
  return TResult::Unavailable;
}

bool TakeFolderLockOrTell(TFolderLock& lock) {
  std::string why;
  switch (lock.Take(why)) {
    case TFolderLock::TResult::Held: return true;
    case TFolderLock::TResult::Unavailable:
      LogLine("Project: The game runs without its folder lock (" + why +
              "): a second copy started in this folder is not kept out");
      return true;
    case TFolderLock::TResult::HeldElsewhere: break;
  }
  LogLine("Project: Another copy of the game is running in \"" + why + "\"; this one ends");
  plat::MessageBox(ApplicationTitle, kAlreadyRunningText, plat::BoxIcon::Information);
  return false;
}

void RemoveSaveLeftovers() {
  RemoveSaveTemporaries(OptionsFile);
  RemoveSaveTemporaries(GameDatFile);
  // The pictures the resource builder and the screen captures make, the pieces' coordinates files,
  // down to Textures\Arts\<country>\<piece>.
  RemoveSaveTemporariesUnder(TexturesDir, 3, [](const std::string& name) {
    return (name.size() > 4 && ::strcasecmp(name.c_str() + name.size() - 4, ".tga") == 0) ||
           ::strcasecmp(name.c_str(), "Coords.txt") == 0;
  });
}

}  // namespace selv
