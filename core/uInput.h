#pragma once
#include <bitset>
#include <cstdint>
#include <initializer_list>

#include "core/uUtils.h"

// Keyboard and mouse state fed by the window messages.
namespace selv {

class TKeySet {
 public:
  TKeySet() = default;
  TKeySet(std::initializer_list<int> keys) {
    for (int k : keys) Include(k);
  }
  void Include(int k) {
    if (k >= 0 && k < 256) bits_.set(static_cast<size_t>(k));
  }
  void Exclude(int k) {
    if (k >= 0 && k < 256) bits_.reset(static_cast<size_t>(k));
  }
  bool Contains(int k) const { return k >= 0 && k < 256 && bits_.test(static_cast<size_t>(k)); }
  void Clear() { bits_.reset(); }
  bool Empty() const { return bits_.none(); }
  bool operator==(const TKeySet& o) const { return bits_ == o.bits_; }
  bool Intersects(const TKeySet& o) const { return (bits_ & o.bits_).any(); }

 private:
  std::bitset<256> bits_;
};

extern TKeySet KeySet;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): per-frame input state of the shell, read by every screen

bool KeySetEquals(const TKeySet& set);
bool KeySetIntersects(const TKeySet& set);

class TMyMouse {
 public:
  uint8_t LeftDown = 0;
  uint8_t RightDown = 0;
  uint8_t LeftEvent = 0;   // 0 nothing, 1 pressed, 2 released
  uint8_t RightEvent = 0;
  int32_t MoveFrame = -1;
  int32_t ButtonFrame = -1;
  int32_t X = 0, Y = 0;
  // A release that came in the same pass as its press, held back for the next pass.
  uint8_t LeftUpHeld = 0;
  uint8_t RightUpHeld = 0;
  // A press that a dispatch has shown already in this pass; the later dispatches of the pass (a
  // move, a release held back) show no press, so a handler that acts on one acts once.
  uint8_t LeftPressShown = 0;
  uint8_t RightPressShown = 0;
  int32_t Dispatching = 0;  // depth of the dispatches running

  // A release whose press no frame update has seen yet is held for the next pass, so that
  // every click shows Pressed and IsDown to one update and Released to the next.
  void SetButton(uint32_t msg);
  void SetPos(int32_t x, int32_t y);
  void ReadCursorPos();
  bool ButtonChanged() const;
  bool Moved() const;
  // In a dispatch, only while no earlier dispatch of the pass has shown the press.
  bool Pressed(int button) const;
  bool Released(int button) const;
  bool IsDown(int button) const;
  TFloatPoint GetPos() const { return {static_cast<float>(X), static_cast<float>(Y)}; }
  float WorldX() const;
  float WorldY() const;
  bool InRect(const TPixelRect& r) const;
  bool InBox(int32_t left, int32_t top, int32_t width, int32_t height) const;
  void ClearEvents() {
    LeftEvent = 0;
    RightEvent = 0;
    LeftPressShown = 0;
    RightPressShown = 0;
  }
  // Around one message's handlers: at the end, the presses they were shown count as shown.
  void BeginDispatch() { ++Dispatching; }
  void EndDispatch();
  // Clears the events; a held release becomes the event of the pass to come. True when one did.
  bool NextFrame();
};

extern TMyMouse* MyMouse;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): per-frame input state of the shell, read by every screen

// The input interface is created with the scene and released with it; 0 on success.
int32_t CreateInput();
void FreeInput();
// The mouse's next pass; a held release is dispatched as its message would have been.
void MouseNextFrame();
// The current window, then the root, get one HandleMouse call each; a press is shown to the
// first dispatch of its pass only.
void DispatchMouse();

}  // namespace selv
