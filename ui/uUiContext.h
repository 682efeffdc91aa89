#pragma once
#include "core/uSessionSlot.h"
#include "render/uRenderContext.h"
#include "ui/uRootServices.h"

// The window framework's session state: its late links and the current instances of its objects.
namespace selv {

class TGroup;
class TPassageEffectWindow;
class TVisMouse;
class TW_ExitDialog;
class TW_Menu;

struct TUiSession {
  TUiLinks Links;
  bool ScreenTransitions = true;
  uint8_t HistoryScene = 0;
  TGroup* TheRoot = nullptr;
  TVisMouse* VisMouse = nullptr;
  TPassageEffectWindow* PassageEffect = nullptr;
  TW_ExitDialog* ExitDialog = nullptr;
  TW_Menu* LeaveDialog = nullptr;
};

class TUiContext : public TRenderContext {
 public:
  TUiContext();

 private:
  TSessionHold<TUiSession> session_;
};

}  // namespace selv
