/*
 * Builds and runs the instructions window: a panel, a caption, one button and four child page
 * windows, shown under a passage effect. The constructor's mode decides the button's label,
 * whether a check box or a picture is added, and which screen comes next. Keys and mouse reach the
 * button master only while CanInput holds, and a released button 0 comes back through OnButtonUp,
 * which switches screens and marks this window Dead.
 */
#include "screens/uW_Help.h"

#include "core/uLanguage.h"
#include "game/uGameDat.h"
#include "platform/win/Window.h"
#include "render/uTexUV.h"
#include "render/uVisual.h"
#include "render/uVisualTiles.h"
#include "screens/uHelpPages.h"
#include "screens/uW_MenuMap.h"
#include "ui/uButtonMaster.h"
#include "ui/uCheckBox.h"
#include "ui/uGroup.h"
#include "ui/uPassageEffect.h"

namespace selv {


namespace {

std::string Text(const char* key) {
  std::string t;
  GetText(key, t);
  return t;
}

}  // namespace

TW_Help::TW_Help(uint8_t mode) : TCurrent<TW_Help>(HelpWindow, this), Mode(mode) {
  // Start on the map tests this, so the instructions do not open again until the main menu clears
  // it.
  HelpShown = 1;
  Panel = Make<TTexRect256>(*this, 0, 0, "\\Textures\\Help_Panel.tga", false, 128);
  Panel->StateBlock1 = sbColor_T;
  CreateCaption(Text("TEXT_Title_Instructions"), "", 16, 0);
  CreateControls();
  if (Mode == 1) {
    HelpCheckBox = Make<TCheckBox>(*this, Text("TEXT_CheckBox_DoNotShowThisMessageAgain"), Panel->X + 29,
                                   Panel->Y + 557, 10, 0, false);
  } else {
    HelpRect = Make<TTexRect256>(*this, 27, 556, "\\Textures\\Help\\Rect2.tga", false, 128);
    HelpRect->StateBlock1 = sbColor_T;
  }
  Make<TWin1>(*this);
  Make<TWin2>(*this);
  Make<TWin3>(*this);
  Make<TWin4>(*this);
  AddPassageEffect(*this);
}

TW_Help::~TW_Help() {
  // Runs while the TW_Help part still exists; the base destructors come only after this body.
  FreeChildren();  // the pages clear their globals
}

void TW_Help::CreateControls() {
  ButtonMaster = Make<TButtonMaster>(*this, Panel->X, Panel->Y);
  ButtonMaster->ShowCaptions = true;
  ButtonMaster->LabelPerState = true;
  ButtonMaster->PressOffset = true;
  ButtonMaster->SetStandardLooks(-2);
  ButtonMaster->CreateButton(0, 650, 546, 132, 46, txMainMenuButtonExit, Text(Mode == 1 ? "TEXT_Start" : "TEXT_Ok"));
  ButtonMaster->SetButtonActive(0);
}

bool TW_Help::CanInput() { return !ButtonMaster->Busy && !PassageEffect; }

bool TW_Help::HandleKey(uint16_t key) {
  if (!CanInput()) return false;
  bool handled = ButtonMaster->HandleKey(key);
  if (!handled && key == plat::VK_ESCAPE) ButtonMaster->SetButtonPressed(0);
  return handled;
}

void TW_Help::HandleMouse() {
  if (!CanInput()) return;
  ButtonMaster->HandleMouse();
  if (HelpCheckBox) HelpCheckBox->HandleMouse();
}

void TW_Help::OnButtonUp(TButtonMaster*, int32_t index) {
  if (index != 0) return;
  if (Mode == 1) {
    // A ticked box stores 0, which makes Start on the map skip the instructions; an unticked or
    // absent box stores 1.
    GameDat.ShowHelp = HelpCheckBox && HelpCheckBox->Checked ? 0 : 1;
    SwitchToGame();
  } else {
    SwitchToMainMenu();
  }
  Dead = true;
}

void RegisterHelpScreen() {
  RegisterScreen(scHelp, [](TGroup& root, const TScreenArgs& a) { return Make<TW_Help>(root, a.HelpMode); });
}

}  // namespace selv
