#pragma once

// SIGTERM, SIGINT and SIGHUP no longer end the process at once: the handler only notes the
// signal, and the message queue then delivers one WM_ENDSESSION (wParam 1) before any other
// message.
namespace plat {

// Call before the video system starts, so that SDL keeps its own handlers out.
void CatchEndSignals();
bool EndSignalled();
// Takes an end signal that another process met for this one's (the start-up dialog's process).
void NoteEndSignal();
// A helper process (the start-up dialog's): SIGTERM, SIGINT and SIGHUP end it at once, and the
// video and audio systems install no handlers of their own for them. Call before either starts.
void LeaveEndSignalsToTheSystem();

// SDL shows a message box from a fork of this process and waits for that process to end. While a
// BoxProcessWatch lives, a fork is taken as the box's: it ends with this process, however that ends,
// and at an end signal to either, so that a box open when the program is asked to end closes and
// the wait for it returns.
class BoxProcessWatch {
 public:
  BoxProcessWatch();
  ~BoxProcessWatch();
  BoxProcessWatch(const BoxProcessWatch&) = delete;
  BoxProcessWatch& operator=(const BoxProcessWatch&) = delete;
};

// The queue's side: an end signal was noted and its WM_ENDSESSION is still to be delivered;
// EndSessionDelivered marks it delivered.
bool EndSessionPending();
void EndSessionDelivered();

}  // namespace plat
