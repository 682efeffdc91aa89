/*
 * Turns a mouse drag into a fraction from 0 to 1, shown by a cut fill picture and a knob at its
 * end. HandleMouse follows the held button and hands the pointer's place to SetPosition, which
 * clamps it, lays out both rectangles and ends in DoChange. Writing Position directly would move
 * neither rectangle and call no handler.
 */
#include "ui/uTrackBar.h"

#include <algorithm>

#include "core/uInput.h"
#include "core/uV.h"
#include "render/uTexLabels.h"
#include "render/uVisual.h"
#include "ui/uFonts.h"

namespace selv {

TTrackBar::TTrackBar(int32_t labelX, int32_t labelY, int32_t x, int32_t y, int32_t width, int32_t height,
                     int32_t knobDx, int32_t knobDy, const std::string& caption, int32_t knobTexture,
                     int32_t fillTexture)
    : X(x), Y(y), Width(width), Height(height) {
  TTexLabelExParams p;
  p.Font = FontMenuStdButtons;
  p.LetterSpacing = -1;
  p.LineSpacing = 0;
  p.HorzAlign = 0;
  p.VertAlign = 0;
  p.Text = caption;
  Label = Make<TTexLabelEx>(*this, p);
  Label->CentreX = PixelX(labelX);
  Label->CentreY = PixelY(labelY);
  Fill = Make<TTexRect>(*this);
  Fill->TexIndex = fillTexture;
  Fill->StateBlock1 = sbBlend_T_T;
  Knob = Make<TTexRect>(*this);  // after the fill: drawn on top of it
  Knob->TexIndex = knobTexture;
  Knob->StateBlock1 = sbBlend_T_T;
  KnobDx = knobDx;
  KnobDy = knobDy;
  // Needs Fill, Knob and both knob offsets, so it comes last.
  SetPosition(0.5f);
}

void TTrackBar::SetPosition(float p) {
  Position = std::min(1.0f, std::max(0.0f, p));  // a NaN gives 0
  // With Width 200, 0.25 gives 198 * 0.25 = 49.5, rounded to the even 50; at 1 the fill ends two
  // pixels before the bar's right edge.
  const int32_t w = RoundHalfEven((Width - 2) * static_cast<double>(Position));
  if (w > 0) {
    Fill->Visible = true;
    Fill->SetRect(X, Y, X + w, Y + Height);
    Fill->SetUVFromPixels(0, 0, w, Height);  // the picture is cut, not stretched
    Fill->UploadVertices();
  } else {
    Fill->Visible = false;
  }
  Knob->SetupFromTexture(X + w + KnobDx, Y + KnobDy, false);
  Knob->UploadVertices();
  DoChange();
}

void TTrackBar::HandleMouse() {
  if (!MyMouse) return;
  if (!Dragging) {
    if (!MouseOver() || !MyMouse->IsDown(0)) return;
    Dragging = true;
  } else if (!MyMouse->IsDown(0)) {
    Dragging = false;
  }
  // The pointer may leave the bar during a drag; SetPosition clamps the quotient.
  SetPosition(static_cast<float>((MyMouse->X - X) / static_cast<double>(Width)));
}

bool TTrackBar::MouseOver() {
  if (!MyMouse) return false;
  return X <= MyMouse->X && MyMouse->X <= X + Width && Y <= MyMouse->Y && MyMouse->Y <= Y + Height;
}

void TTrackBar::UpdateCursor() {
  if (Owner && CurrentWindow == Owner && (MouseOver() || Dragging)) RequestControlCursor();
}

void TTrackBar::DoChange() {
  if (OnChange) OnChange(this);
}

}  // namespace selv
