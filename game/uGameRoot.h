#pragma once
#include "ui/uRootServices.h"

// The game's side of the root: the data it reads when it is made and saves when it goes, and the
// campaign's way on from the current player's record.
namespace selv {

// The country catalogue and Game.dat: both read when the root is made, Game.dat saved when it goes;
// the full-screen wish and the volumes are those of GameDat. Plugged into UiLinks.Data by main.
class TGameRootData final : public IRootData {
 public:
  void Load() override;
  void Save() override;
  bool FullScreen() const override;
  const float& SoundVolume() const override;
  const float& MusicVolume() const override;
};

// Asks for the next campaign screen from the current player's record: the story's first scene for
// a new or finished campaign (its level becomes 1), the running level (through the instructions
// when they are on), or else the map.
void ContinueCampaign();

}  // namespace selv
