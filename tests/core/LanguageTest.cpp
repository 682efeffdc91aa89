/*
 * Checks how TLang reads a language code and a text table from the Texts folder, and how lookups
 * answer afterwards. A test writes the files into a temporary data folder first and constructs
 * TLang after that, because the constructor does the reading. Results are seen through GetText,
 * the public fields and the exact content of Error.log. The cases cover the table's grammar, its
 * capacity, the choice of language, and files that are missing, cut short or unreadable.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "core/uLanguage.h"
#include "platform/win/Sys.h"
#include "tests/support/TestSupport.h"

using namespace selv;
using testsupport::BoxRecorder;
using testsupport::TempDataDir;

namespace {

// Texts\Language.txt := code, Texts\TextResourses.txt := table; then a fresh table.
std::unique_ptr<TLang> MakeLang(const TempDataDir& d, const std::string& code, const std::string& table) {
  // Both files must be in place before the TLang is made; a later change to them would not reach
  // the texts it has read.
  d.Write("Texts/Language.txt", code + "\r\n");
  d.Write("Texts/TextResourses.txt", table);
  return std::make_unique<TLang>();
}

std::string Lookup(const TLang& lang, const std::string& key) {
  // GetText leaves its argument alone when the key has no text, so this preset tells a missing
  // text from one that is found and empty.
  std::string t = "<unchanged>";
  lang.GetText(key, t);
  return t;
}

}  // namespace

// Each case rewrites both files and reads them afresh. A text line has its outer blanks trimmed
// and then loses its first and last character, normally the quotes; further lines are joined with
// a line feed. So "one" followed by "two" gives one, line feed, two. The same rule explains the
// marker line inside a text: $$>Z loses its first $ and its Z, and $> is left as the second line.
TEST(Language, TableGrammar) {
  BoxRecorder boxes;
  TempDataDir d;
  struct Case {
    const char* name;
    const char* code;
    const char* table;
    std::vector<std::pair<const char*, const char*>> expect;  // key, text (or "<unchanged>")
  } cases[] = {
      {"plain entry, comments and junk between entries", "Eng",
       "; comment\n// other\n$$\nfree text\n$$>TEXT_Ok\nEng: \"Ok\"\nRus: \"Ru\"\n$$<\n",
       {{"TEXT_Ok", "Ok"}, {"text_ok", "Ok"}, {"TEXT_OK", "Ok"}, {"TEXT_Okay", "<unchanged>"}}},
      {"CR LF lines", "Eng", "$$>A\r\nEng: \"one\"\r\n    \"two\"\r\n$$<\r\n$$>B\r\nEng: \"b\"\r\n$$<\r\n",
       {{"A", "one\ntwo"}, {"B", "b"}}},
      {"blank after the marker is part of the key", "Eng", "$$> TEXT_Ok\nEng: \"Ok\"\n$$<\n",
       {{"TEXT_Ok", "<unchanged>"}, {" TEXT_Ok", "Ok"}}},
      {"blanks trimmed, then first and last character dropped whatever they are", "Eng",
       "$$>Q\nEng:   \"Hello\"   \n$$<\n$$>N\nEng:   Hello   \n$$<\n", {{"Q", "Hello"}, {"N", "ell"}}},
      {"blank-only continuation is an empty line, an empty one adds nothing", "Eng",
       "$$>K\nEng: \"a\"\n      \n\n    \"b\"\n$$<\n", {{"K", "a\n\nb"}}},
      {"continuation with a colon fourth ends the text and is lost", "Eng",
       "$$>K\nEng: \"a\"\n   :\"lost\"\n    \"also skipped\"\n$$<\n", {{"K", "a"}}},
      {"Russian text runs to the German line", "Rus",
       "$$>K\nEng: \"e\"\nRus: \"r1\"\n    \"r2\"\nGer: \"g\"\n    \"g2\"\n$$<\n", {{"K", "r1\nr2"}}},
      {"other code still finds its lines", "Fra", "$$>K\nEng: \"e\"\nFra: \"f\"\n$$<\n", {{"K", "f"}}},
      {"code of another length matches nothing", "En", "$$>K\nEn: \"e\"\nEng: \"x\"\n$$<\n", {{"K", "<unchanged>"}}},
      {"a marker line inside a text does not end it", "Eng", "$$>K\nEng: \"a\"\n$$>Z\n$$<\n",
       {{"K", "a\n$>"}, {"Z", "<unchanged>"}}},
      {"entry without the language takes nothing from the next entry", "Rus",
       "$$>A\nEng: \"a\"\n$$<\n$$>B\nEng: \"b\"\nRus: \"rb\"\n$$<\n", {{"A", "<unchanged>"}, {"B", "rb"}}},
      {"unclosed entry without the language stops at the next header", "Rus",
       "$$>A\nEng: \"a\"\n$$>B\nRus: \"rb\"\n$$<\n", {{"A", "<unchanged>"}, {"B", "rb"}}},
      {"unterminated last entry ends at the file's end", "Eng", "$$>A\nEng: \"a\"\n    \"b\"", {{"A", "a\nb"}}},
      {"header as the last line", "Eng", "$$>A\nEng: \"a\"\n$$<\n$$>B", {{"A", "a"}, {"B", "<unchanged>"}}},
      {"empty quoted text is found and empty", "Eng", "$$>E\nEng: \"\"\n$$<\n", {{"E", ""}}},
      {"bytes above 127 are kept", "Rus", "$$>R\nRus: \"\xC4\xE0\"\n$$<\n", {{"R", "\xC4\xE0"}}},
      {"first of two equal keys wins", "Eng", "$$>Dup\nEng: \"1\"\n$$<\n$$>DUP\nEng: \"2\"\n$$<\n", {{"dup", "1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto lang = MakeLang(d, c.code, c.table);
    // Some keys are looked up in another letter case than the table's, as text_ok for TEXT_Ok,
    // because lookup ignores case.
    for (const auto& [key, text] : c.expect) EXPECT_EQ(Lookup(*lang, key), text) << key;
  }
  // Even the malformed tables must be read without showing the player a box.
  EXPECT_TRUE(boxes.texts.empty());
}

TEST(Language, LookupOverManyKeysAndCapacity) {
  TempDataDir d;
  std::string table;
  // Keys in descending order so that lookup depends on the sort; more than the table holds.
  for (int i = kLangTextCount + 10; i >= 1; --i)
    table += "$$>Key" + std::to_string(i) + "\nEng: \"t" + std::to_string(i) + "\"\n$$<\n";
  // With N as the capacity, the file offers N + 10 entries, from Key(N + 10) down to Key1. The
  // first N fill the table, so Key11 is the last one kept, and Key10 to Key1 are dropped.
  auto lang = MakeLang(d, "Eng", table);
  EXPECT_EQ(lang->Keys.size(), static_cast<size_t>(kLangTextCount));
  EXPECT_EQ(lang->Texts.size(), static_cast<size_t>(kLangTextCount));
  // Slots follow file order: the first entry in the file is in slot 0.
  EXPECT_EQ(lang->Texts[0], "t" + std::to_string(kLangTextCount + 10));
  // The keys are asked for in capitals and lie at both ends and inside the sorted range, so a
  // wrong sort order or a search that misses an end would show up here.
  for (int i : {11, 12, 500, 1999, kLangTextCount + 10}) EXPECT_EQ(Lookup(*lang, "KEY" + std::to_string(i)), "t" + std::to_string(i));
  EXPECT_EQ(Lookup(*lang, "Key10"), "<unchanged>");  // past the capacity
  // A bare prefix of many stored keys must not match any of them.
  EXPECT_EQ(Lookup(*lang, "Key"), "<unchanged>");
}

// Only the first line counts, with or without a line end, and it is kept exactly as written:
// neither case nor a leading blank is corrected. A code that is not exactly Eng, Rus or Ger keeps
// its own text in LangCode but gets index 0, the same as English. An empty file gives an empty
// code, unlike a missing file, which gives Eng.
TEST(Language, CodeAndIndex) {
  TempDataDir d;
  struct Case {
    const char* file;
    const char* code;
    int index;
  } cases[] = {{"Eng\r\n", "Eng", 0}, {"Rus\nEng\n", "Rus", 1}, {"Ger", "Ger", 2},      {"ger\n", "ger", 0},
               {" Rus\n", " Rus", 0}, {"Fra\n", "Fra", 0},       {"", "", 0}};
  d.Write("Texts/TextResourses.txt", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    d.Write("Texts/Language.txt", c.file);
    TLang lang;
    EXPECT_EQ(lang.LangCode, c.code);
    EXPECT_EQ(lang.LangIndex, c.index);
  }
}

// A table that is read but has no text in the chosen language says so.
TEST(Language, ATableWithoutTheLanguageIsNamedInTheLog) {
  BoxRecorder boxes;
  TempDataDir d;
  struct Case {
    const char* code;
    const char* table;
    bool logged;
  } cases[] = {{"Eng\n", "", true},
               {"Ger\n", "$$>TEXT_Ok\nEng: \"e\"\n$$<\n", true},
               {"\r\n", "$$>TEXT_Ok\nEng: \"e\"\n$$<\n", true},
               {"Eng\n", "$$>TEXT_Ok\nEng: \"e\"\n$$<\n", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    // Error.log is removed before each case so that a line from the case before cannot be taken
    // for this one's; removing a file that does not exist is no error here.
    std::filesystem::remove(d.Path() + "/Error.log");
    d.Write("Texts/Language.txt", c.code);
    d.Write("Texts/TextResourses.txt", c.table);
    TLang lang;
    // Error.log exists only once something has been logged, so its absence is read as an empty
    // log.
    const std::string log = d.Exists("Error.log") ? d.Read("Error.log") : "";
    // The whole log is compared, so a case that should log must give this one line and no other.
    // The third case has an empty code, and the message then shows an empty pair of quotes.
    EXPECT_EQ(log == "uLanguage.ReadLang: No texts for language \"" + lang.LangCode + "\" of \"" + d.Path() +
                         "\\Texts\\Language.txt\" in \"" + d.Path() + "\\Texts\\TextResourses.txt\"\r\n",
              c.logged)
        << log;
  }
  // A table cut inside its last entry keeps what it read and says where it ends.
  std::filesystem::remove(d.Path() + "/Error.log");
  d.Write("Texts/Language.txt", "Eng\n");
  // Entry A is closed, but B has no closing $$< line before the file ends.
  d.Write("Texts/TextResourses.txt", "$$>A\nEng: \"a\"\n$$<\n$$>B\nEng: \"b\"\n");
  TLang lang;
  EXPECT_EQ(Lookup(lang, "B"), "b");
  EXPECT_EQ(d.Read("Error.log"),
            "uLanguage.ReadLang: The table ends inside an entry \"" + d.Path() + "\\Texts\\TextResourses.txt\"\r\n");
}

TEST(Language, MissingFilesAreLoggedAndSurvived) {
  BoxRecorder boxes;
  TempDataDir d;
  {
    // Only the code file is written, so the table is the one that is missing.
    d.Write("Texts/Language.txt", "Eng\n");
    TLang lang;
    // The constructor publishes the object through the global Lang, which the free function
    // GetText uses; the check after this block shows that the destructor clears it again.
    EXPECT_EQ(Lang, &lang);
    std::string t = "keep";
    GetText("TEXT_Ok", t);
    EXPECT_EQ(t, "keep");
  }
  EXPECT_EQ(Lang, nullptr);
  std::string t = "keep";
  GetText("TEXT_Ok", t);  // no table at all
  EXPECT_EQ(t, "keep");
  // One line in all: the failed read is logged once, and neither of the two lookups without a
  // table adds to it.
  EXPECT_EQ(d.Read("Error.log"),
            "uLanguage.ReadLang: Language file doesn't exists \"" + d.Path() + "\\Texts\\TextResourses.txt\"\r\n");

  // Without Language.txt the texts are read in English.
  std::filesystem::remove(d.Path() + "/Error.log");
  // The properly spelled folder has to go, otherwise the lower-case one written next would not be
  // the only match for the path.
  std::filesystem::remove_all(d.Path() + "/Texts");
  // The Russian line stands first, so getting "e" shows that English was chosen by its code and
  // not by its position.
  d.Write("texts/textresourses.txt", "$$>TEXT_Ok\nRus: \"r\"\nEng: \"e\"\n$$<\n");
  TLang lang;
  EXPECT_EQ(lang.LangCode, "Eng");
  EXPECT_EQ(Lookup(lang, "TEXT_Ok"), "e");  // found through the case-insensitive path resolver
  EXPECT_EQ(d.Read("Error.log"),
            "uLanguage.ReadLangCode: Language file doesn't exists \"" + d.Path() + "\\Texts\\Language.txt\"\r\n");
}

// A language file that is there but cannot be read (a link to /proc/self/mem fails at its first
// read, as a bad disk does) is not called missing: the one line names it with the system's reason,
// and the game goes on as without it.
TEST(Language, AFileThatCannotBeReadIsNamedWithItsReasonNotAsMissing) {
  BoxRecorder boxes;
  for (const char* file : {"Language.txt", "TextResourses.txt"}) {
    SCOPED_TRACE(file);
    TempDataDir d;
    d.Write("Texts/Language.txt", "Rus\r\n");
    d.Write("Texts/TextResourses.txt", "$$>TEXT_Ok\nRus: \"r\"\nEng: \"e\"\n$$<\n");
    // The regular file must be removed first, because create_symlink fails when the name is
    // already taken.
    std::filesystem::remove(d.Path() + "/Texts/" + file);
    std::filesystem::create_symlink("/proc/self/mem", d.Path() + "/Texts/" + file);
    TLang lang;
    const bool code = std::string(file) == "Language.txt";
    // An unreadable code file falls back to Eng, and the good table then gives "e". An unreadable
    // table leaves the code at Rus, but there are no texts to find.
    EXPECT_EQ(lang.LangCode, code ? "Eng" : "Rus");
    EXPECT_EQ(Lookup(lang, "TEXT_Ok"), code ? "e" : "<unchanged>");
    // The comparison is exact, so an unreadable table must not also be reported as one without
    // texts for the language.
    EXPECT_EQ(d.Read("Error.log"), "uPaths.ReadWholeFile: \"" + d.Path() + "\\Texts\\" + file +
                                       "\" cannot be read: Input/output error\r\n");
  }
}
