#include <cstdlib>

// Part of every test program, the platform's too (which links nothing above it): the dummy audio
// driver, message boxes answered on stderr and no debug viewer, unless the caller set otherwise.
namespace {
struct TestEnvironment {
  TestEnvironment() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SELV_HEADLESS_BOXES", "1", 0);
    setenv("SELV_VIEWER_SOCKET", "/nonexistent/selv-test-viewer.sock", 0);
  }
} g_testEnvironment;
}  // namespace
