// Particle rectangle files.
#include "fuzz/FuzzSupport.h"
#include "render/uTexUV.h"

// Feeds the input to LoadUVFromFile through a file named Particles.uv; the table and count it
// fills are discarded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  fuzzsupport::WriteFile("Particles.uv", data, size);
  selv::TUVRect table[selv::kParticleUVMax];
  int32_t count = 0;
  selv::LoadUVFromFile("Particles.uv", table, count);
  fuzzsupport::EndInput();
  return 0;
}
