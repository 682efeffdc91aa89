#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "core/uCurrent.h"
#include "core/uDeviceCaps.h"
#include "core/uFormats.h"
#include "platform/gfx/Device.h"
#include "platform/win/Window.h"

// The application framework: start-up of the window and the device, the message loop,
// device reset, mode switches and shut-down. It knows windows and devices, not the game.
namespace selv {

using plat::gfx::HRESULT;
// The shell's own failures, beside the device's codes (plat::gfx::ERR_*).
constexpr HRESULT D3DAPPERR_NODIRECT3D = plat::gfx::hr(0x82000001u);
constexpr HRESULT D3DAPPERR_NODISPLAY = plat::gfx::hr(0x82000002u);  // no X display to show the window on
constexpr HRESULT D3DAPPERR_ENDSIGNAL = plat::gfx::hr(0x82000003u);  // an end signal came while the window was made
constexpr HRESULT D3DAPPERR_RESIZEFAILED = plat::gfx::hr(0x8200000Cu);
constexpr HRESULT D3DAPPERR_NULLREFDEVICE = plat::gfx::hr(0x8200000Du);

// How the device is made: vertices processed in software, the floating-point state kept.
constexpr uint32_t kBehaviorFlags = plat::gfx::CREATE_SOFTWARE_VERTEXPROCESSING | plat::gfx::CREATE_FPU_PRESERVE;
// Width and height of Surf1 and Surf2.
constexpr uint32_t kSmallTargetSize = 2;
// The widest and tallest display mode the shell accepts (the device's limit for a back buffer).
constexpr int32_t kMaxModeSize = 8192;

enum TErrorKind { MSGWARN_CONTINUE = 0, MSGERR_APPMUSTEXIT = 1 };

class TD3DApplication;
extern TD3DApplication*& AppSelf;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

class TD3DApplication : public TCurrent<TD3DApplication> {
 public:
  uint32_t Adapter = 0;
  int32_t DeviceType = plat::gfx::DEVTYPE_HAL;
  uint32_t BehaviorFlags = kBehaviorFlags;
  plat::gfx::Caps Caps;
  TFormat DesktopFormat = 0;
  int32_t FullscreenWidth = 0, FullscreenHeight = 0;
  TFormat FullscreenFormat = 0;
  int32_t CanRenderWindowed = 0;
  int32_t Windowed = -1;
  int32_t Active = 0;
  int32_t Ready = 0;
  int32_t AppActivated = 0;
  plat::gfx::PresentParams PresentParams;
  plat::Window* WindowHandle = nullptr;
  plat::Rect WindowBounds, ClientRect;
  plat::WindowStyle WindowStyle = plat::WindowStyle::Windowed;
  plat::WindowStyle WindowedStyle = plat::WindowStyle::Windowed;
  plat::WindowStyle FullscreenStyle = plat::WindowStyle::Popup;
  std::string DeviceStats;
  std::string WindowTitle = "Selvanoth";
  int32_t CreationWidth = 0, CreationHeight = 0;

  TD3DApplication();
  virtual ~TD3DApplication();

  virtual void ReadCaps() {}
  virtual HRESULT CreateDevice();
  virtual HRESULT CreateRenderTargets();
  virtual HRESULT ToggleFullscreen();
  virtual void AdjustWindowForChange();
  virtual HRESULT OneTimeSceneInit() { return 0; }
  virtual HRESULT InitDeviceObjects() { return 0; }
  virtual HRESULT RestoreDeviceObjects() { return 0; }
  virtual HRESULT InvalidateDeviceObjects() { return 0; }
  virtual HRESULT DeleteDeviceObjects() { return 0; }
  virtual HRESULT FinalCleanup() { return 0; }
  virtual void ResetTiming() {}
  virtual void Render() {}
  virtual bool KeyDown(uint32_t) { return true; }
  virtual HRESULT FrameMove() { return 0; }
  virtual HRESULT RenderLoop() { return 0; }

  HRESULT Create_();
  int Run();
  intptr_t MsgProc(const plat::Msg& m);
  void Close();
  HRESULT DisplayErrorMsg(HRESULT code, TErrorKind kind);
  HRESULT Render3DEnvironment();
  HRESULT Resize3DEnvironment();
  HRESULT ForceWindowed();
  void ToggleFullscreenIfReady(bool force);

 protected:
  HRESULT BuildDeviceList();
  void SetBestTextureFormat();
  HRESULT Initialize3DEnvironment();
  // Back-buffer size, format and refresh rate of the windowed or full-screen mode.
  void SetPresentMode(bool windowed);
  // The options' full-screen mode is one a display can have.
  bool FullscreenModeFits() const;
  void Cleanup3DEnvironment();
  // One of the two 2x2 lockable targets the shell keeps beside the back buffer.
  HRESULT CreateSmallTarget(plat::gfx::Handle<plat::gfx::Surface>& owner, plat::gfx::Surface*& view);
  // Gives a device object to its owner below and sets the global that views it (none: releases it).
  template <class T>
  static void Hold(plat::gfx::Handle<T>& owner, T*& view, std::type_identity_t<T>* object) {
    view = object;
    owner.reset(object);
  }
  std::unique_ptr<plat::Window> ownWindow_;
  // The device objects the shell made, released in the reverse order; the globals D3D, Device,
  // DefaultRenderTarget, Surf1 and Surf2 are borrowed views of them.
  plat::gfx::Handle<plat::gfx::Object> d3d_;
  plat::gfx::Handle<plat::gfx::Device> device_;
  plat::gfx::Handle<plat::gfx::Surface> defaultTarget_, surf1_, surf2_;
};

// Borrowed views of the running shell's device objects (none while there is no shell or device).
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the graphics device and its surfaces, opened by the shell and borrowed by every draw
extern plat::gfx::Object* D3D;
extern plat::gfx::Device* Device;
extern plat::gfx::Caps DeviceCaps;
extern plat::gfx::Surface* DefaultRenderTarget;
extern plat::gfx::Surface* Surf1;
extern plat::gfx::Surface* Surf2;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the shell's quit requests, read by its message loop
extern uint8_t QuitFlag;
extern uint8_t ForcedQuit;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

}  // namespace selv
