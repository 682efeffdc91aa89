/*
 * Loads the generated text tables through TLang and compares the result with their source.
 * GeneratedTexts puts the tables into a temporary data folder, so each test creates it before its
 * TLang. One test follows every loaded key through its slot to the text and searches the raw file
 * for each line; the other asks for keys assembled from numbers.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/uLanguage.h"
#include "platform/win/Sys.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/DataFiles.h"

using namespace selv;

namespace {

// The generated text tables, copied into the temporary data folder; boxes are answered, not shown.
struct GeneratedTexts {
  testsupport::TempDataDir d;
  GeneratedTexts() {
    plat::SetMessageBoxHook([](const std::string&, const std::string&, plat::BoxIcon) { return plat::BoxAnswer::Ok; });
    for (const char* f : {"Texts/Language.txt", "Texts/TextResourses.txt"})
      d.Write(f, datafiles::ReadFile(datafiles::GeneratedData() + "/" + f));
  }
  ~GeneratedTexts() { plat::SetMessageBoxHook(nullptr); }
};

}  // namespace

TEST(TextsData, EveryEntryReadsBackWhole) {
  GeneratedTexts g;
  std::string src = g.d.Read("Texts/TextResourses.txt");
  ASSERT_FALSE(src.empty());
  // CR LF throughout.
  for (size_t i = src.find('\n'); i != std::string::npos; i = src.find('\n', i + 1)) ASSERT_EQ(src[i - 1], '\r') << i;

  TLang lang;
  EXPECT_EQ(lang.LangCode, "Eng");
  size_t entries = 0;
  // The newline in the pattern counts the marker only at the start of a line, not inside a text.
  for (size_t i = src.find("\n$$>"); i != std::string::npos; i = src.find("\n$$>", i + 1)) ++entries;
  ASSERT_EQ(lang.Keys.size(), entries);
  for (const auto& k : lang.Keys) {
    const std::string& t = lang.Texts[k.Slot];
    SCOPED_TRACE(k.Key);
    EXPECT_FALSE(t.empty());
    EXPECT_EQ(t.find('"'), std::string::npos);
    EXPECT_EQ(t.find('\r'), std::string::npos);
    EXPECT_NE(t.front(), '\n');
    EXPECT_NE(t.back(), '\n');
    // The source holds each line of the text inside quotes.
    size_t from = 0;
    // Using <= also checks an empty last line. For "a\n\nb" the pieces are "a", "" and "b"; then
    // from becomes 5, past the size of 4, and the loop ends.
    while (from <= t.size()) {
      size_t to = t.find('\n', from);
      if (to == std::string::npos) to = t.size();
      // Searches the whole file, so a match shows that the line exists in quotes somewhere, not
      // that it belongs to this key.
      EXPECT_NE(src.find("\"" + t.substr(from, to - from) + "\"\r\n"), std::string::npos);
      from = to + 1;
    }
  }
}

TEST(TextsData, KeysBuiltFromNumbersExist) {
  GeneratedTexts g;
  TLang lang;
  // The string starts empty, so a key counts as present only if GetText puts some text into it.
  auto has = [&](const std::string& key) {
    std::string t;
    lang.GetText(key, t);
    return !t.empty();
  };
  for (int k = 1; k <= 8; ++k) {
    // Map keys use two digits, 3 giving "03", while the bonus keys take the bare number.
    std::string two = std::string(k < 10 ? "0" : "") + std::to_string(k);
    EXPECT_TRUE(has("Text_IntHelp_Bonus" + std::to_string(k))) << k;
    EXPECT_TRUE(has("TEXT_MAP_CountryName_" + two)) << k;
    EXPECT_TRUE(has("TEXT_MAP_Subtitle_" + two)) << k;
    EXPECT_TRUE(has("TEXT_MAP_ArtTitle_" + two)) << k;
    EXPECT_TRUE(has("TEXT_MAP_ArtText_" + two)) << k;
  }
  for (int k = 1; k <= 4; ++k) {
    EXPECT_TRUE(has("TEXT_IntHelp_VisBonus" + std::to_string(k))) << k;
    EXPECT_TRUE(has("TEXT_Help_Win" + std::to_string(k))) << k;
  }
  std::string nobody;
  lang.GetText("TEXT_Nobody", nobody);
  EXPECT_LE(nobody.size(), 11u);  // a high-score name holds 11 characters
}
