#pragma once
#include <cstdint>
#include <functional>

#include "core/uCurrent.h"
#include "ui/uW_Menu.h"

// The pause menu over a running level: resume, restart (after a Yes/No box), options, or leave to
// the main menu (after a Yes/No box).
namespace selv {

// What the menu does to the paused level; the game screen fills these.
struct TPausedLevel {
  std::function<void()> Resume;            // the level runs again
  std::function<void()> Restart;           // ends the level with a restart (a life)
  std::function<void()> Lose;              // ends the level as lost (no life left to restart)
  std::function<void()> SaveRunningLevel;  // stores the level in the player record
  std::function<void()> Leave;             // the game screen ends
};

class TW_MenuGame;
class TW_Menu;
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the named views into the open context
extern TW_MenuGame*& PauseMenuWindow;
extern TW_Menu*& RestartDialog;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

class TW_MenuGame : public TW_Menu, public TCurrent<TW_MenuGame> {
 public:
  TPausedLevel Level;

  explicit TW_MenuGame(TPausedLevel level);
  ~TW_MenuGame() override;

  bool HandleKey(uint16_t key) override;
  void HandleMouse() override;
  bool CanInput() override;
  void CreateControls() override;
  void OnButtonUp(TButtonMaster* sender, int32_t index) override;
  void OnDialogButtonUp(TW_Menu* dialog, int32_t index) override;

  // The options window, made a child of the menu (another unit registers it).
  static std::function<TW_Menu*(TW_Menu& parent)> OptionsFactory;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the options window's factory, set by the screens layer above when it registers
};

}  // namespace selv
