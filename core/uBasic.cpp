/*
 * Gives scene objects do-nothing defaults to override, and keeps CurrentWindow from pointing at a
 * destroyed object.
 */
#include "core/uBasic.h"

namespace selv {


TBasic::~TBasic() {
  if (CurrentWindow == this) CurrentWindow = nullptr;
}

bool TBasic::HandleKey(uint16_t) { return false; }
void TBasic::HandleMouse() {}
int32_t TBasic::RestoreDeviceObjects() { return 0; }
void TBasic::InvalidateDeviceObjects() {}
void TBasic::Update() {}
void TBasic::PrepareDraw() {}
void TBasic::Draw() {}
bool TBasic::MouseOver() { return false; }
bool TBasic::IsCurrent() { return this == CurrentWindow; }
void TBasic::UpdateCursor() {}

void FreeObject(TBasic* obj) {
  if (!obj) return;
  // Must precede delete: during ~TBasic virtual calls no longer reach the derived class.
  obj->InvalidateDeviceObjects();
  delete obj;
}

}  // namespace selv
