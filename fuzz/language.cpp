// The language code file, with a small table of the three languages.
#include "core/uLanguage.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Init();
  static bool table = false;
  if (!table) {
    fuzzsupport::WriteFile("Texts/TextResourses.txt",
                           "$$>TEXT_A\r\nEng:\"a\"\r\nRus:\"b\"\r\nGer:\"c\"\r\n$$<\r\n");
    table = true;
  }
  fuzzsupport::WriteFile("Texts/Language.txt", data, size);
  {
    selv::TLang lang;
    std::string t;
    lang.GetText("TEXT_A", t);
  }
  fuzzsupport::EndInput();
  return 0;
}
