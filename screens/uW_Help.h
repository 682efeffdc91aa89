#pragma once
#include <cstdint>

#include "core/uCurrent.h"
#include "ui/uW_Menu.h"

// The instructions screen: the four help pages and one button. Mode 1 (before a game): Start and
// a box to stop showing the instructions, then the game. Mode 0 (from the main menu): Ok back to
// the main menu.
namespace selv {

class TCheckBox;
class TTexRect256;

class TW_Help;
extern TW_Help*& HelpWindow;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

class TW_Help : public TW_Menu, public TCurrent<TW_Help> {
 public:
  uint8_t Mode = 0;
  TCheckBox* HelpCheckBox = nullptr;  // mode 1 only
  TTexRect256* HelpRect = nullptr;    // mode 0 only

  explicit TW_Help(uint8_t mode);
  ~TW_Help() override;

  bool CanInput() override;
  void CreateControls() override;
  bool HandleKey(uint16_t key) override;
  void HandleMouse() override;
  void OnButtonUp(TButtonMaster* sender, int32_t index) override;
};

// Registers the instructions screen with the root.
void RegisterHelpScreen();

}  // namespace selv
