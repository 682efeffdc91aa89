/*
 * Drives a TStater through timed states and checks the exact sequence of events its callbacks
 * receive. SetStateInfo registers a period and a callback under a state number, SetState enters
 * the state, and repeated Update calls advance it until its end event. Recorder's log turns the
 * events into strings that can be compared in order. Elapsed time comes from the global TimeFactor
 * rather than a real clock, so the tests set that factor before counting frames.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/uStater.h"
#include "core/uTime.h"
#include "tests/support/TestSupport.h"

using namespace selv;

namespace {
struct Recorder : TStater {
  std::vector<std::string> log;
  int steps = 0;
  void StepMe() override { ++steps; }
  void Proc(const char* name, TStateEvent e) {
    // Indexed by the event's numeric value, so the order must match TStateEvent: start 0, tick 1,
    // end 2.
    static const char* n[] = {"start", "tick", "end"};
    log.push_back(std::string(name) + ":" + n[e]);
  }
};

struct Child : TBasic {
  int updates = 0;
  void Update() override { ++updates; }
};
}  // namespace

TEST(Stater, PeriodsAtTimeFactors) {
  struct Case {
    // A frame advances the state by the factor, so a period of 4 ends after 4 / tf updates: 4, 2
    // or 8.
    float tf;
    int framesToEnd;
  } cases[] = {{1.0f, 4}, {2.0f, 2}, {0.5f, 8}};
  testsupport::Override keep(TimeFactor);
  for (const auto& c : cases) {
    TimeFactor = c.tf;
    Recorder r;
    r.SetStateInfo(1, 4, [&](TStateEvent e) { r.Proc("a", e); });
    r.SetState(1);
    ASSERT_EQ(r.log, std::vector<std::string>{"a:start"});
    for (int f = 1; f < c.framesToEnd; ++f) {
      r.Update();
      ASSERT_EQ(r.log.back(), "a:tick") << c.tf << " frame " << f;
    }
    r.Update();
    EXPECT_EQ(r.log.back(), "a:end") << c.tf;
    EXPECT_EQ(r.Progress, 0.0f);
    r.Update();  // the state was not changed: seEnd again
    EXPECT_EQ(r.log.back(), "a:end");
    // One start, framesToEnd - 1 ticks and two ends; at factor 2 that is 1 + 1 + 2 = 4.
    EXPECT_EQ(r.log.size(), size_t(c.framesToEnd) + 2);
  }
}

TEST(Stater, ChainingAndCuttingShort) {
  testsupport::Override keep(TimeFactor, 1.0f);
  Recorder r;
  r.SetStateInfo(1, 2, [&](TStateEvent e) {
    r.Proc("a", e);
    if (e == seEnd) r.SetState(2);  // normal chaining from the timed end
  });
  r.SetStateInfo(2, 4, [&](TStateEvent e) {
    r.Proc("b", e);
    // Cutting b short at line of SetState(1) below also runs this handler; were its request
    // honoured, a:start would be logged twice.
    if (e == seEnd) r.SetState(1);  // ignored while a cut-short end is delivered
  });
  r.SetState(1);
  r.Update();
  r.Update();
  EXPECT_EQ(r.log, (std::vector<std::string>{"a:start", "a:tick", "a:end", "b:start"}));
  r.Update();
  r.Update();  // progress 0.5
  r.log.clear();
  r.SetState(1);
  EXPECT_EQ(r.log, (std::vector<std::string>{"b:end", "a:start"}));
  EXPECT_EQ(r.State, 1);
  // Re-entering the running state restarts it.
  r.log.clear();
  // The end handler of state 1 asks for state 2 here, but that request is ignored too, so state 1
  // starts again.
  r.SetState(1);
  EXPECT_EQ(r.log, (std::vector<std::string>{"a:end", "a:start"}));
  EXPECT_THROW(r.SetStateInfo(256, 1, [](TStateEvent) {}), std::out_of_range);
}

TEST(Stater, ChildrenFreezeOutsideStateZeroWhenAsked) {
  testsupport::Override keep(TimeFactor, 1.0f);
  Recorder r;
  auto* c = Make<Child>(r);
  r.UpdateChildrenInState = false;
  r.SetStateInfo(1, 3, [&](TStateEvent e) {
    if (e == seEnd) r.SetState(0);
  });
  r.SetState(1);
  // The third update delivers the end and moves to state 0, yet neither the child nor StepMe runs
  // until the following update.
  for (int i = 0; i < 3; ++i) r.Update();
  EXPECT_EQ(c->updates, 0);
  EXPECT_EQ(r.steps, 0);
  EXPECT_EQ(r.State, 0);
  r.Update();
  EXPECT_EQ(c->updates, 1);
  EXPECT_EQ(r.steps, 1);
}

// A state without a period or a procedure, or one past the table, is reported; it runs no events,
// and a state past the table leaves the running one as it was.
TEST(Stater, EnteringAnEmptyOrUnknownStateIsLoggedAndRunsNoEvents) {
  testsupport::TempDataDir d;
  testsupport::Override keep(TimeFactor, 1.0f);
  setenv("SELV_HEADLESS_BOXES", "1", 1);
  setenv("SELV_VIEWER_SOCKET", (d.Path() + "/none").c_str(), 1);
  struct Case {
    const char* what;
    int32_t state;
    const char* log;
    int32_t stateAfter;
  } cases[] = {
      {"nothing registered", 5,
       "TStater.SetState: StatesInfo[State].StatePeriod=0\r\nTStater.SetState: StatesInfo[State].EventProc=nil\r\n", 5},
      {"a procedure without a period", 6, "TStater.SetState: StatesInfo[State].StatePeriod=0\r\n", 6},
      {"a period without a procedure", 7, "TStater.SetState: StatesInfo[State].EventProc=nil\r\n", 7},
      {"past the table", 256, "TStater.SetState: State=256 is out of range\r\n", 1},
      {"below the table", -1, "TStater.SetState: State=-1 is out of range\r\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case compares the whole file, so messages left by the previous case would break the
    // match.
    std::remove((d.Path() + "/Error.log").c_str());
    Recorder r;
    // A period of 1000 keeps state 1 from ending by itself within the five updates below.
    r.SetStateInfo(1, 1000, [&](TStateEvent e) { r.Proc("long", e); });
    r.SetStateInfo(6, 0, [&](TStateEvent e) { r.Proc("no period", e); });
    r.SetStateInfo(7, 3, nullptr);
    r.SetState(1);
    // Drops long:start, leaving only what the tested SetState and the updates cause.
    r.log.clear();
    r.SetState(c.state);
    for (int i = 0; i < 5; ++i) r.Update();
    EXPECT_EQ(d.Read("Error.log"), c.log);
    EXPECT_EQ(r.State, c.stateAfter);
    if (c.stateAfter == 1)
      EXPECT_EQ(r.log, std::vector<std::string>(5, "long:tick")) << "the running state goes on";
    else
      EXPECT_EQ(r.log, std::vector<std::string>{"long:end"}) << "only the state left hears of it";
  }
  testsupport::RestoreEnv("SELV_VIEWER_SOCKET");
  testsupport::RestoreEnv("SELV_HEADLESS_BOXES");
}
