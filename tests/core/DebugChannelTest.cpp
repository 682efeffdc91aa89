/*
 * Checks that an error report reaches a listening viewer as a single datagram and also lands in
 * Error.log, without a message box. The test plays the viewer itself: it binds a Unix datagram
 * socket, names it in the environment, and only then logs. The datagram waits in the socket's
 * queue, so one thread can both send and receive.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "core/uErrorLog.h"
#include "core/uRandom.h"
#include "platform/win/Sys.h"
#include "tests/support/TestSupport.h"

using namespace selv;

TEST(DebugChannel, ViewerGetsOneDatagramWithNumberAndZero) {
  testsupport::TempDataDir d;
  std::string path = d.Path() + "/viewer.sock";
  int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  setenv("SELV_VIEWER_SOCKET", path.c_str(), 1);
  int boxes = 0;
  plat::SetMessageBoxHook([&](const std::string&, const std::string&, plat::BoxIcon) {
    ++boxes;
    return plat::BoxAnswer::Ok;
  });

  SetRandSeed(42);
  // One generator step, wrapping at 32 bits, gives 1365616851; scaling it to the range below
  // 2147483647 gives 682808425, the number expected between "!" and "#".
  uint32_t seed = 42 * 134775813u + 1u;
  int32_t expectN = static_cast<int32_t>((uint64_t(seed) * 2147483647ull) >> 32);
  LogAndTell("TTest.Run: failed");

  char buf[256];
  ssize_t n = ::recv(fd, buf, sizeof buf, 0);
  std::string expect = "!" + std::to_string(expectN) + "#TTest.Run: failed";
  ASSERT_EQ(n, static_cast<ssize_t>(expect.size() + 1));
  EXPECT_EQ(std::string(buf, n - 1), expect);
  EXPECT_EQ(buf[n - 1], '\0');
  EXPECT_EQ(boxes, 0);
  EXPECT_EQ(d.Read("Error.log"), "TTest.Run: failed\r\n");

  plat::SetMessageBoxHook(nullptr);
  testsupport::RestoreEnv("SELV_VIEWER_SOCKET");
  ::close(fd);
}
