/*
 * Connects the root to the country catalogue and the GameDat record, and picks the next screen
 * from the current player's level and saved-game flag.
 */
#include "game/uGameRoot.h"

#include "game/uCountries.h"
#include "game/uGameDat.h"
#include "ui/uGroup.h"

namespace selv {

void TGameRootData::Load() {
  LoadCountries();
  LoadGameDat();
}

void TGameRootData::Save() { SaveGameDat(); }
bool TGameRootData::FullScreen() const { return GameDat.FullScreen != 0; }
const float& TGameRootData::SoundVolume() const { return GameDat.SoundVolume; }
const float& TGameRootData::MusicVolume() const { return GameDat.MusicVolume; }

void ContinueCampaign() {
  TPlayerRec& p = CurPlayer();
  // Tested before SavedGame, so at these two levels a saved game is passed over.
  if (p.Level == 0 || p.Level == 77) {
    p.Level = 1;
    SwitchToHistory(0);
  } else if (p.SavedGame) {
    if (GameDat.ShowHelp)
      SwitchToHelp(1);
    else
      SwitchToGame();
  } else {
    SwitchToMap();
  }
}

}  // namespace selv
