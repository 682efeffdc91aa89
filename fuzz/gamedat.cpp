// The player data file: loaded through the game's reader, written back and read again.
#include "core/uOptions.h"
#include "fuzz/FuzzSupport.h"
#include "game/uGameDat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  fuzzsupport::WriteFile("PlayerData/Game.dat", data, size);
  selv::LoadGameDat();
  std::string image = selv::GameDatToImage(selv::GameDat);
  selv::TGameDat again;
  selv::ImageToGameDat(image, again);
  fuzzsupport::EndInput();
  return 0;
}
