#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/uInput.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "platform/win/Window.h"
#include "render/uVisual.h"
#include "render/uVisualRects.h"
#include "tests/ui/UiFixtures.h"
#include "ui/uCursorWish.h"
#include "ui/uScrollBar.h"
#include "ui/uW_Menu.h"

using namespace selv;
using rendertest::RenderEnv;

namespace {

// The gallery's layout: arrows 21 x 20 above and below a 412-pixel track, a 21 x 40 thumb; each
// sheet rectangle has its own texture column so the shown look can be told apart.
constexpr int32_t kX = 766, kTop = 92, kTrack = 412;
const char* const kSheet =
    "; scroll bar\r\n[Head]\r\n128 64\r\n[Body]\r\n"
    "0 0 21 20 766 71\r\n21 0 21 20 766 71\r\n42 0 21 20 766 71\r\n"
    "63 0 21 20 766 504\r\n84 0 21 20 766 504\r\n105 0 21 20 766 504\r\n"
    "0 20 21 40 766 92\r\n";

class ScrollBarTest : public testing::Test {
 protected:
  void SetUp() override {
    env_.Dir.Write("Textures/Bar.dscr", kSheet);
    MyMouse = &mouse_;
    FrameCounter = 0;
    TimeFactor = 1;
    RequestedCursor = ckNormal;
    CurrentWindow = &root_;
    win_ = selv::Make<TW_Menu>(root_);
  }
  void TearDown() override {
    root_.RemoveChild(win_, false);
    CurrentWindow = nullptr;
    MyMouse = nullptr;
    FrameCounter = 0;
    TimeFactor = 1;
  }
  TScrollBar* MakeBar(int32_t trackHeight = kTrack) {
    bar_ = selv::Make<TScrollBar>(*win_, kX, kTop, 21, trackHeight, "Textures\\Bar.dscr", 78);
    bar_->OnChange = [this](TBasic* sender) {
      EXPECT_EQ(sender, bar_);
      ++changes_;
    };
    return bar_;
  }
  void Frame() {
    root_.Update();
    ++FrameCounter;
    mouse_.NextFrame();
  }
  void Message(int32_t x, int32_t y, uint32_t button = 0) {
    mouse_.SetPos(x, y);
    if (button) mouse_.SetButton(button);
    bar_->HandleMouse();
  }
  // The sheet rectangle a display slot shows.
  int32_t Shown(int32_t slot) const {
    for (int32_t r = 1; r <= 7; ++r)
      if (bar_->Sheet->Slots[slot].UV.U1 == bar_->Sheet->Rects[r].UV.U1 &&
          bar_->Sheet->Slots[slot].UV.V1 == bar_->Sheet->Rects[r].UV.V1)
        return r;
    return 0;
  }

  RenderEnv env_;
  TMyMouse mouse_;
  TMaster root_;
  TW_Menu* win_ = nullptr;
  TScrollBar* bar_ = nullptr;
  int changes_ = 0;
};

TEST_F(ScrollBarTest, ThumbFollowsThePosition) {
  MakeBar();
  EXPECT_EQ(bar_->Sheet->TexIndex, 78);
  EXPECT_EQ(bar_->Sheet->StateBlock1, sbBlend_T_T);
  EXPECT_FLOAT_EQ(bar_->Position, 0);
  EXPECT_EQ((std::vector<int32_t>{Shown(1), Shown(2), Shown(3)}), (std::vector<int32_t>{1, 4, 7}));
  EXPECT_EQ(bar_->UpRect.X, kX);
  EXPECT_EQ(bar_->UpRect.Width, 21);
  EXPECT_EQ(bar_->DownRect.Height, 20);
  EXPECT_EQ(bar_->ThumbRect.Height, 40);
  EXPECT_EQ(changes_, 0);
  struct Case {
    float p, position;
    int32_t thumbY;
  } cases[] = {{0.5f, 0.5f, 92 + 186}, {-1, 0, 92}, {2, 1, 92 + 372}, {0.25f, 0.25f, 92 + 93}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p);
    changes_ = 0;
    bar_->SetPosition(c.p);
    EXPECT_EQ(changes_, 1);
    EXPECT_FLOAT_EQ(bar_->Position, c.position);
    EXPECT_EQ(bar_->ThumbRect.Y, c.thumbY);
    const TMultiRectItem& s = bar_->Sheet->Slots[3];
    EXPECT_FLOAT_EQ(s.Top, PixelYAny(c.thumbY));
    EXPECT_FLOAT_EQ(s.Bottom, PixelYAny(c.thumbY + 40));
    EXPECT_FLOAT_EQ(s.Left, PixelXAny(kX));
    EXPECT_FLOAT_EQ(s.Right, PixelXAny(kX + 21));
    // The vertices follow: the thumb quad is the third one.
    EXPECT_FLOAT_EQ(bar_->Sheet->VerticesAs<TColorTexVertex>()[12].Y, s.Top);
  }
  EXPECT_EQ(env_.Log(), "");
}

TEST_F(ScrollBarTest, HoldingAnArrowScrollsPerTick) {
  MakeBar();
  mouse_.LeftDown = 1;
  // From 0 the up arrow keeps 0 and still reports every frame.
  mouse_.X = kX + 10, mouse_.Y = bar_->UpRect.Y + 10;
  for (int f = 0; f < 3; ++f) Frame();
  EXPECT_FLOAT_EQ(bar_->Position, 0);
  EXPECT_EQ(changes_, 3);
  // The down arrow: 100 ticks from 0 to 1, at any time factor.
  for (float tf : {1.0f, 2.0f}) {
    SCOPED_TRACE(tf);
    TimeFactor = tf;
    bar_->SetPosition(0);
    mouse_.Y = bar_->DownRect.Y + 10;
    const int frames = static_cast<int>(100 / tf);
    for (int f = 0; f < frames - 1; ++f) Frame();
    EXPECT_LT(bar_->Position, 1);
    EXPECT_NEAR(bar_->Position, 1 - 0.01 * tf, 1e-4);
    Frame();
    EXPECT_NEAR(bar_->Position, 1, 1e-4);
    Frame();
    EXPECT_FLOAT_EQ(bar_->Position, 1);
    EXPECT_EQ(bar_->ThumbRect.Y, kTop + kTrack - 40);
  }
  // Released: nothing moves, and no report.
  mouse_.LeftDown = 0;
  changes_ = 0;
  Frame();
  EXPECT_EQ(changes_, 0);
  EXPECT_FLOAT_EQ(bar_->Position, 1);
}

TEST_F(ScrollBarTest, DragInTheTrackUntilTheRelease) {
  MakeBar();
  struct Step {
    int32_t x, y;
    uint32_t button;
    bool dragging;
    float position;
  } steps[] = {
      {kX + 5, 300, 0, false, 0},                               // hovering the track
      {kX + 30, 300, plat::WM_LBUTTONDOWN, false, 0},            // pressed beside the track
      {kX + 5, 300, 0, false, 0},                               // held into it: no drag
      {kX + 5, 300, plat::WM_LBUTTONUP, false, 0},
      {kX + 5, 92 + 20 + 186, plat::WM_LBUTTONDOWN, true, 0.5f},  // the thumb's centre follows the mouse
      {kX + 400, 0, 0, true, 0},                                // above the track, anywhere sideways
      {kX + 400, 599, 0, true, 1},                              // below it
      {kX + 5, 92 + 20 + 93, 0, true, 0.25f},
      {kX + 5, 300, plat::WM_LBUTTONUP, false, 0.25f},           // the release sets nothing
      {kX + 5, 400, 0, false, 0.25f},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
    Message(s.x, s.y, s.button);
    EXPECT_EQ(bar_->Dragging, s.dragging);
    EXPECT_FLOAT_EQ(bar_->Position, s.position);
    Frame();
  }
  // While dragging, a held arrow does not scroll and the arrows keep their look.
  Message(kX + 5, 200, plat::WM_LBUTTONDOWN);
  ASSERT_TRUE(bar_->Dragging);
  Message(kX + 5, bar_->DownRect.Y + 5);
  EXPECT_FLOAT_EQ(bar_->Position, 1);  // the mouse position still drags
  Frame();
  Frame();
  EXPECT_FLOAT_EQ(bar_->Position, 1);
  EXPECT_EQ(Shown(2), 4);
  EXPECT_EQ(env_.Log(), "");
}

TEST_F(ScrollBarTest, PressOnAnArrowInsideTheTrackStartsADrag) {
  MakeBar(kTrack + 20);  // the down arrow now lies in the track
  Message(kX + 5, bar_->DownRect.Y + 5, plat::WM_LBUTTONDOWN);
  EXPECT_TRUE(bar_->Dragging);
  EXPECT_EQ(changes_, 1);
  Frame();
  EXPECT_EQ(changes_, 1);  // no arrow scrolling while dragging
}

TEST_F(ScrollBarTest, ArrowLooksFollowTheMouse) {
  MakeBar();
  const int32_t upY = bar_->UpRect.Y + 5, downY = bar_->DownRect.Y + 5;
  struct Case {
    int32_t y;
    uint32_t button;
    int32_t up, down;
  } cases[] = {
      {upY, 0, 2, 4},
      {upY, plat::WM_LBUTTONDOWN, 3, 4},
      {downY, 0, 1, 6},  // still held
      {downY, plat::WM_LBUTTONUP, 1, 5},
      {300, 0, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    Message(kX + 5, c.y, c.button);
    EXPECT_EQ(Shown(1), c.up);
    EXPECT_EQ(Shown(2), c.down);
    Frame();
  }
}

TEST_F(ScrollBarTest, CursorWish) {
  MakeBar();
  struct Case {
    int32_t x, y;
    bool held, dragging, visible, current;
    TCursorKind wish;
  } cases[] = {
      {kX + 5, 300, false, false, true, true, ckHover},
      {kX + 5, 300, true, false, true, true, ckPressed},
      {kX + 5, 80, false, false, true, true, ckHover},  // the up arrow
      {kX + 40, 300, false, false, true, true, ckNormal},
      {kX + 40, 300, true, true, true, true, ckPressed},
      {kX + 5, 300, false, false, false, true, ckNormal},
      {kX + 5, 300, false, false, true, false, ckNormal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    RequestedCursor = ckNormal;
    mouse_.X = c.x;
    mouse_.Y = c.y;
    mouse_.LeftDown = c.held;
    bar_->Dragging = c.dragging;
    bar_->Visible = c.visible;
    TMaster* other = c.current ? nullptr : selv::Make<TW_Menu>(*win_);
    Frame();
    EXPECT_EQ(RequestedCursor, c.wish);
    if (other) win_->RemoveChild(other, false);
  }
}

// A damaged sheet whose thumb is 2^31 - 1 pixels high: the thumb is left empty, and the bar is
// placed and dragged without a sum past 32 bits.
TEST_F(ScrollBarTest, AThumbOfAbsurdSizeIsLeftEmpty) {
  std::string sheet = kSheet;
  sheet.replace(sheet.find("0 20 21 40 766 92"), 17, "0 20 21 2147483647 766 92");
  env_.Dir.Write("Textures/Bar.dscr", sheet);
  MakeBar();
  EXPECT_EQ(bar_->ThumbRect.Height, 0);
  EXPECT_EQ(bar_->DownRect.Height, 20);  // the arrows as ever
  bar_->SetPosition(0.5f);
  EXPECT_EQ(bar_->ThumbRect.Y, kTop + kTrack / 2);
  Message(kX + 5, 300, plat::WM_LBUTTONDOWN);
  EXPECT_TRUE(bar_->Dragging);
  Message(kX + 5, 599);
  EXPECT_FLOAT_EQ(bar_->Position, 1);
  Message(kX + 5, 92, 0);
  EXPECT_FLOAT_EQ(bar_->Position, 0);
  EXPECT_EQ(bar_->ThumbRect.Y, kTop);
  Frame();
  Message(kX + 5, 92, plat::WM_LBUTTONUP);
  EXPECT_FALSE(bar_->Dragging);
  EXPECT_EQ(env_.Log(), "TTexMultiRect.ReadDscr: 1 rectangle with a value outside -65535..65535 left empty "
                        "\"Textures\\Bar.dscr\"\r\n");
}

}  // namespace
