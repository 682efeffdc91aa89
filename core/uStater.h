#pragma once
#include <cstdint>
#include <functional>

#include "core/uMaster.h"

// A scene container driven by a timed state machine of up to 256 numbered states.
namespace selv {

enum TStateEvent : uint8_t { seStart = 0, seTick = 1, seEnd = 2 };

using TStateEventProc = std::function<void(TStateEvent)>;

struct TStateInfo {
  float StatePeriod = 0;  // ticks
  TStateEventProc EventProc;
};

constexpr float kOpenEndedPeriod = 2147483648.0f;

class TStater : public TMaster {
 public:
  TStateInfo StatesInfo[256];
  int32_t State = 0;
  float Progress = 0;  // 1 down to 0 over the current state
  float Speed = 0;     // progress per tick
  TStateEventProc CurEventProc;
  bool UpdateChildrenInState = true;
  bool EndEventEnabled = true;

  // Throws std::out_of_range for a state outside 0..255.
  void SetStateInfo(int32_t s, float period, TStateEventProc proc);
  // Binds a member function as the event procedure.
  template <class T>
  void SetStateInfo(int32_t s, float period, void (T::*proc)(TStateEvent)) {
    T* self = static_cast<T*>(this);
    SetStateInfo(s, period, [self, proc](TStateEvent e) { (self->*proc)(e); });
  }
  // A state outside 0..255 is reported and ignored; one without a period or a procedure is
  // reported, entered, and runs no events.
  virtual void SetState(int32_t s);
  void Step();
  void Update() override;
};

}  // namespace selv
