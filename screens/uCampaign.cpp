/*
 * Registers factories for the campaign's screens and supplies the text lookup, button group, label
 * and leave dialog that they share. A factory builds its window under the given root, taking the
 * story scene or the score mode from the arguments when it runs, not at registration.
 */
#include "screens/uCampaign.h"

#include "core/uLanguage.h"
#include "render/uTexLabels.h"
#include "render/uVisual.h"
#include "screens/uW_Artefacts.h"
#include "screens/uW_HiScores.h"
#include "screens/uW_History.h"
#include "screens/uW_MenuMap.h"
#include "ui/uButtonMaster.h"
#include "ui/uGroup.h"
#include "ui/uW_Dialog.h"

namespace selv {

void RegisterCampaignScreens() {
  RegisterScreen(scMap, [](TGroup& root, const TScreenArgs&) { return Make<TW_MenuMap>(root); });
  RegisterScreen(scHistory, [](TGroup& root, const TScreenArgs& a) { return Make<TW_History>(root, a.HistoryScene); });
  RegisterScreen(scHiScores, [](TGroup& root, const TScreenArgs& a) { return Make<TW_HiScores>(root, a.HiScoreMode); });
  RegisterScreen(scArtefacts, [](TGroup& root, const TScreenArgs&) { return Make<TW_Artefacts>(root); });
}

std::string ScreenText(const std::string& key) {
  std::string t;
  GetText(key, t);
  return t;
}

TButtonMaster* MakeScreenButtons(TW_Menu& window, int32_t letterSpacing) {
  TButtonMaster* b = Make<TButtonMaster>(window, 0, 0);
  b->ShowCaptions = true;
  b->LabelPerState = true;
  b->TexturePerState = false;
  b->PressOffset = true;
  b->SetStandardLooks(letterSpacing);
  window.ButtonMaster = b;
  return b;
}

TTexLabelEx* MakePixelLabel(TMaster& owner, const TTexLabelExParams& params, int32_t x, int32_t y, int32_t block) {
  TTexLabelEx* l = Make<TTexLabelEx>(owner, params);
  l->StateBlock1 = block;
  l->CentreX = PixelCornerX(x);
  l->CentreY = PixelCornerY(y);
  // Alignment, blend state and position are set before the vertices are built, and the upload
  // comes last; a caller that changes them afterwards has to repeat both calls.
  l->UpdateVertices();
  l->UploadVertices();
  return l;
}

void OpenLeaveDialog(TW_Menu& window) {
  // LeaveDialog is the pointer a window compares in OnDialogButtonUp to recognise this box.
  Make<TW_Dialog>(window, &LeaveDialog, ScreenText("TEXT_Title_EXITGAME"), ScreenText("TEXT_Subtitle_SaveAndExit"),
                  dkYesNo);
}

}  // namespace selv
