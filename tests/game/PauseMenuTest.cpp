#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/uApp.h"
#include "core/uInput.h"
#include "core/uTime.h"
#include "game/uGameDat.h"
#include "game/uGameRoot.h"
#include "game/uW_MenuGame.h"
#include "tests/support/TestSupport.h"
#include "ui/uButtonMaster.h"
#include "ui/uGroup.h"
#include "ui/uW_Dialog.h"

using namespace selv;

namespace {

constexpr uint16_t kEsc = 27, kEnter = 13, kDown = 40, kRight = 39;

std::vector<std::string> g_calls;  // outlives the screen that records into it

// Stands in for the game screen: opens the pause menu and records what the menu asks of it.
struct TW_Level : TW_Menu {
  // An alias of the global log, so both names show the same entries. Once Leave has run, the
  // screen may be gone and only g_calls may be read.
  std::vector<std::string>& Calls = g_calls;
  TW_MenuGame* Open() {
    TPausedLevel l;
    l.Resume = [this] { Calls.push_back("resume"); };
    l.Restart = [this] { Calls.push_back("restart"); };
    l.Lose = [this] { Calls.push_back("lose"); };
    l.SaveRunningLevel = [this] { Calls.push_back("save"); };
    l.Leave = [this] {
      // The pending screen is read at the moment of the call, so the entry also proves that the
      // menu set it before leaving; -1 means there was no root.
      Calls.push_back("leave for " + std::to_string(TheRoot ? TheRoot->PendingScreen : -1));
      Dead = true;
    };
    return Make<TW_MenuGame>(*this, l);
  }
  bool HandleKey(uint16_t) override { return true; }
};

class PauseMenu : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SELV_HEADLESS_BOXES", "1", 1);
    // A name inside the temporary directory that the fixture never creates.
    setenv("SELV_VIEWER_SOCKET", (dir.Path() + "/none").c_str(), 1);
    TimeFactor = 1;
    DefaultGameDat();
    GameDat.CurrentPlayer = 1;
    g_calls.clear();
    ClearScreenFactories();
    // The factory and the data plug must be in place before the root's first Update, since the
    // screen is looked up among the root's children right after it.
    RegisterScreen(scResCreator, [](TGroup& r, const TScreenArgs&) { return Make<TW_Level>(r); });
    rootDataPlug = TPlugIn<IRootData>(UiLinks.Data, gameData);
    root = new TGroup();
    root->Update();
    // The cursor object follows the first screen among the root's children.
    for (TBasic* c = root->FirstChild; c && !level; c = c->Next) level = dynamic_cast<TW_Level*>(c);
    ASSERT_NE(level, nullptr);
    menu = level->Open();
  }
  void TearDown() override {
    // The factory may hold a lambda that captures a test's local by reference, and that local is
    // gone by now.
    TW_MenuGame::OptionsFactory = nullptr;
    // The tree goes first, while the data is still plugged in and the screen factories are still
    // registered.
    FreeObject(root);
    rootDataPlug.Unplug();
    ClearScreenFactories();
    KeySet.Clear();
    DefaultGameDat();
    testsupport::RestoreEnv("SELV_VIEWER_SOCKET");
    testsupport::RestoreEnv("SELV_HEADLESS_BOXES");
  }
  // One key through the root, as the application sends it, then frames for the press animation.
  void Press(uint16_t key, int frames = 12) {
    KeySet.Clear();
    KeySet.Include(key);
    root->HandleKey(key);
    // Emptied before the frames run, so the updates don't see the key as still held.
    KeySet.Clear();
    Frames(frames);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) root->Update();
  }
  testsupport::TempDataDir dir;
  TGroup* root = nullptr;
  TGameRootData gameData;
  TPlugIn<IRootData> rootDataPlug;
  TW_Level* level = nullptr;
  TW_MenuGame* menu = nullptr;
};

TEST_F(PauseMenu, OpensCurrentWithFourButtonsAndEscResumesAfterThePress) {
  EXPECT_EQ(PauseMenuWindow, menu);
  EXPECT_EQ(CurrentWindow, menu);
  ASSERT_NE(menu->ButtonMaster, nullptr);
  EXPECT_EQ(menu->ButtonMaster->ButtonCount, 4);
  EXPECT_EQ(menu->ButtonMaster->ActiveIndex, 0);
  for (int32_t i = 0; i < 4; ++i) {
    const TPixelRect r = menu->ButtonMaster->Buttons[i].Rect;
    // The tops are 160, 220, 280 and 340: buttons 50 high with gaps of 10.
    EXPECT_EQ(std::vector<int32_t>({r.X, r.Y, r.Width, r.Height}), std::vector<int32_t>({462, 160 + 60 * i, 180, 50}));
  }
  // Two frames are too few for the press to finish: input is already closed but nothing has been
  // called. Ten more make 12, the default of Press.
  Press(kEsc, 2);
  EXPECT_TRUE(level->Calls.empty());
  EXPECT_FALSE(menu->CanInput());
  Frames(10);
  EXPECT_EQ(level->Calls, (std::vector<std::string>{"resume"}));
  EXPECT_EQ(PauseMenuWindow, nullptr);
  EXPECT_EQ(level->ChildCount, 0);
  EXPECT_EQ(CurrentWindow, level);
}

TEST_F(PauseMenu, RestartYesResumesThenRestartsOrLosesByTheRecordsLives) {
  struct Case {
    int32_t lives;
    const char* then;
  } cases[] = {{1, "restart"}, {0, "lose"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.then);
    // The first case uses the menu from SetUp; the second opens a new one on the same screen,
    // because Yes has closed the first.
    if (!menu) menu = level->Open();
    level->Calls.clear();
    CurPlayer().Lives = c.lives;
    Press(kDown);
    Press(kEnter);  // Restart
    ASSERT_NE(RestartDialog, nullptr);
    EXPECT_EQ(RestartDialog->Owner, menu);
    EXPECT_EQ(CurrentWindow, RestartDialog);
    Press(kEnter);  // Yes
    EXPECT_EQ(level->Calls, (std::vector<std::string>{"resume", c.then}));
    EXPECT_EQ(PauseMenuWindow, nullptr);
    EXPECT_EQ(RestartDialog, nullptr);
    // The menu no longer exists, so the stale pointer is cleared, which also makes the next pass
    // open another.
    menu = nullptr;
  }
}

TEST_F(PauseMenu, NoInEitherBoxLeavesTheMenuOpenAndCurrent) {
  // The number is both the button's index and the count of Down presses from Resume: 1 reaches
  // Restart, 3 reaches the main menu button.
  for (int32_t button : {1, 3}) {
    for (int i = 0; i < button; ++i) Press(kDown);
    Press(kEnter);
    TW_Menu* box = button == 1 ? RestartDialog : LeaveDialog;
    ASSERT_NE(box, nullptr);
    // A box opens with Yes active, so one step right selects No.
    Press(kRight);
    Press(kEnter);  // No
    EXPECT_TRUE(level->Calls.empty());
    EXPECT_EQ(PauseMenuWindow, menu);
    EXPECT_EQ(CurrentWindow, menu);
    EXPECT_EQ(menu->ChildCount, 3);  // panel, caption and buttons; the box has gone
    // The next pass counts its Down presses from index 0, so the selection has to return there.
    for (int i = 0; i < button; ++i) Press(38);  // back up to Resume
  }
  // Esc in a box answers the box, not the menu.
  Press(kDown);
  Press(kEnter);
  Press(kEsc);
  EXPECT_TRUE(level->Calls.empty());
  EXPECT_EQ(CurrentWindow, menu);
}

TEST_F(PauseMenu, MainMenuYesStoresTheLevelAsksForTheMainMenuAndEndsTheScreen) {
  for (int i = 0; i < 3; ++i) Press(kDown);
  Press(kEnter);
  ASSERT_NE(LeaveDialog, nullptr);
  Press(kEnter);  // Yes: the screen, the menu and the box go together
  // Saving must come before leaving. The check reads g_calls because level and menu now point to
  // destroyed objects.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"save", "leave for " + std::to_string(scMainMenu)}));
  EXPECT_EQ(PauseMenuWindow, nullptr);
  EXPECT_EQ(LeaveDialog, nullptr);
}

TEST_F(PauseMenu, OptionsOpensTheOptionsWindowAsAChildOfTheMenu) {
  TW_Menu* opened = nullptr;
  TW_MenuGame::OptionsFactory = [&](TW_Menu& parent) { return opened = Make<TW_Level>(parent); };
  Press(kDown);
  Press(kDown);
  Press(kEnter);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->Owner, menu);
  EXPECT_EQ(CurrentWindow, opened);
  EXPECT_TRUE(level->Calls.empty());
}

}  // namespace
