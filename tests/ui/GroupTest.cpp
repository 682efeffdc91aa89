#include <gtest/gtest.h>

#include <vector>

#include "core/uApp.h"
#include "platform/gfx/MemoryDevice.h"
#include "core/uShellHooks.h"
#include "game/uGameDat.h"
#include "render/uTex.h"
#include "tests/support/TestSupport.h"
#include "ui/uFonts.h"
#include "ui/uGroup.h"
#include "ui/uRootServices.h"
#include "ui/uW_Dialog.h"
#include "ui/uW_Menu.h"

using namespace selv;

namespace {

struct CountingGroup : TGroup {
  std::vector<uint8_t> loads;
  void LoadTextureSet(uint8_t set) override { loads.push_back(set); }
};

struct TW_Fake : TW_Menu {
  uint8_t code;
  explicit TW_Fake(uint8_t c) : code(c) {}
  bool HandleKey(uint16_t) override { return true; }
};

// A screen that answers the root's close requests and counts the running-level saves.
struct TW_Answering : TW_Fake {
  bool atOnce, takes;
  int* saves;
  TW_Answering(bool a, bool t, int* s) : TW_Fake(0), atOnce(a), takes(t), saves(s) {}
  bool ClosesAtOnce() const override { return atOnce; }
  bool TakeCloseRequest() override { return takes; }
  void SaveRunningLevel() override { ++*saves; }
};

struct TRecordingCapture : IWindowCapture {
  std::vector<std::string> files;
  void CaptureWindow(const std::string& file) override { files.push_back(file); }
};

struct TCountingCursor : ICursorService {
  int calls = 0;
  void HandleMouse() override { ++calls; }
};

// Puts the do-nothing twins back when the test ends, however it ends.
struct TServicesReset {
  ~TServicesReset() {
    SetWindowCapture(nullptr);
    SetCursorService(nullptr);
  }
};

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

class Root : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SELV_HEADLESS_BOXES", "1", 1);
    setenv("SELV_VIEWER_SOCKET", (dir.Path() + "/none").c_str(), 1);
    ClearScreenFactories();
    for (uint8_t c = 3; c <= 16; ++c)
      RegisterScreen(c, [this, c](TGroup& r, const TScreenArgs& a) {
        made.push_back(a);
        return Make<TW_Fake>(r, c);
      });
    plat::gfx::PresentParams pp;
    pp.BackBufferWidth = 800;
    pp.BackBufferHeight = 600;
    pp.BackBufferFormat = plat::gfx::FMT_X8R8G8B8;
    memDevice = new plat::gfx::MemoryDevice(pp);
    Device = memDevice;
    root = new CountingGroup();
  }
  void TearDown() override {
    FreeObject(root);
    Device = nullptr;
    plat::gfx::SafeRelease(memDevice);
    ClearScreenFactories();
    CurrentWindow = nullptr;
    testsupport::RestoreEnv("SELV_VIEWER_SOCKET");
    testsupport::RestoreEnv("SELV_HEADLESS_BOXES");
  }
  // The newest screen window (the cursor object is a child of the root as well).
  TW_Fake* LastScreen() {
    for (TBasic* c = root->LastChild; c; c = c->Prev)
      if (auto* f = dynamic_cast<TW_Fake*>(c)) return f;
    return nullptr;
  }
  int32_t Windows() {
    int32_t n = 0;
    for (TBasic* c = root->FirstChild; c; c = c->Next) n += dynamic_cast<TW_Menu*>(c) != nullptr;
    return n;
  }
  testsupport::TempDataDir dir;
  std::vector<std::string> walkLog;  // outlives the root, whose nodes write to it
  std::vector<TScreenArgs> made;     // the arguments each factory call got
  CountingGroup* root = nullptr;
  plat::gfx::MemoryDevice* memDevice = nullptr;
};

}  // namespace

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
  struct Case {
    uint8_t from, to;
    int loads;  // texture set reloads for the switch
    bool window;
  } cases[] = {{scMap, scHiScores, 0, true}, {scMap, scGame, 1, true},       {scGame, scStats, 0, true},
               {scMap, scGameTextures, 1, false}, {scGame, scMenuTextures, 1, false}, {scLogo, scMainMenu, 0, true}};
  for (const auto& c : cases) {
    root->CreateScreen(c.from);
    size_t before = root->loads.size();
    int32_t children = Windows();
    root->PendingScreen = c.to;
    root->Update();
    EXPECT_EQ(root->loads.size() - before, size_t(c.loads)) << int(c.from) << "->" << int(c.to);
    EXPECT_EQ(Windows() - children, c.window ? 1 : 0) << int(c.to);
    if (c.window) {
      EXPECT_EQ(LastScreen()->code, c.to);
    }
    EXPECT_EQ(root->PendingScreen, 0);
  }
}

TEST_F(Root, SwitchArgumentsReachTheFactoryOfTheNextScreenOnlyAndEachSwitchCaptures) {
  TRecordingCapture capture;
  TServicesReset reset;
  testsupport::Override keepTransitions(ScreenTransitions);
  SetWindowCapture(&capture);
  root->Update();  // the resource builder
  struct Case {
    void (*switchTo)();
    uint8_t screen;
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
    EXPECT_EQ(capture.files, std::vector<std::string>{CaptureFileName()});
    root->Update();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(LastScreen()->code, c.screen);
    EXPECT_EQ(made[0].HelpMode, c.want.HelpMode) << int(c.screen);
    EXPECT_EQ(made[0].HistoryScene, c.want.HistoryScene) << int(c.screen);
    EXPECT_EQ(made[0].HiScoreMode, c.want.HiScoreMode) << int(c.screen);
  }
  EXPECT_EQ(HistoryScene, 5);  // the global the story window and the transition read
  ScreenTransitions = false;
  capture.files.clear();
  SwitchToGame();
  EXPECT_TRUE(capture.files.empty());
  ScreenTransitions = true;
  SetWindowCapture(nullptr);
  SwitchToGame();  // the do-nothing twin stands in
}

TEST_F(Root, CloseRequestsTheRunningLevelAndTheMouseGoToThePluggedUnits) {
  testsupport::Override keepHooks(ShellHooks);
  TServicesReset reset;
  InstallRootHooks();
  root->Update();
  int saves = 0;
  EXPECT_FALSE(ShellHooks.CloseAtOnce());
  EXPECT_FALSE(ShellHooks.GameCloseRequest());
  auto* logo = Make<TW_Answering>(*root, true, false, &saves);
  EXPECT_TRUE(ShellHooks.CloseAtOnce());
  EXPECT_FALSE(ShellHooks.GameCloseRequest());
  logo->Dead = true;
  root->Update();
  EXPECT_FALSE(ShellHooks.CloseAtOnce());
  Make<TW_Answering>(*root, false, true, &saves);
  EXPECT_TRUE(ShellHooks.GameCloseRequest());
  ShellHooks.SaveGameOnExit();
  EXPECT_EQ(saves, 1);

  TCountingCursor cursor;
  root->HandleMouse();  // no cursor unit yet: nothing happens
  SetCursorService(&cursor);
  root->HandleMouse();
  SetCursorService(nullptr);
  root->HandleMouse();
  EXPECT_EQ(cursor.calls, 1);
}

TEST_F(Root, AnUnknownCodeIsLoggedAndDoesNotLockTheKeyboard) {
  root->Update();
  root->PendingScreen = 42;
  root->Update();
  EXPECT_EQ(root->PendingScreen, 0);
  EXPECT_NE(dir.Read("Error.log").find("TGroup.CreateScreen: Unknown screen code 42"), std::string::npos);
  EXPECT_TRUE(root->HandleKey(13));  // reaches the current screen
}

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
  std::vector<std::string>& log = walkLog;
  root->FreeChildren();
  ASSERT_EQ(root->ChildCount, 0);
  auto* a = Make<TMaster>(*root);
  Make<Node>(*a, &log, "a1");
  Make<Node>(*root, &log, "b", -1);
  Make<Node>(*root, &log, "c");
  root->InvalidateDeviceObjects();
  root->InvalidateDeviceObjects();  // a second invalidation walks nothing
  EXPECT_EQ(log, (std::vector<std::string>{"invalidate a1", "invalidate b", "invalidate c"}));
  log.clear();
  EXPECT_LT(root->RestoreDeviceObjects(), 0);  // the failure is not hidden by the later success
  EXPECT_EQ(log, (std::vector<std::string>{"restore a1", "restore b", "restore c"}));
  std::string text = dir.Read("Error.log");
  EXPECT_NE(text.find("TGroup.RestoreDeviceObjects: ----->>start\r\nTGroup.RestoreDeviceObjects: CreateLights succeeded\r\n"
                      "TGroup.RestoreDeviceObjects: Node.RestoreDeviceObjects failed\r\n"
                      "TGroup.RestoreDeviceObjects: <<-----end\r\n"),
            std::string::npos)
      << text;
  log.clear();
  root->RestoreDeviceObjects();
  EXPECT_EQ(log.size(), 3u);  // two restores run two walks
}

TEST_F(Root, ContinueCampaignDecisions) {
  struct Case {
    int32_t level;
    uint8_t saved, showHelp;
    uint8_t screen;
    int32_t levelAfter;
  } cases[] = {{0, 0, 0, scHistory, 1}, {77, 0, 0, scHistory, 1}, {5, 1, 1, scHelp, 5}, {5, 1, 0, scGame, 5},
               {5, 0, 1, scMap, 5}};
  for (const auto& c : cases) {
    CurPlayer().Level = c.level;
    CurPlayer().SavedGame = c.saved;
    GameDat.ShowHelp = c.showHelp;
    HistoryScene = 99;
    root->PendingArgs = {99, 99, 99};
    ContinueCampaign();
    EXPECT_EQ(root->PendingScreen, c.screen) << c.level;
    EXPECT_EQ(CurPlayer().Level, c.levelAfter);
    EXPECT_EQ(root->PendingArgs.HistoryScene, 0);
    EXPECT_EQ(root->PendingArgs.HelpMode, c.screen == scHelp ? 1 : 0);
    if (c.screen == scHistory) {
      EXPECT_EQ(HistoryScene, 0);
    }
  }
  root->PendingScreen = 0;
}

TEST_F(Root, DestructionLeavesNoFontGlobalNamingAFreedFont) {
  TIndexedTextureFont** fonts[] = {&FontWhiteCourier11, &FontBlackCourier11, &FontMenuTitle, &FontMenuStdButtons,
                                   &FontMenuStdActButtons, &FontMenuBigButtons, &FontMenuBigActButtons,
                                   &FontMenuSubtitle, &FontPlayerYellow, &FontPlayerGray, &FontGameScore,
                                   &FontGameScoreSmall, &FontWelcome, &FontPlayer2, &FontHistory, &FontHistory2,
                                   &FontGame, &FontInteractiveHelp, &FontArts};
  for (auto* f : fonts) EXPECT_NE(*f, nullptr) << "a font of the root (the file may be missing)";
  FreeObject(root);
  root = nullptr;
  for (auto* f : fonts) EXPECT_EQ(*f, nullptr);
  root = new CountingGroup();
}

TEST_F(Root, DestructionSavesThePlayerData) {
  GameDat.SoundVolume = 0.25f;
  FreeObject(root);
  root = nullptr;
  EXPECT_EQ(dir.Read("PlayerData/Game.dat").size(), kGameDatSize);
  root = new CountingGroup();
  EXPECT_FLOAT_EQ(GameDat.SoundVolume, 0.25f);
}
