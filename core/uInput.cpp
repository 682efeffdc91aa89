/*
 * Holds the mouse state that window messages feed and the screens query, one pass at a time.
 * SetButton and SetPos record, the query methods read, and NextFrame ends the pass. A quick click
 * is spread over two passes: its release waits in a held flag until NextFrame turns it into the
 * event of the next one. MyMouse is null before CreateInput and after FreeInput.
 */
#include "core/uInput.h"

#include <memory>

#include "core/uErrorLog.h"
#include "core/uTime.h"
#include "core/uV.h"
#include "platform/win/Window.h"

namespace selv {

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): per-frame input state of the shell, read by every screen
TKeySet KeySet;
TMyMouse* MyMouse = nullptr;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

namespace {
// Built at first use, so it does not depend on the order in which globals are set up. This pointer
// owns the mouse; MyMouse only views it.
std::unique_ptr<TMyMouse>& MouseOwner() {
  static std::unique_ptr<TMyMouse> owner;
  return owner;
}
}  // namespace

bool KeySetEquals(const TKeySet& set) { return KeySet == set; }
bool KeySetIntersects(const TKeySet& set) { return KeySet.Intersects(set); }

namespace {
// One button's press: a release still held from an earlier click is let go first.
void Press(uint8_t& down, uint8_t& event, uint8_t& upHeld) {
  // For down, up, down within one pass the held release is dropped: the button stays down and one
  // press is shown.
  upHeld = 0;
  down = 1;
  event = 1;
}
void Release(uint8_t& down, uint8_t& event, uint8_t& upHeld) {
  if (event == 1) {
    upHeld = 1;  // the press is still unseen
    return;
  }
  down = 0;
  event = 2;
}
bool LetGo(uint8_t& down, uint8_t& event, uint8_t& upHeld) {
  if (!upHeld) return false;
  upHeld = 0;
  down = 0;
  event = 2;
  return true;
}
}  // namespace

void TMyMouse::SetButton(uint32_t msg) {
  switch (msg) {
    case plat::WM_LBUTTONDOWN: Press(LeftDown, LeftEvent, LeftUpHeld); break;
    case plat::WM_LBUTTONUP: Release(LeftDown, LeftEvent, LeftUpHeld); break;
    case plat::WM_RBUTTONDOWN: Press(RightDown, RightEvent, RightUpHeld); break;
    case plat::WM_RBUTTONUP: Release(RightDown, RightEvent, RightUpHeld); break;
    default: LogAndTell("TMyMouse.SetButton error : Invalid WM_Button value"); break;
  }
  // A held release stamps the frame too, though its event comes a pass later; NextFrame then
  // stamps again.
  ButtonFrame = FrameCounter;
}

bool TMyMouse::NextFrame() {
  // Has to come first: it would wipe the release events that LetGo sets below.
  ClearEvents();
  // Both buttons are let go before the results are joined; calling LetGo inside the || would skip
  // the right one whenever the left had a release.
  const bool left = LetGo(LeftDown, LeftEvent, LeftUpHeld);
  const bool right = LetGo(RightDown, RightEvent, RightUpHeld);
  if (left || right) ButtonFrame = FrameCounter;
  return left || right;
}

void TMyMouse::EndDispatch() {
  if (Dispatching > 0) --Dispatching;
  // Only the outermost dispatch marks presses as shown, so a nested one does not hide a press from
  // handlers still running around it.
  if (Dispatching > 0) return;
  if (LeftEvent == 1) LeftPressShown = 1;
  if (RightEvent == 1) RightPressShown = 1;
}

void TMyMouse::SetPos(int32_t x, int32_t y) {
  MoveFrame = FrameCounter;
  X = x;
  Y = y;
}

void TMyMouse::ReadCursorPos() {
  int x, y;
  // Without a game window there is no pointer to read: the messages' position stands.
  if (!plat::GetCursorClientPos(x, y)) return;
  // MoveFrame is left alone, so reading the pointer here does not count as a move.
  X = x;
  Y = y;
}

bool TMyMouse::ButtonChanged() const { return ButtonFrame == FrameCounter; }
bool TMyMouse::Moved() const { return MoveFrame == FrameCounter; }

bool TMyMouse::Pressed(int b) const {
  // Once a dispatch has shown the press, a later one in the same pass gets false, while a frame
  // update outside any dispatch still gets true.
  if (b == 0) return LeftEvent == 1 && !(Dispatching > 0 && LeftPressShown);
  if (b == 1) return RightEvent == 1 && !(Dispatching > 0 && RightPressShown);
  return false;
}
bool TMyMouse::Released(int b) const { return b == 0 ? LeftEvent == 2 : b == 1 ? RightEvent == 2 : false; }
bool TMyMouse::IsDown(int b) const { return b == 0 ? LeftDown != 0 : b == 1 ? RightDown != 0 : false; }

float TMyMouse::WorldX() const { return CalcPixelX(X); }
float TMyMouse::WorldY() const { return CalcPixelY(Y); }

bool TMyMouse::InRect(const TPixelRect& r) const { return PointInRect(X, Y, r); }
bool TMyMouse::InBox(int32_t left, int32_t top, int32_t width, int32_t height) const {
  return InRect(TPixelRect{left, top, width, height});
}

int32_t CreateInput() {
  // A second call keeps the existing mouse and its state.
  if (!MyMouse) {
    MouseOwner() = std::make_unique<TMyMouse>();
    MyMouse = MouseOwner().get();
  }
  return 0;
}

void FreeInput() {
  MouseOwner().reset();
  MyMouse = nullptr;
}

void MouseNextFrame() {
  if (MyMouse && MyMouse->NextFrame()) DispatchMouse();
}

}  // namespace selv
