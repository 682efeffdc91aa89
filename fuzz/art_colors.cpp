// Artefact colour lists.
#include "fuzz/ArtFuzz.h"
#include "fuzz/FuzzSupport.h"
#include "game/uArtCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  artfuzz::UseCountry();
  fuzzsupport::WriteFile("Textures/Arts/Fuzz/!Colors.txt", data, size);
  selv::TMaskColors colors;
  selv::ReadMaskColors(1, colors);
  selv::TMaskColors builder;
  selv::ReadMaskColors(1, builder, 64);
  fuzzsupport::EndInput();
  return 0;
}
