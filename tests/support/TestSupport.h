#pragma once
#include <string>
#include <utility>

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

// Puts an environment variable back as the program started with it (the test environment's
// defaults included), for a test that set it for itself.
void RestoreEnv(const char* name);

// Sets a global for the life of the object and puts its previous value back afterwards:
//   testsupport::Override keep(TimeFactor, 2.0f);
template <class T>
class Override {
 public:
  explicit Override(T& global) : global_(global), saved_(global) {}
  template <class V>
  Override(T& global, V&& value) : Override(global) {
    global_ = std::forward<V>(value);
  }
  ~Override() { global_ = std::move(saved_); }
  Override(const Override&) = delete;
  Override& operator=(const Override&) = delete;

 private:
  T& global_;
  T saved_;
};

}  // namespace testsupport
