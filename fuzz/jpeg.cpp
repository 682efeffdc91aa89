// JPEG pictures with their alpha companion: the input as the colour picture alone, then as both
// the colour and the alpha picture of one texture.
#include "fuzz/FuzzSupport.h"
#include "render/uTGA.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  if (size > 16384) return 0;  // the data set's larger pictures would make runs slow; small ones seed
  for (bool withAlpha : {false, true}) {
    fuzzsupport::RemoveFile("Pic.tga");
    fuzzsupport::RemoveFile("Pic_Alpha.tga");
    fuzzsupport::RemoveFile("Pic_Alpha.jpg");
    fuzzsupport::WriteFile("Pic.jpg", data, size);
    if (withAlpha) fuzzsupport::WriteFile("Pic_Alpha.jpg", data, size);
    try {
      selv::PrepareTexture("Pic.tga");
    } catch (const std::exception&) {
    }
  }
  fuzzsupport::EndInput();
  return 0;
}
