#pragma once
#include <sys/resource.h>

#include <string>
#include <utility>
#include <vector>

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

// Writes past `bytes` fail with "File too large" (not a signal) while the object lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*handler_)(int);
};

// Records the texts of the message boxes shown while the object lives, answering each with Ok.
struct BoxRecorder {
  std::vector<std::string> texts;
  BoxRecorder();
  ~BoxRecorder();
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;
};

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
