// The options file, read and written back.
#include "core/uOptions.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  fuzzsupport::WriteFile("Options.txt", data, size);
  // Starts from default values, so nothing read from an earlier input carries over.
  selv::Options = selv::TOptionsRec{};
  try {
    if (selv::LoadOptions()) selv::SaveOptions();
  } catch (const std::exception&) {
  }
  // Restores the defaults even when loading threw halfway.
  selv::Options = selv::TOptionsRec{};
  fuzzsupport::EndInput();
  return 0;
}
