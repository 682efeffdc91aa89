// Artefact colour lists.
#include "fuzz/FuzzSupport.h"
#include "game/uArtCache.h"
#include "game/uCountries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  static bool catalogue = [] {
    fuzzsupport::WriteFile("Levels/Countries.txt", "CountryCount 1\r\nCountryNames Fuzz\r\nLevelCount 1\r\n");
    return selv::LoadCountries();
  }();
  (void)catalogue;
  fuzzsupport::WriteFile("Textures/Arts/Fuzz/!Colors.txt", data, size);
  selv::TMaskColors colors;
  selv::ReadMaskColors(1, colors);
  selv::TMaskColors builder;
  selv::ReadMaskColors(1, builder, 64);
  fuzzsupport::EndInput();
  return 0;
}
