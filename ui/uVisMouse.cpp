#include "ui/uVisMouse.h"

#include "core/uErrorLog.h"
#include "core/uInput.h"
#include "core/uOptions.h"
#include "core/uPaths.h"
#include "platform/win/Cursor.h"

namespace selv {


namespace {
const char* const kCursorFiles[3] = {"\\Cursor_1.xcr", "\\Cursor_2.xcr", "\\Cursor_3.xcr"};
}

TVisMouse::TVisMouse() : TVisMouse(plat::SystemCursors()) {}

TVisMouse::TVisMouse(plat::CursorSystem& system) : TCurrent<TVisMouse>(VisMouse, this), System(system) {
  HandleMouse();
  bool failed = false;
  for (size_t i = 0; i < CursorHandles.size() && System.Available(); ++i) {
    const std::string file = TexturesDir + kCursorFiles[i];
    // What the file holds, for the log: why it was refused, or what it reads past. A file that is
    // not a regular file, or too large, is named once and never handed to the cursor system.
    std::string bytes, why, note;
    plat::CursorImage image;
    const bool read = ReadWholeFile(file, bytes);
    const bool refused = !read && ReadRefused(file);
    CursorHandles[i] = refused ? nullptr : System.Load(ResolvePath(file));
    if (read) plat::ParseCursorFile(bytes, image, &why, &note);
    if (!CursorHandles[i]) {
      if (!refused) LogLine("TVisMouse.Create: Can't load cursor from file '" + file + "'" + (why.empty() ? "" : ": " + why));
      failed = true;
    } else if (!note.empty()) {
      LogLine("TVisMouse.Create: " + note + " '" + file + "'");
    }
  }
  // One box for all three, and only in a window: in full screen it could hide behind the game.
  if (failed && !RootData().FullScreen()) ShowMsg("TVisMouse.Create: Can't load cursor from file");
  cursorPlug_ = TPlugIn<ICursorService>(UiLinks.Cursor, *this);
}

TVisMouse::~TVisMouse() {
  cursorPlug_.Unplug();
  for (plat::Cursor*& c : CursorHandles) {
    System.Free(c);
    c = nullptr;
  }
  System.Show(true);
}

void TVisMouse::ApplyCursor() {
  if (RequestedCursor != CurrentCursor) {
    SetWindowsCursor(RequestedCursor);
    CurrentCursor = RequestedCursor;
  }
  RequestedCursor = ckNormal;
}

void TVisMouse::SetWindowsCursor(uint8_t kind) {
  if (kind < CursorHandles.size()) System.Set(CursorHandles[kind]);
}

void TVisMouse::HandleMouse() {
  if (MyMouse) MyMouse->ReadCursorPos();
}

void TVisMouse::Draw() { SetWindowsCursor(CurrentCursor); }

}  // namespace selv
