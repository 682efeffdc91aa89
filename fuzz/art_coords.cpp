// Coordinates of an artefact piece in its cache folder.
#include "fuzz/ArtFuzz.h"
#include "fuzz/FuzzSupport.h"
#include "game/uArtCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  artfuzz::UseCountry();
  fuzzsupport::WriteFile("Textures/Arts/Fuzz/007/Coords.txt", data, size);
  int32_t x1 = 0, y1 = 0;
  selv::ReadCoords(1, 7, x1, y1);
  fuzzsupport::EndInput();
  return 0;
}
