#include <cstdlib>
#include <map>
#include <string>

extern char** environ;

// Part of every test program, the platform's too (which links nothing above it): the dummy audio
// driver, message boxes answered on stderr and no debug viewer, unless the caller set otherwise.
namespace {
struct TestEnvironment {
  TestEnvironment() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SELV_HEADLESS_BOXES", "1", 0);
    setenv("SELV_VIEWER_SOCKET", "/nonexistent/selv-test-viewer.sock", 0);
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const size_t eq = entry.find('=');
      if (eq != std::string::npos) atStart[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
  }
  std::map<std::string, std::string> atStart;
} g_testEnvironment;
}  // namespace

namespace testsupport {

void RestoreEnv(const char* name) {
  const auto it = g_testEnvironment.atStart.find(name);
  if (it == g_testEnvironment.atStart.end())
    ::unsetenv(name);
  else
    ::setenv(name, it->second.c_str(), 1);
}

}  // namespace testsupport
