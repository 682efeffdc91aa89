#pragma once

// Late-bound links from the application shell to the window framework and the game.
// The program block fills them in; an empty hook does nothing.
#include "core/uBasic.h"

namespace selv {

class TMaster;

struct TShellHooks {
  // Creates the root scene object for the game window.
  TOwned<TMaster> (*CreateRoot)() = nullptr;
  // Stores a running level into the current player record before shut-down.
  void (*SaveGameOnExit)() = nullptr;
  // True while a screen is up that closes at once (resource builder, logo).
  bool (*CloseAtOnce)() = nullptr;
  // Close request during a game: true when a game screen exists (it then handles the request).
  bool (*GameCloseRequest)() = nullptr;
  // Opens the exit dialog unless it or the leave dialog is open.
  void (*OpenExitDialog)() = nullptr;
  // Sound on activation (true) and deactivation (false).
  void (*SoundActivate)(bool active) = nullptr;
  // After each presented frame (whole-program tests take screenshots here).
  void (*AfterPresent)() = nullptr;
};

extern TShellHooks ShellHooks;
extern TMaster* RootGroup;  // the root the application holds (non-owning)

}  // namespace selv
