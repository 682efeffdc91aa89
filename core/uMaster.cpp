/*
 * Keeps a tree of scene objects as doubly linked child lists and walks it to update, draw and
 * search. An update runs the node's own step first, then its children's, and frees those left
 * Dead; the destructor frees what remains. Add and Unlink keep FirstChild, LastChild, ChildCount
 * and the links in agreement, and the other list changes go through them.
 */
#include "core/uMaster.h"

#include <cassert>

#include "core/uTime.h"

namespace selv {

TMaster::~TMaster() { FreeChildren(); }

void TMaster::StepMe() {}

void TMaster::Update() {
  StepMe();
  if (!Dead) UpdateChildren();
}

void TMaster::UpdateChildren() {
  TBasic* child = FirstChild;
  while (child) {
    child->Update();
    child->FrameCount += 1;
    child->Age += TimeFactor;
    if (child->Dead) {
      // Next is read before RemoveChild frees the child that holds it.
      TBasic* next = child->Next;
      RemoveChild(child, false);
      child = next;
    } else {
      child = child->Next;  // read after the update: appended children get their turn
    }
  }
}

void TMaster::Draw() {
  if (!Visible) return;
  for (TBasic* c = FirstChild; c; c = c->Next) c->Draw();
}

bool TMaster::IsCurrent() {
  if (this == CurrentWindow) return true;
  for (TBasic* c = FirstChild; c; c = c->Next)
    if (c->IsCurrent()) return true;
  return false;
}

// With children A and B, where A holds A1, repeated calls from the top give A, A1, B, then False.
// The climb through Owner stops at this node, and False leaves node unchanged.
bool TMaster::NextInTree(TBasic*& node) {
  if (auto* m = dynamic_cast<TMaster*>(node); m && m->FirstChild) {
    node = m->FirstChild;
    return true;
  }
  if (node == this) return false;  // a childless top has no successor inside its subtree
  if (node->Next) {
    node = node->Next;
    return true;
  }
  TMaster* p = node->Owner;
  if (!p || p == this) return false;
  for (;;) {
    if (p->Next) {
      node = p->Next;
      return true;
    }
    p = p->Owner;
    if (p == this || !p) return false;
  }
}

void TMaster::Add(TBasic* child) {
  // A sole child has null links too, so only the comparison with FirstChild catches adding it
  // twice.
  assert(child && !child->Next && !child->Prev && child != FirstChild && "child already in a list");
  if (ChildCount == 0) {
    FirstChild = child;
  } else {
    child->Prev = LastChild;
    LastChild->Next = child;
  }
  LastChild = child;
  child->Owner = this;
  ++ChildCount;
}

void TMaster::Unlink(TBasic* child) {
  assert(child && child->Owner == this && ChildCount > 0 && "not a child");
  if (ChildCount == 1) {
    FirstChild = nullptr;
    LastChild = nullptr;
  } else if (child == FirstChild) {
    child->Next->Prev = child->Prev;
    FirstChild = child->Next;
  } else if (child == LastChild) {
    child->Prev->Next = child->Next;
    LastChild = child->Prev;
  } else {
    child->Prev->Next = child->Next;
    child->Next->Prev = child->Prev;
  }
  --ChildCount;
}

void TMaster::RemoveChild(TBasic* child, bool keep) {
  Unlink(child);
  if (keep) {
    child->Next = nullptr;
    child->Prev = nullptr;
  } else {
    FreeObject(child);
  }
}

bool TMaster::Contains(const TBasic* obj) const {
  for (const TBasic* c = FirstChild; c; c = c->Next)
    if (c == obj) return true;
  return false;
}

void TMaster::MoveToEnd(TBasic* obj) {
  // Keep clears the links, as Add requires: A B C with A moved becomes B C A.
  if (Contains(obj)) RemoveChild(obj, true);
  Add(obj);
}

void TMaster::FreeChildren() {
  while (FirstChild) RemoveChild(FirstChild, false);
}

}  // namespace selv
