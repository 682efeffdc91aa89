#pragma once
#include <cstdint>
#include <string>

#include "core/uUtils.h"
#include "ui/uMenuControl.h"

// A vertical scroll bar drawn from one sprite sheet: an up arrow, a down arrow and a thumb.
// Position runs from 0 (top) to 1 (bottom). Sheet rectangles: 1-3 the up arrow normal, hover,
// pressed; 4-6 the down arrow; 7 the thumb. Display slots: 1 up arrow, 2 down arrow, 3 thumb.
namespace selv {

class TTexMultiRect;

class TScrollBar : public TMenuControl {
 public:
  float Position = 0;
  TTexMultiRect* Sheet = nullptr;
  TPixelRect UpRect{}, DownRect{};  // the arrows' hit rectangles
  TPixelRect ThumbRect{};           // Y follows the position
  bool Dragging = false;            // the left button went down in the track and was not released
  TChangeEvent OnChange;            // after every position change
  int32_t X = 0, Top = 0, Width = 0, TrackHeight = 0;  // the track, pixels

  TScrollBar(int32_t x, int32_t top, int32_t width, int32_t trackHeight, const std::string& descriptorFile,
             int32_t textureIndex);

  void SetPosition(float p);  // kept within 0..1
  void UpdateThumb();

  // A press in the track starts a drag: the thumb's centre follows the mouse until the release.
  void HandleMouse() override;
  // Holding the left button over an arrow scrolls 0.01 per tick.
  void StepMe() override;
  bool MouseOver() override;  // the track or an arrow
  void UpdateCursor() override;
  virtual void DoChange();
};

}  // namespace selv
