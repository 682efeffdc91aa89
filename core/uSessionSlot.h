#pragma once
#include <new>

// Storage for one layer's session state. A context puts a fresh T into it when it opens and ends
// that T when it closes; the named globals are references bound once to fields of Value, so
// readers keep writing Options.Width. Outside any context the slot holds an idle default T, so
// code that runs without a session (tools, fuzz targets) sees the zero state.
// The slot is constant-initialized (constinit) and the views are address constants, so both stand
// before any dynamic initializer runs, in whatever order the files' initializers come.
// clang cannot yet run the standard library's string constructor at compile time: there a slot is
// initialized dynamically, before anything else its own file initializes.
#if defined(__clang__)
#define SELV_SESSION_SLOT
#else
#define SELV_SESSION_SLOT constinit
#endif

namespace selv {

// Marks a layer's slot as held; a second context of the same layer ends the program.
void OpenSessionSlot(bool& open, const char* layer);

template <class T>
class TSessionSlot {
 public:
  constexpr TSessionSlot() : Value() {}
  TSessionSlot(const TSessionSlot&) = delete;
  TSessionSlot& operator=(const TSessionSlot&) = delete;
  // Never ends the T it holds: the views stay valid until the program's last static destructor.
  ~TSessionSlot() {}

  // Ends the current T and puts a fresh one in its place; the views name the new one.
  void Renew() {
    Value.~T();
    ::new (&Value) T();
  }

  // A context takes the slot with a fresh T and gives it back with another, so nothing it set
  // outlives it.
  void Take(const char* layer) {
    OpenSessionSlot(Open, layer);
    Renew();
  }
  void GiveBack() {
    Renew();
    Open = false;
  }

  union {
    T Value;
  };
  bool Open = false;  // a context holds the slot
};

// A layer's context holds its slot while it lives: a fresh T from its start to its end.
template <class T>
class TSessionHold {
 public:
  TSessionHold(TSessionSlot<T>& slot, const char* layer) : slot_(slot) { slot_.Take(layer); }
  TSessionHold(const TSessionHold&) = delete;
  TSessionHold& operator=(const TSessionHold&) = delete;
  ~TSessionHold() { slot_.GiveBack(); }

 private:
  TSessionSlot<T>& slot_;
};

}  // namespace selv
