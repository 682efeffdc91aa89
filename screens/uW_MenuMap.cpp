/*
 * Shows the country map before a level and leads into the level, the instructions or the main
 * menu. The constructor splits the player's level into country and town, lays the borders over the
 * map picture and sets one marker per town in screen pixels. StepMe then blinks the current town's
 * marker and turns a click on it into a press of Start, so both ways end in OnButtonUp. Menu only
 * opens a dialog, whose answer arrives in OnDialogButtonUp.
 */
#include "screens/uW_MenuMap.h"

#include "core/uInput.h"
#include "core/uSound.h"
#include "core/uTime.h"
#include "core/uUtils.h"
#include "core/uV.h"
#include "game/uGameDat.h"
#include "render/uTexLabels.h"
#include "render/uTexUV.h"
#include "render/uVisualTiles.h"
#include "screens/uCampaign.h"
#include "ui/uButtonMaster.h"
#include "ui/uCursorWish.h"
#include "ui/uFonts.h"
#include "ui/uGroup.h"
#include "ui/uPassageEffect.h"
#include "ui/uW_Dialog.h"

namespace selv {


namespace {
enum { btStart = 0, btMenu = 1 };

TTexRect256* Border(TW_MenuMap& w, int32_t x, int32_t y, const char* file) {
  TTexRect256* r = Make<TTexRect256>(w, x, y, file, false, 128);
  r->StateBlock1 = sbBlend_T_T;
  return r;
}
}  // namespace

// Towns before the current one count as played. The current one swaps textures every 20 units of
// totalTime: around 20 the quotient rounds to 1 and shows txMapMarkCurrent, around 40 it rounds to
// 2 and shows txMapMarkDone.
int32_t MarkerTexture(int32_t town, int32_t current, float totalTime) {
  if (town < current) return txMapMarkDone;
  if (town > current) return txMapMarkVirgin;
  return RoundHalfEven(totalTime / 20.0) % 2 != 0 ? txMapMarkCurrent : txMapMarkDone;
}

TW_MenuMap::TW_MenuMap() : TCurrent<TW_MenuMap>(MapWindow, this) {
  const int32_t level = CurPlayer().Level;
  int32_t country = 0;
  SplitLevel(level, country, CurrentIndex);
  // Created before the borders so that they are drawn over it.
  MapPicture = Border(*this, kMapPictureX, kMapPictureY, ("Textures\\Maps\\" + LevelCountryName(level) + ".tga").c_str());
  BorderUp = Border(*this, 0, 0, "\\Textures\\Map_BorderUp.tga");
  BorderDown = Border(*this, 0, 518, "\\Textures\\Map_BorderDown.tga");
  BorderLeft = Border(*this, 0, 76, "\\Textures\\Map_BorderLeft.tga");
  BorderRight = Border(*this, 779, 76, "\\Textures\\Map_BorderRight.tga");
  Panel = BorderUp;
  CreateControls();
  // The text keys are built with a fixed 0 before the number, which suits one digit only; other
  // countries get no caption.
  if (country >= 1 && country <= 8) {
    const std::string c = IntToText(country);
    CreateCaption(ScreenText("TEXT_MAP_CountryName_0" + c), ScreenText("TEXT_MAP_Subtitle_0" + c), 12, 20);
  }
  // The range test comes before LevelCount is indexed, and the limit keeps i within Markers and
  // TownPos. A country out of range gives 0 towns, which also stops StepMe.
  TownCount = country >= 1 && country <= kMaxCountries ? std::min(LevelCount[country], kMaxTowns) : 0;
  for (int32_t i = 1; i <= TownCount; ++i) {
    const TTownCoord& t = TownCoords[country][i];
    // TownCoords counts from the map picture's corner: a town at 100, 200 lands at 113, 269 on the
    // screen.
    TownPos[i] = {t.X + kMapPictureX, t.Y + kMapPictureY};
    TTexRect* m = Make<TTexRect>(*this);
    m->StateBlock1 = sbBlend_T_T;
    m->TexIndex = MarkerTexture(i, CurrentIndex, TotalTime);
    m->SetFullTextureUV();
    m->SetRect(TownPos[i].X - 8, TownPos[i].Y - 9, TownPos[i].X + 9, TownPos[i].Y + 10);
    m->UploadVertices();
    Markers[i] = m;
  }
  AddPassageEffect(*this);
  if (SoundDepot) SoundDepot->PlayMusic(TSample::Music_Map, 1, true);
}

TW_MenuMap::~TW_MenuMap() = default;

void TW_MenuMap::CreateControls() {
  TButtonMaster* b = MakeScreenButtons(*this, -2);
  b->CreateButton(btStart, 650, 544, 132, 46, txMainMenuButtonExit, ScreenText("TEXT_Start"));
  b->CreateButton(btMenu, 20, 544, 132, 46, txMainMenuButtonExit, ScreenText("TEXT_Menu"));
  b->SetButtonActive(btStart);
}

// Replaces the inherited caption with a title on the left and a subtitle on the right. The title
// is placed 16 pixels below its offset (12 gives 28), the subtitle exactly at its own. An empty
// text creates no label.
void TW_MenuMap::CreateCaption(const std::string& title, const std::string& subtitle, int32_t titleOffset,
                               int32_t subtitleOffset) {
  TTexLabelExParams p;
  if (!title.empty()) {
    p.Font = FontMenuTitle;
    p.LineSpacing = -6;
    p.HorzAlign = 1;
    p.VertAlign = 0;
    p.Text = title;
    TitleLabel = MakePixelLabel(*this, p, 50, titleOffset + 16, sbBlend_T_T);
  }
  if (!subtitle.empty()) {
    p.Font = FontMenuStdActButtons;
    p.LineSpacing = 6;
    p.HorzAlign = 2;
    p.VertAlign = 2;
    p.Text = subtitle;
    SubtitleLabel = MakePixelLabel(*this, p, 750, subtitleOffset, sbBlend_T_T);
  }
}

bool TW_MenuMap::CanInput() { return !(ButtonMaster && ButtonMaster->Busy) && !PassageEffect; }

bool TW_MenuMap::HandleKey(uint16_t key) {
  if (!CanInput()) return false;
  if (ButtonMaster->HandleKey(key)) return true;
  if (key != 27) return false;
  ButtonMaster->SetButtonPressed(btMenu);
  return true;
}

void TW_MenuMap::HandleMouse() {
  if (CanInput()) ButtonMaster->HandleMouse();
}

void TW_MenuMap::StepMe() {
  // Keeps the index inside the markers that were really created; the entries beyond TownCount are
  // null.
  if (CurrentIndex < 1 || CurrentIndex > TownCount) return;
  TTexRect* m = Markers[CurrentIndex];
  m->TexIndex = MarkerTexture(CurrentIndex, CurrentIndex, TotalTime);
  const TTownCoord& t = TownPos[CurrentIndex];
  // The town answers while a passage effect runs, but not under the leave dialog.
  if (!MyMouse || CurrentWindow != this || !MyMouse->InBox(t.X - 8, t.Y - 9, 20, 20)) return;
  RequestCursor(MyMouse->IsDown(0) ? ckPressed : ckHover);
  if (MyMouse->Pressed(0)) ButtonMaster->SetButtonPressed(btStart);
}

void TW_MenuMap::OnButtonUp(TButtonMaster*, int32_t index) {
  if (index == btStart) {
    // ShowHelp holds the player's choice from the check box, HelpShown whether the instructions
    // were already opened since the last main menu; both must allow them.
    if (GameDat.ShowHelp && HelpShown == 0)
      SwitchToHelp(1);
    else
      SwitchToGame();
    Dead = true;
  } else if (index == btMenu) {
    // The map is not marked Dead here, because it stays open under the dialog and goes on if the
    // player does not confirm.
    OpenLeaveDialog(*this);
  }
}

void TW_MenuMap::OnDialogButtonUp(TW_Menu* dialog, int32_t index) {
  if (dialog == LeaveDialog && index == 0) {
    SwitchToMainMenu();
    Dead = true;
  }
}

}  // namespace selv
