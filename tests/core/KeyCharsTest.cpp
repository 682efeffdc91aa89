/*
 * Checks KeyToChar against a table built independently in the test. One test sweeps the three
 * layouts over the whole 16-bit key range, so keys that must give nothing are checked as closely
 * as keys that give a character. The other picks single cases where the allowed characters or the
 * layout number decide the answer. Both preset the output to '#' to see whether a refused key
 * leaves it alone.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/uKeyChars.h"

using namespace selv;

namespace {

std::string AllBytes() {
  std::string s;
  // Starts at 1, so the filter string has no zero byte; with the other 255 present, the filter
  // refuses no character of the expected table.
  for (int c = 1; c < 256; ++c) s += static_cast<char>(c);
  return s;
}

// The expected table of one layout: key code -> code-page byte.
std::map<uint16_t, uint8_t> Expected(uint8_t layout) {
  static const char* const letters[3] = {
      "abcdefghijklmnopqrstuvwxyz",
      "\xF4\xE8\xF1\xE2\xF3\xE0\xEF\xF0\xF8\xEE\xEB\xE4\xFC\xF2\xF9\xE7\xE9\xEA\xFB\xE5\xE3\xEC\xF6\xF7\xED\xFF",
      "abcdefghijklmnopqrstuvwxzy"};
  // keys 186..192, then 219..222
  static const char* const punct[3] = {";=,-./`[\\]'", "\xE6=\xE1-\xFE.\xB8\xF5\\\xFA\xFD", "\xF6\xDF,\xDF.-`\xFC#+\xE4"};
  static const uint16_t punctKeys[11] = {186, 187, 188, 189, 190, 191, 192, 219, 220, 221, 222};
  std::map<uint16_t, uint8_t> m;
  m[32] = ' ';
  // The digit row (48 to 57) and the second block (96 to 105) give the same digits: 50 and 98 both
  // give '2'.
  for (int i = 0; i < 10; ++i) m[uint16_t(48 + i)] = m[uint16_t(96 + i)] = uint8_t('0' + i);
  for (int i = 0; i < 26; ++i) m[uint16_t(65 + i)] = uint8_t(letters[layout][i]);
  for (int i = 0; i < 11; ++i) m[punctKeys[i]] = uint8_t(punct[layout][i]);
  return m;
}

}  // namespace

TEST(KeyToChar, EveryKeyOfEveryLayoutGivesItsUnshiftedCharacterAndNothingElse) {
  const std::string all = AllBytes();
  for (uint8_t layout = 0; layout < 3; ++layout) {
    auto expected = Expected(layout);
    // One space, 20 digit keys, 26 letters and 11 punctuation keys make 58; fewer would mean that
    // two groups share a key code and one overwrote the other.
    EXPECT_EQ(expected.size(), 58u);
    // The counter is wider than the key: a uint16_t would wrap to 0 after 65535 and the loop would
    // never end.
    for (uint32_t key = 0; key < 65536; ++key) {
      char ch = '#';
      bool ok = KeyToChar(uint16_t(key), layout, ch, all);
      auto it = expected.find(uint16_t(key));
      if (it == expected.end()) {
        EXPECT_FALSE(ok) << "layout " << int(layout) << " key " << key;
        EXPECT_EQ(ch, '#');
      } else {
        // The result needs its own check, since key 220 of layout 2 really gives '#', the same
        // value that ch starts with.
        EXPECT_TRUE(ok) << "layout " << int(layout) << " key " << key;
        EXPECT_EQ(uint8_t(ch), it->second) << "layout " << int(layout) << " key " << key;
      }
    }
  }
}

TEST(KeyToChar, FontFilterAndUnknownLayoutLeaveTheCharacterAlone) {
  struct Case {
    uint16_t key;
    uint8_t layout;
    std::string allowed;
    bool ok;
    char ch;
  } cases[] = {
      {81, klRussian, "\xE9", true, '\xE9'},            // й with a font that has it
      {81, klRussian, "abcdefghijklmnopqrstuvwxyz", false, '#'},  // a Latin-only font refuses it
      {89, klEnglish, "yz", true, 'y'},
      {89, klGerman, "yz", true, 'z'},
      {50, klEnglish, "2@\"", true, '2'},  // never the shifted character
      {65, klEnglish, "A", false, '#'},      // letters come out small
      {97, klGerman, "1", true, '1'},
      {65, 3, AllBytes(), false, '#'},
  };
  for (const Case& c : cases) {
    char ch = '#';
    EXPECT_EQ(KeyToChar(c.key, c.layout, ch, c.allowed), c.ok) << c.key << "/" << int(c.layout);
    EXPECT_EQ(ch, c.ch) << c.key << "/" << int(c.layout);
  }
}
