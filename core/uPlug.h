#pragma once

namespace selv {

// One late link between parts: a small interface I, answered by the registered implementation or,
// until one registers (and in tests that register none), by its do-nothing twin. Each layer keeps
// its links together in one registry (TCoreLinks, TUiLinks, TGameLinks), held by that layer's
// context, so a fresh context starts with every twin answering. Read a link as a call:
//   CoreLinks.Shell().CloseAtOnce()
template <class I>
class TPlugIn;

template <class I>
class TPlugSlot {
 public:
  constexpr TPlugSlot() = default;
  TPlugSlot(const TPlugSlot&) = delete;
  TPlugSlot& operator=(const TPlugSlot&) = delete;

  bool Registered() const { return impl_ != nullptr; }
  // Puts the twin back whatever is registered (a test world starting afresh).
  void Reset() {
    impl_ = nullptr;
    owner_ = nullptr;
  }

 protected:
  ~TPlugSlot() = default;
  I* impl_ = nullptr;
  const TPlugIn<I>* owner_ = nullptr;  // the handle of the registration in force

 private:
  template <class>
  friend class TPlugIn;
};

template <class I, class Twin>
class TPlug final : public TPlugSlot<I> {
 public:
  constexpr TPlug() = default;
  I& operator()() { return this->impl_ ? *this->impl_ : twin_; }

 private:
  Twin twin_;
};

// The owning handle of a registration: plugs `impl` (borrowed) into the link while the handle
// lives; on its end the twin answers again, unless a newer registration has taken the link or the
// context that held the link has ended meanwhile (the next context's links are left alone).
// An empty handle holds nothing.
template <class I>
class TPlugIn {
 public:
  TPlugIn() = default;
  TPlugIn(TPlugSlot<I>& slot, I& impl) : slot_(&slot) {
    slot.impl_ = &impl;
    slot.owner_ = this;
  }
  TPlugIn(TPlugIn&& other) noexcept { TakeFrom(other); }
  TPlugIn& operator=(TPlugIn&& other) noexcept {
    if (this != &other) {
      Unplug();
      TakeFrom(other);
    }
    return *this;
  }
  ~TPlugIn() { Unplug(); }

  void Unplug() {
    if (slot_ && slot_->owner_ == this) slot_->Reset();
    slot_ = nullptr;
  }

 private:
  void TakeFrom(TPlugIn& other) {
    slot_ = other.slot_;
    if (slot_ && slot_->owner_ == &other) slot_->owner_ = this;
    other.slot_ = nullptr;
  }

  TPlugSlot<I>* slot_ = nullptr;
};

}  // namespace selv
