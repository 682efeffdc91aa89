#pragma once

// The late links of the application shell: what it asks of the window framework, the game and the
// program block, which register later. Each link is a small interface with a twin that answers
// until a unit registers.
#include "core/uBasic.h"
#include "core/uPlug.h"

namespace selv {

class TMaster;

// The root of the game window and the close, exit and activation requests it answers.
class IShellRoot {
 public:
  virtual ~IShellRoot() = default;
  // Creates the root scene object for the game window.
  virtual TOwned<TMaster> CreateRoot() = 0;
  // Stores a running level into the current player record before shut-down.
  virtual void SaveGameOnExit() = 0;
  // True while a screen is up that closes at once (resource builder, logo).
  virtual bool CloseAtOnce() = 0;
  // Close request during a game: true when a game screen exists (it then handles the request).
  virtual bool GameCloseRequest() = 0;
  // Opens the exit dialog unless it or the leave dialog is open.
  virtual void OpenExitDialog() = 0;
  // Sound on activation (true) and deactivation (false).
  virtual void SoundActivate(bool active) = 0;
};

// Without a root a plain container stands in as the root's place-holder.
class TNoShellRoot final : public IShellRoot {
 public:
  TOwned<TMaster> CreateRoot() override;
  void SaveGameOnExit() override {}
  bool CloseAtOnce() override { return false; }
  bool GameCloseRequest() override { return false; }
  void OpenExitDialog() override {}
  void SoundActivate(bool) override {}
};

// After each presented frame (whole-program tests take screenshots here).
class IFrameWatch {
 public:
  virtual ~IFrameWatch() = default;
  virtual void AfterPresent() = 0;
};

class TNoFrameWatch final : public IFrameWatch {
 public:
  void AfterPresent() override {}
};

// The start-up options dialog, run when the options file is missing.
class IOptionsDialog {
 public:
  virtual ~IOptionsDialog() = default;
  virtual void RunOptionsDialog() = 0;
};

class TNoOptionsDialog final : public IOptionsDialog {
 public:
  void RunOptionsDialog() override {}
};

// Process end for fatal failures; a test registers its own to observe the exit.
class IFatalExit {
 public:
  virtual ~IFatalExit() = default;
  virtual void FatalExit(int code) = 0;
};

// Ends the process at once, without the exit handlers.
class TProcessExit final : public IFatalExit {
 public:
  void FatalExit(int code) override;
};

struct TCoreLinks {
  TPlug<IShellRoot, TNoShellRoot> Shell;
  TPlug<IFrameWatch, TNoFrameWatch> Frames;
  TPlug<IOptionsDialog, TNoOptionsDialog> OptionsDialog;
  TPlug<IFatalExit, TProcessExit> Exit;
};
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the named views into the open context
extern TCoreLinks& CoreLinks;  // the open context's

extern TMaster*& RootGroup;  // the root the application holds (non-owning)
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

}  // namespace selv
