#pragma once
#include <string>

// One copy of the game a data folder: while it runs, the game holds an exclusive lock (flock) on
// PlayerData/Game.lock. The kernel drops the lock when the process ends however it ends, so a copy
// that crashed or was killed never refuses the next start.
namespace selv {

class TFolderLock {
 public:
  enum class TResult {
    Held,          // this process holds the lock
    HeldElsewhere, // another process holds it: another copy runs in this folder
    Unavailable,   // no lock could be made (the folder or file cannot be made, no locks there)
  };
  TFolderLock() = default;
  ~TFolderLock();
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;

  // Takes the lock without waiting; the PlayerData folder is made when missing. Unavailable:
  // why := what failed, the path and the system's reason.
  TResult Take(std::string& why);
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The game's start: takes the lock before anything is written. Another copy in the folder: one log
// line, a box that says so, and false (the game ends). A lock that cannot be made is named in one
// log line and the game goes on without it.
[[nodiscard]] bool TakeFolderLockOrTell(TFolderLock& lock);

// The box's text.
extern const char* const kAlreadyRunningText;

}  // namespace selv
