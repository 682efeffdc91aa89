#pragma once
#include <functional>

#include "core/uMaster.h"

// The base of the textured controls: after the usual update each control may ask for a cursor.
namespace selv {

// A control's change report to its owner; the owner assigns it after construction.
using TChangeEvent = std::function<void(TBasic* sender)>;

class TMenuControl : public TMaster {
 public:
  void Update() override;  // TMaster::Update, then UpdateCursor
};

// The cursor wish of a control under the mouse: ckPressed while the left button is held, else ckHover.
void RequestControlCursor();

}  // namespace selv
