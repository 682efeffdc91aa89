#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/uCurrent.h"
#include "ui/uButtonMaster.h"
#include "ui/uW_Menu.h"

// The main menu and its child windows: options, player profiles and the name entry.
namespace selv {

class TCheckBox;
class TMenuBack;
class TTexLabelEx;
class TTexRect;
class TTextInput;
class TTrackBar;

class TMainMenuButtonMaster : public TButtonMaster {
 public:
  using TButtonMaster::TButtonMaster;
  void ApplyStateLabel(int32_t index, TButtonState state) override;
  // The Start caption's big fonts (none for bsDisabled).
  void ApplyBigFont(TButtonState state);
};

class TW_MenuMain;
class TNameLabel;
class TW_MenuOptions;
class TW_MenuPlayer;
class TW_MenuName;
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the named views into the open context
extern TW_MenuMain*& MainMenuWindow;
extern TNameLabel*& NameLabel;
extern TW_Menu*& NewGameDialog;
extern TW_Menu*& DeleteProgressDialog;
extern TW_MenuOptions*& OptionsWindow;
extern TW_MenuPlayer*& PlayerWindow;
extern TW_MenuName*& NewNameWindow;
extern TW_MenuName*& RenameWindow;
extern TW_Menu*& DeletePlayerDialog;
extern TW_Menu*& InvalidNameDialog;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// The three-line welcome of the current player; a left press on it opens the player window.
class TNameLabel : public TMaster, public TCurrent<TNameLabel> {
 public:
  TTexLabelEx* WelcomeLine = nullptr;
  TTexLabelEx* NameLine = nullptr;
  TTexLabelEx* HintLine = nullptr;

  TNameLabel();
  ~TNameLabel() override;
  void HandleMouse() override;
  bool MouseOver() override;
  void UpdateCursor() override;
  void StepMe() override { UpdateCursor(); }
};

class TW_MenuMain : public TW_Menu, public TCurrent<TW_MenuMain> {
 public:
  TMenuBack* MenuBack = nullptr;

  TW_MenuMain();
  ~TW_MenuMain() override;

  bool HandleKey(uint16_t key) override;
  void HandleMouse() override;
  void Draw() override;
  bool CanInput() override;
  void CreateControls() override;
  void OnButtonUp(TButtonMaster* sender, int32_t index) override;
  void OnDialogButtonUp(TW_Menu* dialog, int32_t index) override;
  void OnMouseButtonUp(TBasic* sender) override;
  void UpdateNameLabel();
};

class TW_MenuOptions : public TW_Menu, public TCurrent<TW_MenuOptions> {
 public:
  uint8_t SavedFullScreen = 0, SavedShowHelp = 0, SavedDragNDrop = 0;
  float SavedMusicVolume = 0, SavedSoundVolume = 0;
  TCheckBox* FullScreenBox = nullptr;
  TCheckBox* ShowHelpBox = nullptr;
  TCheckBox* DragNDropBox = nullptr;
  TTrackBar* MusicBar = nullptr;
  TTrackBar* SoundBar = nullptr;

  TW_MenuOptions();
  ~TW_MenuOptions() override;

  bool HandleKey(uint16_t key) override;
  void HandleMouse() override;
  bool CanInput() override;
  void CreateControls() override;
  void OnButtonUp(TButtonMaster* sender, int32_t index) override;
  void ControlChanged(TBasic* sender);
};

class TW_MenuName;

class TW_MenuPlayer : public TW_Menu, public TCurrent<TW_MenuPlayer> {
 public:
  int32_t Selected = -1;
  std::array<TPixelRect, 5> SlotRects{};  // pixel boxes of the slots
  std::array<TTexLabelEx*, 5> GrayLabels{};
  std::array<TTexLabelEx*, 5> YellowLabels{};
  TTexRect* Highlight = nullptr;
  int32_t RememberedPlayer = 0;  // follows its profile when players below it are deleted
  bool FromStart = false;

  explicit TW_MenuPlayer(bool fromStart);
  ~TW_MenuPlayer() override;

  bool HandleKey(uint16_t key) override;
  void HandleMouse() override;
  void UpdateCursor() override;
  void StepMe() override { UpdateCursor(); }
  bool CanInput() override;
  void CreateControls() override;
  void OnButtonUp(TButtonMaster* sender, int32_t index) override;
  void OnDialogButtonUp(TW_Menu* dialog, int32_t index) override;

  void SelectSlot(int32_t s);
  void UpdateList();
  void NewPlayer();
  void ApplyPlayerOptions();
  void DeletePlayer(int32_t k);

 private:
  int32_t SlotAtMouse() const;
};

class TW_MenuName : public TW_Menu {
 public:
  TTextInput* Input = nullptr;

  explicit TW_MenuName(const std::string& name);
  ~TW_MenuName() override;

  bool HandleKey(uint16_t key) override;
  void HandleMouse() override;
  bool CanInput() override;
  void CreateControls() override;
  void OnButtonUp(TButtonMaster* sender, int32_t index) override;
  void OnDialogButtonUp(TW_Menu*, int32_t) override {}
  // Only emptiness is refused: the failure box opens as a child of owner.
  bool ValidateName(const std::string& name, TW_Menu& owner);
};

// The language table's text of a key (empty when the table lacks it).
std::string MenuText(const char* key);

}  // namespace selv
