#include "ui/uW_Dialog.h"

#include "core/D3DApp.h"
#include "core/uApp.h"
#include "core/uCoreLinks.h"
#include "core/uInput.h"
#include "platform/win/Window.h"
#include "core/uLanguage.h"
#include "core/uV.h"
#include "render/uTexLabels.h"
#include "render/uVisualTiles.h"
#include "ui/uButtonMaster.h"
#include "ui/uFonts.h"

namespace selv {


namespace {
TBasic* g_currentBeforeExitDialog = nullptr;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the window that had the input before the exit dialog, saved before the dialog's base is built

std::string Text(const char* key) {
  std::string t;
  GetText(key, t);
  return t;
}

struct TButtonPlace {
  const char* Caption;
  int32_t X, Y, W, H, Texture;
};
const TButtonPlace kButtons[4][2] = {
    {{"TEXT_Ok", 134, 182, 132, 46, 49}, {nullptr, 0, 0, 0, 0, 0}},
    {{"TEXT_Yes", 64, 182, 132, 46, 49}, {"TEXT_No", 204, 182, 132, 46, 49}},
    {{"TEXT_Ok", 64, 182, 132, 46, 49}, {"TEXT_Cancel", 204, 182, 132, 46, 49}},
    {{"TEXT_Continue", 41, 182, 158, 52, 46}, {"TEXT_NewGame", 201, 182, 158, 52, 46}},
};
}  // namespace

TW_Dialog::TW_Dialog(TW_Menu** resultVar, const std::string& title, const std::string& subtitle, TDialogKind kind) {
  ResultVar = resultVar;
  if (ResultVar) *ResultVar = this;
  Kind = kind;
  Build(title, subtitle);
}

void TW_Dialog::Build(const std::string& title, const std::string& subtitle) {
  Panel = Make<TTexRect256>(*this, 0, 0, "\\Textures\\StdDialog_Panel.tga", true, 128);
  Panel->StateBlock1 = sbBlend_T_T;
  CreateCaption(title, subtitle, 16, 126);
  CreateControls();
}

TW_Dialog::~TW_Dialog() {
  if (ResultVar && *ResultVar == this) *ResultVar = nullptr;
}

void TW_Dialog::CreateCaption(const std::string& title, const std::string& subtitle, int32_t titleY,
                              int32_t subtitleY) {
  // Neither label is snapped to the pixel grid here; a subtitle of several lines stays centred.
  if (!title.empty()) TitleLabel = AddCaptionLabel(FontMenuTitle, 0, -6, 2, title, titleY, false);
  if (!subtitle.empty()) SubtitleLabel = AddCaptionLabel(FontMenuSubtitle, -3, 0, 0, subtitle, subtitleY, false);
}

void TW_Dialog::CreateControls() {
  ButtonMaster = Make<TButtonMaster>(*this, Panel->X, Panel->Y);
  ButtonMaster->ShowCaptions = true;
  ButtonMaster->LabelPerState = true;
  ButtonMaster->TexturePerState = false;
  ButtonMaster->PressOffset = true;
  ButtonMaster->SetStandardLooks(-2);
  for (int32_t i = 0; i < 2; ++i) {
    const TButtonPlace& b = kButtons[Kind][i];
    if (b.Caption) ButtonMaster->CreateButton(i, b.X, b.Y, b.W, b.H, b.Texture, Text(b.Caption));
  }
  ButtonMaster->SetButtonActive(0);
}

bool TW_Dialog::HandleKey(uint16_t key) {
  if (!ButtonMaster) return false;
  if (ButtonMaster->HandleKey(key)) return true;
  // Exactly Esc answers the box with its Cancel, No or only Ok button, also while a press runs;
  // a choice of two games has none.
  if (!KeySetEquals({plat::VK_ESCAPE})) return false;
  int32_t cancel = Kind == dkOk ? 0 : (Kind == dkYesNo || Kind == dkOkCancel) ? 1 : -1;
  if (cancel < 0) return false;
  ButtonMaster->SetButtonPressed(cancel);
  return true;
}

void TW_Dialog::HandleMouse() {
  if (ButtonMaster) ButtonMaster->HandleMouse();
}

void TW_Dialog::OnButtonUp(TButtonMaster*, int32_t index) {
  if (auto* owner = dynamic_cast<TW_Menu*>(Owner)) owner->OnDialogButtonUp(this, index);
  Dead = true;
}

static TW_Menu** RememberCurrentWindow() {
  g_currentBeforeExitDialog = CurrentWindow;
  return nullptr;
}

TW_ExitDialog::TW_ExitDialog()
    : TW_Dialog(RememberCurrentWindow(), Text("TEXT_Title_EXITPROGRAM"), Text("TEXT_Subtitle_ExitProgram"), dkYesNo), TCurrent<TW_ExitDialog>(ExitDialog, this) {
  PreviousWindow = g_currentBeforeExitDialog;
}

TW_ExitDialog::~TW_ExitDialog() {
  // The window base hands the role to the root first; the remembered window gets it back.
  FreeChildren();
  // The remembered window gets the role back while it still exists.
  bool alive = PreviousWindow && (PreviousWindow == RootGroup || IsLiveWindow(PreviousWindow));
  CurrentWindow = alive ? PreviousWindow : Owner;
}

void TW_ExitDialog::OnButtonUp(TButtonMaster*, int32_t index) {
  if (index == 0) {
    AppCommand = 1;
    ForcedQuit = 1;
  }
  Dead = true;
}

}  // namespace selv
