/*
 * Implements guards that change process-wide state in their constructors and undo it in their
 * destructors. The folder guard moves the working directory and the game's paths, the size guard
 * lowers a resource limit, and the recorder takes over the message box hook. Nested guards of one
 * kind must end in reverse order, and the recorder clears the hook without restoring an earlier
 * one.
 */
#include "tests/support/TestSupport.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "core/uOptions.h"
#include "platform/win/Sys.h"


namespace testsupport {

TempDataDir::TempDataDir() {
  char buf[4096];
  old_ = ::getcwd(buf, sizeof buf) ? buf : "/";
  std::string tmpl = (std::filesystem::temp_directory_path() / "selv-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  if (::chdir(path_.c_str()) != 0) throw std::runtime_error("chdir failed");
  selv::InitAllPaths();
}

TempDataDir::~TempDataDir() {
  if (::chdir(old_.c_str()) != 0) {
  }
  selv::InitAllPaths();
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

void TempDataDir::Write(const std::string& rel, const std::string& bytes) const {
  std::filesystem::path p = std::filesystem::path(path_) / rel;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A missing file reads as an empty string; Exists tells the two apart.
std::string TempDataDir::Read(const std::string& rel) const {
  std::ifstream f(std::filesystem::path(path_) / rel, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool TempDataDir::Exists(const std::string& rel) const { return std::filesystem::exists(std::filesystem::path(path_) / rel); }

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  ::getrlimit(RLIMIT_FSIZE, &old_);
  handler_ = ::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered; keeping the hard one lets an unprivileged process raise it
  // again.
  const rlimit lower{bytes, old_.rlim_max};
  ::setrlimit(RLIMIT_FSIZE, &lower);
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &old_);
  ::signal(SIGXFSZ, handler_);
}

BoxRecorder::BoxRecorder() {
  plat::SetMessageBoxHook([this](const std::string&, const std::string& text, plat::BoxIcon) {
    texts.push_back(text);
    return plat::BoxAnswer::Ok;
  });
}

BoxRecorder::~BoxRecorder() { plat::SetMessageBoxHook(nullptr); }

}  // namespace testsupport
