#pragma once
#include <cstdint>
#include <string>

#include "ui/uMenuControl.h"

// A tick picture shown while the box is ticked, with its caption to the right; a left click on
// either toggles it.
namespace selv {

class TTexLabelEx;
class TTexRect256;

class TCheckBox : public TMenuControl {
 public:
  bool Checked = false;
  TTexLabelEx* Label = nullptr;
  TTexRect256* Mark = nullptr;  // "\Textures\Options_Mark.tga", visible while ticked
  TChangeEvent OnChange;        // after every change of the tick

  // The mark's top-left pixel at (x, y); the caption's top-left corner labelDx pixels right of the
  // picture and labelDy below its top. Calls no handler.
  TCheckBox(const std::string& caption, int32_t x, int32_t y, int32_t labelDx, int32_t labelDy, bool ticked);

  void SetChecked(bool value);  // nothing when value is the current state

  void HandleMouse() override;  // a left press over the mark or the caption toggles
  bool MouseOver() override;
  void UpdateCursor() override;
  virtual void DoChange();
};

}  // namespace selv
