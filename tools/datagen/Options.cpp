#include <sys/stat.h>

#include "tools/datagen/Datagen.h"
#include "tools/datagen/Parts.h"
#include "tools/datagen/SampleOptions.h"

namespace datagen {

// An options file already there is the player's (the start-up dialog wrote it, or the player did):
// it stays as it is, whatever it holds or is.
bool WriteOptions(const std::string& root) {
  const std::string path = root + "/Options.txt";
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) return true;
  return Put(root, "Options.txt", SampleOptions());
}

}  // namespace datagen
