// Level map files, read as they are and with random colours.
#include "fuzz/FuzzSupport.h"
#include "game/uLevelMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  fuzzsupport::WriteFile("01.map", data, size);
  for (bool randomFill : {false, true}) {
    selv::TLevelInfo info;
    selv::TNetGrid grid{};
    selv::ReadMapFile("01.map", info, grid, randomFill ? 0 : -1, randomFill);
  }
  fuzzsupport::EndInput();
  return 0;
}
