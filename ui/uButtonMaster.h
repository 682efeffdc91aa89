#pragma once
#include <cstdint>
#include <string>

#include "core/uUtils.h"
#include "ui/uMenuControl.h"

// A window's group of textured buttons: keyboard focus, mouse hover and press, a timed press
// animation, and the report of the pressed button to the owning window when the animation ends.
namespace selv {

class TIndexedTextureFont;
class TTexLabelEx;
class TTexRect;

enum TButtonState : uint8_t { bsNormal = 0, bsActive = 1, bsPressed = 2, bsDisabled = 3 };

constexpr int32_t kMaxButtons = 128;

struct TButtonRec {
  TTexRect* Sprite = nullptr;  // a child of the group; none for an entry never created
  TPixelRect Rect{};           // hit rectangle: the sprite's top-left pixel and the size given at creation
  TButtonState State = bsNormal;
  int32_t TextureBase = 0;     // picture of bsNormal; the other states follow it
  TTexLabelEx* CaptionLabel = nullptr;
};

struct TButtonLook {
  TIndexedTextureFont* Font = nullptr;
  int32_t Spacing = 0;  // letter spacing, pixels
  int32_t Dx = 0, Dy = 0;  // caption offset from the button's centre; in bsPressed also the picture's
};

class TButtonMaster : public TMenuControl {
 public:
  bool Busy = false;
  float PressTimer = 0;  // ticks left of the press animation
  int32_t OriginX = 0, OriginY = 0;
  bool Enabled = true;  // HandleKey ignores keys while false
  int32_t ActiveIndex = -1;
  int32_t ButtonCount = 0;  // highest created index + 1
  TButtonRec Buttons[kMaxButtons];
  TButtonLook Looks[4];
  bool ShowCaptions = false;
  bool LabelPerState = false;
  bool TexturePerState = false;
  bool PressOffset = false;
  int32_t PressTime = 0;
  int32_t ReleaseMoment = 0;

  TButtonMaster(int32_t originX, int32_t originY);

  // The standard looks (menu button fonts, the given letter spacing, caption offsets (0, 2),
  // (0, 2), (2, 6), (0, -2)), captions re-fonted per state, the pressed offset, PressTime 8 and
  // ReleaseMoment 4. Call before creating buttons.
  void SetStandardLooks(int32_t spacing = -2);

  // Coordinates relative to the origin, in pixels; w and h give the hit rectangle. An index outside
  // the table is reported and refused.
  virtual void CreateButton(int32_t index, int32_t x, int32_t y, int32_t w, int32_t h, int32_t texture,
                            const std::string& caption);
  // Every setter reports an index that names no created button and then does nothing.
  void SetButtonState(int32_t index, TButtonState state);
  void SetButtonActive(int32_t index);
  // A disabled button is reported and not pressed.
  void SetButtonPressed(int32_t index);
  void SetButtonNormal(int32_t index) { SetButtonState(index, bsNormal); }
  bool HasActiveButton() const { return ActiveIndex >= 0 && ActiveIndex < ButtonCount; }
  void SetBusy(bool busy);
  void UpdateButtonLook(int32_t index, TButtonState state);
  // The first button whose hit rectangle holds the mouse, disabled ones included; -1 when none.
  int32_t ButtonAtMouse() const;
  // direction: 0 right, 1 up, 2 left, 3 down (pixel y grows downwards).
  void MoveActive(int32_t direction);
  // True for an entry that CreateButton filled.
  bool IsButton(int32_t index) const;

  bool HandleKey(uint16_t key) override;  // compares the whole set of held keys, not key
  void HandleMouse() override;
  bool MouseOver() override;  // over a button that is not disabled
  void UpdateCursor() override;
  void StepMe() override;  // the press animation

  virtual void ApplyStateTexture(int32_t index, TButtonState state);
  virtual void ApplyStateLabel(int32_t index, TButtonState state);
  virtual void ApplyStateOffset(int32_t index, TButtonState state);
  virtual void PlayPressSound(int32_t index);
  virtual void HandleMouseMove();
  virtual void HandleMouseDown();
  virtual void SpareMouseHook() {}
  virtual void UpdatePress();
  virtual void PressHook(int32_t /*index*/) {}
  virtual void DoButtonUp(int32_t index);  // owner.OnButtonUp when the owner is a window
  // With the mouse over no button, every active button becomes normal.
  virtual void ClearHover();

 private:
  // Reports text and answers false when index names no created button.
  bool CheckIndex(int32_t index, const char* text) const;
};

}  // namespace selv
