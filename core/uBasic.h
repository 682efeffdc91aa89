#pragma once
#include <cstdint>
#include <memory>
#include <utility>

// The scene object: identity in the tree, age, the Dead flag and the per-frame virtual operations.
namespace selv {

class TMaster;

class TBasic {
 public:
  TMaster* Owner = nullptr;  // none for the root and for objects not in a list
  TBasic* Next = nullptr;
  TBasic* Prev = nullptr;
  int32_t FrameCount = 0;  // updates performed on it by its owner
  float Age = 0;           // sum of TimeFactor over those updates, in ticks
  bool Dead = false;       // the owner unlinks and frees the object right after its next Update

  TBasic() = default;
  TBasic(const TBasic&) = delete;
  TBasic& operator=(const TBasic&) = delete;
  // Does not unlink the object; clears CurrentWindow when it points here.
  // Free scene objects through FreeObject, not delete.
  virtual ~TBasic();

  virtual bool HandleKey(uint16_t key);
  virtual void HandleMouse();
  virtual int32_t RestoreDeviceObjects();
  virtual void InvalidateDeviceObjects();
  virtual void Update();
  virtual void PrepareDraw();
  virtual void Draw();
  virtual bool MouseOver();
  virtual bool IsCurrent();  // self = CurrentWindow
  virtual void UpdateCursor();
};

// The one object that receives keys and mouse events first (non-owning).
extern TBasic*& CurrentWindow;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

// Frees a scene object: runs its most derived InvalidateDeviceObjects, then deletes it.
// Every owner frees through this routine; none is fine.
void FreeObject(TBasic* obj);

// For std::unique_ptr holders of scene objects.
struct FreeObjectDeleter {
  void operator()(TBasic* obj) const { FreeObject(obj); }
};

// A scene object outside any list (the root, the language table, the sound depot), freed once.
template <class T>
using TOwned = std::unique_ptr<T, FreeObjectDeleter>;

template <class T, class... A>
TOwned<T> MakeOwned(A&&... args) {
  return TOwned<T>(new T(std::forward<A>(args)...));
}

}  // namespace selv
