/*
 * Checks the root group that holds the screens: how a pending screen code becomes a window on the
 * next update, where close requests, keys and mouse calls are routed, and what happens at
 * construction, device loss and destruction. Small windows and services record what the root asks
 * of them; the services are plugged in by scoped objects, so the do-nothing twins return when the
 * scope ends. Much of the state is global, such as the current window and the exit dialog. Tests
 * that free the fixture's root put a new one in its place before they end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/uApp.h"
#include "platform/gfx/MemoryDevice.h"
#include "core/uInput.h"
#include "core/uOptions.h"
#include "core/uCoreLinks.h"
#include "core/uSound.h"
#include "core/uTime.h"
#include "render/uTex.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/RootFixture.h"
#include "ui/uButtonMaster.h"
#include "ui/uFonts.h"
#include "ui/uGroup.h"
#include "ui/uRootServices.h"
#include "ui/uW_Dialog.h"
#include "ui/uW_Menu.h"

using namespace selv;

namespace {

using Root = uitest::RootFixture;
using uitest::CountingGroup;
using uitest::TW_Fake;

// A screen that answers the root's close requests and counts the running-level saves.
struct TW_Answering : TW_Fake {
  // Fixed replies for the two close questions. The counter belongs to the test and can be read
  // whatever becomes of the window.
  bool atOnce, takes;
  int* saves;
  TW_Answering(bool a, bool t, int* s) : TW_Fake(0), atOnce(a), takes(t), saves(s) {}
  bool ClosesAtOnce() const override { return atOnce; }
  bool TakeCloseRequest() override { return takes; }
  void SaveRunningLevel() override { ++*saves; }
};

// A screen that counts the keys it is given.
struct TW_KeyCounter : TW_Fake {
  int keys = 0;
  explicit TW_KeyCounter(uint8_t code) : TW_Fake(code) {}
  // Counts first, then reports the key as taken, which the root passes on as its own result.
  bool HandleKey(uint16_t) override { return ++keys, true; }
};

// A menu with one button whose press, when it ends, leaves for the high scores.
struct TW_OneButtonMenu : TW_Fake {
  TW_OneButtonMenu() : TW_Fake(scMainMenu) {
    ButtonMaster = Make<TButtonMaster>(*this, 0, 0);
    ButtonMaster->SetStandardLooks(-2);
    ButtonMaster->CreateButton(0, 10, 10, 100, 40, 49, "High scores");
  }
  void OnButtonUp(TButtonMaster*, int32_t) override {
    // The switch only leaves a request that a later update carries out; Dead has this menu removed
    // by an update as well.
    SwitchToHiScores(0);
    Dead = true;
  }
};

struct TRecordingCapture : IWindowCapture {
  std::vector<std::string> files;
  void CaptureWindow(const std::string& file) override { files.push_back(file); }
};

struct TCountingCursor : ICursorService {
  int calls = 0;
  void HandleMouse() override { ++calls; }
};

// Records the root's data steps with what the root still or already holds at each.
struct TRecordingData : IRootData {
  // Mutable because FullScreen is const and still has to record its step.
  mutable std::vector<std::string> steps;
  bool fullScreen = false;
  float volume = 0.5f;
  // A non-null SoundDepot at this moment shows that the root made the depot before it read the
  // data.
  void Load() override { steps.push_back(SoundDepot ? "load after the depot" : "load before the depot"); }
  // If either global is still set, the root has not yet let go of its sounds or fonts, and the
  // step gets a different name that fails the comparison.
  void Save() override { steps.push_back(SoundDepot || FontMenuTitle ? "save before the end" : "save"); }
  bool FullScreen() const override {
    steps.push_back("full screen");
    return fullScreen;
  }
  // Returned by reference, so the value has to live in a member; a literal here would leave the
  // caller with a dangling reference.
  const float& SoundVolume() const override { return volume; }
  const float& MusicVolume() const override { return volume; }
};

// A leaf that logs its name at each device call and returns a chosen result, negative for failure.
// The class name is part of the test: the expected error log spells out "Node.RestoreDeviceObjects
// failed".
struct Node : TBasic {
  std::vector<std::string>* log;
  std::string name;
  int32_t result;
  Node(std::vector<std::string>* l, std::string n, int32_t r = 0) : log(l), name(std::move(n)), result(r) {}
  int32_t RestoreDeviceObjects() override {
    log->push_back("restore " + name);
    return result;
  }
  void InvalidateDeviceObjects() override { log->push_back("invalidate " + name); }
};

}  // namespace

// The constructor only leaves the resource builder pending. The first update loads its texture set
// once, makes the window, gives it the input and clears the pending code.
TEST_F(Root, FirstScreenIsTheResourceBuilderAndTheDataIsRead) {
  EXPECT_EQ(root->PendingScreen, scResCreator);
  EXPECT_EQ(RootGroup, root);
  root->Update();
  ASSERT_NE(LastScreen(), nullptr);
  EXPECT_EQ(LastScreen()->code, scResCreator);
  EXPECT_EQ(root->loads, std::vector<uint8_t>{tsResCreator});
  EXPECT_EQ(CurrentWindow, LastScreen());
  EXPECT_EQ(root->PendingScreen, 0);
}

TEST_F(Root, ScreenSwitchTable) {
  // Map to high scores keeps the texture set, map to game reloads it once and opens a window. The
  // two texture codes reload without opening anything, so the window count must stay the same.
  struct Case {
    uint8_t from, to;
    int loads;  // texture set reloads for the switch
    bool window;
  } cases[] = {{scMap, scHiScores, 0, true}, {scMap, scGame, 1, true},       {scGame, scStats, 0, true},
               {scMap, scGameTextures, 1, false}, {scGame, scMenuTextures, 1, false}, {scLogo, scMainMenu, 0, true}};
  for (const auto& c : cases) {
    // Called directly to set the starting state; the counters are read after it, so its own reload
    // and window do not count.
    root->CreateScreen(c.from);
    size_t before = root->loads.size();
    int32_t children = Windows();
    root->PendingScreen = c.to;
    root->Update();
    EXPECT_EQ(root->loads.size() - before, size_t(c.loads)) << int(c.from) << "->" << int(c.to);
    EXPECT_EQ(Windows() - children, c.window ? 1 : 0) << int(c.to);
    // Without a new window the last screen would still be the one made for c.from.
    if (c.window) {
      EXPECT_EQ(LastScreen()->code, c.to);
    }
    EXPECT_EQ(root->PendingScreen, 0);
  }
}

TEST_F(Root, SwitchArgumentsReachTheFactoryOfTheNextScreenOnlyAndEachSwitchCaptures) {
  TRecordingCapture capture;
  // The test flips this global, and the guard puts the old value back even if an assertion leaves
  // early.
  testsupport::Override keepTransitions(ScreenTransitions);
  TPlugIn<IWindowCapture> plug(UiLinks.Capture, capture);
  root->Update();  // the resource builder
  struct Case {
    void (*switchTo)();
    uint8_t screen;
    // Fields left out keep their defaults, so a row also checks that earlier arguments are gone:
    // after SwitchToHistory(5) the high scores must see the default HistoryScene, not 5.
    TScreenArgs want;
  } cases[] = {
      {[] { SwitchToHelp(1); }, scHelp, {.HelpMode = 1}},
      {[] { SwitchToHistory(5); }, scHistory, {.HistoryScene = 5}},
      {[] { SwitchToHiScores(1); }, scHiScores, {.HiScoreMode = 1}},
      {[] { SwitchToMainMenu(); }, scMainMenu, {}},  // nothing left over from the switches before
  };
  for (const auto& c : cases) {
    made.clear();
    capture.files.clear();
    c.switchTo();
    // Checked before the update: the capture belongs to the switch call itself, while the old
    // screen is still up.
    EXPECT_EQ(capture.files, std::vector<std::string>{CaptureFileName()});
    root->Update();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(LastScreen()->code, c.screen);
    EXPECT_EQ(made[0].HelpMode, c.want.HelpMode) << int(c.screen);
    EXPECT_EQ(made[0].HistoryScene, c.want.HistoryScene) << int(c.screen);
    EXPECT_EQ(made[0].HiScoreMode, c.want.HiScoreMode) << int(c.screen);
  }
  EXPECT_EQ(HistoryScene, 5);  // the global the story window and the transition read
  // With transitions off nothing is captured although the capture unit is still plugged in.
  ScreenTransitions = false;
  capture.files.clear();
  SwitchToGame();
  EXPECT_TRUE(capture.files.empty());
  ScreenTransitions = true;
  plug.Unplug();
  SwitchToGame();  // the do-nothing twin stands in
  EXPECT_TRUE(capture.files.empty());
}

TEST_F(Root, CloseRequestsTheRunningLevelAndTheMouseGoToThePluggedUnits) {
  TRootShell shell;
  IShellRoot& links = CoreLinks.Shell();
  ASSERT_EQ(&links, &shell);
  root->Update();
  int saves = 0;
  EXPECT_FALSE(links.CloseAtOnce());
  EXPECT_FALSE(links.GameCloseRequest());
  // The two windows answer yes to one question each, so a mix-up of the two requests would show.
  auto* logo = Make<TW_Answering>(*root, true, false, &saves);
  EXPECT_TRUE(links.CloseAtOnce());
  EXPECT_FALSE(links.GameCloseRequest());
  // Once the update has removed the window, its yes must no longer count.
  logo->Dead = true;
  root->Update();
  EXPECT_FALSE(links.CloseAtOnce());
  Make<TW_Answering>(*root, false, true, &saves);
  EXPECT_TRUE(links.GameCloseRequest());
  links.SaveGameOnExit();
  EXPECT_EQ(saves, 1);

  TCountingCursor cursor;
  root->HandleMouse();  // no cursor unit yet: nothing happens
  {
    // The inner scope limits the plug to one of the three mouse calls, hence the count of 1.
    TPlugIn<ICursorService> plug(UiLinks.Cursor, cursor);
    root->HandleMouse();
  }
  root->HandleMouse();
  EXPECT_EQ(cursor.calls, 1);
}

// A press on a menu button and a close of the window in the same instant: the press ends while
// the exit dialog is open and its screen opens under the dialog.
TEST_F(Root, AScreenMadeWhileTheExitDialogIsOpenOpensUnderIt) {
  // Makes the 12 updates below enough for the 8-tick press.
  testsupport::Override keepTime(TimeFactor, 1.0f);
  TRootShell shell;
  RegisterScreen(scHiScores, [](TGroup& r, const TScreenArgs&) { return Make<TW_KeyCounter>(r, scHiScores); });
  root->Update();
  auto* menu = Make<TW_OneButtonMenu>(*root);
  // The press has to start before the dialog opens; it then ends during the updates, and the menu
  // asks for the next screen while the dialog has the input.
  menu->ButtonMaster->SetButtonPressed(0);  // an 8-tick press
  CoreLinks.Shell().OpenExitDialog();       // the close request
  TW_ExitDialog* dialog = ExitDialog;
  ASSERT_NE(dialog, nullptr);
  for (int i = 0; i < 12; ++i) root->Update();
  auto* scores = dynamic_cast<TW_KeyCounter*>(LastScreen());
  ASSERT_NE(scores, nullptr);
  ASSERT_EQ(ExitDialog, dialog);
  EXPECT_EQ(CurrentWindow, dialog);
  // Later siblings are drawn over earlier ones, so the dialog must be found somewhere after the
  // new screen.
  bool dialogAfterScores = false;
  for (TBasic* c = scores->Next; c; c = c->Next) dialogAfterScores |= c == dialog;
  EXPECT_TRUE(dialogAfterScores) << "the dialog is drawn under the new screen";

  // The keys answer the dialog, not the screen under it: Right, Enter is No.
  auto press = [&](uint16_t key) {
    KeySet.Clear();
    KeySet.Include(key);
    EXPECT_TRUE(root->HandleKey(key));
    KeySet.Clear();
    for (int i = 0; i < 12; ++i) root->Update();
  };
  press(39);
  press(13);
  EXPECT_EQ(ExitDialog, nullptr);
  EXPECT_EQ(AppCommand, 0);
  EXPECT_EQ(scores->keys, 0);
  EXPECT_EQ(CurrentWindow, scores) << "No hands the input to the new screen";
  // The same key that answered the dialog now has to reach the screen, which shows that the input
  // really moved.
  press(13);
  EXPECT_EQ(scores->keys, 1);
  // Taken before the dialog reopens, so that the dialog accounts for the one extra window.
  const int32_t windows = Windows();
  // A later close opens the dialog again, over the screen.
  CoreLinks.Shell().OpenExitDialog();
  ASSERT_NE(ExitDialog, nullptr);
  EXPECT_EQ(CurrentWindow, ExitDialog);
  EXPECT_EQ(Windows(), windows + 1);
  EXPECT_EQ(root->LastChild, ExitDialog);
}

TEST_F(Root, AnUnknownCodeIsLoggedAndDoesNotLockTheKeyboard) {
  root->Update();
  // No screen has this code. If it stayed pending the root would go on refusing keys, as KeyGating
  // shows, so it must be cleared even though nothing was made.
  root->PendingScreen = 42;
  root->Update();
  EXPECT_EQ(root->PendingScreen, 0);
  EXPECT_NE(dir.Read("Error.log").find("TGroup.CreateScreen: Unknown screen code 42"), std::string::npos);
  EXPECT_TRUE(root->HandleKey(13));  // reaches the current screen
}

// A key gets through when no screen is pending and the current window is neither null nor the
// root; the refusals below break one of these conditions at a time.
TEST_F(Root, KeyGating) {
  root->Update();
  EXPECT_TRUE(root->HandleKey(13));
  root->PendingScreen = scMap;  // a change is pending: no window gets keys
  EXPECT_FALSE(root->HandleKey(13));
  root->PendingScreen = 0;
  CurrentWindow = root;  // between two screens the root is current and forwards nothing to itself
  EXPECT_FALSE(root->HandleKey(13));
  CurrentWindow = nullptr;
  EXPECT_FALSE(root->HandleKey(13));
}

TEST_F(Root, DeviceWalksInTreeOrderAndFailuresAreLoggedByClass) {
  // The nodes keep a pointer to this log and stay in the root after the test body ends, so it is
  // not a local vector.
  std::vector<std::string>& log = walkLog;
  // Removes the screens, leaving the nodes below as the whole tree.
  root->FreeChildren();
  ASSERT_EQ(root->ChildCount, 0);
  // Puts a1 one level down, so the walk has to descend into a before it goes on to b.
  auto* a = Make<TMaster>(*root);
  Make<Node>(*a, &log, "a1");
  // Fails between two successes: the walk must still reach c, and the total must stay negative.
  Make<Node>(*root, &log, "b", -1);
  Make<Node>(*root, &log, "c");
  root->InvalidateDeviceObjects();
  root->InvalidateDeviceObjects();  // a second invalidation walks nothing
  EXPECT_EQ(log, (std::vector<std::string>{"invalidate a1", "invalidate b", "invalidate c"}));
  log.clear();
  EXPECT_LT(root->RestoreDeviceObjects(), 0);  // the failure is not hidden by the later success
  EXPECT_EQ(log, (std::vector<std::string>{"restore a1", "restore b", "restore c"}));
  std::string text = dir.Read("Error.log");
  // The exact text also shows that nodes which succeed leave no line of their own.
  EXPECT_NE(text.find("TGroup.RestoreDeviceObjects: ----->>start\r\nTGroup.RestoreDeviceObjects: CreateLights succeeded\r\n"
                      "TGroup.RestoreDeviceObjects: Node.RestoreDeviceObjects failed\r\n"
                      "TGroup.RestoreDeviceObjects: <<-----end\r\n"),
            std::string::npos)
      << text;
  log.clear();
  root->RestoreDeviceObjects();
  EXPECT_EQ(log.size(), 3u);  // two restores run two walks
}

TEST_F(Root, DestructionLeavesNoFontGlobalNamingAFreedFont) {
  TIndexedTextureFont** fonts[] = {&FontWhiteCourier11, &FontBlackCourier11, &FontMenuTitle, &FontMenuStdButtons,
                                   &FontMenuStdActButtons, &FontMenuBigButtons, &FontMenuBigActButtons,
                                   &FontMenuSubtitle, &FontPlayerYellow, &FontPlayerGray, &FontGameScore,
                                   &FontGameScoreSmall, &FontWelcome, &FontPlayer2, &FontHistory, &FontHistory2,
                                   &FontGame, &FontInteractiveHelp, &FontArts};
  // Checked first, because a font that was never loaded would pass the null check after the
  // destruction without proving anything.
  for (auto* f : fonts) EXPECT_NE(*f, nullptr) << "a font of the root (the file may be missing)";
  FreeObject(root);
  root = nullptr;
  for (auto* f : fonts) EXPECT_EQ(*f, nullptr);
  root = new CountingGroup();
}

TEST_F(Root, TheDataIsReadAfterTheSoundDepotFollowedBySavedLastAndNoneWithoutAGame) {
  FreeObject(root);  // made with the do-nothing twin: nothing was read, nothing is written
  root = nullptr;
  EXPECT_FALSE(dir.Exists("PlayerData"));
  // The data unit decides, whatever Options.Windowed held before: full screen gives a windowed
  // state of false, otherwise true. Both old values are tried with both answers.
  struct Case {
    uint8_t windowed;
    bool fullScreen, windowedAfter;
  } cases[] = {{1, true, false}, {1, false, true}, {0, true, false}, {0, false, true}};
  testsupport::Override keepWindowed(Options.Windowed);
  for (const auto& c : cases) {
    TRecordingData data;
    // The root asks for this inside its constructor, so it has to be set before the root is made.
    data.fullScreen = c.fullScreen;
    Options.Windowed = c.windowed;
    TPlugIn<IRootData> plug(UiLinks.Data, data);
    auto* other = new CountingGroup();
    // Loading comes first, since the display mode is asked of the data that was just read.
    EXPECT_EQ(data.steps, (std::vector<std::string>{"load after the depot", "full screen"}));
    EXPECT_EQ(other->WindowedState, c.windowedAfter) << int(c.windowed) << " " << c.fullScreen;
    // Drops the construction steps, so the comparison after FreeObject sees what the destruction
    // did.
    data.steps.clear();
    FreeObject(other);
    EXPECT_EQ(data.steps, std::vector<std::string>{"save"});
  }
  // The last plug ended with the loop, so the do-nothing twin must be back.
  EXPECT_NE(dynamic_cast<TNoRootData*>(&RootData()), nullptr);
  root = new CountingGroup();
}
