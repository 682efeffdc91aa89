#include <gtest/gtest.h>

#include <cstdio>

#include "core/uApp.h"
#include "core/uErrorLog.h"
#include "core/uInput.h"
#include "core/uMaster.h"
#include "core/uOptions.h"
#include "core/uCoreLinks.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "platform/gfx/MemoryDevice.h"
#include "platform/win/EventTranslation.h"
#include "platform/win/Sys.h"
#include "platform/win/Window.h"
#include "tests/support/TestSupport.h"

using namespace selv;
namespace gfx = plat::gfx;

namespace {

struct CountingRoot : TMaster {
  static inline int restores = 0, invalidates = 0, updates = 0, draws = 0;
  int32_t RestoreDeviceObjects() override {
    ++restores;
    return 0;
  }
  void InvalidateDeviceObjects() override { ++invalidates; }
  void StepMe() override { ++updates; }
  void Draw() override { ++draws; }
};

// The shell's root links while a test runs: the root it makes, and the requests it records.
struct TestShell final : IShellRoot {
  TOwned<TMaster> (*makeRoot)() = [] { return TOwned<TMaster>(MakeOwned<CountingRoot>()); };
  int saves = 0, dialogs = 0;
  bool gameTakesClose = false;
  TOwned<TMaster> CreateRoot() override { return makeRoot(); }
  void SaveGameOnExit() override { ++saves; }
  bool CloseAtOnce() override { return false; }
  bool GameCloseRequest() override { return gameTakesClose; }
  void OpenExitDialog() override { ++dialogs; }
  std::vector<bool> sound;  // each SoundActivate call: true resumes, false pauses
  void SoundActivate(bool on) override { sound.push_back(on); }
  TPlugIn<IShellRoot> plug{CoreLinks.Shell, *this};
};

// A started application on the memory device in a fresh data folder.
class AppShell : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SELV_HEADLESS_BOXES", "1", 1);
    setenv("SELV_VIEWER_SOCKET", (dir.Path() + "/none").c_str(), 1);
    setenv("SELV_OFFSCREEN_VIDEO", "1", 1);  // the memory device needs no display
    plat::SetMessageBoxHook([this](const std::string&, const std::string& t, plat::BoxIcon) {
      boxes.push_back(t);
      return plat::BoxAnswer::Ok;
    });
    gfx::SetObjectFactory([] { return new gfx::MemoryObject(); });
    CountingRoot::restores = CountingRoot::invalidates = CountingRoot::updates = CountingRoot::draws = 0;
    Options.Windowed = 1;
    Options.Width = 320;
    Options.Height = 240;
    Options.Format = FMT_X8R8G8B8;
    ScreenMetrics();
  }
  void Start() {
    app = new TMyApp();
    ASSERT_EQ(app->Create_(), 0);
    dev = gfx::MemoryDevice::Last;
    ASSERT_NE(dev, nullptr);
  }
  void TearDown() override {
    if (app) {
      app->Close();
      delete app;
    }
    gfx::SetObjectFactory(nullptr);
    plat::SetMessageBoxHook(nullptr);
    testsupport::RestoreEnv("SELV_VIEWER_SOCKET");
    testsupport::RestoreEnv("SELV_HEADLESS_BOXES");
    testsupport::RestoreEnv("SELV_OFFSCREEN_VIDEO");
  }
  testsupport::TempDataDir dir;
  TestShell shell;
  testsupport::Override<TOptionsRec> keepOptions_{Options, TOptionsRec{}};
  std::vector<std::string> boxes;
  TMyApp* app = nullptr;
  gfx::MemoryDevice* dev = nullptr;
};

}  // namespace

TEST_F(AppShell, LostDeviceSkipsFramesThenResetsOnce) {
  Start();
  EXPECT_EQ(CountingRoot::restores, 0);  // the root is made after the first restore
  dev->ClearCalls();
  dev->CooperativeAnswers = {gfx::ERR_DEVICELOST, gfx::ERR_DEVICELOST, gfx::ERR_DEVICELOST,
                             gfx::ERR_DEVICENOTRESET};
  for (int i = 0; i < 4; ++i) app->RenderLoop();
  EXPECT_EQ(dev->CountCalls("BeginScene"), 0);
  EXPECT_EQ(dev->CountCalls("Reset"), 1);
  EXPECT_EQ(CountingRoot::invalidates, 1);
  EXPECT_EQ(CountingRoot::restores, 1);
  app->RenderLoop();
  EXPECT_EQ(dev->CountCalls("BeginScene"), 1);
  EXPECT_EQ(dev->CountCalls("Present"), 1);
  EXPECT_EQ(CountingRoot::draws, 1);
}

TEST_F(AppShell, FrameMoveOrderAndAppCommands) {
  Start();
  MyMouse->SetButton(plat::WM_LBUTTONDOWN);
  int before = FrameCounter;
  app->FrameMove();
  EXPECT_EQ(FrameCounter, before + 1);
  EXPECT_EQ(CountingRoot::updates, 1);
  EXPECT_FALSE(MyMouse->Pressed(0));  // seen by exactly one tree update

  // Command 2 toggles once, after the tree update; the reset walk runs with it.
  dev->ClearCalls();
  AppCommand = 2;
  app->FrameMove();
  EXPECT_EQ(AppCommand, 0);
  EXPECT_EQ(dev->CountCalls("Reset"), 1);
  EXPECT_EQ(app->Windowed, 0);
  AppCommand = 2;
  app->FrameMove();
  EXPECT_EQ(app->Windowed, -1);
  EXPECT_EQ(CountingRoot::invalidates, 2);

  // Command 1 posts a close that closes at once.
  AppCommand = 1;
  app->FrameMove();
  EXPECT_EQ(ForcedQuit, 1);
  plat::Msg m;
  bool sawClose = false;
  while (plat::PeekMessage(m, true)) sawClose |= m.message == plat::WM_CLOSE;
  EXPECT_TRUE(sawClose);
  ForcedQuit = 0;
}

TEST_F(AppShell, HotKeysCompareTheWholeKeySet) {
  Start();
  struct Case {
    std::vector<int> keys;
    int32_t active;
    bool toggles;
    bool quits;
  } cases[] = {{{17, 13}, -1, true, false}, {{17, 16, 13}, -1, false, false}, {{17, 13}, 0, false, false},
               {{88, 17}, -1, false, true}};
  for (const auto& c : cases) {
    KeySet.Clear();
    AppCommand = 0;
    app->Active = c.active;
    int32_t was = app->Windowed;
    for (int k : c.keys) app->MsgProc(plat::Msg{plat::WM_KEYDOWN, static_cast<uintptr_t>(k), 0});
    EXPECT_EQ(app->Windowed != was, c.toggles) << c.keys.size();
    EXPECT_EQ(AppCommand == 1, c.quits);
    if (app->Windowed != was) app->ToggleFullscreen();
  }
  KeySet.Clear();
  AppCommand = 0;
  app->Active = -1;
}

// Through SDL's own queue and the window's procedure: a key let go while Alt is held (as a
// desktop's Ctrl+Alt shortcut leaves it) is released, so X or Return alone is a plain key after it.
TEST_F(AppShell, AKeyReleasedWhileAltIsHeldLeavesTheKeySet) {
  Start();
  ASSERT_NE(app->WindowHandle, nullptr);
  auto pump = [] {
    plat::Msg m;
    while (plat::PeekMessage(m, true)) plat::DispatchMessage(m);
  };
  auto tap = [&](int sc) {
    plat::PushSdlKey(sc, true);
    plat::PushSdlKey(sc, false);
    pump();
  };
  pump();
  for (int sc : {plat::SC_LCTRL, plat::SC_LSHIFT, plat::SC_A}) {
    SCOPED_TRACE(sc);
    KeySet.Clear();
    AppCommand = 0;
    app->Active = -1;
    const int32_t windowed = app->Windowed;
    plat::PushSdlKey(sc, true);
    plat::PushSdlKey(plat::SC_LALT, true, /*alt=*/true);
    plat::PushSdlKey(sc, false, /*alt=*/true);
    plat::PushSdlKey(plat::SC_LALT, false, /*alt=*/true);
    pump();
    EXPECT_TRUE(KeySet.Empty());
    tap(plat::SC_X);
    tap(plat::SC_RETURN);
    EXPECT_EQ(AppCommand, 0) << "X alone quit the program";
    EXPECT_EQ(app->Windowed, windowed) << "Return alone switched the display mode";
  }
  // A key pressed with Alt held stays the system's.
  KeySet.Clear();
  plat::PushSdlKey(plat::SC_X, true, /*alt=*/true);
  pump();
  EXPECT_TRUE(KeySet.Empty());
}

// What the window procedure does on activation, deactivation, minimise, restore and key-up.
TEST_F(AppShell, WindowMessagesSetTheShellsStateAndTheSound) {
  Start();
  struct Case {
    const char* what;
    plat::Msg msg;
    int32_t active, activated;
    std::vector<bool> sound;
    bool timingReset, keysCleared;
  } cases[] = {
      {"activation", {plat::WM_ACTIVATEAPP, 1, 0}, -1, 1, {true}, true, true},
      {"deactivation", {plat::WM_ACTIVATEAPP, 0, 0}, -1, 0, {false}, false, false},
      {"minimise", {plat::WM_SIZE, plat::SIZE_MINIMIZED, 0}, 0, 1, {}, false, false},
      {"restore", {plat::WM_SIZE, plat::SIZE_RESTORED, 0}, -1, 1, {}, false, false},
      {"key-up of the one key", {plat::WM_KEYUP, 'A', 0}, -1, 1, {}, false, false},
      {"key-up of a key not held", {plat::WM_KEYUP, 255, 0}, -1, 1, {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app->Active = -1;
    app->AppActivated = 1;
    shell.sound.clear();
    KeySet.Clear();
    KeySet.Include('A');
    KeySet.Include(plat::VK_SHIFT);
    // Two frames' timing marks; a frame after a stall (a loaded machine) starts the timing again.
    for (int i = 0; i < 10 && app->TimeArray->Count < 2; ++i) app->FrameMove();
    ASSERT_GE(app->TimeArray->Count, 2);
    EXPECT_EQ(app->MsgProc(c.msg), 0);
    EXPECT_EQ(app->Active, c.active);
    EXPECT_EQ(app->AppActivated, c.activated);
    EXPECT_EQ(shell.sound, c.sound);
    EXPECT_EQ(app->TimeArray->Count == 0, c.timingReset);
    const bool keyUpOfA = c.msg.message == plat::WM_KEYUP && c.msg.wParam == 'A';
    EXPECT_EQ(KeySet.Contains('A'), !c.keysCleared && !keyUpOfA);
    EXPECT_EQ(KeySet.Contains(plat::VK_SHIFT), !c.keysCleared);
  }
  KeySet.Clear();
  app->Active = -1;
}

struct RecordingExit final : IFatalExit {
  std::vector<int> codes;
  void FatalExit(int code) override { codes.push_back(code); }
};

// A full-screen mode the device refuses leaves the game in the window, with a line naming the
// mode; only a window that cannot be had back ends the game, through the hot key's fatal box.
TEST_F(AppShell, ARefusedFullScreenModeFallsBackToTheWindowAndOnlyAFailedFallbackIsFatal) {
  struct Case {
    const char* what;
    int32_t width;   // of the full-screen mode
    int failResets;  // Reset calls the device fails
    bool fatal;
  } cases[] = {{"the device refuses the mode", 320, 1, false},
               {"no display has the mode", 9000, 0, false},
               {"the window is refused too", 320, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingExit exit;
    TPlugIn<IFatalExit> plug(CoreLinks.Exit, exit);
    boxes.clear();
    std::remove((dir.Path() + "/Error.log").c_str());
    Options.Width = c.width;
    Start();
    app->Active = -1;
    if (c.failResets) dev->FailCall("Reset", gfx::ERR_FAIL, c.failResets);
    app->ToggleFullscreenIfReady(false);  // as Ctrl+Enter does
    const std::string log = dir.Read("Error.log");
    const std::string mode = std::to_string(c.width) + "x240 X8R8G8B8";
    if (c.fatal) {
      EXPECT_EQ(exit.codes, std::vector<int>{1});
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].find("Could not reset the Direct3D device."), std::string::npos);
      EXPECT_EQ(log.find("refused"), std::string::npos) << log;
    } else {
      EXPECT_TRUE(exit.codes.empty());
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(app->Windowed, -1);
      EXPECT_EQ(app->Ready, -1);  // the game stays usable
      EXPECT_TRUE(app->PresentParams.Windowed);
      const std::string line = "TD3DApplication.ToggleFullscreen: Full screen of " + mode + " refused (";
      ASSERT_NE(log.find(line), std::string::npos) << log;
      EXPECT_EQ(log.find(line), log.rfind(line)) << "one line";
      EXPECT_NE(log.find("); the game goes on in the window\r\n"), std::string::npos) << log;
    }
    app->Close();
    delete app;
    app = nullptr;
  }
}

TEST_F(AppShell, FullScreenOptionsStartFullScreenAndTheShellAgrees) {
  Options.Windowed = 0;
  Start();
  EXPECT_FALSE(app->PresentParams.Windowed);
  EXPECT_EQ(app->PresentParams.BackBufferWidth, 320u);
  EXPECT_EQ(app->Windowed, 0);
  EXPECT_EQ(Options.Windowed, 0);
}

TEST_F(AppShell, ButtonsBeforeTheInputExistAreDropped) {
  struct MouseCounter : TMaster {
    int calls = 0;
    void HandleMouse() override { ++calls; }
  } early;
  {
    testsupport::Override keepRoot(RootGroup, static_cast<TMaster*>(&early));
    app = new TMyApp();
    ASSERT_EQ(MyMouse, nullptr);
    EXPECT_EQ(app->MsgProc(plat::Msg{plat::WM_LBUTTONDOWN, 0, 0}), 0);
    EXPECT_EQ(early.calls, 0);  // nobody was told of the press
    delete app;
    app = nullptr;
  }

  // Nor is the press remembered: once the input exists, the mouse shows no button down.
  Start();
  ASSERT_NE(MyMouse, nullptr);
  EXPECT_FALSE(MyMouse->IsDown(0));
  EXPECT_FALSE(MyMouse->Pressed(0));
  EXPECT_EQ(dir.Read("Error.log").find("SetButton"), std::string::npos);
}

// A root that acts on the left button held down, as the builder's bar does, once per press.
struct HeldButtonRoot : TMaster {
  static inline int taken = 0, released = 0, handled = 0;
  bool wasDown = false;
  void StepMe() override {
    if (MyMouse->IsDown(0) && !wasDown) ++taken;
    wasDown = MyMouse->IsDown(0);
    if (MyMouse->Released(0)) ++released;
  }
  void HandleMouse() override { ++handled; }
};

TEST_F(AppShell, AWholeClickBetweenTwoFrameUpdatesIsTakenOnce) {
  shell.makeRoot = [] { return TOwned<TMaster>(MakeOwned<HeldButtonRoot>()); };
  HeldButtonRoot::taken = HeldButtonRoot::released = HeldButtonRoot::handled = 0;
  Start();
  EXPECT_EQ(app->MsgProc(plat::Msg{plat::WM_LBUTTONDOWN, 0, 0}), 0);
  EXPECT_EQ(app->MsgProc(plat::Msg{plat::WM_LBUTTONUP, 0, 0}), 0);
  EXPECT_EQ(HeldButtonRoot::handled, 2);
  app->FrameMove();
  EXPECT_EQ(HeldButtonRoot::taken, 1) << "the update after the click sees the button down";
  EXPECT_EQ(HeldButtonRoot::released, 0);
  EXPECT_EQ(HeldButtonRoot::handled, 3) << "the release held back is dispatched after that update";
  app->FrameMove();
  EXPECT_EQ(HeldButtonRoot::released, 1);
  EXPECT_FALSE(MyMouse->IsDown(0));
  app->FrameMove();
  EXPECT_EQ(HeldButtonRoot::taken, 1);
  EXPECT_EQ(HeldButtonRoot::released, 1);
  EXPECT_EQ(HeldButtonRoot::handled, 3);
}

TEST_F(AppShell, TheEndOfTheSessionClosesAtOnceWithTheGameSaved) {
  shell.gameTakesClose = true;  // a level runs: a close request would pause it
  Start();
  QuitFlag = 0;  // an earlier shell's close leaves it set
  EXPECT_EQ(app->MsgProc(plat::Msg{plat::WM_ENDSESSION, 0, 0}), 0);
  EXPECT_EQ(QuitFlag, 0) << "a session that goes on ends nothing";
  EXPECT_EQ(app->MsgProc(plat::Msg{plat::WM_ENDSESSION, 1, 0}), 0);
  EXPECT_EQ(shell.saves, 1);
  EXPECT_EQ(shell.dialogs, 0);
  EXPECT_EQ(QuitFlag, 1);
  EXPECT_EQ(ForcedQuit, 0);
  EXPECT_EQ(Device, nullptr);
  QuitFlag = 0;
}

TEST_F(AppShell, ClosingReleasesEveryDeviceObjectAndClearsTheGlobalsThatViewThem) {
  Start();
  ASSERT_NE(Surf1, nullptr);
  ASSERT_NE(DefaultRenderTarget, nullptr);
  app->Close();
  EXPECT_EQ(gfx::MemoryDevice::Last, nullptr);  // the device's last reference is gone
  EXPECT_EQ(Device, nullptr);
  EXPECT_EQ(D3D, nullptr);
  EXPECT_EQ(DefaultRenderTarget, nullptr);
  EXPECT_EQ(Surf1, nullptr);
  EXPECT_EQ(Surf2, nullptr);
  delete app;
  app = nullptr;
}

TEST_F(AppShell, MissingRuntimeIsReportedAndTheProgramGoesOn) {
  gfx::SetObjectFactory([]() -> gfx::Object* { return nullptr; });
  app = new TMyApp();
  EXPECT_EQ(app->Create_(), D3DAPPERR_NODIRECT3D);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("This sample will now exit."), std::string::npos);
  EXPECT_EQ(dir.Read("Error.log"),
            "TD3DApplication.Create_: ----->>start\r\nTD3DApplication.Create_: Interface creation failed\r\n");
  delete app;
  app = nullptr;
}

// Without a usable size in the options the game asks for 1024x768 windowed, never more than the
// desktop, in the desktop's format: the root's switch to full screen uses the same size.
TEST_F(AppShell, TheFallbackSizeNeverAsksForMoreThanTheDesktop) {
  struct Case {
    uint32_t deskW, deskH;
    int32_t format;
    int32_t width, height;
  };
  for (const Case& c : {Case{800, 600, FMT_R5G6B5, 800, 600}, Case{1280, 1024, FMT_X8R8G8B8, 1024, 768},
                        Case{1024, 600, FMT_X8R8G8B8, 1024, 600}}) {
    SCOPED_TRACE(std::to_string(c.deskW) + "x" + std::to_string(c.deskH));
    static gfx::AdapterDesc desc;
    desc = gfx::MemoryObject::DefaultAdapter();
    desc.desktop = {c.deskW, c.deskH, 60, static_cast<gfx::Format>(c.format)};
    gfx::SetObjectFactory([] {
      auto* o = new gfx::MemoryObject();
      o->Adapter = desc;
      return static_cast<gfx::Object*>(o);
    });
    Options = TOptionsRec{};
    FallbackScreenSize();
    EXPECT_EQ(Options.Windowed, 1);
    EXPECT_EQ(Options.Width, c.width);
    EXPECT_EQ(Options.Height, c.height);
    EXPECT_EQ(Options.Format, c.format);
  }
}
