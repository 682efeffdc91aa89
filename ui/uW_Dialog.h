#pragma once
#include <cstdint>
#include <string>

#include "core/uCurrent.h"
#include "ui/uW_Menu.h"

// The message box and the exit dialog.
namespace selv {

enum TDialogKind : uint8_t { dkOk = 0, dkYesNo = 1, dkOkCancel = 2, dkContinueNewGame = 3 };

class TW_Dialog : public TW_Menu {
 public:
  TDialogKind Kind = dkOk;
  TW_Menu** ResultVar = nullptr;

  // The caller makes the box its child; resultVar holds the box while it is open.
  TW_Dialog(TW_Menu** resultVar, const std::string& title, const std::string& subtitle, TDialogKind kind);
  ~TW_Dialog() override;

  void CreateCaption(const std::string& title, const std::string& subtitle, int32_t titleY, int32_t subtitleY) override;
  void CreateControls() override;
  bool HandleKey(uint16_t key) override;
  void HandleMouse() override;
  void OnButtonUp(TButtonMaster* sender, int32_t index) override;

 protected:
  // Construction steps after the window base, shared with the exit dialog.
  void Build(const std::string& title, const std::string& subtitle);
};

class TW_ExitDialog;
class TW_Menu;
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the named views into the open context
extern TW_ExitDialog*& ExitDialog;
extern TW_Menu*& LeaveDialog;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

class TW_ExitDialog : public TW_Dialog, public TCurrent<TW_ExitDialog> {
 public:
  TBasic* PreviousWindow = nullptr;
  TW_ExitDialog();
  ~TW_ExitDialog() override;
  void OnButtonUp(TButtonMaster* sender, int32_t index) override;
};

}  // namespace selv
