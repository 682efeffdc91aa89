#pragma once
#include <cstdint>

#include "core/uCurrent.h"
#include "core/uMaster.h"

// The fade from the previous screen's last frame into a new screen: a screen's constructor adds
// it last, so the captured picture is drawn over everything the screen has.
namespace selv {

class TTexRect256;

enum TPassageKind : uint8_t { pkFade = 3 };

class TPassageEffectWindow;
// The running effect (the newest), or none: screens refuse input while it is set.
extern TPassageEffectWindow*& PassageEffect;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

class TPassageEffectWindow : public TMaster, public TCurrent<TPassageEffectWindow> {
 public:
  uint8_t Kind = 0;
  TTexRect256* Image = nullptr;  // the capture, a child
  float Progress = 0;            // 1 at the start, down to 0
  float Rate = 0;                // progress lost per tick

  explicit TPassageEffectWindow(uint8_t kind);
  ~TPassageEffectWindow() override;

  void Start(uint8_t kind);
  void StepMe() override;

 private:
  // The capture serial when the effect read the file: a capture made since belongs to the next
  // screen, and its file is not deleted.
  uint64_t Serial_ = 0;
};

// The last call of the constructors of the screens that fade in: adds the effect to the screen
// when transitions are on and a capture file exists.
void AddPassageEffect(TMaster& screen);

}  // namespace selv
