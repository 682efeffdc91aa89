#pragma once
#include <string>
#include <vector>

// One copy of the game a data folder: while it runs, the game holds an exclusive lock (flock) on
// each of PlayerData/Game.lock, the PlayerData folder and the data folder that it can open. The
// kernel drops the locks when the process ends however it ends, so a copy that crashed or was
// killed never refuses the next start. Each copy takes all it can, in that order: two copies that
// can open different ones (another user's lock file, a read-only folder, a folder or a FIFO in place
// of the lock file) still meet on one, so no two copies of one folder ever both run.
namespace selv {

class TFolderLock {
 public:
  enum class TResult {
    Held,          // this process holds the lock
    HeldElsewhere, // another process holds it: another copy runs in this folder
    Unavailable,   // no lock at all could be made (nothing could be opened, no locks there)
  };
  TFolderLock() = default;
  ~TFolderLock();
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;

  // Takes the lock without waiting; the PlayerData folder is made when missing. One object reached by
  // two of the paths (a PlayerData that is a link to the data folder) is locked once. Unavailable:
  // why := what failed on each, the path and the system's reason. HeldElsewhere: why := the folder
  // whose lock is held: the data folder, or a folder that a link leads to and another data folder
  // may share.
  TResult Take(std::string& why);
  bool Held() const { return !fds_.empty(); }

 private:
  void Release();
  std::vector<int> fds_;
};

// The game's start: takes the lock before anything is written. Another copy in the folder: one log
// line that names the folder whose lock is held, a box that says so, and false (the game ends).
// Where no lock at all can be made, one log line names why and says that a second copy is not kept
// out, and the game goes on without it.
[[nodiscard]] bool TakeFolderLockOrTell(TFolderLock& lock);

// With the lock held, at the start: removes the temporary files that saves cut short (a killed copy)
// left beside the files the game saves: the options file, the player data file, and the pictures
// and the coordinates files the game makes under the Textures folder.
void RemoveSaveLeftovers();

// The box's text.
extern const char* const kAlreadyRunningText;

}  // namespace selv
