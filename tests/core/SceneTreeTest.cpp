/*
 * Pins down how the scene tree updates, draws, frees and relinks its nodes, and how TPrior turns
 * its centre, angle and scale into a world matrix. The tree tests build nodes that append what
 * happens to them to one shared trace, run an operation, then compare the joined trace and the
 * child order with expected text. A node made under an owner is freed by that owner, so tests
 * delete only roots and nodes they have detached. The trace and CurrentWindow are global, so the
 * fixture clears both before each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "core/uMaster.h"
#include "core/uPrior.h"
#include "core/uTime.h"
#include "tests/support/TestSupport.h"

using namespace selv;

namespace {

std::vector<std::string> Trace;

// A container that records its updates (with the frame count and age it sees), its own step,
// its release and its destruction; an optional action runs inside Update.
class TRec : public TMaster {
 public:
  explicit TRec(std::string name) : Name(std::move(name)) {}
  ~TRec() override { Trace.push_back("free " + Name); }
  void StepMe() override {
    // The step is recorded before the owner raises count and age, so a first update reads #0@0.
    // Age is cut to a whole number.
    Trace.push_back(Name + "#" + std::to_string(FrameCount) + "@" + std::to_string(static_cast<int>(Age)));
    if (OnStep) OnStep(this);
  }
  void InvalidateDeviceObjects() override { Trace.push_back("release " + Name); }
  void Draw() override {
    Trace.push_back("draw " + Name);
    TMaster::Draw();
  }
  std::string Name;
  std::function<void(TRec*)> OnStep;
};

// Only the most derived class overrides the release.
class TRecDerived : public TRec {
 public:
  using TRec::TRec;
  void InvalidateDeviceObjects() override { Trace.push_back("derived release " + Name); }
};

TRec* Child(TMaster* owner, const std::string& name) { return Make<TRec>(*owner, name); }

// Names in list order; checks that the backward links, the owners and ChildCount agree.
std::string Order(const TMaster& m) {
  std::vector<std::string> fwd;
  for (TBasic* c = m.FirstChild; c; c = c->Next) {
    fwd.push_back(static_cast<TRec*>(c)->Name);
    EXPECT_EQ(c->Owner, &m);
  }
  // The backward walk inserts at the front, so both lists read first to last and can be compared
  // directly; a broken Prev link shows up as a difference.
  std::vector<std::string> back;
  for (TBasic* c = m.LastChild; c; c = c->Prev) back.insert(back.begin(), static_cast<TRec*>(c)->Name);
  EXPECT_EQ(fwd, back);
  EXPECT_EQ(m.ChildCount, static_cast<int32_t>(fwd.size()));
  std::string s;
  for (auto& n : fwd) s += (s.empty() ? "" : " ") + n;
  return s;
}

std::string Joined() {
  std::string s;
  for (auto& t : Trace) s += (s.empty() ? "" : ", ") + t;
  return s;
}

class SceneTree : public ::testing::Test {
 protected:
  void SetUp() override {
    Trace.clear();
    CurrentWindow = nullptr;
  }
  // Each update ages a node by this factor. With 2, a second pass reads #1@2, so count and age
  // cannot be mistaken for each other.
  testsupport::Override<float> keepFactor_{TimeFactor, 2.0f};
};

struct UpdateCase {
  const char* name;
  // Builds children A, B, C under the root and arms their actions.
  std::function<void(TRec* root, TRec* a, TRec* b, TRec* c)> arm;
  int passes;
  const char* trace;      // the root's own step is left out
  const char* remaining;  // children after the passes
};

// A pass takes the children in list order, updates one, and only then looks at its Dead flag. So
// C, marked by A, still gets its update before it is freed in the same pass. A, marked by C, has
// already been passed by; it is updated once more in the next pass, as A#1@2, and freed then.
TEST_F(SceneTree, UpdatePassFreesDeadChildrenAndUpdatesAppendedOnes) {
  const UpdateCase cases[] = {
      {"kills itself: freed before the next sibling",
       [](TRec*, TRec*, TRec* b, TRec*) { b->OnStep = [](TRec* s) { s->Dead = true; }; }, 1,
       "A#0@0, B#0@0, release B, free B, C#0@0", "A C"},
      {"kills a later sibling: updated once more, then freed",
       [](TRec*, TRec* a, TRec*, TRec* c) { a->OnStep = [c](TRec*) { c->Dead = true; }; }, 1,
       "A#0@0, B#0@0, C#0@0, release C, free C", "A B"},
      {"kills an earlier sibling: freed in the next pass",
       [](TRec*, TRec* a, TRec*, TRec* c) {
         c->OnStep = [a](TRec* s) {
           // Acts in the first pass only. In the second pass A has been freed before C steps, so
           // writing its flag again would touch a destroyed object.
           if (s->FrameCount == 0) a->Dead = true;
         };
       },
       2, "A#0@0, B#0@0, C#0@0, A#1@2, release A, free A, B#1@2, C#1@2", "B C"},
      {"appended during the pass: updated in it with count and age 0",
       [](TRec*, TRec*, TRec* b, TRec*) {
         b->OnStep = [](TRec* s) {
           // The count check keeps a second pass from adding another D. D lands behind C while the
           // pass is running and is still reached, so a pass must not fix its end beforehand.
           if (s->FrameCount == 0) Child(s->Owner, "D");
         };
       },
       2, "A#0@0, B#0@0, C#0@0, D#0@0, A#1@2, B#1@2, C#1@2, D#1@2", "A B C D"},
      {"a dead container runs its step, not its children, and goes with them",
       [](TRec*, TRec*, TRec* b, TRec*) {
         Child(b, "B1");
         // The step runs before the node's children are due. Once B is dead, B1 gets no update
         // line and shows up only as released and freed.
         b->OnStep = [](TRec* s) { s->Dead = true; };
       },
       1, "A#0@0, B#0@0, release B, free B, release B1, free B1, C#0@0", "A C"},
      {"the last child kills itself", [](TRec*, TRec*, TRec*, TRec* c) { c->OnStep = [](TRec* s) { s->Dead = true; }; },
       1, "A#0@0, B#0@0, C#0@0, release C, free C", "A B"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    auto* root = new TRec("root");
    TRec* a = Child(root, "A");
    TRec* b = Child(root, "B");
    TRec* c = Child(root, "C");
    tc.arm(root, a, b, c);
    // Drops the lines left by freeing the previous case's root.
    Trace.clear();
    for (int i = 0; i < tc.passes; ++i) root->Update();
    std::erase_if(Trace, [](const std::string& t) { return t.rfind("root#", 0) == 0; });
    EXPECT_EQ(Joined(), tc.trace);
    EXPECT_EQ(Order(*root), tc.remaining);
    FreeObject(root);
  }
}

TEST_F(SceneTree, FrameCountAndAgeGrowAfterEachUpdate) {
  TRec root("root");
  TRec* a = Child(&root, "A");
  root.Update();
  TimeFactor = 0.5f;
  root.Update();
  EXPECT_EQ(a->FrameCount, 2);
  // The factor is read at each update: 2 from the first pass plus 0.5 from the second.
  EXPECT_FLOAT_EQ(a->Age, 2.5f);
  // The root itself is not counted: only an owner counts its children's updates.
  EXPECT_EQ(root.FrameCount, 0);
}

TEST_F(SceneTree, FreeRunsMostDerivedReleaseFirstThenChildrenInOrder) {
  auto* root = new TRecDerived("root");
  auto* a = Make<TRecDerived>(*root, "A");
  TRec* a1 = Child(a, "A1");
  Child(root, "B");
  CurrentWindow = a1;
  Trace.clear();
  // The release has to run before destruction starts, because a virtual call made from a base
  // destructor no longer reaches TRecDerived. The children follow only after the root's own
  // destructor body has run, each with its subtree before the next sibling, which is why A1 comes
  // ahead of B.
  FreeObject(root);
  EXPECT_EQ(Joined(),
            "derived release root, free root, derived release A, free A, release A1, free A1, release B, free B");
  EXPECT_EQ(CurrentWindow, nullptr);
  FreeObject(nullptr);  // freeing none is allowed
}

TEST_F(SceneTree, DestroyingAnotherObjectKeepsCurrentWindow) {
  TRec keep("keep");
  CurrentWindow = &keep;
  FreeObject(new TRec("other"));
  EXPECT_EQ(CurrentWindow, &keep);
  CurrentWindow = nullptr;
}

TEST_F(SceneTree, InvisibleSubtreeIsUpdatedButNotDrawn) {
  TRec root("root");
  TRec* a = Child(&root, "A");
  Child(a, "A1");
  Child(&root, "B");
  // Hiding A stops the draw inside A, not at its owner: A is still called and leaves its line,
  // while A1 is not reached. Updates ignore the flag.
  a->Visible = false;
  root.Draw();
  EXPECT_EQ(Joined(), "draw root, draw A, draw B");
  Trace.clear();
  root.Update();
  EXPECT_EQ(Joined(), "root#0@0, A#0@0, A1#0@0, B#0@0");
}

TEST_F(SceneTree, IsCurrentFindsTheCurrentWindowInTheSubtree) {
  TRec root("root");
  TRec* a = Child(&root, "A");
  TRec* a1 = Child(a, "A1");
  TRec* b = Child(&root, "B");
  EXPECT_FALSE(root.IsCurrent());
  CurrentWindow = a1;
  EXPECT_TRUE(root.IsCurrent());
  EXPECT_TRUE(a->IsCurrent());
  EXPECT_FALSE(b->IsCurrent());
  CurrentWindow = nullptr;
}

TEST_F(SceneTree, ListOperationsKeepLinksConsistent) {
  TRec root("root");
  TRec* a = Child(&root, "A");
  TRec* b = Child(&root, "B");
  TRec* c = Child(&root, "C");
  TRec x("X");

  // The three moves take the last child, then the first, then a middle one, since each needs
  // different links patched.
  root.MoveToEnd(c);
  EXPECT_EQ(Order(root), "A B C");
  root.MoveToEnd(a);
  EXPECT_EQ(Order(root), "B C A");
  root.MoveToEnd(c);
  EXPECT_EQ(Order(root), "B A C");

  EXPECT_TRUE(root.Contains(a));
  EXPECT_FALSE(root.Contains(&x));
  root.RemoveChild(a, true);  // keep: links cleared, owner stays
  EXPECT_EQ(Order(root), "B C");
  EXPECT_EQ(a->Next, nullptr);
  EXPECT_EQ(a->Prev, nullptr);
  EXPECT_EQ(a->Owner, &root);
  EXPECT_FALSE(root.Contains(a));
  root.MoveToEnd(a);  // not a child: simply added
  EXPECT_EQ(Order(root), "B C A");

  root.RemoveChild(b, true);  // first
  root.RemoveChild(a, true);  // last
  EXPECT_EQ(Order(root), "C");
  root.RemoveChild(c, true);  // only
  EXPECT_EQ(Order(root), "");
  EXPECT_EQ(root.FirstChild, nullptr);
  EXPECT_EQ(root.LastChild, nullptr);
  // A removal that keeps the node leaves nobody to free it, so the test does. Owner still points
  // at root and is cleared first.
  for (TRec* o : {a, b, c}) {
    o->Owner = nullptr;
    delete o;  // none holds a device resource
  }
  // A plain delete runs no release, unlike FreeObject, so only free lines appear. X is still
  // alive.
  EXPECT_EQ(Joined(), "free A, free B, free C");
}

TEST_F(SceneTree, FreeChildrenEmptiesTheListAndMovingAChildFreesNothing) {
  TRec other("other");
  {
    TRec root("root");
    TRec* a = Child(&root, "A");
    Child(a, "A1");
    Child(&root, "B");
    root.MoveToEnd(a);
    root.RemoveChild(a, true);
    // A node has a single pair of sibling links, so it must leave one list before it joins
    // another.
    other.Add(a);  // to another owner, with its own child
    EXPECT_EQ(Joined(), "");
    EXPECT_EQ(Order(root), "B");
    EXPECT_EQ(Order(other), "A");
    root.FreeChildren();
    EXPECT_EQ(Joined(), "release B, free B");
    EXPECT_EQ(Order(root), "");
    EXPECT_EQ(root.FirstChild, nullptr);
    EXPECT_EQ(root.LastChild, nullptr);
    Child(&root, "C");  // the emptied node takes children again and frees them itself
    EXPECT_EQ(Order(root), "C");
    Trace.clear();
  }
  // The root was a local that simply went out of scope, so it has no release line of its own; the
  // child it owned is still released and then freed.
  EXPECT_EQ(Joined(), "free root, release C, free C");
  Trace.clear();
  other.FreeChildren();
  EXPECT_EQ(Joined(), "release A, free A, release A1, free A1");
}

TEST_F(SceneTree, NextInTreeWalksPreOrderInsideTheSubtree) {
  TRec root("root");
  TRec* a = Child(&root, "A");
  TRec* a1 = Child(a, "A1");
  Child(a1, "A1a");
  Child(a, "A2");
  TRec* b = Child(&root, "B");
  TRec* c = Child(&root, "C");
  TRec* c1 = Child(c, "C1");
  Child(c1, "C1a");
  auto walk = [](TMaster& top) {
    std::string s;
    // NextInTree moves node on in place and returns false when the subtree of the object it is
    // called on is done. The walk from B must therefore not step to its sibling C.
    TBasic* node = &top;
    do s += (s.empty() ? "" : " ") + static_cast<TRec*>(node)->Name;
    while (top.NextInTree(node));
    return s;
  };
  EXPECT_EQ(walk(root), "root A A1 A1a A2 B C C1 C1a");
  EXPECT_EQ(walk(*a), "A A1 A1a A2");  // climbs two levels from A1a, stops at the subtree's top
  EXPECT_EQ(walk(*b), "B");
  EXPECT_EQ(walk(*c), "C C1 C1a");
}

struct MatrixCase {
  bool rotated, scaled;
  float x, y;  // where the point (1, 1) lands
};

TEST(PriorWorldMatrix, ScalesThenRotatesThenMovesToTheCentre) {
  // Centre (2, 3), a quarter turn, scale (2, 3).
  const MatrixCase cases[] = {
      {false, false, 3, 4},
      {true, false, 1, 4},  // (1,1) -> (-1,1)
      {false, true, 4, 6},  // (1,1) -> (2,3)
      {true, true, -1, 5},  // (2,3) -> (-3,2); rotating first would give (0, 6)
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(testing::Message() << "rotated " << tc.rotated << " scaled " << tc.scaled);
    // Angle and scale are set in every case and only the flags differ, so a cleared flag must make
    // its value count for nothing. The quarter turn takes (x, y) to (-y, x). With both flags, (1,
    // 1) scales to (2, 3), turns to (-3, 2) and moves by the centre to (-1, 5).
    TPrior p;
    p.CentreX = 2;
    p.CentreY = 3;
    p.Angle = std::numbers::pi_v<float> / 2;
    p.ScaleX = 2;
    p.ScaleY = 3;
    p.Rotated = tc.rotated;
    p.Scaled = tc.scaled;
    TMatrix m;
    p.GetWorldMatrix(m);
    TVector3 r = TransformPoint(MakeVector(1, 1, 0), m);
    EXPECT_NEAR(r.X, tc.x, 1e-5);
    EXPECT_NEAR(r.Y, tc.y, 1e-5);
    EXPECT_NEAR(r.Z, 0, 1e-6);
  }
}

TEST(PriorWorldMatrix, NewObjectIsZeroAndEdgesFollowTheCentre) {
  TPrior p;
  EXPECT_EQ(p.ScaleX, 0);
  EXPECT_EQ(p.ScaleY, 0);
  EXPECT_FALSE(p.Rotated || p.Scaled || p.UseWorldMatrix || p.Dead);
  p.SetWidth(0.5f);
  p.SetHeight(0.25f);
  // The edges are stored through the centre and use the size already set. Left -1 with width 0.5
  // gives -1 + 0.25 = -0.75; top 1 with height 0.25 gives 1 - 0.125 = 0.875, since Y grows
  // upwards. With the size still zero, the centre would land on the edge itself.
  p.SetLeft(-1);
  p.SetTop(1);
  EXPECT_FLOAT_EQ(p.CentreX, -0.75f);
  EXPECT_FLOAT_EQ(p.CentreY, 0.875f);
  EXPECT_FLOAT_EQ(p.GetLeft(), -1);
  EXPECT_FLOAT_EQ(p.GetTop(), 1);
}

}  // namespace
