#include "game/uGameContext.h"

#include "core/uSessionSlot.h"

namespace selv {

namespace {
TSessionSlot<TGameSession> g_game;
}  // namespace

TGameDat& GameDat = g_game.Storage().GameDat;
THiScoreRec& PendingHiScore = g_game.Storage().PendingHiScore;
int32_t& CountryCount = g_game.Storage().CountryCount;
std::array<std::string, kMaxCountries + 1>& CountryNames = g_game.Storage().CountryNames;
std::array<int32_t, kMaxCountries + 1>& LevelCount = g_game.Storage().LevelCount;
std::array<std::array<TTownCoord, kMaxCountryLevels + 1>, kMaxCountries + 1>& TownCoords =
    g_game.Storage().TownCoords;
std::array<std::array<std::string, kMaxCountryLevels + 1>, kMaxCountries + 1>& TownNames = g_game.Storage().TownNames;

TGameSession& GameSession() { return g_game.Get(); }

TGameContext::TGameContext() {
  OpenSessionSlot(g_game.Open, "TGameContext");
  g_game.Renew();
}

TGameContext::~TGameContext() {
  g_game.Renew();
  g_game.Open = false;
}

}  // namespace selv
