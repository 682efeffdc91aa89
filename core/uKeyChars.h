#pragma once
#include <cstdint>
#include <string>

// Typed characters from virtual-key codes: one fixed table per language, keyed by the codes the
// US layout gives each physical key, giving the unshifted character of the language's own layout
// in its code page (1252 for English and German, 1251 for Russian).
namespace selv {

enum TKeyLayout : uint8_t { klEnglish = 0, klRussian = 1, klGerman = 2 };

// True when the layout has a character for the key and allowed holds it; only then is ch written.
bool KeyToChar(uint16_t key, uint8_t layout, char& ch, const std::string& allowed);

}  // namespace selv
