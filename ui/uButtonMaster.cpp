/*
 * Runs a window's group of buttons from keys, mouse and a per-step timer. Input leads to
 * SetButtonActive or SetButtonPressed, which share ActiveIndex and go through SetButtonState to
 * store the state and redraw. A press sets Busy, which shuts out keys and mouse until StepMe has
 * run PressTimer down; UpdatePress then makes the button active again and reports it to the owner.
 * CreateButton reads ShowCaptions and the normal look, so these must be set first.
 */
#include "ui/uButtonMaster.h"

#include <algorithm>
#include <cmath>

#include "core/uErrorLog.h"
#include "core/uInput.h"
#include "core/uSound.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "platform/win/Window.h"
#include "render/uTexLabels.h"
#include "render/uVisual.h"
#include "ui/uFonts.h"
#include "ui/uW_Menu.h"

namespace selv {

namespace {
const char* const kStateError = "TButtonMaster.SetButtonState error: incorrect Value";
const char* const kActiveError = "TButtonMaster.SetButtonActive error: incorrect ButtonState";
const char* const kPressedError = "TButtonMaster.SetButtonPressed error: incorrect ButtonState";
// An index that names no button: the call is refused.
const char* const kStateIndexError = "TButtonMaster.SetButtonState error: incorrect Index";
const char* const kActiveIndexError = "TButtonMaster.SetButtonActive error: incorrect Index";
const char* const kPressedIndexError = "TButtonMaster.SetButtonPressed error: incorrect Index";
}  // namespace

TButtonMaster::TButtonMaster(int32_t originX, int32_t originY) : OriginX(originX), OriginY(originY) {}

void TButtonMaster::SetStandardLooks(int32_t spacing) {
  Looks[bsNormal] = {FontMenuStdButtons, spacing, 0, 2};
  Looks[bsActive] = {FontMenuStdActButtons, spacing, 0, 2};
  Looks[bsPressed] = {FontMenuStdActButtons, spacing, 2, 6};
  Looks[bsDisabled] = {FontMenuStdButtons, spacing, 0, -2};
  ShowCaptions = true;
  LabelPerState = true;
  TexturePerState = false;
  PressOffset = true;
  // In ticks: when each step takes 1, the fourth step brings the timer from 8 to 4 and the active
  // look returns; the eighth ends the press.
  PressTime = 8;
  ReleaseMoment = 4;
}

bool TButtonMaster::IsButton(int32_t index) const {
  // ButtonCount is only an upper bound: creating index 5 first makes it 6 and leaves 0 to 4
  // without a sprite, so loops over the table need this test.
  return index >= 0 && index < ButtonCount && Buttons[index].Sprite != nullptr;
}

bool TButtonMaster::CheckIndex(int32_t index, const char* text) const {
  if (IsButton(index)) return true;
  LogAndTell(text);
  return false;
}

void TButtonMaster::CreateButton(int32_t index, int32_t x, int32_t y, int32_t w, int32_t h, int32_t texture,
                                 const std::string& caption) {
  if (index < 0 || index >= kMaxButtons) {
    // Outside the table: reported and not written.
    LogAndTell("TButtonMaster.CreateButton error: Index is above maximal");
    return;
  }
  TButtonRec& b = Buttons[index];
  TTexRect* s = Make<TTexRect>(*this);
  s->TexIndex = texture;
  s->StateBlock1 = sbBlend_T_T;
  s->SetupFromTexture(OriginX + x, OriginY + y, false);
  s->UploadVertices();
  b.Sprite = s;
  // The hit rectangle keeps the resting position. Later moves of picture and caption are computed
  // from it, so pressed offsets do not add up.
  b.Rect = TPixelRect{s->PosX, s->PosY, w, h};
  b.State = bsNormal;
  b.TextureBase = texture;
  b.CaptionLabel = nullptr;
  if (ShowCaptions) {
    const TButtonLook& look = Looks[bsNormal];
    TTexLabelExParams p;
    p.Font = look.Font;
    p.LetterSpacing = look.Spacing;
    p.LineSpacing = 0;
    p.HorzAlign = 0;
    p.VertAlign = 0;
    p.Text = caption;
    b.CaptionLabel = Make<TTexLabelEx>(*this, p);
    PixelToWorldCorner(OriginX + x + look.Dx + w / 2, OriginY + y + look.Dy + h / 2, b.CaptionLabel->CentreX,
                       b.CaptionLabel->CentreY);
  }
  ButtonCount = std::max(ButtonCount, index + 1);
}

void TButtonMaster::ApplyStateTexture(int32_t index, TButtonState state) {
  if (state > bsDisabled) return;
  // The state pictures must have consecutive texture indexes: with a base of 10, bsPressed shows
  // 12.
  Buttons[index].Sprite->TexIndex = Buttons[index].TextureBase + state;
}

void TButtonMaster::ApplyStateLabel(int32_t index, TButtonState state) {
  TButtonRec& b = Buttons[index];
  if (!b.CaptionLabel) return;
  const TButtonLook& look = Looks[state];
  // For a 180 by 60 button at (100, 50) with the standard looks, the caption's centre is (190, 82)
  // when normal and (192, 86) when pressed.
  PixelToWorldCorner(b.Rect.X + b.Rect.Width / 2 + look.Dx, b.Rect.Y + b.Rect.Height / 2 + look.Dy,
                     b.CaptionLabel->CentreX, b.CaptionLabel->CentreY);
  b.CaptionLabel->Font = look.Font;
  b.CaptionLabel->LetterSpacing = static_cast<float>(look.Spacing * static_cast<double>(UnitsPerPixel));
  b.CaptionLabel->UpdateVertices();
  b.CaptionLabel->UploadVertices();
}

void TButtonMaster::ApplyStateOffset(int32_t index, TButtonState state) {
  TButtonRec& b = Buttons[index];
  if (state == bsPressed)
    b.Sprite->MoveTo(b.Rect.X + Looks[bsPressed].Dx, b.Rect.Y + Looks[bsPressed].Dy);
  else
    b.Sprite->MoveTo(b.Rect.X, b.Rect.Y);
  b.Sprite->UploadVertices();
}

// Changes the picture and caption but not State, so UpdatePress can show the active look while the
// button still counts as pressed.
void TButtonMaster::UpdateButtonLook(int32_t index, TButtonState state) {
  if (!IsButton(index) || state > bsDisabled) return;
  if (TexturePerState) ApplyStateTexture(index, state);
  if (LabelPerState) ApplyStateLabel(index, state);
  if (PressOffset) ApplyStateOffset(index, state);
}

void TButtonMaster::SetButtonState(int32_t index, TButtonState state) {
  if (!CheckIndex(index, kStateIndexError)) return;
  // The state indexes the four entries of Looks, so a larger value must stop here.
  if (state > bsDisabled) {
    LogAndTell(kStateError);
    return;
  }
  // Disabling the active button is a mistake of the window; it is reported and carried out.
  if (state == bsDisabled && index == ActiveIndex) LogAndTell(kStateError);
  Buttons[index].State = state;
  UpdateButtonLook(index, state);
}

void TButtonMaster::SetButtonActive(int32_t index) {
  if (!CheckIndex(index, kActiveIndexError)) return;
  if (Buttons[index].State == bsDisabled) LogAndTell(kActiveError);
  if (HasActiveButton()) SetButtonState(ActiveIndex, bsNormal);
  SetButtonState(index, bsActive);
  ActiveIndex = index;
}

void TButtonMaster::SetButtonPressed(int32_t index) {
  if (!CheckIndex(index, kPressedIndexError)) return;
  if (Buttons[index].State == bsDisabled) {
    // A disabled button never reaches the window.
    LogAndTell(kPressedError);
    return;
  }
  if (HasActiveButton() && ActiveIndex != index) SetButtonState(ActiveIndex, bsNormal);
  SetButtonState(index, bsPressed);
  // UpdatePress takes the pressed button from ActiveIndex, so this must name it before the next
  // step.
  ActiveIndex = index;
  SetBusy(true);
  PressHook(index);
  PlayPressSound(index);
}

void TButtonMaster::SetBusy(bool busy) {
  Busy = busy;
  PressTimer = busy ? static_cast<float>(PressTime) : 0.0f;
}

int32_t TButtonMaster::ButtonAtMouse() const {
  if (!MyMouse) return -1;
  // Where rectangles overlap, the lowest index wins even if that button is disabled, so callers
  // check the state themselves.
  for (int32_t i = 0; i < ButtonCount; ++i)
    if (IsButton(i) && PointInIntRect(MyMouse->X, MyMouse->Y, Buttons[i].Rect)) return i;
  return -1;
}

bool TButtonMaster::MouseOver() {
  if (!MyMouse) return false;
  for (int32_t i = 0; i < ButtonCount; ++i)
    if (IsButton(i) && Buttons[i].State != bsDisabled && PointInIntRect(MyMouse->X, MyMouse->Y, Buttons[i].Rect))
      return true;
  return false;
}

// Picks the nearest enabled button whose centre lies on the wanted side, by straight distance and
// without favouring alignment. Going right from (100, 100), a centre at (110, 150), about 51 away,
// beats one at (200, 100), 100 away. On equal distances the lower index wins; with no candidate
// the active button stays.
void TButtonMaster::MoveActive(int32_t direction) {
  if (!IsButton(ActiveIndex)) return;
  float cx, cy;
  IntRectCentre(Buttons[ActiveIndex].Rect, cx, cy);
  int32_t best = -1;
  double bestDistance = 1e20;
  for (int32_t i = 0; i < ButtonCount; ++i) {
    if (!IsButton(i) || i == ActiveIndex || Buttons[i].State == bsDisabled) continue;
    float x, y;
    IntRectCentre(Buttons[i].Rect, x, y);
    const double dx = static_cast<double>(x) - cx, dy = static_cast<double>(y) - cy;
    const double d = std::sqrt(dx * dx + dy * dy);
    bool inDirection = false;
    switch (direction) {
      case 0: inDirection = dx > 0; break;
      case 1: inDirection = dy < 0; break;
      case 2: inDirection = dx < 0; break;
      case 3: inDirection = dy > 0; break;
      default: break;
    }
    if (inDirection && d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  if (best >= 0) SetButtonActive(best);
}

bool TButtonMaster::HandleKey(uint16_t) {
  if (!Enabled || Busy) return false;
  if (HasActiveButton()) {
    if (KeySetEquals({plat::VK_UP}))
      MoveActive(1);
    else if (KeySetEquals({plat::VK_LEFT}))
      MoveActive(2);
    else if (KeySetEquals({plat::VK_DOWN}))
      MoveActive(3);
    else if (KeySetEquals({plat::VK_RIGHT}))
      MoveActive(0);
    else if (KeySetEquals({plat::VK_RETURN}))
      SetButtonPressed(ActiveIndex);
    else
      return false;
    // The key counts as handled even when MoveActive found no button on that side.
    return true;
  }
  // With nothing active, an arrow key of either axis just selects the first enabled button, and
  // Return is not taken.
  if (!KeySetIntersects({plat::VK_LEFT, plat::VK_UP, plat::VK_RIGHT, plat::VK_DOWN})) return false;
  for (int32_t i = 0; i < ButtonCount; ++i)
    if (IsButton(i) && Buttons[i].State != bsDisabled) {
      SetButtonActive(i);
      break;
    }
  return true;
}

void TButtonMaster::HandleMouse() {
  if (!MyMouse) return;
  // The press comes first: it sets Busy, so a move handled in the same call cannot shift
  // ActiveIndex to another button.
  if (MyMouse->ButtonChanged()) HandleMouseDown();
  if (MyMouse->Moved()) HandleMouseMove();
}

void TButtonMaster::HandleMouseDown() {
  if (Busy || !MyMouse->Pressed(0)) return;
  const int32_t i = ButtonAtMouse();
  if (i >= 0 && Buttons[i].State != bsDisabled) SetButtonPressed(i);
}

void TButtonMaster::HandleMouseMove() {
  if (Busy) return;
  const int32_t i = ButtonAtMouse();
  if (i >= 0 && Buttons[i].State != bsDisabled) SetButtonActive(i);
}

void TButtonMaster::UpdateCursor() {
  if (Owner && CurrentWindow == Owner && MouseOver()) RequestControlCursor();
}

void TButtonMaster::StepMe() {
  // Clamped so that the timer ends on exactly 0, which UpdatePress tests for.
  if (PressTimer > 0) PressTimer = std::max(0.0f, PressTimer - TimeFactor);
  if (Busy) UpdatePress();
}

void TButtonMaster::UpdatePress() {
  // The active look returns only when the timer lands on the moment exactly.
  if (PressTimer == static_cast<float>(ReleaseMoment)) UpdateButtonLook(ActiveIndex, bsActive);
  if (PressTimer != 0) return;
  const int32_t index = ActiveIndex;
  if (IsButton(index)) SetButtonState(index, bsActive);
  // Cleared before the report, so that a press started from the owner's handler keeps its own Busy
  // and timer.
  SetBusy(false);
  DoButtonUp(index);
}

void TButtonMaster::PlayPressSound(int32_t) {
  if (SoundDepot) SoundDepot->PlaySample(TSample::Button1);
}

void TButtonMaster::DoButtonUp(int32_t index) {
  // The cast gives null for a missing owner or one that is not a TW_Menu, and the press then ends
  // without a report.
  if (auto* w = dynamic_cast<TW_Menu*>(Owner)) w->OnButtonUp(this, index);
}

void TButtonMaster::ClearHover() {
  if (ButtonAtMouse() >= 0) return;
  // ActiveIndex is left alone, so the arrow keys still start from the last active button.
  for (int32_t i = 0; i < ButtonCount; ++i)
    if (IsButton(i) && Buttons[i].State == bsActive) SetButtonState(i, bsNormal);
}

}  // namespace selv
