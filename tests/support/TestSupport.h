#pragma once
#include <string>

// Helpers shared by the test programs.
namespace testsupport {

// A fresh temporary folder that becomes the working directory (and the game's data folder)
// for the life of the object; the previous directory and paths are restored afterwards.
class TempDataDir {
 public:
  TempDataDir();
  ~TempDataDir();
  const std::string& Path() const { return path_; }
  void Write(const std::string& rel, const std::string& bytes) const;
  std::string Read(const std::string& rel) const;
  bool Exists(const std::string& rel) const;

 private:
  std::string path_, old_;
};

std::string FixturePath(const std::string& rel);

}  // namespace testsupport
