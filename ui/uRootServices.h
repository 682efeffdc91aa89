#pragma once
#include <cstdint>
#include <string>

#include "core/uPlug.h"

// The services a unit plugs into the root, one small interface each, with a do-nothing twin that
// stands in until the unit registers (and in tests). Close requests and the game screen's link to
// the root are not here: a screen answers them by overriding TW_Menu's ClosesAtOnce,
// TakeCloseRequest and SaveRunningLevel.
namespace selv {

// Mouse handling of the cursor object; the root hands it the window's mouse events.
class ICursorService {
 public:
  virtual ~ICursorService() = default;
  virtual void HandleMouse() = 0;
};

class TNoCursor final : public ICursorService {
 public:
  void HandleMouse() override {}
};

// Writes the frame last shown in the game window to an image file (the screen transitions fade
// from it).
class IWindowCapture {
 public:
  virtual ~IWindowCapture() = default;
  virtual void CaptureWindow(const std::string& file) = 0;
};

class TNoCapture final : public IWindowCapture {
 public:
  void CaptureWindow(const std::string&) override {}
};

// The game's capture: the device's back buffer into the file. A failure is logged and leaves no
// capture file, so the next screen appears without a transition.
class TBackBufferCapture final : public IWindowCapture {
 public:
  void CaptureWindow(const std::string& file) override;
};

// The data the root reads when it is made and saves when it goes (the game's country catalogue and
// player data), and the player's settings that the root and the cursor follow.
class IRootData {
 public:
  virtual ~IRootData() = default;
  // Reads the data; the root calls it after it made the sound depot.
  virtual void Load() = 0;
  // Saves the data; the root calls it last, after its children and the sound depot are gone.
  virtual void Save() = 0;
  // The player's wish for full screen: the root switches to it, and the cursor shows no box in it.
  virtual bool FullScreen() const = 0;
  // The volumes (0..1) the sound depot reads at every call; the root's depot keeps them for its life.
  virtual const float& SoundVolume() const = 0;
  virtual const float& MusicVolume() const = 0;
};

class TNoRootData final : public IRootData {
 public:
  void Load() override {}
  void Save() override {}
  bool FullScreen() const override { return false; }
  const float& SoundVolume() const override { return kSilent; }
  const float& MusicVolume() const override { return kSilent; }

 private:
  static constexpr float kSilent = 0;
};

// The window framework's late links. A unit registers with a TPlugIn handle that it holds while
// it lives.
struct TUiLinks {
  TPlug<ICursorService, TNoCursor> Cursor;
  TPlug<IWindowCapture, TNoCapture> Capture;
  TPlug<IRootData, TNoRootData> Data;
};
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context
extern TUiLinks& UiLinks;  // the open context's

inline ICursorService& CursorService() { return UiLinks.Cursor(); }
inline IWindowCapture& WindowCapture() { return UiLinks.Capture(); }
inline IRootData& RootData() { return UiLinks.Data(); }

}  // namespace selv
