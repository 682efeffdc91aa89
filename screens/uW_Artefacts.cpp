/*
 * Builds and runs the gallery shown after a won level, with a row of pictures and texts for each
 * country up to the won level's. The constructor makes the rows, then the scroll bar, whose
 * position OnScroll turns into a world height for each row in RowY. A country's last level starts
 * in the assembling state, which fades the artefact in and then goes idle; otherwise the window
 * starts idle. The buttons work only when idle and lead on to the campaign, the history or the
 * main menu.
 */
#include "screens/uW_Artefacts.h"

#include <algorithm>

#include "core/uOptions.h"
#include "core/uSound.h"
#include "core/uUtils.h"
#include "core/uV.h"
#include "game/uArtMaster.h"
#include "game/uCountries.h"
#include "game/uGameDat.h"
#include "game/uGameRoot.h"
#include "render/uPartMaster.h"
#include "render/uParticles.h"
#include "render/uTexLabels.h"
#include "render/uTexUV.h"
#include "render/uVisualTiles.h"
#include "screens/uCampaign.h"
#include "ui/uButtonMaster.h"
#include "ui/uFonts.h"
#include "ui/uGroup.h"
#include "ui/uPassageEffect.h"
#include "ui/uScrollBar.h"
#include "ui/uW_Dialog.h"

namespace selv {


namespace {

enum { btMenu = 0, btNext = 1 };

// The won level is the player's current one while the gallery is built (the art picture reads it);
// the record gets its level back however the building ends.
class TWonLevelScope {
 public:
  explicit TWonLevelScope(int32_t won) : Player(CurPlayer()), Saved(Player.Level) { Player.Level = won; }
  ~TWonLevelScope() { Player.Level = Saved; }
  TWonLevelScope(const TWonLevelScope&) = delete;
  TWonLevelScope& operator=(const TWonLevelScope&) = delete;

 private:
  // Must stay declared before Saved: members are initialised in this order, and Saved reads the
  // level through Player.
  TPlayerRec& Player;
  int32_t Saved;
};

bool Flickers(int32_t n) {
  static constexpr int32_t kOn[] = {0, 1, 2, 4, 5, 9, 10, 11, 12, 15, 17, 18};
  return std::find(std::begin(kOn), std::end(kOn), n) != std::end(kOn);
}

TTexRect256* Frame(TW_Artefacts& w, int32_t x, int32_t y, const char* file) {
  TTexRect256* r = Make<TTexRect256>(w, x, y, file, false, 128);
  r->StateBlock1 = sbBlend_T_T;
  return r;
}

}  // namespace

TW_Artefacts::TW_Artefacts() : TCurrent<TW_Artefacts>(ArtefactsWindow, this) {
  // The player's record already stands at the next level, so the won one is the level before it.
  WonLevel = CurPlayer().Level - 1;
  {
    TWonLevelScope scope(WonLevel);
    Count = std::clamp(LevelCountry(WonLevel), 0, kGalleryRows);
    Back = Make<TTexRect256>(*this, 12, 69, "Textures\\Artefacts_TempBack.tga", false, 256);
    Back->StateBlock1 = sbColor_T;
    Particles = Make<TGamePartMaster>(*this);
    CreateArtInfos();
  }
  FrameUp = Frame(*this, 64, 0, "\\Textures\\Artefacts_Up.tga");
  FrameDown = Frame(*this, 64, 517, "\\Textures\\Artefacts_Down.tga");
  FrameLeft = Frame(*this, 0, 0, "\\Textures\\Artefacts_Left.tga");
  FrameRight = Frame(*this, 736, 0, Count == 1 ? "\\Textures\\Artefacts_Right.tga" : "\\Textures\\Artefacts_Right2.tga");
  Panel = FrameLeft;
  CreateCaption(ScreenText("TEXT_Title_Artefacts"), "", 16, 0);
  if (TitleLabel) {
    float x = 0, y = TitleLabel->CentreY;
    SnapToPixel(x, y);
    TitleLabel->CentreX = x;
    TitleLabel->CentreY = y;
  }
  CreateControls();
  ScrollBar = Make<TScrollBar>(*this, 766, 92, 21, 411, "Textures\\Artefacts_Controls.dscr", txArtefactsControls);
  ScrollBar->OnChange = [this](TBasic* sender) { OnScroll(sender); };
  ScrollBar->SetPosition(1);
  if (Count <= 1) ScrollBar->Visible = false;
  // Places the rows and fills RowY before the assembling state, which reads RowY, can run.
  OnScroll(ScrollBar);
  SetStateInfo(gsIdle, kOpenEndedPeriod, &TW_Artefacts::IdleState);
  SetStateInfo(gsAssemble, 360, &TW_Artefacts::AssembleState);
  SetState(IsLastLevelOfCountry(WonLevel) && Count != kBrokenCountry && Count >= 1 ? gsAssemble : gsIdle);
  AddPassageEffect(*this);
  if (SoundDepot) SoundDepot->PlayMusic(TSample::Music_Map, 1, true);
}

TW_Artefacts::~TW_Artefacts() = default;

TTexRect256* TW_Artefacts::RowPicture(int32_t country, const char* name, bool visible) {
  TTexRect256* r = Make<TTexRect256>(*this, 30, 156, ArtFileName(country, name), false, 256);
  r->StateBlock1 = sbBlend_T_T;
  r->UseWorldMatrix = true;
  r->Visible = visible;
  return r;
}

void TW_Artefacts::CreateArtInfos() {
  // The picture reads the player's level, which is the won one here.
  Art = WonLevel != kNoArtLevel ? Make<TArtMaster>(*this) : nullptr;
  // With no picture made for this level, the shared pointer is cleared so that its readers find
  // none.
  if (!Art) ArtMaster = nullptr;
  for (int32_t i = 1; i <= kGalleryRows; ++i) {
    const std::string n = (i < 10 ? "0" : "") + IntToText(i);
    Rows[i].TitleText = ScreenText("TEXT_MAP_ArtTitle_" + n);
    Rows[i].BodyText = ScreenText("TEXT_MAP_ArtText_" + n);
  }
  for (int32_t i = 1; i <= Count; ++i) {
    TArtRow& row = Rows[i];
    TTexLabelExParams p;
    p.Font = FontMenuTitle;
    p.LineSpacing = 6;
    p.HorzAlign = 1;
    p.VertAlign = 2;
    p.Text = row.TitleText;
    row.TitleLabel = Make<TTexLabelEx>(*this, p);
    // The same parameters serve both labels, so the alignment set for the title also holds for the
    // text.
    p.Font = FontArts;
    p.LetterSpacing = -2;
    p.LineSpacing = 3;
    p.Text = row.BodyText;
    row.TextLabel = Make<TTexLabelEx>(*this, p);
    // This row gets a single picture; Norm and Split stay null, which is why the loops over a
    // row's pictures test each one.
    if (i == kBrokenCountry && WonLevel >= kNoArtLevel) {
      row.ShadOrBroken = RowPicture(i, "Broken", true);
    } else {
      // Earlier rows show their whole artefact at once. The current row starts with its pictures
      // hidden, leaving Art to show the collected pieces, until AssembleState reveals them.
      const bool whole = i != Count;
      row.ShadOrBroken = RowPicture(i, "Shad", whole);
      row.Norm = RowPicture(i, "Norm", whole);
      row.Split = RowPicture(i, "Split", false);
    }
  }
}

void TW_Artefacts::CreateControls() {
  TButtonMaster* b = MakeScreenButtons(*this, -2);
  b->CreateButton(btMenu, 20, 544, 132, 46, txMainMenuButtonExit, ScreenText("TEXT_Menu"));
  b->CreateButton(btNext, 650, 546, 132, 46, txMainMenuButtonExit, ScreenText("TEXT_Next"));
  b->SetButtonActive(btNext);
}

// Position 1 puts the current row at height 0, position 0 the first row. With Count 4 and position
// 1, base is 3.3, so row 1 lies at 3.3 and row 4 at 0. Art moves with the current row.
void TW_Artefacts::OnScroll(TBasic*) {
  const float base = (ScrollBar ? ScrollBar->Position : 1.0f) * kGalleryRowStep * static_cast<float>(Count - 1);
  for (int32_t i = 1; i <= Count; ++i) {
    const float y = base - static_cast<float>(i - 1) * kGalleryRowStep;
    RowY[i] = y;
    TArtRow& row = Rows[i];
    for (TTexRect256* r : {row.ShadOrBroken, row.Norm, row.Split})
      if (r) r->CentreX = 0, r->CentreY = y;
    if (i == Count && Art) Art->ShowCompleteAt(0, y);
    auto place = [&](TTexLabelEx* l, int32_t dyPx) {
      if (!l) return;
      float lx = PixelsToUnits(-95), ly = y + PixelsToUnits(dyPx);
      SnapToPixel(lx, ly);
      l->CentreX = lx;
      l->CentreY = ly;
    };
    place(row.TitleLabel, 140);
    place(row.TextLabel, 90);
  }
}

// Above a Progress of 0.5 only Split flickers. At or below it, f = 1 - 2p sets the alpha of the
// whole pictures and Split gets half the rest: p = 0.25 gives 0.5 and 0.25, p = 0 gives 1 and 0.
void TW_Artefacts::AssembleState(TStateEvent e) {
  TArtRow& row = Rows[Count];
  if (e == seStart) {
    if (SoundDepot) SoundDepot->PlaySample(TSample::ArtMagic);
    return;
  }
  if (e == seEnd) {
    for (TTexRect256* r : {row.ShadOrBroken, row.Norm})
      if (r) r->StateBlock1 = sbBlend_T_T;
    SetState(gsIdle);
    return;
  }
  const double p = Progress;
  if (p > 0.5) {
    // Steps through a pattern of 20 that starts over: p = 0.75 gives 25 and so n = 5, which is one
    // of the bright steps.
    const int32_t n = RoundHalfEven((p - 0.5) * 100) % 20;
    if (row.Split) {
      row.Split->Visible = true;
      row.Split->StateBlock1 = sbBlend_D_TD;
      row.Split->StateBlock2 = sbAdditiveBlend;
      row.Split->SetColor(Flickers(n) ? 0x80AAFFFFu : 0x00AAAAFFu);
    }
    return;
  }
  // Made once, on the first tick at or below 0.5; the birth area is 256 pixels square, centred 14
  // pixels off the row's height.
  if (!Magic) {
    const int32_t y = WorldToPixelY(RowY[Count] + PixelsToUnits(14));
    Magic = Make<TParticles>(*Particles);
    Magic->LoadFromFile(Dir + "\\Particles\\@ArtMagic.prt");
    Magic->BuildTables();
    Magic->ResetPool();
    Magic->OneShot = true;
    Magic->SetBirthRect(29, y - 128, 285, y + 128);
  }
  const float f = std::min(static_cast<float>(1 - 2 * p), 1.0f);
  for (TTexRect256* r : {row.ShadOrBroken, row.Norm})
    if (r) {
      r->Visible = true;
      r->StateBlock1 = sbBlend_T_TD;
      r->SetColor(ColorWithAlpha(0xFFFFFF, f));
    }
  if (row.Split) row.Split->SetColor(ColorWithAlpha(0xAAFFFF, (1 - f) * 0.5f));
}

bool TW_Artefacts::CanInput() { return State == gsIdle && !(ButtonMaster && ButtonMaster->Busy); }

bool TW_Artefacts::HandleKey(uint16_t key) { return CanInput() && ButtonMaster->HandleKey(key); }

// The scroll bar is not held back by CanInput, so the rows can be scrolled while the artefact
// assembles; the buttons wait for idle.
void TW_Artefacts::HandleMouse() {
  if (ScrollBar) ScrollBar->HandleMouse();
  if (CanInput()) ButtonMaster->HandleMouse();
}

// Next after a country's last level opens the history at Count + 2, so country 4 gives 6. Menu
// only opens the dialog; the window lives on until that is answered.
void TW_Artefacts::OnButtonUp(TButtonMaster*, int32_t index) {
  if (index == btNext) {
    if (IsLastLevelOfCountry(WonLevel))
      SwitchToHistory(static_cast<uint8_t>(Count + 2));
    else
      ContinueCampaign();
    Dead = true;
  } else if (index == btMenu) {
    OpenLeaveDialog(*this);
  }
}

// Only button 0 of the leave dialog ends the gallery; other answers leave it open.
void TW_Artefacts::OnDialogButtonUp(TW_Menu* dialog, int32_t index) {
  if (dialog == LeaveDialog && index == 0) {
    SwitchToMainMenu();
    Dead = true;
  }
}

}  // namespace selv
