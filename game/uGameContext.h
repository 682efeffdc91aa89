#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "game/uCountries.h"
#include "game/uGameDat.h"
#include "render/uRenderContext.h"

// The game layer's session state: the player data and the country catalogue. TGameContext is the
// top context: the program's main and the tests that run the game make it.
namespace selv {

struct TGameSession {
  TGameDat GameDat;
  THiScoreRec PendingHiScore;
  bool GameDatRefusedInPlace = false;  // a refused Game.dat could not be moved aside: no save may replace it
  bool GameDatToldSaveFailed = false;  // the player has been told that a save failed
  int32_t CountryCount = 0;
  std::array<std::string, kMaxCountries + 1> CountryNames;
  std::array<int32_t, kMaxCountries + 1> LevelCount{};
  std::array<std::array<TTownCoord, kMaxCountryLevels + 1>, kMaxCountries + 1> TownCoords{};
  std::array<std::array<std::string, kMaxCountryLevels + 1>, kMaxCountries + 1> TownNames;
  // The game's late links and current-instance slots join here.
};

// The state of the open session (the idle default while none is open).
TGameSession& GameSession();

class TGameContext : public TRenderContext {
 public:
  TGameContext();
  ~TGameContext();
};

}  // namespace selv
