#include "core/uFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/uErrorLog.h"
#include "core/uOptions.h"
#include "core/uPaths.h"
#include "platform/win/Sys.h"

namespace selv {

const char* const kAlreadyRunningText =
    "Selvanoth is already running from this folder.\n\n"
    "Go on playing in its window, or close it before you start the game again.";

TFolderLock::~TFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

TFolderLock::TResult TFolderLock::Take(std::string& why) {
  if (fd_ >= 0) return TResult::Held;
  if (!CreateDirGame(PlayerDataDir, why)) return TResult::Unavailable;
  const std::string path = ResolvePath(PlayerDataDir + "\\Game.lock");
  // Not inherited: a program started from the game (the desktop's opener at exit) must not keep
  // the lock after the game ends. Not blocking, should a FIFO stand in its place.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) {
    why = std::string("cannot open \"") + path + "\": " + std::strerror(errno);
    return TResult::Unavailable;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "\"" + path + "\" is not a regular file";
    ::close(fd);
    return TResult::Unavailable;
  }
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) return TResult::HeldElsewhere;
    why = std::string("cannot lock \"") + path + "\": " + std::strerror(e);
    return TResult::Unavailable;
  }
  fd_ = fd;
  return TResult::Held;
}

bool TakeFolderLockOrTell(TFolderLock& lock) {
  std::string why;
  switch (lock.Take(why)) {
    case TFolderLock::TResult::Held: return true;
    case TFolderLock::TResult::Unavailable:
      LogLine("Project: The game runs without its folder lock (" + why + ")");
      return true;
    case TFolderLock::TResult::HeldElsewhere: break;
  }
  LogLine("Project: Another copy of the game is running in \"" + Dir + "\"; this one ends");
  plat::MessageBox(ApplicationTitle, kAlreadyRunningText, plat::BoxIcon::Information);
  return false;
}

}  // namespace selv
