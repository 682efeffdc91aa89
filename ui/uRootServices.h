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

// The window framework's late links. A unit registers with a TPlugIn handle that it holds while
// it lives.
struct TUiLinks {
  TPlug<ICursorService, TNoCursor> Cursor;
  TPlug<IWindowCapture, TNoCapture> Capture;
};
extern TUiLinks UiLinks;

inline ICursorService& CursorService() { return UiLinks.Cursor(); }
inline IWindowCapture& WindowCapture() { return UiLinks.Capture(); }

}  // namespace selv
