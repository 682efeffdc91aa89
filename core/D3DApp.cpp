/*
 * Starts, runs and ends the program's window and graphics device. Create_ makes the device object,
 * reads what it can do, opens a window if none was given, and has Initialize3DEnvironment make the
 * device, its render targets and the scene's device objects. Run then handles messages and draws
 * frames until QuitFlag is set, which Close does after it has taken everything down. The class
 * owns the device objects through handles while the globals are plain views of them, so Hold has
 * to change both together.
 */
#include "core/D3DApp.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "core/uAdapter.h"
#include "core/uErrorLog.h"
#include "core/uInput.h"
#include "core/uOptions.h"
#include "core/uCoreLinks.h"
#include "core/uUtils.h"
#include "core/uV.h"
#include "platform/win/EndSignals.h"
#include "platform/win/Sys.h"

namespace selv {

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the graphics device and its surfaces, opened by the shell and borrowed by every draw
plat::gfx::Object* D3D = nullptr;
plat::gfx::Device* Device = nullptr;
plat::gfx::Caps DeviceCaps;
plat::gfx::Surface* DefaultRenderTarget = nullptr;
plat::gfx::Surface* Surf1 = nullptr;
plat::gfx::Surface* Surf2 = nullptr;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the shell's quit requests, read by its message loop
uint8_t QuitFlag = 0;
uint8_t ForcedQuit = 0;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

namespace {
constexpr const char* kCreate = "TD3DApplication.Create_: ";
constexpr const char* kInit = "TD3DApplication.Initialize3DEnvironment: ";
constexpr const char* kTargets = "TD3DApplication.CreateRenderTargets: ";
constexpr size_t kMessageTextMax = 511;  // characters of an error box's text

// Unset, empty and exactly "0" mean no; other text, even "00" or "no", means yes.
bool OffscreenVideoWanted() {
  const char* v = std::getenv("SELV_OFFSCREEN_VIDEO");
  return v && *v && std::string(v) != "0";
}
}  // namespace

TD3DApplication::TD3DApplication() : TCurrent<TD3DApplication>(AppSelf, this) {
  D3D = nullptr;
  Device = nullptr;
  // The shell's mode starts as the options ask, so it and the first device agree.
  Windowed = Options.Windowed ? -1 : 0;
  CreationWidth = Options.Width;
  CreationHeight = Options.Height;
}

// A global is cleared only while it still points at this shell's own object, so a device that
// other code has put there stays in place.
TD3DApplication::~TD3DApplication() {
  // The handles release the objects; the views must not outlive them.
  if (Surf1 == surf1_.get()) Surf1 = nullptr;
  if (Surf2 == surf2_.get()) Surf2 = nullptr;
  if (DefaultRenderTarget == defaultTarget_.get()) DefaultRenderTarget = nullptr;
  if (Device == device_.get()) Device = nullptr;
  if (D3D == d3d_.get()) D3D = nullptr;
}

HRESULT TD3DApplication::Create_() {
  LogLine(std::string(kCreate) + "----->>start");
  // Without an X display SDL runs a driver that shows nothing: the game would play unseen.
  // SELV_OFFSCREEN_VIDEO=1 (tests on the memory device) takes that driver.
  std::string display;
  // The order of the tests matters: a window given from outside skips the check, and
  // VideoShowsWindows is asked only once video is up. If InitVideo fails, the start passes on from
  // here and ends up in the "CreateWindow failed" branch below.
  if (!WindowHandle && plat::InitVideo() && !plat::VideoShowsWindows(display) && !OffscreenVideoWanted()) {
    const std::string line = std::string(kCreate) + "No usable display: " +
                             (display.empty() ? std::string("DISPLAY is not set")
                                              : "no X server answers at DISPLAY \"" + display + "\"") +
                             "; the game ends";
    LogLine(line);
    std::fprintf(stderr, "%s\n", line.c_str());
    CoreLinks.Exit().FatalExit(1);
    return D3DAPPERR_NODISPLAY;
  }
  Hold(d3d_, D3D, plat::gfx::CreateObject());
  if (!D3D) {
    DisplayErrorMsg(D3DAPPERR_NODIRECT3D, MSGERR_APPMUSTEXIT);
    LogLine(std::string(kCreate) + "Interface creation failed");
    return D3DAPPERR_NODIRECT3D;
  }
  LogLine(std::string(kCreate) + "Interface creation succeeded");
  BuildDeviceList();
  LogLine(std::string(kCreate) + "Build device list succeeded");

  if (!WindowHandle) {
    // The desktop's size is known only once the video system is up.
    bool video = plat::InitVideo();
    plat::DisplayMode desk = plat::DesktopMode();
    plat::WindowStyle style = desk.Width > 800 ? WindowedStyle : FullscreenStyle;
    // Centres the window on the desktop: 800x600 on 1024x768 gives x = 112 and y = 84. A desktop
    // 800 wide or less gets the full-screen style instead of the windowed one.
    int x = desk.Width / 2 - CreationWidth / 2, y = desk.Height / 2 - CreationHeight / 2;
    ownWindow_ = std::make_unique<plat::Window>();
    // The handler captures this, so the window must not deliver messages after the shell is gone.
    bool ok = video && ownWindow_->Create(WindowTitle, style, x, y, CreationWidth, CreationHeight,
                                 [this](const plat::Msg& m) { return MsgProc(m); });
    if (ok) {
      WindowHandle = ownWindow_.get();
      WindowHandle->SetMinimumSize(100, 100);
      LogLine(std::string(kCreate) + "CreateWindow succeeded");
      // A window that is not shown yet does not count as a failure. After an end signal the
      // message is left out, because the wait was then cut short on purpose.
      if (!WindowHandle->Shown() && !plat::EndSignalled()) {
        const std::string line = std::string(kCreate) + "The window is not shown: no window manager mapped it within " +
                                 IntToText(plat::Window::kShowSeconds) + " s; the game goes on and asks again";
        LogLine(line);
        std::fprintf(stderr, "%s\n", line.c_str());
      }
    } else {
      // WindowHandle stays null here and the start goes on; CreateDevice then passes a null window
      // to the device object.
      ownWindow_.reset();
      LogLine(std::string(kCreate) + "CreateWindow failed");
      LogLine(std::string(kCreate) + "No window of " + IntToText(CreationWidth) + "x" + IntToText(CreationHeight) +
              " (Options.txt Width and Height)");
    }
  }
  if (WindowHandle) {
    // This runs for a window given from outside as well as for one made above, so the saved style
    // and rectangles match the real window in both cases.
    WindowHandle->SetTitle(WindowTitle);
    WindowStyle = WindowHandle->Style();
    WindowBounds = WindowHandle->WindowRect();
    ClientRect = WindowHandle->ClientRect();
  }
  LogLine(std::string(kCreate) + "Save window properties succeeded");
  // An end signal while the window was made (whose show is then left at once): the game ends before
  // its device and scenes are made.
  if (plat::EndSignalled()) return D3DAPPERR_ENDSIGNAL;

  // A failed step gives up the device object, tells the player and names the step in the log.
  auto step = [this](HRESULT r, const char* name) {
    // Negative codes are failures, as with the device's own results. The device object is given up
    // before the box opens, since the box waits for the player.
    if (r < 0) {
      Hold(d3d_, D3D, nullptr);
      DisplayErrorMsg(r, MSGERR_APPMUSTEXIT);
    }
    LogLine(std::string(kCreate) + name + (r < 0 ? " failed" : " succeeded"));
    return r;
  };
  // Initialize3DEnvironment runs the InitDeviceObjects and RestoreDeviceObjects hooks, so both
  // have already run when OneTimeSceneInit is called. An override of either must not rely on
  // anything OneTimeSceneInit makes.
  HRESULT r = step(Initialize3DEnvironment(), "Initialize3DEnvironment");
  if (r < 0) return r;
  r = step(OneTimeSceneInit(), "OneTimeSceneInit");
  if (r < 0) return r;
  // The shell's flags are integers with -1 for true and 0 for false; test them against zero, not
  // against 1.
  Ready = -1;
  LogLine(std::string(kCreate) + "<<-----end");
  LogLine("");
  return 0;
}

HRESULT TD3DApplication::BuildDeviceList() {
  Adapter = 0;
  DeviceType = plat::gfx::DEVTYPE_HAL;
  BehaviorFlags = kBehaviorFlags;
  if (D3D->GetDeviceCaps(Caps) < 0) Caps = {};  // no caps known: none offered
  DeviceCaps = Caps;
  DesktopFormat = D3D->GetAdapterDisplayMode().Format;
  FullscreenWidth = Options.Width;
  FullscreenHeight = Options.Height;
  FullscreenFormat = Options.Format;
  CanRenderWindowed = (Caps.Caps2 & plat::gfx::CAPS2_CANRENDERWINDOWED) ? -1 : 0;
  // Has to come after DesktopFormat and FullscreenFormat are filled in, because it picks the
  // texture format to suit one of them.
  SetBestTextureFormat();
  ReadCaps();
  try {
    AdapterReport(LogFileName(), *D3D);
  } catch (const std::runtime_error& e) {
    // A log that cannot be written does not stop the start; LogLine falls back to standard error.
    LogLine(std::string("TD3DApplication.BuildDeviceList: Adapter report not written: ") + e.what());
  }
  return 0;
}

void TD3DApplication::SetBestTextureFormat() {
  TFormat display = Options.Windowed ? DesktopFormat : FullscreenFormat;
  int32_t bits = FormatBits(display);
  // This return comes before TextureFormat is touched, so the global keeps the value it had.
  if (bits != 16 && bits != 32) {
    LogAndTell("TD3DApplication.SetBestTextureFormat: Format pixel depth is not equal 16 or 32");
    return;
  }
  TextureFormat = FMT_UNKNOWN;
  const TFormat candidates[] = {FMT_A8R8G8B8, FMT_A4R4G4B4, FMT_A1R5G5B5, FMT_R5G6B5};
  // The candidates stand in order of preference and the first one the device accepts wins. A
  // 32-bit display tries all four; a 16-bit display starts at index 1, which leaves out the 32-bit
  // FMT_A8R8G8B8 and makes FMT_A4R4G4B4 the first choice.
  for (int i = bits == 16 ? 1 : 0; i < 4; ++i) {
    if (D3D->CheckDeviceFormat(display, plat::gfx::RTYPE_TEXTURE, 0, candidates[i]) >= 0) {
      TextureFormat = candidates[i];
      break;
    }
  }
  if (TextureFormat == FMT_UNKNOWN) LogAndTell("No valid texture format");
}

HRESULT TD3DApplication::CreateDevice() {
  // The old device is released before the new one is asked for, so the two never exist side by
  // side. Since made starts as null, a call that fails without setting it leaves Device null too.
  Hold(device_, Device, nullptr);
  plat::gfx::Device* made = nullptr;
  HRESULT r = D3D->CreateDevice(WindowHandle ? WindowHandle->SdlWindow() : nullptr, PresentParams, made);
  Hold(device_, Device, made);
  return r;
}

HRESULT TD3DApplication::CreateRenderTargets() {
  plat::gfx::Surface* made = nullptr;
  HRESULT r = Device->GetRenderTarget(made);
  // The result is stored before r is tested, so the handle and the global agree on the failure
  // path as well.
  Hold(defaultTarget_, DefaultRenderTarget, made);
  LogLine(std::string(kTargets) + "Device.GetRenderTarget(DefaultRenderTarget) " + (r < 0 ? "failed" : "succeeded"));
  if (r < 0) return r;
  r = CreateSmallTarget(surf1_, Surf1);
  LogLine(std::string(kTargets) + "Device.CreateRenderTarget Surf1 " + (r < 0 ? "failed" : "succeeded"));
  if (r < 0) return r;
  r = CreateSmallTarget(surf2_, Surf2);
  LogLine(std::string(kTargets) + "Device.CreateRenderTarget Surf2 " + (r < 0 ? "failed" : "succeeded"));
  return r;
}

HRESULT TD3DApplication::CreateSmallTarget(plat::gfx::Handle<plat::gfx::Surface>& owner, plat::gfx::Surface*& view) {
  plat::gfx::Surface* made = nullptr;
  HRESULT r = Device->CreateRenderTarget(kSmallTargetSize, kSmallTargetSize, PresentParams.BackBufferFormat, true, made);
  Hold(owner, view, made);
  return r;
}

// Fills in the size and format only; a full-screen caller sets the refresh rate itself, as
// Initialize3DEnvironment does.
void TD3DApplication::SetPresentMode(bool windowed) {
  PresentParams.Windowed = windowed;
  // The back buffer is the picture the screens are laid out for, in a window or a display mode of
  // any size: the device scales it to fit. Without metrics it is the window's or the mode's size.
  int32_t w = windowed ? ClientRect.Width() : FullscreenWidth, h = windowed ? ClientRect.Height() : FullscreenHeight;
  // Both metrics must be set, or neither is used. With metrics of 800x600 a 1024x768 window still
  // gets an 800x600 back buffer.
  if (ScreenWidth > 0 && ScreenHeight > 0) {
    w = ScreenWidth;
    h = ScreenHeight;
  }
  PresentParams.BackBufferWidth = static_cast<uint32_t>(w);
  PresentParams.BackBufferHeight = static_cast<uint32_t>(h);
  if (windowed) {
    PresentParams.BackBufferFormat = DesktopFormat;
    PresentParams.FullScreenRefreshRate = 0;  // a windowed device takes no refresh rate
  } else {
    PresentParams.BackBufferFormat = FullscreenFormat;
  }
}

// Sizes from 1 to 8192 pass on each side; 0 and 8193 do not. When this is false in full screen,
// Initialize3DEnvironment reports ERR_INVALIDCALL without calling CreateDevice.
bool TD3DApplication::FullscreenModeFits() const {
  return FullscreenWidth > 0 && FullscreenHeight > 0 && FullscreenWidth <= kMaxModeSize && FullscreenHeight <= kMaxModeSize;
}

HRESULT TD3DApplication::Initialize3DEnvironment() {
  LogLine(std::string(kInit) + "----->>start");
  AdjustWindowForChange();
  // The parameters are reset first, because a later reset would wipe the flag, size, format and
  // refresh rate set below.
  PresentParams = plat::gfx::PresentParams{};
  PresentParams.Flags = plat::gfx::PRESENTFLAG_LOCKABLE_BACKBUFFER;
  SetPresentMode(Options.Windowed != 0);
  if (!Options.Windowed) PresentParams.FullScreenRefreshRate = static_cast<uint32_t>(Options.RefreshRate);
  if (Caps.PrimitiveMiscCaps & plat::gfx::PMISCCAPS_NULLREFERENCE) DisplayErrorMsg(D3DAPPERR_NULLREFDEVICE, MSGWARN_CONTINUE);
  // The back buffer has the layout's size in every mode; a display mode no display can have is
  // refused as the device would refuse a back buffer of that size.
  HRESULT r = FullscreenModeFits() || PresentParams.Windowed ? CreateDevice() : plat::gfx::ERR_INVALIDCALL;
  if (r < 0) {
    // Logged before the box: a failed start names the mode it could not set up.
    const int32_t w = PresentParams.Windowed ? ClientRect.Width() : FullscreenWidth;
    const int32_t h = PresentParams.Windowed ? ClientRect.Height() : FullscreenHeight;
    LogLine(std::string(kInit) + "CreateDevice failed for " +
            (PresentParams.Windowed ? std::string("a window") : std::string("full screen")) + " of " +
            IntToText(w) + "x" + IntToText(h) + " " +
            FormatName(PresentParams.BackBufferFormat) +
            (PresentParams.Windowed ? std::string()
                                    : ", refresh rate " + IntToText(static_cast<int32_t>(PresentParams.FullScreenRefreshRate))) +
            ": " + D3DErrorText(r));
  }
  if (r >= 0) {
    if (WindowHandle) WindowHandle->SetBackBufferSize(static_cast<int>(PresentParams.BackBufferWidth),
                                                   static_cast<int>(PresentParams.BackBufferHeight));
    CreateRenderTargets();
    // InitDeviceObjects comes first and RestoreDeviceObjects only follows when it succeeded.
    // Active is set after both, so Run does not treat the shell as active with half-made objects.
    r = InitDeviceObjects();
    bool failed = r < 0;
    LogLine(std::string(kInit) + "InitDeviceObjects " + (failed ? "failed" : "succeeded"));
    if (!failed) {
      r = RestoreDeviceObjects();
      failed = r < 0;
      LogLine(std::string(kInit) + "RestoreDeviceObjects " + (failed ? "failed" : "succeeded"));
    }
    if (!failed) {
      Active = -1;
      LogLine(std::string(kInit) + "DeviceStats=\"" + DeviceStats + "\"");
      LogLine(std::string(kInit) + "<<-----end");
      return 0;
    }
    // Undoes the two hooks in reverse order while the device still exists. Both calls are made
    // even when InitDeviceObjects itself failed, so overrides must cope with objects that were
    // never made.
    InvalidateDeviceObjects();
    DeleteDeviceObjects();
    Hold(device_, Device, nullptr);
  }
  LogLine(std::string(kInit) + "<<-----end");
  LogLine("");
  return r;
}

void TD3DApplication::Cleanup3DEnvironment() {
  // The flags go down first, so code that tests them sees the shell as not ready during the
  // teardown.
  Active = 0;
  Ready = 0;
  if (Device) {
    InvalidateDeviceObjects();
    DeleteDeviceObjects();
    Hold(device_, Device, nullptr);
    Hold(d3d_, D3D, nullptr);
  }
  // Called with or without a device, unlike the two hooks above, so an override cannot count on
  // Device being set.
  FinalCleanup();
}

int TD3DApplication::Run() {
  QuitFlag = 0;
  plat::Msg m;
  plat::PeekMessage(m, false);
  ResetTiming();
  uintptr_t last = 0;
  while (!QuitFlag) {
    // A message takes the whole turn, so a frame is drawn only on a turn that got none and waiting
    // input is worked off first. Active is read anew each turn, so a handler that changes it takes
    // effect on the next one.
    bool got = Active ? plat::PeekMessage(m, true) : plat::GetMessage(m);
    if (got) {
      last = m.wParam;
      plat::DispatchMessage(m);
    } else if (AppActivated != 0) {
      FrameMove();
      RenderLoop();
      if (Options.WaitGPU) plat::SleepMs(0);
    } else {
      // While the application is not activated the picture is still drawn but FrameMove is not
      // called. The pause holds this to about two turns a second, and a message that arrives
      // during it waits up to 500 ms.
      RenderLoop();
      plat::SleepMs(500);
    }
  }
  // The result is the wParam of the last message handled, or 0 when there was none.
  return static_cast<int>(last);
}

void TD3DApplication::Close() {
  // The game is saved first, while the device objects still exist. The window goes after the
  // device that draws in it, and WindowHandle is cleared before ownWindow_ frees the window it may
  // point at.
  CoreLinks.Shell().SaveGameOnExit();
  Cleanup3DEnvironment();
  if (WindowHandle) {
    WindowHandle->Destroy();
    WindowHandle = nullptr;
  }
  ownWindow_.reset();
  // Ends the loop in Run at its next test; the turn in progress still runs to its end.
  QuitFlag = 1;
}

HRESULT TD3DApplication::DisplayErrorMsg(HRESULT code, TErrorKind kind) {
  std::string text;
  switch (code) {
    case plat::gfx::ERR_OUTOFMEMORY: text = "Not enough memory."; break;
    case D3DAPPERR_NODIRECT3D:
      text =
          "This game requires DirectX version 8.0 or higher.\nYou need to upgrade your version to play it. This\ncan "
          "easily be done free of charge at https://www.mesa3d.org/";
      break;
    case D3DAPPERR_RESIZEFAILED: text = "Could not reset the Direct3D device."; break;
    case D3DAPPERR_NULLREFDEVICE:
      text =
          "Warning: Nothing will be rendered.\nThe reference rendering device was selected, but your\ncomputer only has "
          "a reduced-functionality reference device\ninstalled.  Install the DirectX SDK to get the full\nreference "
          "device.\n";
      break;
    case plat::gfx::ERR_OUTOFVIDEOMEMORY: text = "Not enough video memory."; break;
    // Codes without a case of their own, such as ERR_INVALIDCALL for a refused display mode, get
    // this general text; the log line written before the box has the details.
    default: text = "Generic application error. Enable\ndebug output for detailed information.";
  }
  if (text.size() > kMessageTextMax) text.resize(kMessageTextMax);
  if (kind == MSGERR_APPMUSTEXIT) {
    text += "\n\nThis sample will now exit.";
    // Cut a second time because the added ending counts towards the limit: a text of 500
    // characters grows by 28 to 528 and is cut to 511, which shortens the ending.
    if (text.size() > kMessageTextMax) text.resize(kMessageTextMax);
    plat::MessageBox(WindowTitle, text, plat::BoxIcon::Error);
    // FatalExit is asked for only when there is a window. Otherwise the returned code is what
    // tells the caller to stop.
    if (WindowHandle) CoreLinks.Exit().FatalExit(1);
  } else {
    plat::MessageBox(WindowTitle, text, plat::BoxIcon::Warning);
  }
  // The code comes back unchanged, so a caller can report an error and return it in one step.
  return code;
}

}  // namespace selv
