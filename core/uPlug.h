#pragma once

namespace selv {

// One late link between parts: a small interface I, answered by the registered implementation or,
// until one registers (and in tests that register none), by its do-nothing twin. Each layer keeps
// its links together in one registry (TCoreLinks, TUiLinks, TGameLinks). Read a link as a call:
//   CoreLinks.Shell().CloseAtOnce()
template <class I>
class TPlugSlot {
 public:
  TPlugSlot() = default;
  TPlugSlot(const TPlugSlot&) = delete;
  TPlugSlot& operator=(const TPlugSlot&) = delete;

  bool Registered() const { return impl_ != nullptr; }
  // Puts the twin back whatever is registered (a test world starting afresh).
  void Reset() { impl_ = nullptr; }

 protected:
  ~TPlugSlot() = default;
  I* impl_ = nullptr;

 private:
  template <class>
  friend class TPlugIn;
};

template <class I, class Twin>
class TPlug final : public TPlugSlot<I> {
 public:
  I& operator()() { return this->impl_ ? *this->impl_ : twin_; }

 private:
  Twin twin_;
};

// The owning handle of a registration: plugs `impl` (borrowed) into the link while the handle
// lives; on its end the twin answers again, unless a newer registration has taken the link.
// An empty handle holds nothing.
template <class I>
class TPlugIn {
 public:
  TPlugIn() = default;
  TPlugIn(TPlugSlot<I>& slot, I& impl) : slot_(&slot), impl_(&impl) { slot.impl_ = &impl; }
  TPlugIn(TPlugIn&& other) noexcept : slot_(other.slot_), impl_(other.impl_) { other.slot_ = nullptr; }
  TPlugIn& operator=(TPlugIn&& other) noexcept {
    if (this != &other) {
      Unplug();
      slot_ = other.slot_;
      impl_ = other.impl_;
      other.slot_ = nullptr;
    }
    return *this;
  }
  ~TPlugIn() { Unplug(); }

  void Unplug() {
    if (slot_ && slot_->impl_ == impl_) slot_->impl_ = nullptr;
    slot_ = nullptr;
  }

 private:
  TPlugSlot<I>* slot_ = nullptr;
  I* impl_ = nullptr;
};

}  // namespace selv
