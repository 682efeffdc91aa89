#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/uBasic.h"
#include "core/uCurrent.h"

// The language table: every text the game shows, looked up by key in the current language.
// Built once from "Texts\Language.txt" (the language code) and "Texts\TextResourses.txt".
// Texts are bytes in the language's code page; lines of a text are separated by LF.
// A scene object outside the tree: LoadLanguageTable makes the one the game uses, first thing the
// root does, and the session keeps it until it ends.
namespace selv {

constexpr int kLangTextCount = 2048;

class TLang;
// The table in use (non-owning): the last TLang made that still exists.
extern TLang*& Lang;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the named view into the open context

class TLang : public TBasic, public TCurrent<TLang> {
 public:
  struct TKeyItem {
    std::string Key;
    int32_t Slot = 0;  // index into Texts
  };

  std::vector<std::string> Texts;  // kLangTextCount slots, in file order
  std::vector<TKeyItem> Keys;      // sorted without regard to ASCII letter case
  uint8_t LangIndex = 0;           // 0 "Eng", 1 "Rus", 2 "Ger", 0 for any other code
  std::string LangCode;            // the first line of Language.txt as it stands

  // Stores itself in Lang, reads the language code, then the text table.
  TLang();
  ~TLang() override;

  // text := the entry's text when the key is found (letter case ignored); otherwise unchanged.
  void GetText(const std::string& key, std::string& text) const;

  void ReadLangCode();
  void ReadLang();
  // Fills the table from the lines of a text table file (CR already stripped), for LangCode.
  void ParseTable(const std::vector<std::string>& lines);
  bool EndsInsideEntry = false;  // set by ParseTable: the last entry ran to the file's end without "$$<"

 private:
  void AddEntry(const std::string& key, const std::string& text);
};

// Reads the language table into the session (core/uContext.h), replacing a table it held before;
// the table lives until the session ends.
TLang& LoadLanguageTable();

// Lang->GetText when the table exists; otherwise text stays as it is.
void GetText(const std::string& key, std::string& text);

// Maps a language code to LangIndex.
uint8_t LangIndexOf(const std::string& code);

}  // namespace selv
