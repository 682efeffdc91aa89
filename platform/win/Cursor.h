#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Mouse cursors from Windows cursor files (static ".cur" content, or the first frame of an
// animated one), recognised by their content whatever the file is called.
namespace plat {

struct CursorImage {
  int Width = 0, Height = 0;
  int HotX = 0, HotY = 0;
  std::vector<uint32_t> Pixels;  // ARGB, top row first
};

// False for anything that is not a whole cursor or icon image of 1, 4, 8, 24 or 32 bits; why then
// says what was refused ("a bit depth of 16", "a width of 0"). A file that is read but whose
// directory the image does not match (a count of images the file cannot hold, a width of 0 for an
// image that is not 256 wide) gets a note; its first image is used all the same.
bool ParseCursorFile(const std::string& bytes, CursorImage& out, std::string* why = nullptr,
                     std::string* note = nullptr);

struct Cursor;  // opaque

// The system calls the cursor object makes; tests put a recorder in its place.
class CursorSystem {
 public:
  virtual ~CursorSystem() = default;
  // False while there is no video system to show a cursor on (headless runs): nothing is loaded.
  virtual bool Available() { return true; }
  virtual Cursor* Load(const std::string& realPath) = 0;  // none when the file cannot be read
  virtual void Free(Cursor* cursor) = 0;
  // None takes the pointer off the screen until a cursor is set again.
  virtual void Set(Cursor* cursor) = 0;
  // A display counter as the Windows one: the pointer shows while it is 0 or more.
  virtual int Show(bool show) = 0;
};

// The one on SDL.
CursorSystem& SystemCursors();

}  // namespace plat
