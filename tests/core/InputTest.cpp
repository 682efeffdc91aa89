#include <gtest/gtest.h>

#include "core/uInput.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "platform/win/Window.h"
#include "tests/support/TestSupport.h"

using namespace selv;

TEST(KeySet, WholeSetComparison) {
  KeySet.Clear();
  KeySet.Include(plat::VK_CONTROL);
  KeySet.Include('X');
  EXPECT_TRUE(KeySetEquals({'X', plat::VK_CONTROL}));
  EXPECT_FALSE(KeySetEquals({plat::VK_CONTROL}));
  KeySet.Include(plat::VK_SHIFT);
  EXPECT_FALSE(KeySetEquals({'X', plat::VK_CONTROL}));
  EXPECT_TRUE(KeySetIntersects({plat::VK_SHIFT, 'Q'}));
  EXPECT_FALSE(KeySetIntersects({'Q'}));
  KeySet.Clear();
}

TEST(MyMouse, EventsLastOneFrame) {
  TMyMouse m;
  FrameCounter = 10;
  // A whole click between two frames leaves only the release.
  m.SetButton(plat::WM_LBUTTONDOWN);
  m.SetButton(plat::WM_LBUTTONUP);
  EXPECT_FALSE(m.Pressed(0));
  EXPECT_TRUE(m.Released(0));
  EXPECT_FALSE(m.IsDown(0));
  EXPECT_TRUE(m.ButtonChanged());
  EXPECT_FALSE(m.Pressed(2));
  m.NextFrame();
  FrameCounter = 11;
  EXPECT_FALSE(m.Released(0));
  EXPECT_FALSE(m.ButtonChanged());
  m.SetButton(plat::WM_RBUTTONDOWN);
  EXPECT_TRUE(m.Pressed(1));
  EXPECT_TRUE(m.IsDown(1));
  m.SetPos(5, 7);
  EXPECT_TRUE(m.Moved());
  EXPECT_TRUE(m.InBox(5, 7, 1, 1));
  EXPECT_FALSE(m.InBox(0, 0, 5, 7));
  FrameCounter = 0;
}

TEST(MyMouse, InvalidButtonMessageIsLoggedAndStamped) {
  testsupport::TempDataDir d;
  setenv("SELV_HEADLESS_BOXES", "1", 1);
  setenv("SELV_VIEWER_SOCKET", (d.Path() + "/none").c_str(), 1);
  TMyMouse m;
  FrameCounter = 3;
  m.SetButton(plat::WM_MOUSEMOVE);
  EXPECT_EQ(m.ButtonFrame, 3);
  EXPECT_EQ(d.Read("Error.log"), "TMyMouse.SetButton error : Invalid WM_Button value\r\n");
  FrameCounter = 0;
  unsetenv("SELV_VIEWER_SOCKET");
  unsetenv("SELV_HEADLESS_BOXES");
}
