// Rendering, device reset, mode switches and the window procedure of the application framework.
#include "core/D3DApp.h"
#include "core/uErrorLog.h"
#include "core/uFormats.h"
#include "core/uInput.h"
#include "core/uMaster.h"
#include "core/uOptions.h"
#include "core/uCoreLinks.h"
#include "core/uUtils.h"

namespace selv {

// A lost device counts as success with nothing drawn, so TMyApp::RenderLoop, which breaks on a
// negative result, carries on until the device can be reset. Once it can, this call only resets
// it, and drawing starts with the next one.
HRESULT TD3DApplication::Render3DEnvironment() {
  HRESULT r = Device->TestCooperativeLevel();
  if (r == plat::gfx::ERR_DEVICELOST) return 0;
  if (r == plat::gfx::ERR_DEVICENOTRESET) {
    // The desktop format may have changed while the device was lost, so it is copied before Reset
    // reads PresentParams.
    if (Windowed) PresentParams.BackBufferFormat = DesktopFormat;
    return Resize3DEnvironment();
  }
  if (r < 0) return r;
  CheckResult(Device->SetRenderTarget(DefaultRenderTarget));
  CheckResult(Device->BeginScene());
  if (RootGroup) RootGroup->Draw();
  Render();
  CheckResult(Device->EndScene());
  HRESULT p = Device->Present();
  // Runs even when Present failed; the caller still gets that result in p.
  CoreLinks.Frames().AfterPresent();
  return p;
}

// Direct3D refuses a Reset while default-pool surfaces are still held, so device objects are
// released first and made again only after it succeeds. On an early return they stay released.
HRESULT TD3DApplication::Resize3DEnvironment() {
  HRESULT r = InvalidateDeviceObjects();
  if (r < 0) return r;
  r = Device->Reset(PresentParams);
  if (r < 0) return r;
  if (WindowHandle) WindowHandle->SetBackBufferSize(static_cast<int>(PresentParams.BackBufferWidth),
                                                   static_cast<int>(PresentParams.BackBufferHeight));
  return RestoreDeviceObjects();
}

void TD3DApplication::AdjustWindowForChange() {
  if (!WindowHandle) return;
  if (Windowed) {
    WindowHandle->SetFullscreen(false);
    WindowHandle->SetStyle(WindowStyle);
    WindowHandle->KeepInsideWorkArea();
  } else {
    WindowHandle->SetStyle(FullscreenStyle);
    WindowHandle->SetFullscreen(true);
  }
}

// Flips the mode, with Ready at 0 until the device works again. Failing to reach the window ends
// in ForceWindowed, while failing to reach full screen goes back to the window and still returns
// 0.
HRESULT TD3DApplication::ToggleFullscreen() {
  if (Windowed == 0 && !CanRenderWindowed) return ForceWindowed();
  Ready = 0;
  Windowed = Windowed ? 0 : -1;
  AdjustWindowForChange();
  SetPresentMode(Windowed != 0);
  // The condition groups as (Windowed || FullscreenModeFits()). A full-screen mode that does not
  // fit gets an error code without touching the device, and so takes the same way back as a failed
  // reset.
  HRESULT r = Windowed || FullscreenModeFits() ? Resize3DEnvironment() : plat::gfx::ERR_INVALIDCALL;
  if (r < 0) {
    if (Windowed) return ForceWindowed();
    // Going full screen failed: return to the window so the game stays usable. Only a window
    // that cannot be had back is a failure.
    const std::string refused = IntToText(FullscreenWidth) + "x" + IntToText(FullscreenHeight) + " " +
                                FormatName(PresentParams.BackBufferFormat);
    Windowed = -1;
    AdjustWindowForChange();
    SetPresentMode(true);
    if (Resize3DEnvironment() < 0) return plat::gfx::ERR_FAIL;
    if (WindowHandle) WindowHandle->SetBounds(WindowBounds);
    Ready = -1;
    LogLine("TD3DApplication.ToggleFullscreen: Full screen of " + refused + " refused (" + D3DErrorText(r) +
            "); the game goes on in the window");
    return 0;
  }
  if (Windowed && WindowHandle) WindowHandle->SetBounds(WindowBounds);
  Ready = -1;
  return 0;
}

HRESULT TD3DApplication::ForceWindowed() {
  Windowed = -1;
  Ready = 0;
  // Must run while Device still exists, because TMyApp's version calls SetRenderTarget on it
  // before dropping its surfaces.
  InvalidateDeviceObjects();
  // The scene is kept: only the device is replaced.
  Hold(device_, Device, nullptr);
  HRESULT r = Initialize3DEnvironment();
  if (r < 0) return DisplayErrorMsg(r, MSGERR_APPMUSTEXIT);
  Ready = -1;
  return 0;
}

void TD3DApplication::ToggleFullscreenIfReady(bool force) {
  if (force || (Active && Ready)) {
    if (ToggleFullscreen() < 0) DisplayErrorMsg(D3DAPPERR_RESIZEFAILED, MSGERR_APPMUSTEXIT);
  }
}

intptr_t TD3DApplication::MsgProc(const plat::Msg& m) {
  using namespace plat;
  switch (m.message) {
    case WM_SIZE:
      Active = (m.wParam == SIZE_MINIMIZED || m.wParam == SIZE_MAXHIDE) ? 0 : -1;
      return 0;
    case WM_PAINT:
      // Paints only while Ready is 0.
      if (Device && !Ready && Windowed) {
        RenderLoop();
        Device->Present();
      }
      return 0;
    case WM_CLOSE: {
      // ForcedQuit or a screen that closes at once skips the questions. Otherwise a game screen
      // gets the request first, and the exit dialog opens only when there is none.
      bool atOnce = ForcedQuit || CoreLinks.Shell().CloseAtOnce();
      if (atOnce) {
        Close();
        ForcedQuit = 0;
        return 0;
      }
      if (CoreLinks.Shell().GameCloseRequest()) return -1;
      CoreLinks.Shell().OpenExitDialog();
      return -1;
    }
    case WM_ENDSESSION:
      // The session or the process is asked to end: the program closes at once, as the quit hot key does.
      if (!m.wParam) return 0;
      ForcedQuit = 1;
      // With ForcedQuit set, the close branch cannot stop at the exit dialog.
      return MsgProc(Msg{WM_CLOSE, 0, 0});
    case WM_ACTIVATEAPP:
      AppActivated = static_cast<int32_t>(m.wParam);
      if (m.wParam) {
        CoreLinks.Shell().SoundActivate(true);
        ResetTiming();
        // Keys released while another program was active sent no WM_KEYUP here and would otherwise
        // stay in the set as held.
        KeySet.Clear();
      } else {
        CoreLinks.Shell().SoundActivate(false);
      }
      return 0;
    case WM_KEYDOWN:
      if (m.wParam <= 254) {
        // The key joins the set before KeyDown, which compares the whole set: Ctrl held and then
        // Enter gives exactly the pair that toggles full screen.
        KeySet.Include(static_cast<int>(m.wParam));
        KeyDown(static_cast<uint32_t>(m.wParam));
      }
      return 0;
    case WM_KEYUP:
      if (m.wParam <= 255) KeySet.Exclude(static_cast<int>(m.wParam));
      return 0;
    case WM_CHAR: return 0;
    case WM_MOUSEMOVE:
      if (Active && Ready && Device && MyMouse) {
        MyMouse->SetPos(static_cast<int32_t>(LoWord(m.lParam)), static_cast<int32_t>(HiWord(m.lParam)));
        DispatchMouse();
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      // A button message that arrives before the input objects exist or after they are gone is dropped.
      if (MyMouse) {
        MyMouse->SetButton(m.message);
        DispatchMouse();
      }
      return 0;
    case WM_ENTERSIZEMOVE: Active = 0; return 0;
    case WM_EXITSIZEMOVE:
      Active = -1;
      // Time spent dragging the window border must not count as one long frame.
      ResetTiming();
      return 0;
    default: return 0;
  }
}

void DispatchMouse() {
  // A handler may end the input objects (the scene's end): then nothing is left to mark.
  TMyMouse* const mouse = MyMouse;
  if (mouse) mouse->BeginDispatch();
  if (CurrentWindow) CurrentWindow->HandleMouse();
  if (RootGroup) RootGroup->HandleMouse();
  // Compares pointers without touching the old object, so a mouse object freed or replaced by a
  // handler is left alone.
  if (mouse && mouse == MyMouse) mouse->EndDispatch();
}

}  // namespace selv
