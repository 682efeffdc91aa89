#pragma once
#include <array>

#include "core/uCurrent.h"
#include "core/uMaster.h"
#include "ui/uCursorWish.h"
#include "ui/uRootServices.h"

namespace plat {
class CursorSystem;
struct Cursor;
}  // namespace plat

// The mouse pointer: three cursor files of the textures folder, the wish of the current window's
// controls applied at the start of the next frame and set again in every render pass.
namespace selv {

class TVisMouse;
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context
extern TVisMouse*& VisMouse;  // borrowed: the root owns it

class TVisMouse : public TMaster, public ICursorService, public TCurrent<TVisMouse> {
 public:
  TCursorKind CurrentCursor = ckNormal;
  std::array<plat::Cursor*, 3> CursorHandles{};  // none for a file that could not be loaded

  explicit TVisMouse(plat::CursorSystem& system);
  TVisMouse();
  // Frees the cursors and shows the pointer once more (balancing the system's display counter).
  ~TVisMouse() override;

  void SetWantedCursor(TCursorKind kind) { RequestCursor(kind); }
  // The wish of the last frame becomes the cursor; the wish returns to ckNormal.
  void ApplyCursor();
  void SetWindowsCursor(uint8_t kind);
  void HandleMouse() override;  // re-reads the pointer position
  void Draw() override;         // sets the current cursor again; draws nothing

 private:
  plat::CursorSystem& System;
  TPlugIn<ICursorService> cursorPlug_;  // from the end of construction
};

}  // namespace selv
