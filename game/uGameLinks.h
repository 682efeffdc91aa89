#pragma once
#include <cstdint>

#include "core/uPlug.h"

// What the game objects ask of the game screen around them, one small interface per concern, each
// with a do-nothing twin that answers while no game screen exists (and in tests that register
// none). The game screen registers its implementations while it lives.
namespace selv {

class TGamePartMaster;

// The screen's state and the panels that come with later units (multipliers, hints, the artefact
// picture).
class IScreenLinks {
 public:
  virtual ~IScreenLinks() = default;
  virtual bool PassageRunning() = 0;                          // a screen-passage effect runs
  virtual void RevealSlice(int32_t piece) = 0;                // an art piece's slice shows
  virtual void MoveSlice(int32_t piece, float x, float y) = 0;  // a dragged art piece
  virtual bool HintBubble() = 0;                              // a hint bubble is on screen
  virtual bool Paused() = 0;                                  // the game screen is paused
  virtual int32_t Multiplier() = 0;                           // the score multiplier
  virtual void EmitCoins() = 0;                               // coins of the multiplier slots
  virtual bool AllArtCollected() = 0;                         // the last art piece has landed
  virtual void LoseLevel() = 0;                               // the clock ran out
  virtual void ShowLowTimeHint() = 0;                         // the low-time hint bubble
};

// A test double derives from the twin and overrides what it checks.
class TNoScreenLinks : public IScreenLinks {
 public:
  bool PassageRunning() override { return false; }
  void RevealSlice(int32_t) override {}
  void MoveSlice(int32_t, float, float) override {}
  bool HintBubble() override { return false; }
  bool Paused() override { return false; }
  int32_t Multiplier() override { return 1; }
  void EmitCoins() override {}
  bool AllArtCollected() override { return false; }
  void LoseLevel() override {}
  void ShowLowTimeHint() override {}
};

// What the collection flights, the bonus panel, the hammer and the multiplier slots ask of the
// game screen.
class IBonusHooks {
 public:
  virtual ~IBonusHooks() = default;
  // The screen's particle master and the board's; none: no particles.
  virtual TGamePartMaster* GameParticles() = 0;
  virtual TGamePartMaster* BoardParticles() = 0;
  // Points before the multiplier (the score multiplies them); seconds onto the level clock.
  virtual void AddScore(int32_t points) = 0;
  virtual void AddSeconds(int32_t seconds) = 0;
  // The last art piece of the level has landed in the picture.
  virtual void LastArtLanded() = 0;
  // The hints of a landed piece, tool and multiplier.
  virtual void ArmDropSliceHint() = 0;
  virtual void ShowVisBonusHint(int32_t kind) = 0;
  virtual void ShowBonusXXHint(int32_t slot) = 0;
  // The cell animations of the sap, the lamp and the previews, added to the board.
  virtual void AddSapChip(int32_t col, int32_t row) = 0;
  virtual void AddPaintChip(int32_t col, int32_t row, int32_t newColour) = 0;
  virtual void AddBlinkChip(int32_t col, int32_t row) = 0;
  virtual bool BlinkRunning() = 0;
  // The system cursor's display counter (shown while it is 0 or more), and the hover cursor
  // asked for this frame.
  virtual void ShowSystemCursor(bool show) = 0;
  virtual void WantHoverCursor() = 0;
};

// A test double derives from the twin and overrides what it checks.
class TNoBonusHooks : public IBonusHooks {
 public:
  TGamePartMaster* GameParticles() override { return nullptr; }
  TGamePartMaster* BoardParticles() override { return nullptr; }
  void AddScore(int32_t) override {}
  void AddSeconds(int32_t) override {}
  void LastArtLanded() override {}
  void ArmDropSliceHint() override {}
  void ShowVisBonusHint(int32_t) override {}
  void ShowBonusXXHint(int32_t) override {}
  void AddSapChip(int32_t, int32_t) override {}
  void AddPaintChip(int32_t, int32_t, int32_t) override {}
  void AddBlinkChip(int32_t, int32_t) override {}
  bool BlinkRunning() override { return false; }
  void ShowSystemCursor(bool) override {}
  void WantHoverCursor() override {}
};

// The game's late links. A unit registers with a TPlugIn handle that it holds while it lives.
struct TGameLinks {
  TPlug<IScreenLinks, TNoScreenLinks> Screen;
  TPlug<IBonusHooks, TNoBonusHooks> Bonus;
};
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context
extern TGameLinks& GameLinks;  // the open context's

inline IScreenLinks& ScreenLinks() { return GameLinks.Screen(); }
inline IBonusHooks& BonusHooks() { return GameLinks.Bonus(); }

}  // namespace selv
