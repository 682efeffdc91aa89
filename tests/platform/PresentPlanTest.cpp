#include "platform/gfx/PresentPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat::gfx;

namespace {

using Show = PresentPlan::Show;
using Scale = PresentPlan::Scale;

const std::vector<PixelBox> kNone;
const std::vector<PixelBox> kSmall{{10, 10, 40, 30}, {600, 400, 620, 420}};
const std::vector<PixelBox> kMost{{0, 0, 799, 400}};  // 67 % of the picture
const std::vector<PixelBox> kDiffering{{300, 300, 309, 309}};

// A renderer on the CPU whose swap keeps the back buffer, paced, with copies found: a frame
// drawn over the last one, which the window shows.
PresentState Held(bool direct) {
  PresentState s;
  s.comparesPictures = s.copiesBoxes = true;
  s.window.swap = SwapFinding::kKept;
  s.window.foundW = direct ? 800 : 1920, s.window.foundH = direct ? 600 : 1080;
  s.frameOpen = true;
  s.window.stale = false;
  s.direct = direct;
  s.window.holds = direct;
  s.window.frameW = 800, s.window.frameH = 600;
  s.target.made = true;
  s.target.holds = !direct;
  s.scaled.holds = !direct;
  s.scaled.w = 1920, s.scaled.h = 1080;
  return s;
}
PresentFrame Frame(bool direct, const std::vector<PixelBox>* changed) {
  PresentFrame f;
  f.pictureW = 800, f.pictureH = 600;
  f.windowW = direct ? 800 : 1920;
  f.windowH = direct ? 600 : 1080;
  f.changed = changed;
  return f;
}

struct Case {
  const char* what;
  bool direct;
  void (*change)(PresentState&, PresentFrame&);
  Show show;
  Scale scale;
  bool bars;
};

// Every box is inside one of the boxes that hold it.
bool Holds(const std::vector<PixelBox>& outer, const std::vector<PixelBox>& inner) {
  for (const PixelBox& b : inner) {
    bool in = false;
    for (const PixelBox& o : outer) in = in || o.Intersect(b) == b;
    if (!in) return false;
  }
  return true;
}

}  // namespace

TEST(PresentPlan, EachPresentSwapsCopiesShowsAgainOrWaitsAsWhatTheWindowHoldsAllows) {
  using S = PresentState;
  using F = PresentFrame;
  const Case cases[] = {
      // Straight into the window (the picture's size): shown when the next frame starts.
      {"a few boxes changed", true, [](S&, F&) {}, Show::kCopyLater, Scale::kNone, false},
      {"drawn whole", true, [](S&, F& f) { f.changed = nullptr; }, Show::kSwapLater, Scale::kNone, false},
      {"most of the window changed", true, [](S&, F& f) { f.changed = &kMost; }, Show::kSwapLater, Scale::kNone, false},
      {"the window was spoilt", true, [](S& s, F&) { s.window.stale = true; }, Show::kSwapLater, Scale::kNone, false},
      {"no copies found", true, [](S& s, F&) { s.copiesBoxes = false; }, Show::kSwapLater, Scale::kNone, false},
      {"the swap does not keep the window", true, [](S& s, F&) { s.window.swap = SwapFinding::kLost; }, Show::kSwapLater, Scale::kNone, false},
      {"unpaced, nothing changed", true, [](S& s, F& f) { s.paced = false, f.changed = &kNone; }, Show::kSwapLater, Scale::kNone, false},
      {"nothing changed", true, [](S&, F& f) { f.changed = &kNone; }, Show::kWait, Scale::kNone, false},
      {"nothing changed, spoilt", true, [](S& s, F& f) { s.window.stale = true, f.changed = &kNone; }, Show::kShowAgain, Scale::kNone, false},
      {"nothing drawn over a held window", true, [](S& s, F& f) { s.frameOpen = false, f.changed = nullptr; }, Show::kWait, Scale::kNone, false},
      {"nothing drawn, spoilt", true, [](S& s, F& f) { s.frameOpen = false, s.window.stale = true, f.changed = nullptr; }, Show::kShowAgain, Scale::kNone, false},
      {"nothing drawn, the window lost it", true, [](S& s, F& f) { s.frameOpen = s.window.holds = false, f.changed = nullptr; }, Show::kSwapLater, Scale::kNone, false},
      // Scaled into a larger window.
      {"scaled, a few boxes changed", false, [](S&, F&) {}, Show::kCopy, Scale::kBoxes, false},
      {"scaled, most changed", false, [](S&, F& f) { f.changed = &kMost; }, Show::kSwap, Scale::kBoxes, false},
      {"scaled, drawn whole", false, [](S&, F& f) { f.changed = nullptr; }, Show::kSwap, Scale::kWhole, false},
      {"scaled, spoilt", false, [](S& s, F&) { s.window.stale = true; }, Show::kSwap, Scale::kWhole, true},
      {"scaled, the window not held", false, [](S& s, F&) { s.scaled.holds = false; }, Show::kSwap, Scale::kWhole, true},
      {"scaled, the window resized", false, [](S&, F& f) { f.windowW = 1600; }, Show::kSwap, Scale::kWhole, true},
      {"scaled, the target made again", false, [](S&, F& f) { f.targetMade = true; }, Show::kSwap, Scale::kWhole, false},
      {"scaled, compared", false, [](S&, F& f) { f.differing = &kDiffering; }, Show::kCopy, Scale::kBoxes, false},
      {"scaled, compared alike", false, [](S&, F& f) { f.differing = &kNone; }, Show::kWait, Scale::kNone, false},
      {"scaled, nothing changed", false, [](S&, F& f) { f.changed = &kNone; }, Show::kWait, Scale::kNone, false},
      {"scaled, nothing changed, spoilt", false, [](S& s, F& f) { s.window.stale = true, f.changed = &kNone; }, Show::kSwap, Scale::kWhole, true},
      {"scaled, nothing drawn", false, [](S& s, F& f) { s.frameOpen = false, f.changed = nullptr; }, Show::kWait, Scale::kNone, false},
      {"scaled, nothing drawn, the target lost it", false, [](S& s, F& f) { s.frameOpen = s.target.holds = false, f.changed = nullptr; }, Show::kSwap, Scale::kWhole, false},
      {"scaled, unpaced", false, [](S& s, F&) { s.paced = false; }, Show::kSwap, Scale::kWhole, false},
      {"scaled, no copies found", false, [](S& s, F&) { s.copiesBoxes = false; }, Show::kSwap, Scale::kBoxes, false},
      {"scaled, the window has no size", false, [](S&, F& f) { f.windowW = 0; }, Show::kNothing, Scale::kNone, false},
  };
  for (const Case& c : cases) {
    PresentState s = Held(c.direct);
    PresentFrame f = Frame(c.direct, &kSmall);
    c.change(s, f);
    const PresentPlan p = PlanPresent(s, f);
    EXPECT_EQ(p.show, c.show) << c.what;
    EXPECT_EQ(p.scale, c.scale) << c.what;
    EXPECT_EQ(p.clearBars, c.bars) << c.what;
    const bool copies = p.show == Show::kCopy || p.show == Show::kCopyLater;
    EXPECT_EQ(!p.copies.empty(), copies) << c.what;
    EXPECT_LE(p.copies.size(), kMostCopies) << c.what;
    // What is copied holds what was drawn again: into the window itself the picture's boxes,
    // scaled the window pixels scaled again.
    if (copies) {
      EXPECT_TRUE(Holds(p.copies, c.direct ? *f.changed : p.boxes)) << c.what;
    }
    if (p.scale == Scale::kBoxes) {
      EXPECT_FALSE(p.boxes.empty()) << c.what;
    }
  }
}

TEST(PresentPlan, ScaledBoxesAreTheWindowPixelsThatReadTheChangedOnesAndLieInThePicturesView) {
  PresentState s = Held(false);
  PresentFrame f = Frame(false, &kSmall);
  const PresentPlan p = PlanPresent(s, f);
  // 800x600 in 1920x1080: 1440x1080 between bars of 240.
  EXPECT_EQ(p.view.box, (PixelBox{240, 0, 1679, 1079}));
  EXPECT_FALSE(p.view.nearest);
  ASSERT_EQ(p.boxes.size(), kSmall.size());
  for (size_t i = 0; i < kSmall.size(); ++i) EXPECT_EQ(p.boxes[i], ScaledBox(kSmall[i], 800, 600, p.view.box));
  // A window of the picture's size that is not drawn into (a back buffer with alpha): one to one.
  f.windowW = 800, f.windowH = 600;
  s.scaled.w = 800, s.scaled.h = 600;
  const PresentPlan same = PlanPresent(s, f);
  EXPECT_TRUE(same.view.nearest);
  EXPECT_EQ(same.boxes, kSmall);
  // Letterboxed above and below; the odd pixel of the bars goes above the picture.
  EXPECT_EQ(ViewOf(800, 600, 1000, 1001).box, (PixelBox{0, 126, 999, 875}));
}

TEST(PresentPlan, AScaledPresentComparesOnlyWhereItMayScaleBoxesAndWithinThemWhereTheWindowHoldsTheRest) {
  struct Case {
    const char* what;
    void (*change)(PresentState&, PresentFrame&);
    bool wanted, within;
  } cases[] = {
      {"boxes over a held window", [](PresentState&, PresentFrame&) {}, true, true},
      {"spoilt", [](PresentState& s, PresentFrame&) { s.window.stale = true; }, true, false},
      {"the target made again", [](PresentState&, PresentFrame& f) { f.targetMade = true; }, true, false},
      {"the window resized", [](PresentState&, PresentFrame& f) { f.windowH = 1200; }, true, false},
      {"nothing changed", [](PresentState&, PresentFrame& f) { f.changed = &kNone; }, false, false},
      {"into the window itself", [](PresentState& s, PresentFrame&) { s.direct = true; }, false, false},
      {"a renderer on a GPU", [](PresentState& s, PresentFrame&) { s.comparesPictures = false; }, false, false},
      {"the swap does not keep the window", [](PresentState& s, PresentFrame&) { s.window.swap = SwapFinding::kLost; }, false, false},
      {"unpaced", [](PresentState& s, PresentFrame&) { s.paced = false; }, false, false},
  };
  for (const auto& c : cases) {
    PresentState s = Held(false);
    PresentFrame f = Frame(false, &kSmall);
    c.change(s, f);
    const Comparison cmp = CompareFirst(s, f);
    EXPECT_EQ(cmp.wanted, c.wanted) << c.what;
    EXPECT_EQ(cmp.within == &kSmall, c.within) << c.what;
  }
}

// Frame after frame: a copy is left pending for the next frame's start, a spoilt window is swapped
// whole and held again afterwards, and a scaled window that was swapped whole takes boxes next.
TEST(PresentPlan, WhatAPresentLeavesIsWhatTheNextOneStartsFrom) {
  PresentState s = Held(true);
  PresentPlan p = PlanPresent(s, Frame(true, &kSmall));
  AfterPresent(s, p, Frame(true, &kSmall));
  EXPECT_EQ(s.window.pending, PendingShow::kCopy);
  EXPECT_EQ(s.window.pendingBoxes, p.copies);
  EXPECT_FALSE(s.frameOpen);
  EXPECT_TRUE(s.window.holds);
  // No frame drawn since: nothing new to show.
  p = PlanPresent(s, Frame(true, nullptr));
  EXPECT_EQ(p.show, Show::kWait);
  AfterPresent(s, p, Frame(true, nullptr));
  EXPECT_EQ(s.window.pending, PendingShow::kNone);
  s.window.stale = true;
  s.frameOpen = true;
  p = PlanPresent(s, Frame(true, &kSmall));
  EXPECT_EQ(p.show, Show::kSwapLater);
  AfterPresent(s, p, Frame(true, &kSmall));
  EXPECT_EQ(s.window.pending, PendingShow::kSwap);
  EXPECT_FALSE(s.window.stale);
  s.frameOpen = true;
  EXPECT_EQ(PlanPresent(s, Frame(true, &kSmall)).show, Show::kCopyLater);

  PresentState t = Held(false);
  t.scaled.holds = false;
  const PresentFrame f = Frame(false, &kSmall);
  p = PlanPresent(t, f);
  EXPECT_EQ(p.scale, Scale::kWhole);
  AfterPresent(t, p, f);
  EXPECT_TRUE(t.scaled.holds);
  EXPECT_TRUE(t.target.holds);
  t.frameOpen = true;
  p = PlanPresent(t, f);
  EXPECT_EQ(p.scale, Scale::kBoxes);
  EXPECT_EQ(p.show, Show::kCopy);
  // Spoilt while nothing could be shown (no size): the window is not taken as held afterwards.
  t.window.stale = true;
  PresentFrame none = f;
  none.windowW = 0;
  AfterPresent(t, PlanPresent(t, none), none);
  EXPECT_FALSE(t.scaled.holds);
}

namespace {

// The device's steps on the records, as GlDevice takes them, one word each: a frame drawn with a
// few boxes changed ("draw"), with none ("same"), whole ("whole"), or no frame at all ("none"), each
// presented; the window spoilt ("spoil"), resized and probed there ("resize"), resized without a
// probe yet ("resize-unprobed"), probed ("probe", "lost"), the device reset ("reset").
struct Steps {
  PresentState s;
  bool direct;
  int ww, wh;
  PresentPlan last;
  explicit Steps(bool window) : direct(window), ww(window ? 800 : 1920), wh(window ? 600 : 1080) {
    TargetMade(s);
    Probed(s, SwapFinding::kKept, ww, wh);
    s.comparesPictures = s.copiesBoxes = true;
  }
  void Present(const std::vector<PixelBox>* changed, bool drawn) {
    if (drawn) {
      Shown(s, TakePending(s, ww, wh));
      FrameOpened(s);
      WindowHoldsLastFrame(s, direct, ww, wh);
      const TargetAct a = Chosen(s, direct);
      if (a.giveBack) TargetGivenBack(s);
      if (a.make) TargetMade(s);
    }
    PresentFrame f;
    f.pictureW = 800, f.pictureH = 600;
    f.windowW = ww, f.windowH = wh;
    f.changed = changed;
    if (!s.direct && !s.target.made) {
      TargetMade(s);
      f.targetMade = true;
    }
    last = PlanPresent(s, f);
    AfterPresent(s, last, f);
  }
  void Run(const std::string& words) {
    size_t at = 0;
    while (at < words.size()) {
      size_t end = words.find(',', at);
      if (end == std::string::npos) end = words.size();
      const std::string w = words.substr(at, end - at);
      at = end + 1;
      if (w == "draw") Present(&kSmall, true);
      if (w == "same") Present(&kNone, true);
      if (w == "whole") Present(nullptr, true);
      if (w == "none") Present(nullptr, false);
      if (w == "spoil") Spoilt(s);
      if (w == "resize" || w == "resize-unprobed") {
        ww += 16, wh += 8;
        Spoilt(s);
        if (w == "resize") Probed(s, SwapFinding::kKept, ww, wh);
      }
      if (w == "probe") Probed(s, SwapFinding::kKept, ww, wh);
      if (w == "lost") Probed(s, SwapFinding::kLost, ww, wh);
      if (w == "reset") {
        Shown(s, TakePending(s, ww, wh));
        const TargetAct a = DeviceReset(s, false);
        if (a.giveBack) TargetGivenBack(s);
        if (a.make) TargetMade(s);
      }
    }
  }
};

}  // namespace

// What a present does follows from what the steps before it left in the records.
TEST(PresentPlan, SequencesOfStepsLeaveTheRecordsThatDecideThePresent) {
  using P = PendingShow;
  struct Case {
    bool window;
    const char* steps;
    Show show;
    Scale scale;
    bool bars;
    P first;     // the pending show that goes out first
    bool waits;  // kWait: the refresh is waited for
  } cases[] = {
      // Straight into a window of the picture's size; the first frame after the probe is whole.
      {true, "draw", Show::kSwapLater, Scale::kNone, false, P::kNone, false},
      {true, "whole,draw", Show::kCopyLater, Scale::kNone, false, P::kNone, false},
      {true, "whole,draw,spoil,same", Show::kShowAgain, Scale::kNone, false, P::kNone, false},
      {true, "whole,draw,same", Show::kWait, Scale::kNone, false, P::kNone, false},  // the copy went out at the frame's start
      {true, "whole,draw,same,same", Show::kWait, Scale::kNone, false, P::kNone, true},
      {true, "whole,draw,none", Show::kWait, Scale::kNone, false, P::kCopy, false},
      {true, "whole,draw,resize,none", Show::kSwapLater, Scale::kNone, false, P::kSwap, false},  // copied no more at a new size
      {true, "whole,draw,resize-unprobed,draw", Show::kSwapLater, Scale::kNone, false, P::kNone, false},
      {true, "whole,draw,reset,draw", Show::kSwapLater, Scale::kNone, false, P::kNone, false},
      {true, "whole,draw,probe,draw", Show::kSwapLater, Scale::kNone, false, P::kNone, false},
      {true, "whole,draw,lost,draw,draw", Show::kSwapLater, Scale::kNone, false, P::kNone, false},
      // Scaled into a larger window.
      {false, "draw", Show::kSwap, Scale::kWhole, true, P::kNone, false},  // nothing held yet
      {false, "draw,draw", Show::kCopy, Scale::kBoxes, false, P::kNone, false},
      {false, "draw,same", Show::kWait, Scale::kNone, false, P::kNone, true},
      {false, "draw,draw,spoil,same", Show::kSwap, Scale::kWhole, true, P::kNone, false},
      {false, "draw,draw,resize,draw", Show::kSwap, Scale::kWhole, true, P::kNone, false},
      {false, "draw,draw,resize,draw,draw", Show::kCopy, Scale::kBoxes, false, P::kNone, false},
      {false, "draw,draw,resize-unprobed,draw", Show::kSwap, Scale::kWhole, true, P::kNone, false},
      // Until it is probed at the new size (before the next frame), what was found before holds.
      {false, "draw,draw,resize-unprobed,draw,draw", Show::kCopy, Scale::kBoxes, false, P::kNone, false},
      {false, "draw,draw,probe,draw", Show::kSwap, Scale::kWhole, true, P::kNone, false},
      {false, "draw,draw,lost,draw,draw", Show::kSwap, Scale::kWhole, true, P::kNone, false},
      {false, "draw,draw,reset,draw", Show::kSwap, Scale::kWhole, true, P::kNone, false},
      {false, "draw,draw,reset,none", Show::kSwap, Scale::kWhole, true, P::kNone, false},
  };
  for (const Case& c : cases) {
    Steps st(c.window);
    st.Run(c.steps);
    const std::string what = std::string(c.window ? "window: " : "scaled: ") + c.steps;
    EXPECT_EQ(st.last.show, c.show) << what;
    EXPECT_EQ(st.last.scale, c.scale) << what;
    EXPECT_EQ(st.last.clearBars, c.bars) << what;
    EXPECT_EQ(st.last.first.show, c.first) << what;
    EXPECT_EQ(st.last.waits, c.waits) << what;
  }
}

// The probe's steps: kept where two in a row read their own colour, whatever black (a back buffer
// made again by a resize) came before; lost where a step reads an older frame or anything else.
TEST(PresentPlan, TheSwapProbeConcludesOnlyFromReadsThatSaySomething) {
  const ProbeRead black{}, one{0, 0, 1}, two{0, 0, 2}, three{0, 0, 3}, four{0, 0, 4}, grey{9, 9, 9};
  struct Case {
    const char* what;
    std::vector<ProbeRead> reads;
    SwapFinding found;
  } cases[] = {
      {"kept", {one, two}, SwapFinding::kKept},
      {"one step so far", {one}, SwapFinding::kUnknown},
      {"a resize before the second read", {one, black}, SwapFinding::kUnknown},
      {"a resize before the first read", {black, two, three}, SwapFinding::kKept},
      {"a resize in the middle", {one, black, three, four}, SwapFinding::kKept},
      {"flipped: the frame before", {one, one}, SwapFinding::kLost},
      {"flipped after a black start", {black, one}, SwapFinding::kLost},
      {"anything else", {grey}, SwapFinding::kLost},
      {"black every time", {black, black, black, black}, SwapFinding::kLost},
  };
  for (const Case& c : cases) EXPECT_EQ(JudgeProbe(c.reads), c.found) << c.what;

  // A resize while it ran leaves anything but a kept back buffer unknown, to be probed again.
  EXPECT_EQ(ProbeFinding(SwapFinding::kLost, true), SwapFinding::kUnknown);
  EXPECT_EQ(ProbeFinding(SwapFinding::kKept, true), SwapFinding::kKept);
  EXPECT_EQ(ProbeFinding(SwapFinding::kLost, false), SwapFinding::kLost);

  // Probed again at each new size; a spoilt probe leaves the last finding and is made again.
  PresentState s;
  EXPECT_TRUE(ProbeWanted(s.window, 800, 600));
  EXPECT_FALSE(ProbeWanted(s.window, 0, 600));
  EXPECT_FALSE(SwapKeeps(s.window));
  Probed(s, SwapFinding::kUnknown, 800, 600);
  EXPECT_TRUE(ProbeWanted(s.window, 800, 600));
  EXPECT_FALSE(SwapKeeps(s.window));
  Probed(s, SwapFinding::kKept, 800, 600);
  EXPECT_TRUE(SwapKeeps(s.window));
  EXPECT_FALSE(ProbeWanted(s.window, 800, 600));
  EXPECT_TRUE(ProbeWanted(s.window, 1920, 1080));
  Probed(s, SwapFinding::kUnknown, 1920, 1080);
  EXPECT_TRUE(ProbeWanted(s.window, 1920, 1080));
  EXPECT_TRUE(SwapKeeps(s.window));
  Probed(s, SwapFinding::kLost, 1920, 1080);
  EXPECT_FALSE(ProbeWanted(s.window, 1920, 1080));
  EXPECT_FALSE(SwapKeeps(s.window));
  SwapGiven(s, true);
  EXPECT_FALSE(ProbeWanted(s.window, 640, 480));
  EXPECT_TRUE(SwapKeeps(s.window));
}
