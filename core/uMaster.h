#pragma once
#include <cstdint>
#include <utility>

#include "core/uBasic.h"

// A scene object that owns an ordered list of children: the first is updated and drawn first,
// the last is drawn last, on top.
namespace selv {

class TMaster : public TBasic {
 public:
  int32_t ChildCount = 0;
  bool Visible = true;  // Draw draws the children only when set
  TBasic* FirstChild = nullptr;
  TBasic* LastChild = nullptr;

  TMaster() = default;
  // Frees every child through FreeObject. The object's own release ran before (FreeObject).
  ~TMaster() override;

  // Own per-frame step, before the children.
  virtual void StepMe();
  // Updates the children in order; a child that is Dead after its Update is freed at once,
  // and children appended during the pass are updated in it.
  virtual void UpdateChildren();
  // Pre-order successor of Node inside this subtree; False past the last node.
  virtual bool NextInTree(TBasic*& node);

  void Update() override;  // StepMe, then the children unless Dead
  void Draw() override;    // the children in order, when Visible
  bool IsCurrent() override;

  // Appends Child at the end; the list owns it from then on. Child must not be in a list.
  // Make creates children; Add only takes back a child moved out with RemoveChild(child, true).
  void Add(TBasic* child);
  // Takes Child out of the list; Child's own links stay as they were.
  void Unlink(TBasic* child);
  // Unlink, then free Child; with keep, clear Child's Next and Prev instead (its Owner stays).
  void RemoveChild(TBasic* child, bool keep);
  bool Contains(const TBasic* obj) const;
  // Brings Obj to the top of the drawing order (adds it when it is not a child).
  void MoveToEnd(TBasic* obj);
  // Frees every child in order, first to last; the list is empty afterwards.
  // Each child is out of the list while it is freed.
  void FreeChildren();
};

// The one way to create a child: constructs a T from Args, appends it to Parent (which owns and
// frees it) and returns it borrowed. The constructor runs before the child is in the list.
template <class T, class... A>
T* Make(TMaster& parent, A&&... args) {
  T* child = new T(std::forward<A>(args)...);
  parent.Add(child);
  return child;
}

}  // namespace selv
