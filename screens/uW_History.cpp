/*
 * Plays the illustrated story as timed pages driven by the window's state machine. kStoryTable
 * gives each scene its page kind, pictures and text keys; the page state creates the elements at
 * seStart, fades them in on each seTick and ends in hsWaitClick. Progress runs down from 1 to 0,
 * so the formulas read backwards: high values are the start of a page. A click or key during the
 * animation completes the page, and one while waiting acts as Next. OnButtonUp clears the page and
 * then either starts the next scene in the same window or leaves it.
 */
#include "screens/uW_History.h"

#include <algorithm>

#include "core/uErrorLog.h"
#include "core/uInput.h"
#include "core/uSound.h"
#include "core/uUtils.h"
#include "core/uV.h"
#include "game/uGameRoot.h"
#include "render/uTexLabels.h"
#include "render/uTexUV.h"
#include "render/uVisualTiles.h"
#include "screens/uCampaign.h"
#include "ui/uButtonMaster.h"
#include "ui/uCursorWish.h"
#include "ui/uFonts.h"
#include "ui/uGroup.h"
#include "ui/uPassageEffect.h"

namespace selv {


// Indexed by scene number. The constructor and OnButtonUp test these numbers directly, so
// inserting or moving a row means changing the ranges there as well. A row may leave the second
// picture and text null only with hsLargePicture, because the two-picture page builds a
// std::string from both.
const TStoryScene kStoryTable[kStoryScenes] = {
    {hsTwoPictures, "Small_Sun.tga", "Small_Lion.tga", "TEXT_History_scPreHistory1_1", "TEXT_History_scPreHistory1_2"},
    {hsLargePicture, "Large_Sun.tga", nullptr, "TEXT_History_scPreHistory2", nullptr},
    {hsTwoPictures, "Small_Horse.tga", "Map_Greece.tga", "TEXT_History_scPreHistory3_1", "TEXT_History_scPreHistory3_2"},
    {hsTwoPictures, "Art_Greece.tga", "Map_Babylon.tga", "TEXT_History_sc_Greece_1", "TEXT_History_sc_Greece_2"},
    {hsTwoPictures, "Art_Babylon.tga", "Map_Egypt1.tga", "TEXT_History_sc_Babylon_1", "TEXT_History_sc_Babylon_2"},
    {hsTwoPictures, "Art_Egypt1.tga", "Map_Egypt2.tga", "TEXT_History_sc_Egypt1_1", "TEXT_History_sc_Egypt1_2"},
    {hsTwoPictures, "Art_Egypt2.tga", "Map_Rome.tga", "TEXT_History_sc_Egypt2_1", "TEXT_History_sc_Egypt2_2"},
    {hsTwoPictures, "Art_Rome.tga", "Map_Carthage.tga", "TEXT_History_sc_Rome_1", "TEXT_History_sc_Rome_2"},
    {hsTwoPictures, "Art_Carthage.tga", "Map_Korvelin1.tga", "TEXT_History_sc_Carthage_1", "TEXT_History_sc_Carthage_2"},
    {hsTwoPictures, "Art_Korvelin1.tga", "Map_Korvelin2.tga", "TEXT_History_sc_Korvelin1_1",
     "TEXT_History_sc_Korvelin1_2"},
    {hsTwoPictures, "Small_Lion.tga", "Small_Sun.tga", "TEXT_History_scPostHistory1_1", "TEXT_History_scPostHistory1_2"},
    {hsLargePicture, "Large_Sun.tga", nullptr, "TEXT_History_scPostHistory2", nullptr},
    {hsLargePicture, "Large_Tsunami.tga", nullptr, "TEXT_History_scPostHistory3", nullptr},
    {hsLargePicture, "Large_Underwater.tga", nullptr, "TEXT_History_scPostHistory4", nullptr},
};

namespace {

constexpr int32_t kLineStep = 18;
enum { btSkip = 0, btNext = 1 };

float Clamp01(double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); }

void Fade(TTexRect256* r, float alpha) {
  if (r) r->SetColor(ColorWithAlpha(0xFFFFFF, alpha));
}

// Line i (0-based) of a text fades in over a tenth of the text's time, each a tenth after the last.
void FadeLines(const std::vector<TTexLabelEx*>& lines, double t) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i]) lines[i]->SetColor(ColorWithAlpha(0xFFFFFF, Clamp01(t - static_cast<double>(i))));
}

void SetBlocks(const std::vector<TTexLabelEx*>& lines, int32_t block) {
  for (TTexLabelEx* l : lines)
    if (l) l->StateBlock1 = block;
}

}  // namespace

std::vector<std::string> StoryLines(const std::string& text) {
  // Drops the carriage return of each CR LF pair, so that line feeds alone separate the rows; a
  // lone carriage return inside the text is kept.
  std::string t;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') t += text[i];
  // Trailing line feeds would only add rows that nothing is drawn in.
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  std::vector<std::string> lines;
  if (t.empty()) return lines;
  // One row per line feed and one more; each row takes the next line after any line feeds, so an
  // empty line closes up and its row stays empty at the end.
  const size_t rows = static_cast<size_t>(std::count(t.begin(), t.end(), '\n')) + 1;
  // For "a", an empty line and "b" there are two line feeds and so three rows: "a", "b" and an
  // empty one.
  for (size_t i = 0; i < rows; ++i) {
    std::string line;
    SplitFirst(t, '\n', line);
    lines.push_back(line);
  }
  if (lines.size() > static_cast<size_t>(kMaxStoryLines)) {
    LogLine("TW_History: a story text of " + IntToText(static_cast<int32_t>(lines.size())) +
            " lines shows its first " + IntToText(kMaxStoryLines));
    lines.resize(kMaxStoryLines);
  }
  return lines;
}

TW_History::TW_History(uint8_t scene) : TCurrent<TW_History>(HistoryWindow, this) {
  HistoryScene = scene;
  Panel = Make<TTexRect256>(*this, 0, 0, "\\Textures\\History\\Back.tga", false, 128);
  Panel->StateBlock1 = sbColor_T;
  CreateCaption(ScreenText("TEXT_Title_History"), "", 16, 0);
  CreateControls();
  // The state infos have to be in place before SetState below picks the first page. Waiting has no
  // end of its own; only a click, a key or a button leaves it.
  SetStateInfo(hsWaitClick, kOpenEndedPeriod, &TW_History::WaitClickState);
  SetStateInfo(hsTwoPictures, 600, &TW_History::TwoPicturePageState);
  SetStateInfo(hsLargePicture, 300, &TW_History::LargePageState);
  // Scenes 2 and 11-13 are reached only from within the window.
  if (scene == 0 || (scene >= 3 && scene <= 10))
    SetState(hsTwoPictures);
  else if (scene == 1)
    SetState(hsLargePicture);
  AddPassageEffect(*this);
  if (SoundDepot) SoundDepot->PlayMusic(TSample::Music_Map, 1, true);
}

TW_History::~TW_History() = default;

void TW_History::CreateControls() {
  TButtonMaster* b = MakeScreenButtons(*this, -3);
  b->CreateButton(btSkip, 20, 544, 132, 46, txMainMenuButtonExit, ScreenText("TEXT_Skip"));
  b->CreateButton(btNext, 650, 544, 132, 46, txMainMenuButtonExit, ScreenText("TEXT_Next"));
  b->SetButtonActive(btNext);
}

void TW_History::SetState(int32_t s) {
  TW_Menu::SetState(s);
  // The page's pictures are created after the button master and would be drawn over it, above all
  // the large one that starts at 0, 0.
  if (ButtonMaster) MoveToEnd(ButtonMaster);
}

TTexRect256* TW_History::Picture(int32_t x, int32_t y, const std::string& file, int32_t block) {
  TTexRect256* r = Make<TTexRect256>(*this, x, y, file, false, 128);
  r->StateBlock1 = block;
  return r;  // transparent until its fade
}

std::vector<TTexLabelEx*> TW_History::TextLines(const std::string& key, uint8_t horzAlign, int32_t x, int32_t firstTop,
                                                bool bottomAnchored) {
  const std::vector<std::string> lines = StoryLines(ScreenText(key));
  const int32_t n = static_cast<int32_t>(lines.size());
  // Empty lines keep a null entry, so an index still equals the row number that the positions and
  // the fade timing count by.
  std::vector<TTexLabelEx*> labels(lines.size(), nullptr);
  TTexLabelExParams p;
  p.Font = FontHistory;
  p.LetterSpacing = -2;
  p.LineSpacing = -6;
  p.HorzAlign = horzAlign;
  p.VertAlign = 2;
  for (int32_t i = 1; i <= n; ++i) {
    if (lines[i - 1].empty()) continue;
    p.Text = LowerCase1251(lines[i - 1]);
    // Anchored at the bottom, the block ends at firstTop: three lines with 483 start at 429, 447
    // and 465. Otherwise it grows down from firstTop: 90, 108, 126.
    const int32_t top = bottomAnchored ? firstTop - kLineStep * (n - i + 1) : firstTop + kLineStep * (i - 1);
    labels[i - 1] = MakePixelLabel(*this, p, x, top, sbBlend_T_TD);
    // Starts fully transparent; FadeLines raises the alpha later.
    labels[i - 1]->SetColor(0);
  }
  return labels;
}

void TW_History::TwoPicturePageState(TStateEvent e) {
  // A scene number past the table falls back to row 0, which is a two-picture row, so Picture2 and
  // Text2 are not null here.
  const TStoryScene& sc = kStoryTable[HistoryScene < kStoryScenes ? HistoryScene : 0];
  if (e == seStart) {
    // Each border is created after its picture so that it is drawn on top of it.
    Picture1 = Picture(42, 90, std::string("\\Textures\\History\\") + sc.Picture1, sbBlend_T_D);
    Border1 = Picture(38, 88, "\\Textures\\History\\Border.tga", sbBlend_T_TD);
    Text1Lines = TextLines(sc.Text1, 2, 707, 90, false);
    Picture2 = Picture(476, 302, std::string("\\Textures\\History\\") + sc.Picture2, sbBlend_T_D);
    Border2 = Picture(472, 300, "\\Textures\\History\\Border.tga", sbBlend_T_TD);
    Text2Lines = TextLines(sc.Text2, 1, 44, 483, true);
  } else if (e == seTick) {
    const double p = Progress;
    // The first half of the page, Progress 1 to 0.5, is rescaled to 1..0. Picture 1 and its border
    // fade in until a = 0.8, so Progress 0.95 gives a = 0.9 and alpha 0.5; the text takes the
    // rest, and at a = 0.4 five lines are fully visible.
    const double a = (p - 0.5) / 0.5;
    if (a > 0.8) {
      const float alpha = Clamp01((0.8 - a) / 0.2 + 1);
      Fade(Border1, alpha);
      Fade(Picture1, alpha);
    } else if (a > 0) {
      FadeLines(Text1Lines, (0.8 - a) / 0.8 * 10);
    }
    // The second half repeats the same course for the other picture and text: the picture until
    // Progress 0.4, then the lines down to 0.
    if (p <= 0.5) {
      const double d = p / 0.5;
      if (d > 0.8) {
        const float alpha = Clamp01((0.8 - d) / 0.2 + 1);
        Fade(Border2, alpha);
        Fade(Picture2, alpha);
      } else if (d > 0) {
        FadeLines(Text2Lines, (0.8 - d) / 0.8 * 10);
      }
    }
  } else {
    SetState(hsWaitClick);
  }
}

void TW_History::LargePageState(TStateEvent e) {
  // The fallback is row 1 here, because this page needs a large-picture row.
  const TStoryScene& sc = kStoryTable[HistoryScene < kStoryScenes ? HistoryScene : 1];
  if (e == seStart) {
    Picture1 = Picture(0, 0, std::string("Textures\\History\\") + sc.Picture1, sbBlend_T_D);
    Text1Lines = TextLines(sc.Text1, 1, 50, 50, false);
  } else if (e == seTick) {
    const double p = Progress;
    // The picture takes the first fifth of the page (Progress 0.9 gives alpha 0.5), the text lines
    // the remaining four fifths.
    if (p > 0.8)
      Fade(Picture1, Clamp01((0.8 - p) / 0.2 + 1));
    else if (p > 0)
      FadeLines(Text1Lines, (0.8 - p) / 0.8 * 10);
  } else {
    SetState(hsWaitClick);
  }
}

void TW_History::WaitClickState(TStateEvent) { UpdateCursor(); }

void TW_History::UpdateCursor() {
  // The hand-over to a cursor is requested only while this is the current window, so a window on
  // top keeps its own.
  if (CurrentWindow == this && MyMouse) RequestCursor(MyMouse->IsDown(0) ? ckPressed : ckHover);
}

// Completes elements by switching their state blocks and leaves the alpha reached so far as it is.
// On a two-picture page each threshold is the Progress at which that element's fade is over, so
// only finished elements are switched; a large page is completed whole. While waiting it does
// nothing.
void TW_History::ShowPageComplete() {
  const float p = Progress;
  if (State == hsTwoPictures) {
    if (p <= 0.9f) {
      if (Border1) Border1->StateBlock1 = sbBlend_T_T;
      if (Picture1) Picture1->StateBlock1 = sbColor_T;
    }
    if (p <= 0.5f) SetBlocks(Text1Lines, sbBlend_T_T);
    if (p <= 0.4f) {
      if (Border2) Border2->StateBlock1 = sbBlend_T_T;
      if (Picture2) Picture2->StateBlock1 = sbColor_T;
    }
    if (p <= 0) SetBlocks(Text2Lines, sbBlend_T_T);
  } else if (State == hsLargePicture) {
    if (Picture1) Picture1->StateBlock1 = sbColor_T;
    SetBlocks(Text1Lines, sbBlend_T_T);
    Progress = 0;
  }
}

void TW_History::SkipPageAnimation() {
  // A value below 0 passes every threshold in ShowPageComplete, including the last one for
  // Text2Lines.
  if (State == hsTwoPictures && Progress > 0) Progress = -0.01f;
  ShowPageComplete();
}

bool TW_History::CanInput() { return !(ButtonMaster && ButtonMaster->Busy) && !PassageEffect; }

bool TW_History::HandleKey(uint16_t key) {
  if (ButtonMaster && ButtonMaster->HandleKey(key)) return true;
  // On a finished page, any key the buttons did not take counts as Next.
  if (State == hsWaitClick) {
    OnButtonUp(ButtonMaster, btNext);
    return true;
  }
  SkipPageAnimation();
  return false;
}

void TW_History::HandleMouse() {
  // The buttons come first, so that a click on Skip or Next does not also count as a click on the
  // page.
  if (ButtonMaster && ButtonMaster->MouseOver()) {
    ButtonMaster->HandleMouse();
    return;
  }
  if (!CanInput() || !MyMouse || !MyMouse->Pressed(0)) return;
  if (State == hsWaitClick)
    OnButtonUp(ButtonMaster, btNext);
  else
    SkipPageAnimation();
}

// Marks the page's elements Dead and drops the pointers in the same step. A large page fills only
// Picture1 and Text1Lines, so the other members must not keep elements of the page before.
void TW_History::RemovePage() {
  for (TTexRect256** r : {&Border1, &Picture1, &Border2, &Picture2})
    if (*r) (*r)->Dead = true, *r = nullptr;
  for (auto* lines : {&Text1Lines, &Text2Lines}) {
    for (TTexLabelEx* l : *lines)
      if (l) l->Dead = true;
    lines->clear();
  }
}

void TW_History::OnButtonUp(TButtonMaster*, int32_t index) {
  if (index != btSkip && index != btNext) return;
  // Has to precede the next SetState, which stores the new page in the same members.
  RemovePage();
  const uint8_t scene = HistoryScene;
  const bool epilogue = scene >= 10;
  auto stay = [&](uint8_t next) {
    // Set before SetState, because the page state looks up its pictures and texts by HistoryScene.
    HistoryScene = next;
    SetState(kStoryTable[next].State);
  };
  // Next stays in the window for 0 to 1 to 2 and for 10 up to 13. After scene 2, and after each of
  // 3 to 9, the campaign goes on; after 13, or on Skip from scene 10 onwards, the main menu
  // follows.
  if (index == btNext && (scene == 0 || scene == 1 || (scene >= 10 && scene <= 12))) {
    stay(static_cast<uint8_t>(scene + 1));
    return;
  }
  if (epilogue)
    SwitchToMainMenu();
  else
    ContinueCampaign();
  Dead = true;
}

}  // namespace selv
