#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/uInput.h"
#include "core/uOptions.h"
#include "core/uSound.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "platform/win/Window.h"
#include "render/uTex.h"
#include "render/uTexLabels.h"
#include "render/uVisual.h"
#include "tests/core/FakeAudio.h"
#include "tests/render/RenderFixtures.h"
#include "tests/ui/UiFixtures.h"
#include "ui/uButtonMaster.h"
#include "ui/uCursorWish.h"
#include "ui/uFonts.h"
#include "ui/uW_Menu.h"

using namespace selv;
using rendertest::RenderEnv;

namespace {

constexpr int32_t kOriginX = 100, kOriginY = 50;

// A window that records the buttons its group reports.
struct TW_Probe : TW_Menu {
  std::vector<int32_t> Ups;
  std::vector<int32_t> UpFrames;
  void OnButtonUp(TButtonMaster* sender, int32_t index) override {
    EXPECT_EQ(sender, ButtonMaster);
    Ups.push_back(index);
    UpFrames.push_back(FrameCounter);
  }
};

// The group under a window of a root, with standard looks and two distinct fonts.
// Layout (hit box centres relative to the origin):
//   0 (50, 20)    1 (170, 20)
//   2 (50, 80)    3 (170, 80)
//         4 (110, 150)
class ButtonGroup : public testing::Test {
 protected:
  void SetUp() override {
    uitest::WriteGlyphFont(env_, "Normal", 12);
    uitest::WriteGlyphFont(env_, "Act", 16);
    normal_ = new TIndexedTextureFont(FontsDir + "\\Normal.itf");
    act_ = new TIndexedTextureFont(FontsDir + "\\Act.itf");
    FontMenuStdButtons = normal_;
    FontMenuStdActButtons = act_;
    MyMouse = &mouse_;
    KeySet.Clear();
    TimeFactor = 1;
    FrameCounter = 0;
    RequestedCursor = ckNormal;
    CurrentWindow = &root_;
    win_ = Make<TW_Probe>(root_);
    group_ = Make<TButtonMaster>(*win_, kOriginX, kOriginY);
    win_->ButtonMaster = group_;
    group_->SetStandardLooks();
    const int32_t pos[5][2] = {{0, 0}, {120, 0}, {0, 60}, {120, 60}, {60, 130}};
    for (int32_t i = 0; i < 5; ++i)
      group_->CreateButton(i, pos[i][0], pos[i][1], 100, 40, txMainMenuButtonExit, "Ok");
  }

  void TearDown() override {
    root_.RemoveChild(win_, false);
    CurrentWindow = nullptr;
    MyMouse = nullptr;
    KeySet.Clear();
    TimeFactor = 1;
    FrameCounter = 0;
    FontMenuStdButtons = FontMenuStdActButtons = nullptr;
    FreeObject(normal_);
    FreeObject(act_);
  }

  // One frame as the application runs it: the tree update, the next frame, the mouse events cleared.
  void Frame() {
    root_.Update();
    ++FrameCounter;
    mouse_.NextFrame();
  }

  bool Key(std::initializer_list<int> keys) {
    KeySet = TKeySet(keys);
    bool r = group_->HandleKey(static_cast<uint16_t>(*keys.begin()));
    KeySet.Clear();
    return r;
  }

  // The mouse moves to a pixel relative to the origin, then the window forwards the message.
  void MoveTo(int32_t x, int32_t y) {
    mouse_.SetPos(kOriginX + x, kOriginY + y);
    group_->HandleMouse();
  }
  void Click(int32_t x, int32_t y) {
    mouse_.SetPos(kOriginX + x, kOriginY + y);
    mouse_.SetButton(plat::WM_LBUTTONDOWN);
    group_->HandleMouse();
  }

  std::vector<TButtonState> States() const {
    std::vector<TButtonState> s;
    for (int32_t i = 0; i < group_->ButtonCount; ++i) s.push_back(group_->Buttons[i].State);
    return s;
  }

  RenderEnv env_;
  TIndexedTextureFont *normal_ = nullptr, *act_ = nullptr;
  TMyMouse mouse_;
  TMaster root_;
  TW_Probe* win_ = nullptr;
  TButtonMaster* group_ = nullptr;
};

TEST_F(ButtonGroup, KeyboardNavigationComparesTheWholeKeySet) {
  using namespace plat;
  struct Case {
    std::vector<int32_t> disabled;
    int32_t start;  // -1: no active button
    std::initializer_list<int> keys;
    int32_t active;
    bool handled;
  } cases[] = {
      {{}, 0, {VK_RIGHT}, 1, true},
      {{}, 0, {VK_DOWN}, 2, true},
      {{}, 1, {VK_LEFT}, 0, true},
      {{}, 3, {VK_UP}, 1, true},
      {{}, 2, {VK_RIGHT}, 4, true},     // nearest strictly to the right, not the one in the row
      {{}, 4, {VK_UP}, 2, true},        // 2 and 3 at the same distance: the lower index
      {{}, 0, {VK_UP}, 0, true},        // nothing above: stays, still handled
      {{}, 4, {VK_DOWN}, 4, true},
      {{1}, 0, {VK_RIGHT}, 3, true},    // a disabled button is skipped
      {{3}, 1, {VK_DOWN}, 2, true},
      {{}, 0, {VK_UP, VK_SHIFT}, 0, false},
      {{}, 0, {'A'}, 0, false},
      {{}, -1, {VK_DOWN}, 0, true},     // the first arrow only activates
      {{0, 1}, -1, {VK_SHIFT, VK_LEFT}, 2, true},  // any held arrow; the first usable button
      {{0, 1, 2, 3, 4}, -1, {VK_UP}, -1, true},
      {{}, -1, {VK_RETURN}, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " first key " << *c.keys.begin());
    for (int32_t i = 0; i < 5; ++i) group_->SetButtonNormal(i);
    group_->ActiveIndex = -1;
    for (int32_t i : c.disabled) group_->SetButtonState(i, bsDisabled);
    if (c.start >= 0) group_->SetButtonActive(c.start);
    EXPECT_EQ(Key(c.keys), c.handled);
    EXPECT_EQ(group_->ActiveIndex, c.active);
    for (int32_t i = 0; i < 5; ++i) {
      bool off = std::find(c.disabled.begin(), c.disabled.end(), i) != c.disabled.end();
      EXPECT_EQ(group_->Buttons[i].State, off ? bsDisabled : i == c.active ? bsActive : bsNormal) << i;
    }
    EXPECT_FALSE(group_->Busy);
  }
  EXPECT_EQ(env_.Log(), "");
  // A group switched off takes no keys.
  group_->Enabled = false;
  EXPECT_FALSE(Key({VK_RIGHT}));
  EXPECT_EQ(group_->ActiveIndex, -1);
}

TEST_F(ButtonGroup, PressAnimationReportsOnceAfterPressTimeTicks) {
  struct Case {
    float timeFactor;
    int32_t frames;      // updates until the window hears of the button
    bool releaseLook;    // the active look returns mid-press (the timer lands on 4 exactly)
  } cases[] = {{1, 8, true}, {2, 4, true}, {0.75f, 11, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeFactor);
    win_->Ups.clear();
    win_->UpFrames.clear();
    TimeFactor = c.timeFactor;
    FrameCounter = 0;
    group_->SetButtonActive(1);
    ASSERT_TRUE(Key({plat::VK_RETURN}));
    TButtonRec& b = group_->Buttons[1];
    EXPECT_TRUE(group_->Busy);
    EXPECT_EQ(b.State, bsPressed);
    EXPECT_FLOAT_EQ(group_->PressTimer, 8);
    EXPECT_EQ(b.Sprite->PosX, b.Rect.X + 2);
    EXPECT_EQ(b.Sprite->PosY, b.Rect.Y + 6);
    bool sawRelease = false;
    for (int32_t f = 0; f < 20; ++f) {
      Frame();
      if (!sawRelease && win_->Ups.empty() && b.Sprite->PosY == b.Rect.Y) {
        sawRelease = true;
        EXPECT_FLOAT_EQ(group_->PressTimer, 4);
        EXPECT_EQ(b.State, bsPressed);  // the look only
        EXPECT_EQ(b.CaptionLabel->Font, act_);
      }
      // A second click and keys during the animation are ignored.
      if (f == 1) {
        Click(50, 20);
        EXPECT_FALSE(Key({plat::VK_RETURN}));
        EXPECT_FALSE(Key({plat::VK_LEFT}));
        EXPECT_EQ(group_->ActiveIndex, 1);
      }
    }
    EXPECT_EQ(sawRelease, c.releaseLook);
    ASSERT_EQ(win_->Ups, std::vector<int32_t>{1});
    EXPECT_EQ(win_->UpFrames[0], c.frames - 1);  // counted from frame 0
    EXPECT_FALSE(group_->Busy);
    EXPECT_EQ(b.State, bsActive);
    EXPECT_EQ(b.Sprite->PosY, b.Rect.Y);
  }
  EXPECT_EQ(env_.Log(), "");
}

TEST_F(ButtonGroup, StateLooksPlaceCaptionAndPicture) {
  // An odd hit box: its half sizes are truncated.
  group_->CreateButton(7, 10, 20, 101, 41, txMainMenuButtonExit, "No");
  TButtonRec& b = group_->Buttons[7];
  EXPECT_EQ(group_->ButtonCount, 8);
  EXPECT_EQ(b.Rect.X, kOriginX + 10);
  EXPECT_EQ(b.Rect.Y, kOriginY + 20);
  EXPECT_EQ(b.Rect.Width, 101);
  EXPECT_EQ(b.Sprite->StateBlock1, sbBlend_T_T);
  EXPECT_EQ(b.Sprite->Owner, group_);
  ASSERT_NE(b.CaptionLabel, nullptr);
  EXPECT_EQ(b.CaptionLabel->Text, "No");
  struct Case {
    TButtonState state;
    int32_t captionX, captionY;  // pixel
    TIndexedTextureFont* font;
    int32_t spriteX, spriteY;
  } cases[] = {
      {bsNormal, 160, 92, nullptr, 110, 70},
      {bsPressed, 162, 96, nullptr, 112, 76},
      {bsActive, 160, 92, nullptr, 110, 70},
      {bsDisabled, 160, 88, nullptr, 110, 70},
  };
  cases[0].font = cases[3].font = normal_;
  cases[1].font = cases[2].font = act_;
  // The caption made by CreateButton sits where the normal look puts it.
  float x, y;
  PixelToWorldCorner(160, 92, x, y);
  EXPECT_FLOAT_EQ(b.CaptionLabel->CentreX, x);
  EXPECT_FLOAT_EQ(b.CaptionLabel->CentreY, y);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    group_->SetButtonState(7, c.state);
    PixelToWorldCorner(c.captionX, c.captionY, x, y);
    EXPECT_FLOAT_EQ(b.CaptionLabel->CentreX, x);
    EXPECT_FLOAT_EQ(b.CaptionLabel->CentreY, y);
    EXPECT_EQ(b.CaptionLabel->Font, c.font);
    EXPECT_FLOAT_EQ(b.CaptionLabel->LetterSpacing, -2 * UnitsPerPixel);
    EXPECT_EQ(b.Sprite->PosX, c.spriteX);
    EXPECT_EQ(b.Sprite->PosY, c.spriteY);
    EXPECT_EQ(b.Sprite->TexIndex, txMainMenuButtonExit);  // one picture for every state
  }
  // With a picture per state the texture follows the state.
  group_->TexturePerState = true;
  group_->SetButtonState(7, bsPressed);
  EXPECT_EQ(b.Sprite->TexIndex, txMainMenuButtonExit + 2);
  group_->SetButtonNormal(7);
  EXPECT_EQ(b.Sprite->TexIndex, txMainMenuButtonExit);
  EXPECT_EQ(env_.Log(), "");
}

TEST_F(ButtonGroup, BadIndicesAndStatesAreReportedAndRefused) {
  const size_t children = static_cast<size_t>(group_->ChildCount);
  // Outside the table nothing is written.
  group_->CreateButton(128, 0, 0, 10, 10, 0, "x");
  group_->CreateButton(-1, 0, 0, 10, 10, 0, "x");
  EXPECT_EQ(env_.Log(),
            "TButtonMaster.CreateButton error: Index is above maximal\r\n"
            "TButtonMaster.CreateButton error: Index is above maximal\r\n");
  EXPECT_EQ(static_cast<size_t>(group_->ChildCount), children);
  EXPECT_EQ(group_->ButtonCount, 5);
  env_.ClearLog();

  // Indices that name no button.
  group_->SetButtonActive(2);
  group_->SetButtonActive(5);
  group_->SetButtonPressed(-1);
  group_->SetButtonState(127, bsDisabled);
  group_->SetButtonState(1, static_cast<TButtonState>(4));
  EXPECT_EQ(env_.Log(),
            "TButtonMaster.SetButtonActive error: incorrect Index\r\n"
            "TButtonMaster.SetButtonPressed error: incorrect Index\r\n"
            "TButtonMaster.SetButtonState error: incorrect Index\r\n"
            "TButtonMaster.SetButtonState error: incorrect Value\r\n");
  EXPECT_EQ(group_->ActiveIndex, 2);
  EXPECT_FALSE(group_->Busy);
  EXPECT_EQ(States(), (std::vector<TButtonState>{bsNormal, bsNormal, bsActive, bsNormal, bsNormal}));
  env_.ClearLog();

  // Activating a disabled button is reported and carried out.
  group_->SetButtonState(0, bsDisabled);
  group_->SetButtonActive(0);
  EXPECT_EQ(env_.Log(), "TButtonMaster.SetButtonActive error: incorrect ButtonState\r\n");
  EXPECT_EQ(group_->ActiveIndex, 0);
  EXPECT_EQ(group_->Buttons[0].State, bsActive);
  env_.ClearLog();

  // Disabling the active button is reported and carried out; Enter then presses nothing.
  group_->SetButtonState(0, bsDisabled);
  EXPECT_EQ(env_.Log(), "TButtonMaster.SetButtonState error: incorrect Value\r\n");
  EXPECT_EQ(group_->Buttons[0].State, bsDisabled);
  env_.ClearLog();
  EXPECT_TRUE(Key({plat::VK_RETURN}));
  EXPECT_EQ(env_.Log(), "TButtonMaster.SetButtonPressed error: incorrect ButtonState\r\n");
  EXPECT_FALSE(group_->Busy);
  for (int32_t f = 0; f < 10; ++f) Frame();
  EXPECT_TRUE(win_->Ups.empty());
  EXPECT_EQ(group_->Buttons[0].State, bsDisabled);
}

TEST_F(ButtonGroup, MouseHoverAndClick) {
  group_->SetButtonState(3, bsDisabled);
  // Hover activates; leaving a button keeps it active.
  MoveTo(130, 5);
  EXPECT_EQ(group_->ActiveIndex, 1);
  MoveTo(110, 5);  // the gap between the boxes
  EXPECT_EQ(group_->ActiveIndex, 1);
  EXPECT_EQ(group_->Buttons[1].State, bsActive);
  // The far edges are outside the box.
  MoveTo(100, 39);
  EXPECT_EQ(group_->ActiveIndex, 1);
  MoveTo(99, 39);
  EXPECT_EQ(group_->ActiveIndex, 0);
  // Over a disabled button nothing changes; a click on it neither.
  MoveTo(170, 80);
  Click(170, 80);
  EXPECT_EQ(group_->ActiveIndex, 0);
  EXPECT_FALSE(group_->Busy);
  // A move without a mouse event of this frame is not seen.
  Frame();
  mouse_.X = kOriginX + 50, mouse_.Y = kOriginY + 80;
  mouse_.MoveFrame = FrameCounter - 1;
  group_->HandleMouse();
  EXPECT_EQ(group_->ActiveIndex, 0);
  // A press fires on the button-down; a release does nothing more.
  Click(50, 80);
  EXPECT_TRUE(group_->Busy);
  EXPECT_EQ(group_->ActiveIndex, 2);
  EXPECT_EQ(States(), (std::vector<TButtonState>{bsNormal, bsNormal, bsPressed, bsDisabled, bsNormal}));
  Frame();
  mouse_.SetButton(plat::WM_LBUTTONUP);
  group_->HandleMouse();
  MoveTo(50, 20);  // busy: no hover
  EXPECT_EQ(group_->ActiveIndex, 2);
  for (int32_t f = 0; f < 10; ++f) Frame();
  EXPECT_EQ(win_->Ups, std::vector<int32_t>{2});
  // The right button presses nothing.
  mouse_.SetPos(kOriginX + 50, kOriginY + 20);
  mouse_.SetButton(plat::WM_RBUTTONDOWN);
  group_->HandleMouse();
  EXPECT_FALSE(group_->Busy);
  EXPECT_EQ(group_->ActiveIndex, 0);  // the move of the same message still hovers
  // With the mouse over no button the active look goes; over a button it stays.
  MoveTo(50, 20);
  group_->ClearHover();
  EXPECT_EQ(group_->Buttons[0].State, bsActive);
  mouse_.SetPos(0, 0);
  group_->ClearHover();
  EXPECT_EQ(group_->Buttons[0].State, bsNormal);
  EXPECT_EQ(env_.Log(), "");
}

TEST_F(ButtonGroup, HitBoxSmallerThanThePicture) {
  uitest::WritePicture(env_, "Wide.tga", 64, 32);
  TTexArr table(0);
  table.CreateTex(60, "\\Textures\\Wide.tga");
  group_->CreateButton(6, 300, 0, 40, 20, 60, "Ok");
  TButtonRec& b = group_->Buttons[6];
  EXPECT_FLOAT_EQ(b.Sprite->Width, 64 * UnitsPerPixel);
  Click(350, 10);  // on the picture, outside the box
  EXPECT_FALSE(group_->Busy);
  Click(339, 19);
  EXPECT_TRUE(group_->Busy);
  EXPECT_EQ(group_->ActiveIndex, 6);
  EXPECT_EQ(env_.Log(), "");
}

TEST_F(ButtonGroup, CursorWishOnlyForTheCurrentWindow) {
  group_->SetButtonState(4, bsDisabled);
  struct Case {
    int32_t x, y;
    bool leftHeld;
    bool current;
    TCursorKind wish;
  } cases[] = {
      {50, 20, false, true, ckHover},   {50, 20, true, true, ckPressed}, {105, 20, false, true, ckNormal},
      {110, 150, false, true, ckNormal},  // disabled
      {50, 20, false, false, ckNormal},  // a box of the window is current
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    RequestedCursor = ckNormal;
    mouse_.X = kOriginX + c.x;
    mouse_.Y = kOriginY + c.y;
    mouse_.LeftDown = c.leftHeld;
    TMaster* box = nullptr;
    if (!c.current) box = Make<TW_Probe>(*win_);
    Frame();
    EXPECT_EQ(RequestedCursor, c.wish);
    if (box) win_->RemoveChild(box, false);
  }
}

TEST_F(ButtonGroup, PressPlaysTheButtonSample) {
  env_.Dir.Write("Sound/Snd/descr.txt", "Button1.wav\r\n");
  env_.Dir.Write("Sound/Snd/Button1.wav", std::string(16, 'x'));
  env_.Dir.Write("Sound/Mus/descr.txt", "");
  const auto soundWas = Options.SoundEnabled;
  Options.SoundEnabled = 1;
  FakeAudio audio;
  float volume = 1;
  {
    TSoundDepot depot(volume, volume, audio);
    audio.Take();
    group_->SetButtonActive(0);
    EXPECT_TRUE(audio.Take().empty());
    EXPECT_TRUE(Key({plat::VK_RETURN}));
    std::vector<std::string> calls = audio.Take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().rfind("SamplePlay(1,", 0), 0u) << calls.back();
  }
  Options.SoundEnabled = soundWas;
}

TEST_F(ButtonGroup, SoundAndHookOnEveryPress) {
  struct TRecordingGroup : TButtonMaster {
    using TButtonMaster::TButtonMaster;
    std::vector<int32_t> Sounds, Hooks;
    void PlayPressSound(int32_t i) override { Sounds.push_back(i); }
    void PressHook(int32_t i) override {
      Hooks.push_back(i);
      EXPECT_TRUE(Busy);
    }
  };
  auto* g = Make<TRecordingGroup>(*win_, 0, 0);
  g->CreateButton(0, 0, 0, 10, 10, 0, "");
  g->CreateButton(1, 20, 0, 10, 10, 0, "");
  g->PressTime = 2;
  g->SetButtonPressed(1);
  g->SetButtonPressed(0);  // a window may press again; the group starts over
  EXPECT_EQ(g->Sounds, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(g->Hooks, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(g->Buttons[1].State, bsNormal);
  // A group whose owner is not a window reports to nobody.
  TMaster plain;
  auto* lone = Make<TButtonMaster>(plain, 0, 0);
  lone->CreateButton(0, 0, 0, 10, 10, 0, "");
  lone->PressTime = 1;
  lone->SetButtonPressed(0);
  plain.Update();
  EXPECT_FALSE(lone->Busy);
  EXPECT_EQ(lone->Buttons[0].State, bsActive);
  EXPECT_EQ(env_.Log(), "");
}

}  // namespace
