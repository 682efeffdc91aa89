// The resource builder's texture list and a country's piece colour list.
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
    selv::TMaskColors c = selv::ParseMaskColors(lines);
    for (int i = 1; i <= 64; ++i)
      if (c.Known[size_t(i)] && c.Colors[size_t(i)] > 0xFFFFFFu) __builtin_trap();
  }
  fuzzsupport::EndInput();
  return 0;
}
