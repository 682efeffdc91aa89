/*
 * Turns mouse input on a track and two arrows into a position from 0 to 1 and moves the thumb's
 * sheet rectangle to match. Dragging decides who sets the position: HandleMouse while a drag runs,
 * the arrow scrolling in StepMe otherwise. Both go through SetPosition, which clamps the value,
 * redraws the thumb and then reports to OnChange.
 */
#include "ui/uScrollBar.h"

#include <algorithm>

#include "core/uInput.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "render/uVisual.h"
#include "render/uVisualRects.h"
#include "ui/uW_Menu.h"

namespace selv {

namespace {
// The hit rectangle of a sheet rectangle: its screen corner in pixels and its size.
TPixelRect HitRectOf(const TTexMultiRect& s, int32_t n) {
  return TPixelRect{WorldToPixelX(s.Rects[n].Left), WorldToPixelY(s.Rects[n].Top), s.PixelRects[n].W,
                    s.PixelRects[n].H};
}
bool MouseIn(const TPixelRect& r) { return MyMouse && PointInIntRect(MyMouse->X, MyMouse->Y, r); }
bool LeftHeld() { return MyMouse && MyMouse->IsDown(0); }
}  // namespace

TScrollBar::TScrollBar(int32_t x, int32_t top, int32_t width, int32_t trackHeight, const std::string& descriptorFile,
                       int32_t textureIndex)
    : X(x), Top(top), Width(width), TrackHeight(trackHeight) {
  Sheet = Make<TTexMultiRect>(*this, 3, descriptorFile);
  Sheet->TexIndex = textureIndex;
  Sheet->StateBlock1 = sbBlend_T_T;
  Sheet->ShowRect(1, 1);
  Sheet->ShowRect(2, 4);
  Sheet->ShowRect(3, 7);
  Sheet->UpdateVertices();
  // The normal sprites give the arrows' hit areas, which stay the same while the hover or pressed
  // sprite shows.
  UpRect = HitRectOf(*Sheet, 1);
  DownRect = HitRectOf(*Sheet, 4);
  ThumbRect = HitRectOf(*Sheet, 7);
}

void TScrollBar::SetPosition(float p) {
  Position = std::min(1.0f, std::max(0.0f, p));  // a NaN gives 0
  UpdateThumb();
  // Reported even when clamping left the position unchanged, as when an arrow is held at an end.
  DoChange();
}

void TScrollBar::UpdateThumb() {
  // The thumb travels the track less its own height: track 200, thumb 20 and position 0.25 put it
  // 45 pixels below Top.
  ThumbRect.Y = Top + RoundHalfEven((TrackHeight - ThumbRect.Height) * static_cast<double>(Position));
  TMultiRectItem& r = Sheet->Rects[7];
  r.Left = PixelXAny(ThumbRect.X);
  r.Top = PixelYAny(ThumbRect.Y);
  r.Right = PixelXAny(ThumbRect.X + ThumbRect.Width);
  r.Bottom = PixelYAny(ThumbRect.Y + ThumbRect.Height);
  Sheet->ShowRect(3, 7);
  Sheet->UpdateVertices();
}

void TScrollBar::HandleMouse() {
  if (!MyMouse) return;
  if (MyMouse->Pressed(0) && MouseIn(TPixelRect{X, Top, Width, TrackHeight})) Dragging = true;
  if (MyMouse->Released(0)) Dragging = false;
  if (!Dragging) {
    const bool held = LeftHeld();
    Sheet->ShowRect(1, MouseIn(UpRect) ? (held ? 3 : 2) : 1);
    Sheet->ShowRect(2, MouseIn(DownRect) ? (held ? 6 : 5) : 4);
  } else if (LeftHeld()) {
    const int32_t range = TrackHeight - ThumbRect.Height;
    // The inverse of UpdateThumb, taken at the thumb's centre: track 200, thumb 20 and the mouse
    // 100 below Top give (100 - 10) / 180 = 0.5. A mouse beyond the track gives a value outside
    // 0..1, which SetPosition clamps.
    SetPosition(static_cast<float>((MyMouse->Y - Top - ThumbRect.Height / 2) / static_cast<double>(range)));
  }
}

void TScrollBar::StepMe() {
  if (Dragging) return;
  if (MouseIn(UpRect) && LeftHeld()) SetPosition(static_cast<float>(Position - 0.01 * TimeFactor));
  if (MouseIn(DownRect) && LeftHeld()) SetPosition(static_cast<float>(Position + 0.01 * TimeFactor));
  UpdateThumb();
}

bool TScrollBar::MouseOver() {
  return MouseIn(TPixelRect{X, Top, Width, TrackHeight}) || MouseIn(UpRect) || MouseIn(DownRect);
}

void TScrollBar::UpdateCursor() {
  // A drag keeps the wish alive after the mouse has left the bar.
  if (Owner && CurrentWindow == Owner && Visible && (MouseOver() || Dragging)) RequestControlCursor();
}

void TScrollBar::DoChange() {
  if (OnChange) OnChange(this);
}

}  // namespace selv
