#include "game/uGameContext.h"

#include "core/uSessionSlot.h"

namespace selv {

namespace {
SELV_SESSION_SLOT TSessionSlot<TGameSession> g_game;
}  // namespace

constinit TGameDat& GameDat = g_game.Value.GameDat;
constinit THiScoreRec& PendingHiScore = g_game.Value.PendingHiScore;
constinit int32_t& CountryCount = g_game.Value.CountryCount;
constinit std::array<std::string, kMaxCountries + 1>& CountryNames = g_game.Value.CountryNames;
constinit std::array<int32_t, kMaxCountries + 1>& LevelCount = g_game.Value.LevelCount;
constinit std::array<std::array<TTownCoord, kMaxCountryLevels + 1>, kMaxCountries + 1>& TownCoords =
    g_game.Value.TownCoords;
constinit std::array<std::array<std::string, kMaxCountryLevels + 1>, kMaxCountries + 1>& TownNames =
    g_game.Value.TownNames;

TGameSession& GameSession() { return g_game.Value; }

TGameContext::TGameContext() {
  OpenSessionSlot(g_game.Open, "TGameContext");
  g_game.Renew();
}

TGameContext::~TGameContext() {
  g_game.Renew();
  g_game.Open = false;
}

}  // namespace selv
