// Mouse cursor files (static and animated).
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/win/Cursor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  plat::CursorImage img;
  // Rejecting the file is fine, but an accepted one must hold exactly Width * Height pixels; the
  // product is computed as size_t.
  if (plat::ParseCursorFile(std::string(reinterpret_cast<const char*>(data), size), img) &&
      img.Pixels.size() != static_cast<size_t>(img.Width) * img.Height)
    __builtin_trap();
  fuzzsupport::EndInput();
  return 0;
}
