#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/uInput.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "platform/win/Window.h"
#include "render/uTex.h"
#include "render/uTexLabels.h"
#include "render/uVisual.h"
#include "render/uVisualTiles.h"
#include "tests/ui/UiFixtures.h"
#include "ui/uCheckBox.h"
#include "ui/uCursorWish.h"
#include "ui/uFonts.h"
#include "ui/uTrackBar.h"
#include "ui/uW_Menu.h"

using namespace selv;
using rendertest::RenderEnv;

namespace {

constexpr int32_t kKnobTex = txOptionsMusicMark, kFillTex = txOptionsMusicTrack;

// A window under a root with the caption font, the tick picture (24 x 20), a knob (10 x 16) and a
// fill picture (256 x 12) in the texture table.
class Controls : public testing::Test {
 protected:
  void SetUp() override {
    uitest::WriteGlyphFont(env_, "Normal", 12);
    uitest::WritePicture(env_, "Options_Mark.tga", 24, 20);
    uitest::WritePicture(env_, "Knob.tga", 10, 16);
    uitest::WritePicture(env_, "Fill.tga", 256, 12);
    table_.CreateTex(kKnobTex, "\\Textures\\Knob.tga");
    table_.CreateTex(kFillTex, "\\Textures\\Fill.tga");
    font_ = new TIndexedTextureFont(FontsDir + "\\Normal.itf");
    FontMenuStdButtons = font_;
    MyMouse = &mouse_;
    FrameCounter = 0;
    RequestedCursor = ckNormal;
    CurrentWindow = &root_;
    win_ = Make<TW_Menu>(root_);
  }
  void TearDown() override {
    root_.RemoveChild(win_, false);
    CurrentWindow = nullptr;
    MyMouse = nullptr;
    FrameCounter = 0;
    FontMenuStdButtons = nullptr;
    FreeObject(font_);
  }

  void Frame() {
    root_.Update();
    ++FrameCounter;
    mouse_.NextFrame();
  }
  // A mouse message at pixel (x, y); the window forwards it to the control.
  void Message(TBasic* c, int32_t x, int32_t y, uint32_t button = 0) {
    mouse_.SetPos(x, y);
    if (button) mouse_.SetButton(button);
    c->HandleMouse();
  }

  RenderEnv env_;
  TTexArr table_{0};
  TIndexedTextureFont* font_ = nullptr;
  TMyMouse mouse_;
  TMaster root_;
  TW_Menu* win_ = nullptr;
};

TEST_F(Controls, CheckBoxTogglesOnMarkAndCaption) {
  auto* box = Make<TCheckBox>(*win_, "Ok", 100, 200, 10, 4, false);
  int changes = 0;
  box->OnChange = [&](TBasic* sender) {
    EXPECT_EQ(sender, box);
    ++changes;
  };
  EXPECT_FALSE(box->Checked);
  EXPECT_FALSE(box->Mark->Visible);
  EXPECT_EQ(box->Mark->StateBlock1, sbBlend_T_T);
  // The caption's top-left corner: 10 px right of the picture, 4 px below its top.
  EXPECT_FLOAT_EQ(box->Label->CentreX, PixelX(134));
  EXPECT_FLOAT_EQ(box->Label->CentreY, PixelY(204));
  // Mouse positions relative to the picture's pixel rectangle as the picture keeps it.
  const int32_t mx = box->Mark->X, my = box->Mark->Y;
  EXPECT_EQ(box->Mark->PictureWidth, 24);
  struct Case {
    int32_t x, y;
    uint32_t button;
    bool checked;
  } cases[] = {
      {0, 0, plat::WM_LBUTTONDOWN, true},    // the picture's corner
      {23, 19, plat::WM_LBUTTONDOWN, false}, // its last pixel
      {24, 10, plat::WM_LBUTTONDOWN, false}, // right of the picture, before the caption
      {30, 10, plat::WM_LBUTTONDOWN, false},
      {37, 8, plat::WM_LBUTTONDOWN, true},   // on the caption
      {10, 10, plat::WM_RBUTTONDOWN, true},
      {10, 10, plat::WM_LBUTTONUP, true},
      {10, 10, 0, true},                     // a move
  };
  int expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    bool before = box->Checked;
    Message(box, mx + c.x, my + c.y, c.button);
    EXPECT_EQ(box->Checked, c.checked);
    EXPECT_EQ(box->Mark->Visible, c.checked);
    expected += before != c.checked;
    EXPECT_EQ(changes, expected);
    Frame();
  }
  // Setting the current state calls nothing.
  box->SetChecked(true);
  EXPECT_EQ(changes, expected);
  box->SetChecked(false);
  EXPECT_EQ(changes, expected + 1);
  // Ticked at construction: the mark shows.
  auto* ticked = Make<TCheckBox>(*win_, "No", 300, 200, 0, 0, true);
  EXPECT_TRUE(ticked->Checked);
  EXPECT_TRUE(ticked->Mark->Visible);
  EXPECT_EQ(env_.Log(), "");
}

TEST_F(Controls, TrackBarFillIsCutAtTheKnob) {
  // Width 239: 237 pixels of travel, so the middle rounds 118.5 to the even 118.
  auto* bar = Make<TTrackBar>(*win_, 150, 80, 100, 100, 239, 12, -5, -2, "Ok", kKnobTex, kFillTex);
  int changes = 0;
  bar->OnChange = [&](TBasic*) { ++changes; };
  struct Case {
    float p;
    float position;
    int32_t fill;  // pixels; 0 hides the fill
  } cases[] = {
      {0.5f, 0.5f, 118}, {-0.5f, 0, 0}, {0.002f, 0.002f, 0}, {1 / 237.0f, 1 / 237.0f, 1},
      {3, 1, 237},       {1, 1, 237},   {std::nanf(""), 0, 0},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p);
    // The first row is the state the constructor left, without a handler call.
    if (!first) bar->SetPosition(c.p);
    EXPECT_EQ(changes, first ? 0 : 1);
    changes = 0;
    first = false;
    EXPECT_FLOAT_EQ(bar->Position, c.position);
    EXPECT_EQ(bar->Fill->Visible, c.fill > 0);
    if (c.fill > 0) {
      EXPECT_EQ(bar->Fill->PosX, 100);
      EXPECT_FLOAT_EQ(bar->Fill->Width, c.fill * UnitsPerPixel);
      EXPECT_FLOAT_EQ(bar->Fill->Height, 12 * UnitsPerPixel);
      // The picture is cut: the right edge samples texel column c.fill of 256.
      EXPECT_FLOAT_EQ(bar->Fill->V()[3].U, c.fill / 256.0f);
    }
    EXPECT_EQ(bar->Knob->PosX, 100 + c.fill - 5);
    EXPECT_EQ(bar->Knob->PosY, 98);
    EXPECT_FLOAT_EQ(bar->Knob->Width, 10 * UnitsPerPixel);
  }
  EXPECT_FLOAT_EQ(bar->Label->CentreX, PixelX(150));
  EXPECT_FLOAT_EQ(bar->Label->CentreY, PixelY(80));
  EXPECT_EQ(env_.Log(), "");
}

TEST_F(Controls, TrackBarDragFollowsTheMouseUntilTheRelease) {
  auto* bar = Make<TTrackBar>(*win_, 0, 0, 100, 100, 200, 12, 0, 0, "Ok", kKnobTex, kFillTex);
  int changes = 0;
  bar->OnChange = [&](TBasic*) { ++changes; };
  struct Step {
    int32_t x, y;
    uint32_t button;
    bool dragging;
    float position;
    int changes;
  } steps[] = {
      {150, 100, 0, false, 0.5f, 0},                   // hovering does nothing
      {50, 106, plat::WM_LBUTTONDOWN, false, 0.5f, 0},  // pressed left of the bar
      {150, 106, 0, true, 0.25f, 1},                    // held onto the bar: the drag starts
      {300, 112, 0, true, 1, 1},                        // the far corner is on the bar
      {20, 300, 0, true, 0, 1},                         // off the bar, still dragging
      {500, 300, 0, true, 1, 1},
      {160, 50, plat::WM_LBUTTONUP, false, 0.3f, 1},    // the release sets it once more
      {250, 106, 0, false, 0.3f, 0},
      {99, 106, plat::WM_LBUTTONDOWN, false, 0.3f, 0},  // one pixel left of the bar
      {100, 113, 0, false, 0.3f, 0},                    // one below
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
    changes = 0;
    Message(bar, s.x, s.y, s.button);
    EXPECT_EQ(bar->Dragging, s.dragging);
    EXPECT_FLOAT_EQ(bar->Position, s.position);
    EXPECT_EQ(changes, s.changes);
    Frame();
  }
}

TEST_F(Controls, CursorWishOverTheControlsOfTheCurrentWindow) {
  auto* box = Make<TCheckBox>(*win_, "Ok", 100, 200, 10, 4, false);
  auto* bar = Make<TTrackBar>(*win_, 0, 0, 100, 100, 200, 12, 0, 0, "Ok", kKnobTex, kFillTex);
  (void)box;
  struct Case {
    int32_t x, y;
    bool held, dragging, current;
    TCursorKind wish;
  } cases[] = {
      {105, 205, false, false, true, ckHover},    {105, 205, true, false, true, ckPressed},
      {137, 207, false, false, true, ckHover},    {128, 210, false, false, true, ckNormal},
      {150, 106, false, false, true, ckHover},    {600, 500, true, true, true, ckPressed},
      {600, 500, true, false, true, ckNormal},    {150, 106, false, false, false, ckNormal},
      {105, 205, false, false, false, ckNormal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    RequestedCursor = ckNormal;
    mouse_.X = c.x;
    mouse_.Y = c.y;
    mouse_.LeftDown = c.held;
    bar->Dragging = c.dragging;
    TMaster* other = c.current ? nullptr : Make<TW_Menu>(*win_);
    Frame();
    EXPECT_EQ(RequestedCursor, c.wish);
    if (other) win_->RemoveChild(other, false);
  }
}

}  // namespace
