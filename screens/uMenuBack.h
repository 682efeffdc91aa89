#pragma once
#include <cstdint>
#include <string>

#include "core/uCurrent.h"
#include "core/uStater.h"
#include "render/uVisual.h"

// The main menu's underwater scene: background, 23 fish at several depths, bubble columns, tiger
// and wheel pictures, a circling caustic light, bubbles following the mouse into the current
// window, and up to two logos that slide into the bottom corners once.
namespace selv {

class TTexRect256;
class TGamePartMaster;

class TFish : public TTexRect {
 public:
  int32_t StartX = 0, BaseY = 0;  // pixels
  float X = 0, Y = 0;             // world units
  float Depth = 0;
  float Speed = 0;  // world units per tick
  uint8_t Direction = 0;  // 0 swims right, 2 swims left
  float Phase = 0;
  float LeftBound = 0, RightBound = 0;
  int32_t Kind = 0;  // 0..5

  TFish(int32_t startX, int32_t baseY, float depth, bool swimsLeft, int32_t kind, float leftBound, float rightBound,
        float speed);

  void Update() override;
  void Draw() override;
  void GetWorldMatrix(TMatrix& m) override;
};

class TMenuBack;
class TSandLight;
class TMouseBubbles;
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the named views into the open context
extern TMenuBack*& MenuBackground;
extern TSandLight*& SandLight;
extern TMouseBubbles*& MouseBubbles;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

class TSandLight : public TMaster, public TCurrent<TSandLight> {
 public:
  TTexRect* Sprite = nullptr;
  int32_t Frame = 0, Step = 1;
  float Timer = 0;

  TSandLight();
  void StepMe() override;

 private:
  void ApplyFrame();
};

class TMouseBubbles : public TMaster, public TCurrent<TMouseBubbles> {
 public:
  TGamePartMaster* PartMaster = nullptr;
  TMouseBubbles();
  ~TMouseBubbles() override;
  void StepMe() override;
};

class TLogotype : public TStater {
 public:
  TTexRect256* Picture = nullptr;
  uint8_t Side = 0;  // 2 the left corner, other values the right

  TLogotype(uint8_t side, const std::string& file);

 private:
  void OnSlideIn(TStateEvent e);
  void OnHold(TStateEvent e);
  void OnSlideOut(TStateEvent e);
};

class TMenuBack : public TMaster, public TCurrent<TMenuBack> {
 public:
  TTexRect256* Back = nullptr;
  TTexRect256* Wheel = nullptr;
  TTexRect256* Tiger = nullptr;
  TGamePartMaster* RightBubbles = nullptr;
  TGamePartMaster* LeftBubbles = nullptr;

  // Reseeds the program's random generator with the options' menu seed.
  TMenuBack();
  ~TMenuBack() override;
  void StepMe() override;  // makes the mouse bubbles again when they were freed
  // The mouse bubbles move into the current window after the walk that stepped them.
  void UpdateChildren() override;
};

}  // namespace selv
