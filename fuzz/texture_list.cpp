// The resource builder's texture list (the colour lists have their own target, art_colors).
#include <string>
#include <vector>

#include "core/uPaths.h"
#include "fuzz/FuzzSupport.h"
#include "screens/uW_ResCreator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  fuzzsupport::WriteFile("In.txt", data, size);
  std::vector<std::string> lines;
  if (selv::ReadTextLines("In.txt", lines)) {
    for (const std::string& name : selv::ParseTextureList(lines))
      if (name.find(' ') != std::string::npos) __builtin_trap();  // words are split at blanks
  }
  fuzzsupport::EndInput();
  return 0;
}
