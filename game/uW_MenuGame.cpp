/*
 * Puts a pause menu over a level and acts on that level only through the callbacks in Level. The
 * constructor builds the panel, the caption and four buttons; a press reaches OnButtonUp by button
 * index. Resume acts at once, while restart and leaving first open a Yes/No box whose answer comes
 * back through OnDialogButtonUp.
 */
#include "game/uW_MenuGame.h"

#include "core/uInput.h"
#include "core/uLanguage.h"
#include "game/uGameDat.h"
#include "platform/win/Window.h"
#include "render/uTexUV.h"
#include "render/uVisual.h"
#include "render/uVisualTiles.h"
#include "ui/uButtonMaster.h"
#include "ui/uGroup.h"
#include "ui/uW_Dialog.h"

namespace selv {

std::function<TW_Menu*(TW_Menu&)> TW_MenuGame::OptionsFactory;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the options window's factory, set by the screens layer above when it registers

namespace {

// The string starts as the key itself, so the key is what shows whenever GetText leaves its
// argument alone.
std::string Text(const char* key) {
  std::string t = key;
  GetText(key, t);
  return t;
}

// Skips a callback that was not filled in; calling an empty std::function would throw.
void Call(const std::function<void()>& f) {
  if (f) f();
}

constexpr int32_t kPanelX = 398, kPanelY = 80;

struct TMenuButton {
  const char* Caption;
  int32_t X, Y;
};
// The position in this table is the button index that OnButtonUp switches on, so reordering rows
// means reordering the cases too.
constexpr TMenuButton kButtons[4] = {
    {"TEXT_Resume", 64, 80}, {"TEXT_Restart", 64, 140}, {"TEXT_Options", 64, 200}, {"TEXT_MainMenu", 64, 260}};

}  // namespace

TW_MenuGame::TW_MenuGame(TPausedLevel level) : TCurrent<TW_MenuGame>(PauseMenuWindow, this), Level(std::move(level)) {
  Panel = Make<TTexRect256>(*this, kPanelX, kPanelY, "\\Textures\\GameMenu_Panel.tga", false, 128);
  Panel->StateBlock1 = sbBlend_T_T;
  CreateCaption(Text("TEXT_Title_MENU"), "", 16, 0);
  CreateControls();
}

TW_MenuGame::~TW_MenuGame() = default;

void TW_MenuGame::CreateControls() {
  ButtonMaster = Make<TButtonMaster>(*this, kPanelX, kPanelY);
  ButtonMaster->SetStandardLooks(-2);
  for (int32_t i = 0; i < 4; ++i)
    ButtonMaster->CreateButton(i, kButtons[i].X, kButtons[i].Y, 180, 50, txMainMenuButtonBig, Text(kButtons[i].Caption));
  ButtonMaster->SetButtonActive(0);
}

bool TW_MenuGame::HandleKey(uint16_t key) {
  const bool taken = ButtonMaster->HandleKey(key);
  // Escape acts as a press of Resume, but not while a button is still busy.
  if (key == plat::VK_ESCAPE && !ButtonMaster->Busy) ButtonMaster->SetButtonPressed(0);
  return taken;
}

void TW_MenuGame::HandleMouse() { ButtonMaster->HandleMouse(); }

bool TW_MenuGame::CanInput() { return !ButtonMaster->Busy; }

void TW_MenuGame::OnButtonUp(TButtonMaster*, int32_t index) {
  switch (index) {
    case 0:
      Dead = true;
      Call(Level.Resume);
      break;
    case 1:
      // The box is tied to RestartDialog, which is how OnDialogButtonUp tells it from the leave
      // box.
      Make<TW_Dialog>(*this, &RestartDialog, Text("TEXT_Title_RESTART"), Text("TEXT_Subtitle_LoseAndRestart"), dkYesNo);
      break;
    case 2:
      if (OptionsFactory) OptionsFactory(*this);
      break;
    case 3:
      Make<TW_Dialog>(*this, &LeaveDialog, Text("TEXT_Title_EXITGAME"), Text("TEXT_Subtitle_SaveAndExit"), dkYesNo);
      break;
    default: break;
  }
}

void TW_MenuGame::OnDialogButtonUp(TW_Menu* dialog, int32_t index) {
  // Only button 0 confirms; another answer leaves the menu and the paused level as they were.
  if (index != 0) return;
  if (dialog == LeaveDialog) {
    // The level is stored before the screens change and before Leave ends the game screen.
    Call(Level.SaveRunningLevel);
    SwitchToMainMenu();
    Call(Level.Leave);
  } else if (dialog == RestartDialog) {
    Visible = false;
    Dead = true;
    Call(Level.Resume);
    // With 1 life or more the level restarts; with 0 it is booked as lost. Either way Resume has
    // already run.
    Call(CurPlayer().Lives > 0 ? Level.Restart : Level.Lose);
  }
}

}  // namespace selv
