#pragma once
#include <cstdint>

// What the collection flights, the bonus panel, the hammer and the multiplier slots ask of the
// game screen around them. The screen registers its implementation while it lives; until then
// (and in tests that register nothing) the do-nothing twin answers.
namespace selv {

class TGamePartMaster;

class TBonusHooks {
 public:
  virtual ~TBonusHooks() = default;
  // The screen's particle master and the board's; none: no particles.
  virtual TGamePartMaster* GameParticles() { return nullptr; }
  virtual TGamePartMaster* BoardParticles() { return nullptr; }
  // Points before the multiplier (the score multiplies them); seconds onto the level clock.
  virtual void AddScore(int32_t /*points*/) {}
  virtual void AddSeconds(int32_t /*seconds*/) {}
  // The last art piece of the level has landed in the picture.
  virtual void LastArtLanded() {}
  // The hints of a landed piece, tool and multiplier.
  virtual void ArmDropSliceHint() {}
  virtual void ShowVisBonusHint(int32_t /*kind*/) {}
  virtual void ShowBonusXXHint(int32_t /*slot*/) {}
  // The cell animations of the sap, the lamp and the previews, added to the board.
  virtual void AddSapChip(int32_t /*col*/, int32_t /*row*/) {}
  virtual void AddPaintChip(int32_t /*col*/, int32_t /*row*/, int32_t /*newColour*/) {}
  virtual void AddBlinkChip(int32_t /*col*/, int32_t /*row*/) {}
  virtual bool BlinkRunning() { return false; }
  // The system cursor's display counter (shown while it is 0 or more), and the hover cursor
  // asked for this frame.
  virtual void ShowSystemCursor(bool /*show*/) {}
  virtual void WantHoverCursor() {}
};

// Borrowed: it must outlive its registration; none puts the twin back.
void SetBonusHooks(TBonusHooks* hooks);
TBonusHooks& BonusHooks();

}  // namespace selv
