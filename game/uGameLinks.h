#pragma once
#include <cstdint>
#include <functional>

// What the game objects ask of the screen around them and of the panels that come with later
// units (multipliers, hints, the artefact picture). The game screen fills these while it lives;
// an empty entry answers false, 1 or nothing.
namespace selv {

struct TGameLinks {
  std::function<bool()> PassageRunning;                            // a screen-passage effect runs
  std::function<void(int32_t piece)> RevealSlice;                  // an art piece's slice shows
  std::function<void(int32_t piece, float x, float y)> MoveSlice;  // a dragged art piece
  std::function<bool()> HintBubble;                                // a hint bubble is on screen
  std::function<bool()> Paused;                                    // the game screen is paused
  std::function<int32_t()> Multiplier;                             // the score multiplier
  std::function<void()> EmitCoins;                                 // coins of the multiplier slots
  std::function<bool()> AllArtCollected;                           // the last art piece has landed
  std::function<void()> LoseLevel;                                 // the clock ran out
  std::function<void()> ShowLowTimeHint;                           // the low-time hint bubble
};
extern TGameLinks GameLinks;

inline bool LinkAsks(const std::function<bool()>& f) { return f && f(); }
inline int32_t LinkMultiplier() { return GameLinks.Multiplier ? GameLinks.Multiplier() : 1; }

}  // namespace selv
