#pragma once
#include <cstdint>
#include <functional>

#include "core/uPlug.h"
#include "game/uGameLinks.h"

namespace gametest {

// The game screen's links in a test: the answers are fields the test sets, the calls are counted;
// registered while it lives. Unset, it answers as the do-nothing twin does.
struct ScreenLinksDouble final : selv::TNoScreenLinks {
  bool passage = false, bubble = false, allArt = false;
  int32_t multiplier = 1;
  int coins = 0, losses = 0, warnings = 0;
  std::function<void(int32_t piece)> revealed;

  bool PassageRunning() override { return passage; }
  void RevealSlice(int32_t piece) override {
    if (revealed) revealed(piece);
  }
  bool HintBubble() override { return bubble; }
  int32_t Multiplier() override { return multiplier; }
  void EmitCoins() override { ++coins; }
  bool AllArtCollected() override { return allArt; }
  void LoseLevel() override { ++losses; }
  void ShowLowTimeHint() override { ++warnings; }

  selv::TPlugIn<selv::IScreenLinks> plug{selv::GameLinks.Screen, *this};
};

}  // namespace gametest
