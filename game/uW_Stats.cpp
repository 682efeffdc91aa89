/*
 * Shows the statistics window at the end of a level or of the whole game. The result code passed
 * to the constructor selects LevelStats or TotalStats, and the figures are turned into text there
 * and then, so those globals must be filled before the window is made. AddBlock lays each group
 * out as a column of names beside a column of values, and the single button hands control to the
 * caller's callback.
 */
#include "game/uW_Stats.h"

#include "core/uLanguage.h"
#include "core/uUtils.h"
#include "core/uV.h"
#include "render/uTex.h"
#include "render/uTexLabels.h"
#include "render/uVisual.h"
#include "render/uVisualTiles.h"
#include "ui/uButtonMaster.h"
#include "ui/uFonts.h"

namespace selv {

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the statistics of the last level and of the campaign, kept for the stats window between screens
TLevelStats LevelStats;
TTotalStats TotalStats;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

namespace {

constexpr int32_t kPanelX = 350, kPanelY = 80;
constexpr int32_t kNamesX = 429, kValuesX = 676;
constexpr int32_t kBlockTops[3] = {156, 249, 325};

std::string Text(const char* key) {
  std::string t;
  GetText(key, t);
  return t;
}

// Names or values, one per line.
std::string Lines(std::initializer_list<std::string> items) {
  // Joins with a line break between items and none at the end: "5" and "12" give two lines. An
  // empty first item adds no line, which would shift this column against its neighbour.
  std::string s;
  for (const std::string& i : items) {
    if (!s.empty()) s += '\n';
    s += i;
  }
  return s;
}

}  // namespace

// Under 3600 seconds the first three characters are dropped and the next five kept, so a text such
// as "00:01:15" becomes "01:15". From 3600 on the text is kept whole.
std::string FormatPlayTime(int32_t seconds) {
  const std::string t = SecondsToText(seconds);
  return seconds < 3600 ? t.substr(3, 5) : t;
}

// Results 1 and 3 have contents; another value gives an empty title and no blocks, though the
// button is still made. In each block the names and the values must be listed in the same order,
// since nothing but the line number pairs them.
TW_MenuStats::TW_MenuStats(uint8_t result, std::function<void()> onOk)
    : TCurrent<TW_MenuStats>(StatsWindow, this), onOk_(std::move(onOk)) {
  Panel = Make<TTexRect256>(*this, kPanelX, kPanelY, "\\Textures\\Stats\\Panel.tga", false, 128);
  Panel->StateBlock1 = sbBlend_T_T;
  std::string title;
  if (result == 1) {
    title = Text("TEXT_Stats_Success");
    const TLevelStats& s = LevelStats;
    AddBlock(0, kBlockTops[0],
             Lines({Text("TEXT_Stats_Chips"), Text("TEXT_Stats_Chains"), Text("TEXT_Stats_Bonuses"),
                    Text("TEXT_Stats_Slices"), Text("TEXT_Stats_MaxChain")}),
             Lines({IntToText(s.Chips), IntToText(s.Chains), IntToText(s.Bonuses), IntToText(s.Slices),
                    IntToText(s.MaxChain)}));
    AddBlock(1, kBlockTops[1],
             Lines({Text("TEXT_Stats_BonusLives"), Text("TEXT_Stats_YourTime"), Text("TEXT_Stats_TimeBonus"),
                    Text("TEXT_Stats_YourScore")}),
             Lines({IntToText(s.BonusLives), FormatPlayTime(s.Time), IntToText(s.TimeBonus), IntToText(s.Score)}));
    AddBlock(2, kBlockTops[2], Text("TEXT_Stats_TotalScore"), IntToText(s.TotalScore));
  } else if (result == 3) {
    title = Text("TEXT_Stats_GameOver");
    const TTotalStats& s = TotalStats;
    AddBlock(0, kBlockTops[0],
             Lines({Text("TEXT_Stats_TotalChips"), Text("TEXT_Stats_TotalChains"), Text("TEXT_Stats_TotalBonuses"),
                    Text("TEXT_Stats_TotalSlices")}),
             Lines({IntToText(s.Chips), IntToText(s.Chains), IntToText(s.Bonuses), IntToText(s.Slices)}));
    AddBlock(1, kBlockTops[1],
             Lines({Text("TEXT_Stats_TotalTime"), Text("TEXT_Stats_TotalLives"), Text("TEXT_Stats_MaxChain")}),
             Lines({FormatPlayTime(s.Time), IntToText(s.Lives), IntToText(s.MaxChain)}));
    AddBlock(2, kBlockTops[2], Text("TEXT_Stats_TotalScore"), IntToText(s.Score));
  }
  CreateCaption(title, "", 20, 0);
  CreateControls();
}

TW_MenuStats::~TW_MenuStats() = default;

// Both labels get the same top and line spacing so that their rows correspond; the columns differ
// in font, letter spacing, alignment and x. The text is lower-cased here, so callers may pass it
// in any case.
void TW_MenuStats::AddBlock(int32_t block, int32_t top, const std::string& names, const std::string& values) {
  auto label = [&](TIndexedTextureFont* font, int32_t spacing, uint8_t align, const std::string& text, int32_t x) {
    TTexLabelExParams p;
    p.Font = font;
    p.LetterSpacing = spacing;
    p.LineSpacing = 1;
    p.HorzAlign = align;
    p.VertAlign = 2;
    p.Text = LowerCase1251(text);
    auto* l = Make<TTexLabelEx>(*this, p);
    l->CentreX = PixelXAny(x);
    l->CentreY = PixelYAny(top);
    return l;
  };
  Names[block] = label(FontHistory, -1, 1, names, kNamesX);
  Values[block] = label(FontHistory2, 0, 2, values, kValuesX);
}

void TW_MenuStats::CreateControls() {
  ButtonMaster = Make<TButtonMaster>(*this, kPanelX, kPanelY);
  ButtonMaster->SetStandardLooks(-2);
  // The button's index is 1, not 0, and the same number is used to activate it, to press it from
  // the keyboard and to recognise it in OnButtonUp.
  ButtonMaster->CreateButton(1, 138, 275, 132, 46, txMainMenuButtonExit, Text("Text_Ok"));
  ButtonMaster->SetButtonActive(1);
}

bool TW_MenuStats::HandleKey(uint16_t key) {
  // ButtonMaster is made by CreateControls, the constructor's last step; without it keys count as
  // not taken.
  if (!ButtonMaster) return false;
  const bool taken = ButtonMaster->HandleKey(key);
  // Key 27 is Escape, which here presses the OK button unless a press is still in progress.
  if (key == 27 && !ButtonMaster->Busy) ButtonMaster->SetButtonPressed(1);
  return taken;
}

void TW_MenuStats::HandleMouse() {
  if (ButtonMaster) ButtonMaster->HandleMouse();
}

bool TW_MenuStats::CanInput() { return ButtonMaster && !ButtonMaster->Busy; }

void TW_MenuStats::OnButtonUp(TButtonMaster*, int32_t index) {
  // The window does not mark itself dead, so closing it or moving on is up to the callback; with
  // an empty callback the press has no effect here.
  if (index == 1 && onOk_) onOk_();
}

}  // namespace selv
