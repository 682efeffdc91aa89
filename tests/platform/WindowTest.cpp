/*
 * Checks the path from SDL input to window messages: a test pushes SDL events or posts a message,
 * then takes the results from the queue and compares them. The fixture opens a 400x300 window and
 * empties the queue before each test body, so that messages from creating the window are not taken
 * for the test's own. The key table is tested by itself, without a window.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/win/EventTranslation.h"
#include "platform/win/Window.h"

using namespace plat;

namespace {
std::vector<Msg> Drain() {
  std::vector<Msg> out;
  Msg m;
  while (PeekMessage(m, true)) out.push_back(m);
  return out;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InitVideo());
    ASSERT_TRUE(win.Create("test", WindowStyle::Windowed, 10, 10, 400, 300, [](const Msg&) { return intptr_t(0); }));
    Drain();
  }
  // PeekMessage names no window, so messages left by the destroyed one would still be waiting for
  // the next test.
  void TearDown() override {
    win.Destroy();
    Drain();
  }
  Window win;
};
}  // namespace

TEST(VirtualKeys, ScancodeTable) {
  struct Case {
    int sc;
    bool numLock;
    // The expected key depends on num lock for the keypad alone: code 89 is 97 with it on and
    // VK_END with it off. Code 0 maps to 0, no key.
    uint32_t vk;
  } cases[] = {{SC_A, false, 65}, {SC_X, false, 88}, {SC_RETURN, false, 13}, {88 /*keypad enter*/, false, 13},
               {SC_LCTRL, false, 17}, {228 /*right ctrl*/, false, 17}, {SC_LSHIFT, false, 16}, {SC_ESCAPE, false, 27},
               {89 /*keypad 1*/, true, 97}, {89, false, VK_END}, {98 /*keypad 0*/, true, 96}, {30 /*1*/, false, 49},
               {39 /*0*/, false, 48}, {58 /*F1*/, false, 112}, {45 /*minus*/, false, 189}, {0, false, 0}};
  for (const auto& c : cases) EXPECT_EQ(ScancodeToVirtualKey(c.sc, c.numLock), c.vk) << c.sc;
}

// Five events go in and three come out: control down, X down and X up. The X pressed with alt and
// the alt key itself leave no key message.
TEST_F(WindowTest, KeysBecomeKeyMessagesAltIsSwallowed) {
  PushSdlKey(SC_LCTRL, true);
  PushSdlKey(SC_X, true);
  PushSdlKey(SC_X, true, /*alt=*/true);
  PushSdlKey(SC_LALT, true, true);
  PushSdlKey(SC_X, false);
  std::vector<Msg> got;
  for (const Msg& m : Drain())
    if (m.message == WM_KEYDOWN || m.message == WM_KEYUP) got.push_back(m);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].message, WM_KEYDOWN);
  EXPECT_EQ(got[0].wParam, 17u);
  EXPECT_EQ(got[1].wParam, 88u);
  EXPECT_EQ(got[2].message, WM_KEYUP);
  EXPECT_EQ(got[2].wParam, 88u);
}

TEST_F(WindowTest, MouseMapsToBackBufferPixels) {
  win.SetBackBufferSize(800, 600);  // window is 400x300: positions scale by two
  PushSdlMouseMove(100, 50);
  PushSdlMouseButton(1, true, 399, 299);
  PushSdlMouseButton(3, false, 0, 0);
  std::vector<Msg> got;
  // The range test picks out mouse messages, since draining may also return others.
  for (const Msg& m : Drain())
    if (m.message >= WM_MOUSEMOVE && m.message <= WM_RBUTTONUP) got.push_back(m);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].message, WM_MOUSEMOVE);
  EXPECT_EQ(LoWord(got[0].lParam), 200u);
  EXPECT_EQ(HiWord(got[0].lParam), 100u);
  EXPECT_EQ(got[1].message, WM_LBUTTONDOWN);
  // 399 doubled is 798, so the window's last column still falls inside the 800-pixel back buffer.
  EXPECT_EQ(LoWord(got[1].lParam), 798u);
  EXPECT_EQ(got[2].message, WM_RBUTTONUP);
}

TEST_F(WindowTest, PostedMessagesComeFirstAndPeekCanKeep) {
  // The key is pushed before the close is posted, so meeting the close first proves that posted
  // messages overtake input. The peek that keeps it must then return the same message again.
  PushSdlKey(SC_A, true);
  PostMessage(Msg{WM_CLOSE, 0, 0});
  Msg m;
  ASSERT_TRUE(PeekMessage(m, false));
  EXPECT_EQ(m.message, WM_CLOSE);
  ASSERT_TRUE(PeekMessage(m, true));
  EXPECT_EQ(m.message, WM_CLOSE);
  bool sawKey = false;
  for (const Msg& x : Drain()) sawKey |= x.message == WM_KEYDOWN && x.wParam == 65;
  EXPECT_TRUE(sawKey);
}
