/*
 * Ends a control's update with its cursor wish; without a mouse object that wish is ckHover.
 */
#include "ui/uMenuControl.h"

#include "core/uInput.h"
#include "ui/uCursorWish.h"

namespace selv {

void TMenuControl::Update() {
  TMaster::Update();
  UpdateCursor();
}

void RequestControlCursor() { RequestCursor(MyMouse && MyMouse->IsDown(0) ? ckPressed : ckHover); }

}  // namespace selv
