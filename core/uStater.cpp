#include "core/uStater.h"

#include <stdexcept>
#include <string>

#include "core/uErrorLog.h"
#include "core/uTime.h"

namespace selv {

void TStater::SetStateInfo(int32_t s, float period, TStateEventProc proc) {
  if (s < 0 || s > 255) throw std::out_of_range("TStater.SetStateInfo: state out of range");
  StatesInfo[s].StatePeriod = period;
  StatesInfo[s].EventProc = std::move(proc);
}

void TStater::SetState(int32_t s) {
  if (!EndEventEnabled) return;
  if (s < 0 || s > 255) {
    // No such state: reported, and the running state goes on.
    LogAndTell("TStater.SetState: State=" + std::to_string(s) + " is out of range");
    return;
  }
  if (State != 0 && Progress > 0 && CurEventProc) {
    EndEventEnabled = false;
    CurEventProc(seEnd);
    EndEventEnabled = true;
  }
  State = s;
  Progress = 1.0f;
  const TStateInfo& info = StatesInfo[s];
  bool usable = s != 0;  // the idle state has no period and no procedure by design
  if (s != 0 && info.StatePeriod == 0) {
    LogAndTell("TStater.SetState: StatesInfo[State].StatePeriod=0");
    usable = false;
  }
  if (s != 0 && !info.EventProc) {
    LogAndTell("TStater.SetState: StatesInfo[State].EventProc=nil");
    usable = false;
  }
  // A state without period or procedure runs no events and never ends by time.
  Speed = info.StatePeriod != 0 ? 1.0f / info.StatePeriod : 0.0f;
  CurEventProc = usable ? info.EventProc : TStateEventProc{};
  if (CurEventProc) CurEventProc(seStart);
}

void TStater::Step() {
  Progress = static_cast<float>(Progress - static_cast<double>(Speed) * TimeFactor);
  if (!CurEventProc) return;
  if (Progress > 0) {
    CurEventProc(seTick);
  } else {
    Progress = 0;
    CurEventProc(seEnd);
  }
}

void TStater::Update() {
  if (UpdateChildrenInState) {
    if (State != 0) Step();
    TMaster::Update();
  } else if (State != 0) {
    Step();
  } else {
    TMaster::Update();
  }
}

}  // namespace selv
