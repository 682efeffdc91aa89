#pragma once
#include <cstdint>
#include <string>

#include "ui/uMenuControl.h"

// A horizontal slider: a caption, a fill picture cut at the knob, and the knob; dragging with the
// left button sets Position from 0 to 1.
namespace selv {

class TTexLabelEx;
class TTexRect;

class TTrackBar : public TMenuControl {
 public:
  float Position = 0.5f;
  int32_t X = 0, Y = 0, Width = 0, Height = 0;  // the bar in pixels: top-left corner and size
  bool Dragging = false;  // the left button went down over the bar and is still held
  TTexLabelEx* Label = nullptr;
  TTexRect* Knob = nullptr;
  TTexRect* Fill = nullptr;
  int32_t KnobDx = 0, KnobDy = 0;
  TChangeEvent OnChange;  // after every SetPosition

  // Stands at 0.5 afterwards and calls no handler.
  TTrackBar(int32_t labelX, int32_t labelY, int32_t x, int32_t y, int32_t width, int32_t height, int32_t knobDx,
            int32_t knobDy, const std::string& caption, int32_t knobTexture, int32_t fillTexture);

  void SetPosition(float p);  // kept within 0..1

  // Holding the left button over the bar starts a drag (also when the press began elsewhere); the
  // position follows the mouse x until the release, which sets it once more.
  void HandleMouse() override;
  bool MouseOver() override;  // all four edges of the bar included
  void UpdateCursor() override;
  virtual void DoChange();
};

}  // namespace selv
