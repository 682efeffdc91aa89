#pragma once
#include <memory>

#include "core/D3DApp.h"
#include "core/uBasic.h"
#include "core/uCurrent.h"
#include "core/uTimer.h"

// The game's application object and the program block.
namespace selv {

class TMaster;

// One-byte mailbox: 1 quit at once, 2 toggle full screen; carried out after the next tree update.
extern uint8_t AppCommand;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the shell's one-byte mailbox: any screen writes it, the shell reads it after the tree update

class TMyApp;
extern TMyApp*& MyApp;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

class TMyApp : public TD3DApplication, public TCurrent<TMyApp> {
 public:
  TQpcTimer RenderTicker;
  std::unique_ptr<TTimeArray> TimeArray;

  TMyApp();
  ~TMyApp() override;

  void ReadCaps() override;
  HRESULT OneTimeSceneInit() override;
  HRESULT RestoreDeviceObjects() override;
  HRESULT InvalidateDeviceObjects() override;
  HRESULT DeleteDeviceObjects() override;
  void ResetTiming() override;
  bool KeyDown(uint32_t key) override;
  HRESULT FrameMove() override;
  HRESULT RenderLoop() override;
  void ExecuteAppCommand();

 private:
  TOwned<TMaster> Root_;  // RootGroup names it
};

// The window size when the options name none: 1024x768 windowed, cut to the desktop, in its format.
void FallbackScreenSize();

// The whole program: log, options, metrics, the game, the exit files. Returns the exit status.
int ProgramMain();

}  // namespace selv
