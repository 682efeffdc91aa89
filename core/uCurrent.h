#pragma once
#include <type_traits>

namespace selv {

// The current instance of a class, named once: a base that fills a named slot (a global such as
// CurrentGame) while the instance lives. The slot is set when this base is built, before the
// class's own members and constructor body, and cleared when it is destroyed, after them; an
// instance that took the slot meanwhile keeps it. List it after the class's main base and pass
// `this`:
//   class TW_Game : public TW_Menu, public TCurrent<CurrentGame> { ... };
//   TW_Game::TW_Game() : TCurrent(this) { ... }
template <auto& Slot>
class TCurrent {
  using TSlot = std::remove_reference_t<decltype(Slot)>;

 public:
  TCurrent(const TCurrent&) = delete;
  TCurrent& operator=(const TCurrent&) = delete;

 protected:
  // `self` rather than a cast of this base: the derived object is not yet built here.
  explicit TCurrent(TSlot self) : self_(self) { Slot = self; }
  ~TCurrent() { LeaveCurrent(); }
  // Gives the slot up early (an object released before it is freed).
  void LeaveCurrent() {
    if (Slot == self_) Slot = nullptr;
  }

 private:
  TSlot self_;
};

}  // namespace selv
