// Text tables: the input as the table, read for the language of Language.txt, every key looked up.
#include "core/uLanguage.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  static bool code = false;
  if (!code) {
    fuzzsupport::WriteFile("Texts/Language.txt", "Eng\r\n");
    code = true;
  }
  fuzzsupport::WriteFile("Texts/TextResourses.txt", data, size);
  {
    selv::TLang lang;
    for (const auto& k : lang.Keys) {
      std::string t;
      lang.GetText(k.Key, t);
    }
  }
  fuzzsupport::EndInput();
  return 0;
}
