#include "core/uApp.h"

#include <cstdlib>
#include <string>

#include "core/uBasic.h"
#include "core/uErrorLog.h"
#include "core/uInput.h"
#include "core/uMaster.h"
#include "core/uOptions.h"
#include "core/uPaths.h"
#include "core/uCoreLinks.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "platform/win/Sys.h"
#include "platform/win/Window.h"
#include "platform/gfx/Device.h"

namespace selv {

uint8_t AppCommand = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the shell's one-byte mailbox: any screen writes it, the shell reads it after the tree update

TMyApp::TMyApp() : TCurrent<TMyApp>(MyApp, this) { TimeArray = std::make_unique<TTimeArray>(); }

TMyApp::~TMyApp() = default;

TOwned<TMaster> TNoShellRoot::CreateRoot() { return MakeOwned<TMaster>(); }
void TProcessExit::FatalExit(int code) { std::_Exit(code); }

void TMyApp::ReadCaps() {
  CapsSquareOnly = (DeviceCaps.TextureCaps & plat::gfx::PTEXTURECAPS_SQUAREONLY) != 0;
  CapsMirror = (DeviceCaps.TextureAddressCaps & plat::gfx::PTADDRESSCAPS_MIRROR) != 0;
}

HRESULT TMyApp::OneTimeSceneInit() {
  HRESULT r = CreateInput();
  if (r >= 0) {
    Root_ = CoreLinks.Shell().CreateRoot();
    RootGroup = Root_.get();
  }
  return r;
}

HRESULT TMyApp::RestoreDeviceObjects() {
  Hold(defaultTarget_, DefaultRenderTarget, nullptr);
  plat::gfx::Surface* target = nullptr;
  CheckResult(Device->GetRenderTarget(target));
  Hold(defaultTarget_, DefaultRenderTarget, target);
  // Re-created with the device: the pair made by the render-target step is released first.
  Hold(surf1_, Surf1, nullptr);
  Hold(surf2_, Surf2, nullptr);
  CheckResult(CreateSmallTarget(surf1_, Surf1));
  CheckResult(CreateSmallTarget(surf2_, Surf2));
  HRESULT r = RootGroup ? RootGroup->RestoreDeviceObjects() : 0;
  Options.Windowed = Windowed != 0;
  return r;
}

HRESULT TMyApp::InvalidateDeviceObjects() {
  if (Device) Device->SetRenderTarget(DefaultRenderTarget);
  Hold(defaultTarget_, DefaultRenderTarget, nullptr);
  Hold(surf1_, Surf1, nullptr);
  Hold(surf2_, Surf2, nullptr);
  if (RootGroup) RootGroup->InvalidateDeviceObjects();
  return 0;
}

HRESULT TMyApp::DeleteDeviceObjects() {
  FreeInput();
  RootGroup = nullptr;
  Root_.reset();
  return 0;
}

void TMyApp::ResetTiming() {
  TimerInit(RenderTicker, 0);
  TimeArray = std::make_unique<TTimeArray>();
}

bool TMyApp::KeyDown(uint32_t key) {
  if (RootGroup && RootGroup->HandleKey(static_cast<uint16_t>(key))) return true;
  if (KeySetEquals({plat::VK_RETURN, plat::VK_CONTROL})) {
    ToggleFullscreenIfReady(false);
  } else if (KeySetEquals({plat::VK_CONTROL, 'X'})) {
    AppCommand = 1;
  }
  return true;
}

void TMyApp::ExecuteAppCommand() {
  if (AppCommand == 1) {
    plat::PostMessage(plat::Msg{plat::WM_CLOSE, 0, 0});
    ForcedQuit = 1;
    AppCommand = 0;
  } else if (AppCommand == 2) {
    ToggleFullscreen();
    AppCommand = 0;
  }
}

HRESULT TMyApp::FrameMove() {
  if (RootGroup) RootGroup->Update();
  ++FrameCounter;
  TotalTime += TimeFactor;
  MouseNextFrame();
  ExecuteAppCommand();
  TimeArray->Mark();
  // Test-only: whole-program scripts that count frames can hold the factor at one tick a frame.
  static const bool fixedFactor = [] {
    const char* v = std::getenv("SELV_FIXED_TIME_FACTOR");
    return v && *v && std::string(v) != "0";
  }();
  if (TimeArray->AverageInterval(2) > kFrameStallSeconds) {
    // The machine stood still since the last frame: timing restarts at this frame and the factor
    // stays as it stood, so a machine slower than the limit at every frame does not grind to a halt.
    ResetTiming();
    TimeArray->Mark();
  } else {
    TimeFactor = fixedFactor ? 1.0f : NextTimeFactor(TimeFactor, TimeArray->AverageInterval(3));
  }
  TimeFactorSq = TimeFactor * TimeFactor;
  return 0;
}

HRESULT TMyApp::RenderLoop() {
  if (!Device) return 0;
  int32_t n = TimerTick(RenderTicker);
  HRESULT r = 0;
  for (int32_t i = 0; i < n; ++i) {
    r = Render3DEnvironment();
    if (r < 0) break;
  }
  return r;
}

void FallbackScreenSize() {
  // No usable screen size (the dialog was closed without saving, or did not run): the defaults of
  // a present file, but never more than the desktop and in its format, as the root switches to
  // full screen with these when the player data asks for it.
  Options.Windowed = 1;
  Options.Width = 1024;
  Options.Height = 768;
  plat::gfx::Handle<plat::gfx::Object> d3d(plat::gfx::CreateObject());
  if (!d3d) return;  // the shell reports a missing graphics runtime itself
  const plat::gfx::DisplayMode desk = d3d->GetAdapterDisplayMode();
  if (desk.Width > 0 && static_cast<int32_t>(desk.Width) < Options.Width) Options.Width = static_cast<int32_t>(desk.Width);
  if (desk.Height > 0 && static_cast<int32_t>(desk.Height) < Options.Height) Options.Height = static_cast<int32_t>(desk.Height);
  if (Options.Format == FMT_UNKNOWN) Options.Format = desk.Format;
}

constexpr const char* kEndsBeforeItStarts = "Project: The game ends before it starts (an end signal)";

// False when the game could not start.
static bool RunGame() {
  auto app = std::make_unique<TMyApp>();
  HRESULT r = MyApp->Create_();
  if (r >= 0) {
    MyApp->Run();
  } else if (r == D3DAPPERR_ENDSIGNAL) {
    LogLine(kEndsBeforeItStarts);
  } else {
    CheckResult(r);
    DebugMessage("Project: Failed initialization Direct3D");
  }
  app.reset();  // clears MyApp
  return r >= 0 || r == D3DAPPERR_ENDSIGNAL;
}

int ProgramMain() {
  LogStartup();
  if (!LoadOptions()) {
    if (!ReadRefused(OptionsFile)) LogLine("Project: No options file \"" + OptionsFile + "\"");
    CoreLinks.OptionsDialog().RunOptionsDialog();
    // An end signal while the dialog ran: the game ends before it starts, writing nothing.
    if (plat::EndSignalled()) {
      LogLine(kEndsBeforeItStarts);
      return 0;
    }
  }
  if (Options.Width <= 0 || Options.Height <= 0) FallbackScreenSize();
  // The options name the window or display mode; the picture is always the layout's size.
  ScreenMetrics(kLayoutWidth, kLayoutHeight);
  const bool started = RunGame();
  if (!started) LogLine("Project: The game could not start; exit status 1");
  // Exit files: the page is opened with the desktop's opener; programs in the data folder are not run.
  if (FileExists("play.url")) plat::OpenWithDesktop(ResolvePath("play.url"));
  return started ? 0 : 1;
}

}  // namespace selv
