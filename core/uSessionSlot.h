#pragma once
#include <new>

// Storage for one layer's session state. A context puts a fresh T into it when it opens and ends
// that T when it closes; the named globals are references bound once to fields of the storage,
// so readers keep writing Options.Width. Outside any context the slot holds an idle default T,
// so code that runs without a session (tools, fuzz targets) sees the zero state.
namespace selv {

template <class T>
class TSessionSlot {
 public:
  TSessionSlot() { ::new (storage_) T(); }
  TSessionSlot(const TSessionSlot&) = delete;
  TSessionSlot& operator=(const TSessionSlot&) = delete;
  // Never destroyed: the views stay valid until the program's last static destructor.
  ~TSessionSlot() = default;

  // The address the views bind to; it names the live T whichever instance that is.
  T& Storage() { return *reinterpret_cast<T*>(storage_); }
  T& Get() { return *std::launder(reinterpret_cast<T*>(storage_)); }

  // Ends the current T and puts a fresh one in its place.
  void Renew() {
    Get().~T();
    ::new (storage_) T();
  }
  bool Open = false;  // a context holds the slot

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

// Marks a layer's slot as held; a second context of the same layer ends the program.
void OpenSessionSlot(bool& open, const char* layer);

}  // namespace selv
