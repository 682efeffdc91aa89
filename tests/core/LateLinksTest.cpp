#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "core/uCurrent.h"
#include "core/uPlug.h"

using namespace selv;

namespace {

struct TBase {
  virtual ~TBase() = default;
  int32_t Tag = 0;
};
struct TScreen;
TScreen* CurrentScreen = nullptr;
TBase* CurrentBase = nullptr;  // a slot of the base's type, filled by the derived class

struct TScreen : TBase, TCurrent<TScreen>, TCurrent<TBase> {
  explicit TScreen(int32_t tag) : TCurrent<TScreen>(CurrentScreen, this), TCurrent<TBase>(CurrentBase, this) {
    Tag = tag;
    seenInBody = CurrentScreen;
  }
  // Both link bases offer LeaveCurrent, so the call must name one; the other slot keeps pointing
  // here.
  void Release() { TCurrent<TScreen>::LeaveCurrent(); }
  TScreen* seenInBody = nullptr;
};

TEST(Current, TheSlotNamesTheNewestLivingInstanceAndIsClearedByItsOwnEndOnly) {
  {
    TScreen a(1);
    EXPECT_EQ(a.seenInBody, &a) << "set before the constructor body runs";
    EXPECT_EQ(CurrentScreen, &a);
    EXPECT_EQ(CurrentBase, static_cast<TBase*>(&a));
    std::optional<TScreen> b(std::in_place, 2);
    EXPECT_EQ(CurrentScreen, &*b);
    a.Release();  // not current: leaves the newer one alone
    EXPECT_EQ(CurrentScreen, &*b);
    b.reset();
    EXPECT_EQ(CurrentScreen, nullptr) << "the newest ended: nothing falls back to the older";
    EXPECT_EQ(CurrentBase, nullptr);
  }
  {
    TScreen a(1);
    a.Release();
    EXPECT_EQ(CurrentScreen, nullptr);
    EXPECT_EQ(CurrentBase, static_cast<TBase*>(&a)) << "each slot is given up on its own";
  }
  EXPECT_EQ(CurrentBase, nullptr);
  {
    std::optional<TScreen> a(std::in_place, 1);
    TScreen b(2);
    // Both slots name b by now, so the end of a must leave them untouched.
    a.reset();  // the older one ends first
    EXPECT_EQ(CurrentScreen, &b);
    EXPECT_EQ(CurrentBase, static_cast<TBase*>(&b));
  }
  EXPECT_EQ(CurrentScreen, nullptr);
}

class IAnswer {
 public:
  virtual ~IAnswer() = default;
  virtual int32_t Answer() = 0;
};
class TNoAnswer final : public IAnswer {
 public:
  int32_t Answer() override { return 0; }
};
struct TFixed final : IAnswer {
  explicit TFixed(int32_t v) : v(v) {}
  int32_t Answer() override { return v; }
  int32_t v;
};

TEST(Plug, TheTwinAnswersUntilARegistrationAndAgainOnceTheNewestHasEnded) {
  TPlug<IAnswer, TNoAnswer> link;
  TFixed one(1), two(2);
  EXPECT_FALSE(link.Registered());
  EXPECT_EQ(link().Answer(), 0);
  {
    TPlugIn<IAnswer> first(link, one);
    EXPECT_TRUE(link.Registered());
    EXPECT_EQ(link().Answer(), 1);
    {
      TPlugIn<IAnswer> second(link, two);
      EXPECT_EQ(link().Answer(), 2);
      first.Unplug();  // taken over meanwhile: the newer registration stays
      EXPECT_EQ(link().Answer(), 2);
      // The move hands the registration over; the link now empties when this handle ends, at the
      // inner brace.
      TPlugIn<IAnswer> moved(std::move(second));
      second.Unplug();  // a moved-from handle holds nothing
      EXPECT_EQ(link().Answer(), 2);
    }
    // The displaced first registration does not come back, so the answer is 0 and not 1.
    EXPECT_EQ(link().Answer(), 0);
  }
  EXPECT_EQ(link().Answer(), 0);

  TPlugIn<IAnswer> handle;  // empty, then assigned once the unit is ready
  EXPECT_EQ(link().Answer(), 0);
  handle = TPlugIn<IAnswer>(link, one);
  EXPECT_EQ(link().Answer(), 1);
  // The temporary registers two before the assignment gives up one; clearing without a check of
  // the holder would leave 0 here.
  handle = TPlugIn<IAnswer>(link, two);  // the old registration's end leaves the new one
  EXPECT_EQ(link().Answer(), 2);
  link.Reset();
  EXPECT_EQ(link().Answer(), 0);
  handle.Unplug();
  EXPECT_EQ(link().Answer(), 0);
}

}  // namespace
