// The tiled-picture path: a TGA file cut into tile textures of the memory device, restored once
// as after a device reset.
#include "core/uMaster.h"
#include "fuzz/FuzzSupport.h"
#include "render/uVisualTiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  fuzzsupport::UseMemoryDevice();
  fuzzsupport::WriteFile("Textures/In.tga", data, size);
  {
    selv::TMaster owner;
    selv::TTexRect256* t = selv::Make<selv::TTexRect256>(owner, 0, 0, "\\Textures\\In.tga", false, 128);
    t->InvalidateDeviceObjects();
    t->RestoreDeviceObjects();
    t->Draw();
  }
  fuzzsupport::EndInput();
  return 0;
}
