#pragma once
#include <array>
#include <cstdint>

#include "core/uCurrent.h"
#include "core/uMaster.h"
#include "core/uStater.h"

// The two timed score-multiplier slots of the left panel: the x2 and x3 bonuses land in them for
// 60 s, the product of their factors multiplies every score gain, and score gains make the
// active slots throw off fading coins.
namespace selv {

class TTexRect;

struct TMultiplierSlot {
  float Remaining = 0;             // ticks
  int32_t Multiplier = 1;          // 1 empty, 2 or 3
  TTexRect* Icon = nullptr;
  float CentreX = 0, CentreY = 0;  // world units
  const void* Pending = nullptr;   // the flight reserving the slot (compared, never followed)
};

// A coin in the silhouette of a slot's icon that fades out over 40 ticks.
class TFlyCoin : public TStater {
 public:
  float X = 0, Y = 0;
  TTexRect* Sprite = nullptr;

  TFlyCoin(float x, float y, int32_t multiplier);
  void FadeState(TStateEvent e);
};

class TBonusXXMaster;
// The multiplier slots of the game screen (non-owning).
extern TBonusXXMaster*& BonusXXMaster;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

class TBonusXXMaster : public TMaster, public TCurrent<TBonusXXMaster> {
 public:
  static constexpr float kFrozen = 2147483648.0f;  // ticks: never runs out
  static constexpr float kPulseTicks = 282.6f;     // the icon pulses while less is left
  static constexpr float kCoinInterval = 40;       // ticks of TotalTime between coin rounds

  std::array<TMultiplierSlot, 3> Slots{};  // [1..2]
  float LastCoinTime = 0;

  // Both slots empty, or as the current player's saved running level left them.
  TBonusXXMaster();
  ~TBonusXXMaster() override;

  // Slot 2 when free, else slot 1 when free (a slot with a flight on its way is taken); else the
  // slot with the least time left, slot 1 on a tie.
  int32_t ChooseSlot() const;
  // Kind 6 gives x2, kind 7 x3 (other kinds keep the factor); the slot runs for seconds.
  void SetSlot(int32_t slot, int32_t kind, int32_t seconds);
  void UpdateIcons();
  // 1, 2, 3, 4, 6 or 9.
  int32_t Multiplier() const;
  // After a score gain: a coin from each active slot, at most once per kCoinInterval.
  void EmitCoins();
  // The level's end: active slots never run out from now on.
  void FreezeSlots();
  void StepMe() override;

 private:
  void CreateSlot(int32_t slot, int32_t x, int32_t y);
};

}  // namespace selv
