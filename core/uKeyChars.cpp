/*
 * Turns a key code and a keyboard layout into one character byte, and hands it over only when the
 * caller's list of allowed characters contains it. There is no shift state, so letters come out in
 * lower case.
 */
#include "core/uKeyChars.h"

#include <array>

namespace selv {

namespace {

// Russian letters of keys 65..90 in Windows-1251.
constexpr uint8_t kRussianLetters[26] = {244, 232, 241, 226, 243, 224, 239, 240, 248, 238, 235, 228, 252,
                                         242, 249, 231, 233, 234, 251, 229, 227, 236, 246, 247, 237, 255};

struct TPunct {
  // Chars is indexed by the layout number, so its order must match the kl constants.
  uint16_t Key;
  uint8_t Chars[3];  // English, Russian, German
};
constexpr TPunct kPunct[11] = {
    {186, {59, 230, 246}}, {187, {61, 61, 223}}, {188, {44, 225, 44}}, {189, {45, 45, 223}},
    {190, {46, 254, 46}},  {191, {47, 46, 45}},  {192, {96, 184, 96}}, {219, {91, 245, 252}},
    {220, {92, 92, 35}},   {221, {93, 250, 43}}, {222, {39, 253, 228}},
};

// 0 for a key the layout has no character for.
uint8_t TableChar(uint16_t key, uint8_t layout) {
  if (key == 32) return 32;
  if (key >= 48 && key <= 57) return static_cast<uint8_t>(key);
  // Number pad digits: key 101 gives 53, the character '5'.
  if (key >= 96 && key <= 105) return static_cast<uint8_t>(key - 48);
  if (key >= 65 && key <= 90) {
    if (layout == klRussian) return kRussianLetters[key - 65];
    // The German layout swaps Y and Z.
    if (layout == klGerman && key == 89) return 'z';
    if (layout == klGerman && key == 90) return 'y';
    // Upper to lower case in ASCII: 65 becomes 97, 'a'.
    return static_cast<uint8_t>(key + 32);
  }
  for (const TPunct& p : kPunct)
    if (p.Key == key) return p.Chars[layout];
  return 0;
}

}  // namespace

bool KeyToChar(uint16_t key, uint8_t layout, char& ch, const std::string& allowed) {
  // Guards the index into Chars, so it must stay ahead of TableChar.
  if (layout > klGerman) return false;
  uint8_t c = TableChar(key, layout);
  if (c == 0) return false;
  // An empty list refuses every key. On each false return ch keeps its old value.
  if (allowed.find(static_cast<char>(c)) == std::string::npos) return false;
  ch = static_cast<char>(c);
  return true;
}

}  // namespace selv
