// Sprite-sheet descriptors: read into a multi-rectangle, every rectangle shown and laid out.
#include "fuzz/FuzzSupport.h"
#include "render/uVisualRects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  fuzzsupport::UseMemoryDevice();
  fuzzsupport::WriteFile("Sheet.dscr", data, size);
  {
    selv::TTexMultiRect r(selv::kMaxTexMultiRectRects, "Sheet.dscr");
    for (int32_t i = 1; i <= r.HidRectCount; ++i) r.ShowRect(i, i);
    r.UpdateVertices();
  }
  fuzzsupport::EndInput();
  return 0;
}
