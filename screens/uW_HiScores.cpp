/*
 * Shows the result table as pixel labels, five per row, below a line of column headers. In mode 1
 * the constructor first enters the pending result and remembers its row, builds that row in
 * another font and keeps its labels apart, so that StepMe can pulse them. The only button leads to
 * the main menu in mode 0 and back into the campaign otherwise; input waits while the buttons are
 * busy or a passage effect runs.
 */
#include "screens/uW_HiScores.h"

#include <cmath>
#include <cstdio>

#include "core/uUtils.h"
#include "core/uV.h"
#include "game/uCountries.h"
#include "game/uGameDat.h"
#include "game/uGameRoot.h"
#include "render/uTexLabels.h"
#include "render/uTexUV.h"
#include "render/uVisualTiles.h"
#include "screens/uCampaign.h"
#include "ui/uButtonMaster.h"
#include "ui/uFonts.h"
#include "ui/uGroup.h"
#include "ui/uPassageEffect.h"

namespace selv {


namespace {
// Pixel x of each column, shared by headers and rows so that they line up.
constexpr int32_t kColumns[5] = {48, 120, 292, 467, 640};
constexpr const char* kHeaders[5] = {"TEXT_HISCORES_N", "TEXT_HISCORES_Player", "TEXT_HISCORES_Country",
                                     "TEXT_HISCORES_Town", "TEXT_HISCORES_Score"};
constexpr int32_t kHeaderTop = 90;
}  // namespace

namespace {
// The precision pads with zeros to two digits: 7 gives 07, 10 stays 10.
std::string TwoDigits(int32_t n) {
  char b[16];
  std::snprintf(b, sizeof b, "%.2d", n);
  return b;
}
}  // namespace

// Rounding the finished product keeps the error from adding up: rows 1, 2 and 10 start at 135, 171
// and 455, while a step rounded to 36 would put row 10 at 459.
int32_t HiScoreRowTop(int32_t i) { return RoundHalfEven(135 + (i - 1) * 35.6); }

TW_HiScores::TW_HiScores(uint8_t mode) : TCurrent<TW_HiScores>(HiScoresWindow, this), Mode(mode) {
  Panel = Make<TTexRect256>(*this, 0, 0, "\\Textures\\HiScores_Panel.tga", false, 128);
  Panel->StateBlock1 = sbColor_T;
  CreateCaption(ScreenText("TEXT_Title_HiScores"), "", 16, 0);
  CreateControls();

  TTexLabelExParams head;
  head.Font = FontPlayerYellow;
  head.LineSpacing = -6;
  head.HorzAlign = 1;
  head.VertAlign = 2;
  for (int32_t c = 0; c < 5; ++c) {
    head.Text = LowerCase1251(ScreenText(kHeaders[c]));
    MakePixelLabel(*this, head, kColumns[c], kHeaderTop, sbBlend_T_T);
  }

  // Must come before the loop below, which reads the table that the pending result goes into.
  if (Mode == 1) NewRow = AddHiScore(PendingHiScore.Name, PendingHiScore.Level, PendingHiScore.Score);
  // Turns true only if the loop meets NewRow within the table; otherwise NewRowLabels stays null
  // and StepMe must not touch it.
  HasNewRow = false;
  TTexLabelExParams row;
  row.LetterSpacing = -2;
  row.LineSpacing = -6;
  row.HorzAlign = 1;
  row.VertAlign = 2;
  for (int32_t i = 1; i <= kHiScoreRows; ++i) {
    const THiScoreRec& r = GameDat.HiScores[i];
    const bool isNew = Mode != 0 && i == NewRow;
    std::string country, town;
    GetLevelPlaceNames(r.Level, country, town);
    const std::string texts[5] = {TwoDigits(i), LowerCase1251(r.Name), LowerCase1251(country), LowerCase1251(town),
                                  IntToText(r.Score)};
    row.Font = isNew ? FontPlayerYellow : FontPlayerGray;
    for (int32_t c = 0; c < 5; ++c) {
      row.Text = texts[c];
      RowLabels[i][c] = MakePixelLabel(*this, row, kColumns[c], HiScoreRowTop(i), isNew ? sbBlend_T_TD : sbBlend_T_T);
      if (isNew) NewRowLabels[c] = RowLabels[i][c];
    }
    if (isNew) HasNewRow = true;
  }
  AddPassageEffect(*this);
}

TW_HiScores::~TW_HiScores() = default;

void TW_HiScores::CreateControls() {
  MakeScreenButtons(*this, -2)->CreateButton(0, 312, 542, 180, 50, txMainMenuButtonBig, ScreenText("TEXT_Ok"));
}

void TW_HiScores::StepMe() {
  if (!HasNewRow) return;
  // The sine is squeezed to 0..1 and then to 0.5..1, so the row dims to half but never vanishes.
  // One pulse takes about 42 units of Age (2 pi / 0.15).
  const double a = (std::sin(Age * 0.15) * 0.5 + 0.5) * 0.5 + 0.5;
  const uint32_t color = ColorWithAlpha(0xFFFFFF, static_cast<float>(a));
  for (TTexLabelEx* l : NewRowLabels) {
    l->SetColor(color);  // uploads the vertices
  }
}

bool TW_HiScores::CanInput() { return !(ButtonMaster && ButtonMaster->Busy) && !PassageEffect; }

bool TW_HiScores::HandleKey(uint16_t key) { return CanInput() && ButtonMaster->HandleKey(key); }

void TW_HiScores::HandleMouse() {
  if (CanInput()) ButtonMaster->HandleMouse();
}

void TW_HiScores::OnButtonUp(TButtonMaster*, int32_t index) {
  if (index != 0) return;
  if (Mode == 0)
    SwitchToMainMenu();
  else
    ContinueCampaign();
  Dead = true;
}

}  // namespace selv
