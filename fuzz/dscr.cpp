// Sprite-sheet descriptors: read into a multi-rectangle, every rectangle shown and laid out, and
// into a scroll bar moved over its whole range.
#include "core/uMaster.h"
#include "fuzz/FuzzSupport.h"
#include "render/uVisualRects.h"
#include "ui/uScrollBar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  fuzzsupport::UseMemoryDevice();
  fuzzsupport::WriteFile("Sheet.dscr", data, size);
  {
    selv::TTexMultiRect r(selv::kMaxTexMultiRectRects, "Sheet.dscr");
    for (int32_t i = 1; i <= r.HidRectCount; ++i) r.ShowRect(i, i);
    r.UpdateVertices();
  }
  {
    selv::TMaster owner;
    auto* bar = selv::Make<selv::TScrollBar>(owner, 766, 92, 21, 411, "Sheet.dscr", 78);
    for (float p : {0.0f, 0.5f, 1.0f}) bar->SetPosition(p);
    bar->StepMe();
  }
  fuzzsupport::EndInput();
  return 0;
}
