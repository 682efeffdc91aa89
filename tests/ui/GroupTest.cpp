#include <gtest/gtest.h>

#include <vector>

#include "core/uApp.h"
#include "platform/gfx/MemoryDevice.h"
#include "core/uShellHooks.h"
#include "game/uGameDat.h"
#include "render/uTex.h"
#include "tests/support/TestSupport.h"
#include "ui/uGroup.h"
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
    for (uint8_t c = 3; c <= 16; ++c) RegisterScreen(c, [c] { return static_cast<TW_Menu*>(new TW_Fake(c)); });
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
    unsetenv("SELV_VIEWER_SOCKET");
    unsetenv("SELV_HEADLESS_BOXES");
  }
  TW_Fake* LastScreen() { return dynamic_cast<TW_Fake*>(root->LastChild); }
  testsupport::TempDataDir dir;
  std::vector<std::string> walkLog;  // outlives the root, whose nodes write to it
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
    int32_t children = root->ChildCount;
    root->PendingScreen = c.to;
    root->Update();
    EXPECT_EQ(root->loads.size() - before, size_t(c.loads)) << int(c.from) << "->" << int(c.to);
    EXPECT_EQ(root->ChildCount - children, c.window ? 1 : 0) << int(c.to);
    if (c.window) {
      EXPECT_EQ(LastScreen()->code, c.to);
    }
    EXPECT_EQ(root->PendingScreen, 0);
  }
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
    HelpMode = HistoryScene = 99;
    ContinueCampaign();
    EXPECT_EQ(root->PendingScreen, c.screen) << c.level;
    EXPECT_EQ(CurPlayer().Level, c.levelAfter);
    if (c.screen == scHistory) {
      EXPECT_EQ(HistoryScene, 0);
    }
    if (c.screen == scHelp) {
      EXPECT_EQ(HelpMode, 1);
    }
  }
  root->PendingScreen = 0;
}

TEST_F(Root, DestructionSavesThePlayerData) {
  GameDat.SoundVolume = 0.25f;
  FreeObject(root);
  root = nullptr;
  EXPECT_EQ(dir.Read("PlayerData/Game.dat").size(), kGameDatSize);
  root = new CountingGroup();
  EXPECT_FLOAT_EQ(GameDat.SoundVolume, 0.25f);
}
