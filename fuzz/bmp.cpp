// BMP pictures of the resource builder.
#include "fuzz/FuzzSupport.h"
#include "render/uTGA.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  fuzzsupport::WriteFile("in.bmp", data, size);
  // A rejected picture may throw; only standard exceptions are absorbed, so anything else still
  // ends the run.
  try {
    selv::TTgaImage img;
    selv::LoadBmpImage("in.bmp", img);
  } catch (const std::exception&) {
  }
  fuzzsupport::EndInput();
  return 0;
}
