#pragma once

namespace selv {

// The current instance of a class, named once: a base that fills a named slot (a view such as
// CurrentGame into the open context) while the instance lives. The slot is set when this base is
// built, before the class's own members and constructor body, and cleared when it is destroyed,
// after them; an instance that took the slot meanwhile keeps it, and so does the next context when
// an instance outlives its own. List it after the class's main base, with the slot's type, and pass
// the slot and `this`:
//   class TW_Game : public TW_Menu, public TCurrent<TW_Game> { ... };
//   TW_Game::TW_Game() : TCurrent(CurrentGame, this) { ... }
template <class T>
class TCurrent {
 public:
  TCurrent(const TCurrent&) = delete;
  TCurrent& operator=(const TCurrent&) = delete;

 protected:
  // `self` rather than a cast of this base: the derived object is not yet built here.
  TCurrent(T*& slot, T* self) : slot_(slot), self_(self) { slot_ = self; }
  ~TCurrent() { LeaveCurrent(); }
  // Gives the slot up early (an object released before it is freed).
  void LeaveCurrent() {
    if (slot_ == self_) slot_ = nullptr;
  }

 private:
  // The slot's storage in the session; a context renews it in place, so the address stays valid.
  T*& slot_;
  T* self_;
};

}  // namespace selv
