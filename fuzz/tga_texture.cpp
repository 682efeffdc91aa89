// The texture path: a TGA file read into a texture of the memory device, in the 32-bit layout and
// in a 16-bit one with its noise.
#include "core/uDeviceCaps.h"
#include "fuzz/FuzzSupport.h"
#include "render/uTex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  fuzzsupport::UseMemoryDevice();
  fuzzsupport::WriteFile("in.tga", data, size);
  for (selv::TFormat f : {selv::FMT_A8R8G8B8, selv::FMT_A4R4G4B4}) {
    selv::TextureFormat = f;
    selv::NoiseAmplitude = 8;
    selv::TTexRec rec;
    selv::LoadTexRec(rec, "in.tga", "fuzz");
    selv::ClearTexRec(rec);
  }
  selv::TextureFormat = selv::FMT_A8R8G8B8;
  fuzzsupport::EndInput();
  return 0;
}
