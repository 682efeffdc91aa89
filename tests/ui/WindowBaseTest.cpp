/*
 * Checks what the window base does for its subclasses: who holds the global CurrentWindow as
 * windows open and close, where events without a handler are reported, and which pixels a
 * rectangle holds. Making a window gives it the role, and removing the current one passes the role
 * to its owner. Tests that make windows set the global back to null, so that none is left pointing
 * at a dead window.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "core/uClassName.h"
#include "tests/support/TestSupport.h"
#include "ui/uW_Menu.h"

using namespace selv;

namespace {
struct TW_Screen : TW_Menu {};
struct TW_Box : TW_Menu {};
}  // namespace

TEST(WindowBase, CurrentRolePassesToTheOwner) {
  TMaster root;
  CurrentWindow = &root;
  auto* screen = Make<TW_Screen>(root);
  EXPECT_EQ(CurrentWindow, screen);
  // A box opened by the screen and closed again leaves the screen current.
  auto* box = Make<TW_Box>(*screen);
  EXPECT_EQ(CurrentWindow, box);
  screen->RemoveChild(box, false);
  EXPECT_EQ(CurrentWindow, screen);
  // A screen that ends while its box is open gives the role to the root.
  Make<TW_Box>(*screen);
  root.RemoveChild(screen, false);
  EXPECT_EQ(CurrentWindow, &root);
  // A window that is not current leaves the role alone.
  auto* a = Make<TW_Screen>(root);
  auto* b = Make<TW_Screen>(root);
  // The second window took the role when it was made, so the first is no longer current.
  root.RemoveChild(a, false);
  EXPECT_EQ(CurrentWindow, b);
  root.RemoveChild(b, false);
  CurrentWindow = nullptr;
}

TEST(WindowBase, UndefinedEventsGoToTheDebugChannelWithTheClassName) {
  testsupport::TempDataDir d;
  std::string path = d.Path() + "/viewer.sock";
  int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  // The socket is bound before the events are sent, so each message waits in its queue for recv.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  setenv("SELV_VIEWER_SOCKET", path.c_str(), 1);
  {
    TW_Screen w;
    w.OnButtonUp(nullptr, 0);
    w.OnMouseButtonUp(nullptr);
  }
  char buf[256];
  ssize_t n = ::recv(fd, buf, sizeof buf, 0);
  ASSERT_GT(n, 0);
  // The last byte of the datagram is left out of the text.
  std::string msg(buf, static_cast<size_t>(n) - 1);
  EXPECT_NE(msg.find("#TW_Menu.OnButtonUp: procedure not defined. Self = \"TW_Screen\""), std::string::npos) << msg;
  n = ::recv(fd, buf, sizeof buf, 0);
  EXPECT_NE(std::string(buf).find("TW_Menu.OnMouseButtonUp: procedure not defined."), std::string::npos);
  EXPECT_FALSE(d.Exists("Error.log"));
  testsupport::RestoreEnv("SELV_VIEWER_SOCKET");
  ::close(fd);
  CurrentWindow = nullptr;
}

TEST(WindowBase, RectRoutinesExcludeFarEdges) {
  // Left 10 and width 5 make 14 the last column inside; top 20 and height 4 make 23 the last row.
  TPixelRect r{10, 20, 5, 4};
  EXPECT_TRUE(PointInIntRect(10, 20, r));
  EXPECT_TRUE(PointInIntRect(14, 23, r));
  EXPECT_FALSE(PointInIntRect(15, 23, r));
  EXPECT_FALSE(PointInIntRect(14, 24, r));
  float cx, cy;
  IntRectCentre(r, cx, cy);
  EXPECT_FLOAT_EQ(cx, 12.5f);
  EXPECT_FLOAT_EQ(cy, 22.0f);
}
