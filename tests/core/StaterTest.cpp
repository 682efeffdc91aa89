#include <gtest/gtest.h>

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
  for (int i = 0; i < 3; ++i) r.Update();
  EXPECT_EQ(c->updates, 0);
  EXPECT_EQ(r.steps, 0);
  EXPECT_EQ(r.State, 0);
  r.Update();
  EXPECT_EQ(c->updates, 1);
  EXPECT_EQ(r.steps, 1);
}

TEST(Stater, EnteringAnEmptyStateIsLogged) {
  testsupport::TempDataDir d;
  setenv("SELV_HEADLESS_BOXES", "1", 1);
  setenv("SELV_VIEWER_SOCKET", (d.Path() + "/none").c_str(), 1);
  Recorder r;
  r.SetState(5);
  r.Update();
  EXPECT_EQ(d.Read("Error.log"),
            "TStater.SetState: StatesInfo[State].StatePeriod=0\r\nTStater.SetState: StatesInfo[State].EventProc=nil\r\n");
  testsupport::RestoreEnv("SELV_VIEWER_SOCKET");
  testsupport::RestoreEnv("SELV_HEADLESS_BOXES");
}
