// The image reader: a TGA file read bottom-up and top-down, and its header alone.
#include "fuzz/FuzzSupport.h"
#include "render/uTGA.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  fuzzsupport::WriteFile("in.tga", data, size);
  for (uint8_t mode : {0, 1}) {
    try {
      selv::TTgaImage img;
      selv::LoadTga("in.tga", img, mode);
      selv::TgaFileBytes(img, mode);
    } catch (const std::exception&) {
    }
  }
  try {
    selv::TTgaHeader h;
    selv::ReadTgaHeader("in.tga", h);
  } catch (const std::exception&) {
  }
  fuzzsupport::EndInput();
  return 0;
}
