/*
 * Keeps a tick picture and a caption in step with one flag. Mouse presses and direct calls both go
 * through SetChecked, which shows or hides the mark and then fires OnChange.
 */
#include "ui/uCheckBox.h"

#include "core/uInput.h"
#include "core/uV.h"
#include "render/uTexLabels.h"
#include "render/uVisualTiles.h"
#include "ui/uFonts.h"

namespace selv {

TCheckBox::TCheckBox(const std::string& caption, int32_t x, int32_t y, int32_t labelDx, int32_t labelDy,
                     bool ticked) {
  Mark = Make<TTexRect256>(*this, x, y, "\\Textures\\Options_Mark.tga", false, 128);
  Mark->StateBlock1 = sbBlend_T_T;
  TTexLabelExParams p;
  p.Font = FontMenuStdButtons;
  p.LetterSpacing = -2;
  p.LineSpacing = -6;
  p.HorzAlign = 1;
  p.VertAlign = 2;
  p.Text = caption;
  Label = Make<TTexLabelEx>(*this, p);
  Label->CentreX = PixelX(x + Mark->PictureWidth + labelDx);
  Label->CentreY = PixelY(y + labelDy);
  // Starts from the opposite value so that SetChecked does not return early and sets the mark's
  // visibility. OnChange is still empty at this point.
  Checked = !ticked;
  SetChecked(ticked);
}

void TCheckBox::SetChecked(bool value) {
  if (value == Checked) return;
  Checked = value;
  Mark->Visible = value;
  DoChange();
}

void TCheckBox::HandleMouse() {
  if (!MyMouse || !MyMouse->Pressed(0) || !MouseOver()) return;
  SetChecked(!Checked);
}

bool TCheckBox::MouseOver() {
  if (!MyMouse) return false;
  // The mark's rectangle counts even while the mark is hidden, so an unticked box can be clicked.
  return MyMouse->InRect(TPixelRect{Mark->X, Mark->Y, Mark->PictureWidth, Mark->PictureHeight}) || Label->MouseOver();
}

void TCheckBox::UpdateCursor() {
  if (Owner && CurrentWindow == Owner && MouseOver()) RequestControlCursor();
}

void TCheckBox::DoChange() {
  if (OnChange) OnChange(this);
}

}  // namespace selv
