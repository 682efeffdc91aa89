// Artefact colour lists.
#include "fuzz/ArtFuzz.h"
#include "fuzz/FuzzSupport.h"
#include "game/uArtCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  artfuzz::UseCountry();
  fuzzsupport::WriteFile("Textures/Arts/Fuzz/!Colors.txt", data, size);
  // The one reading of the resource builder and the artefact picture.
  selv::TMaskColors colors;
  selv::ReadMaskColors(1, colors);
  for (int i = 1; i <= selv::kMaxArtPieces; ++i)
    if (colors.Listed[size_t(i)] && colors.Color[size_t(i)] > 0xFFFFFFu) __builtin_trap();
  fuzzsupport::EndInput();
  return 0;
}
