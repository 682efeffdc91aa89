#pragma once
#include "game/uGameRoot.h"

// The end of the X server while the game runs (killed, or gone with the session before or without
// its SIGTERM) ends the game as an end signal does: the running level stored, Game.dat written.
namespace selv {

// The root's data (TGameRootData), and whether the root holds it: read when the root was made and
// not yet saved at its end.
class TRootDataWatch final : public IRootData {
 public:
  void Load() override;
  void Save() override;
  bool FullScreen() const override { return data_.FullScreen(); }
  const float& SoundVolume() const override { return data_.SoundVolume(); }
  const float& MusicVolume() const override { return data_.MusicVolume(); }
  bool Held() const { return held_; }

 private:
  TGameRootData data_;
  bool held_ = false;
};

// From now on the X server's end logs one line and, while the root holds the player data, stores
// the running level and writes Game.dat whole, drawing nothing and showing no box; the process
// then ends. Call before the window is made; data must outlive the program's run.
void SaveAtDisplayEnd(TRootDataWatch& data);

}  // namespace selv
