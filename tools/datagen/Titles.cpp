// The level titles of the game screen's intro, measured with the generated GameFont: every one
// must fit between the left panel and the right edge of the 800-pixel layout.
#include <cctype>
#include <cstdio>
#include <string>

#include "render/uTexLabels.h"
#include "tools/datagen/Campaign.h"
#include "tools/datagen/Parts.h"

namespace datagen {

namespace {

// The intro's label is centred at x 545, the left panel ends at x 298.
constexpr int kTitleCentreX = 545, kPanelRight = 298, kLayoutWidth = 800;

// The English names the game shows for the plan's countries (the catalogue's folder names differ
// for the two halves of Egypt and of Korvelin).
const char* const kShownCountryNames[kCountryCount] = {"Greece", "Babylon", "Egypt",    "Egypt",
                                                       "Rome",   "Carthage", "Korvelin", "Korvelin"};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The label's width in pixels: the glyph boxes side by side (letter spacing 0), rounded up to an
// even count as the label does; -1 when the font lacks a character.
int TitleWidth(const selv::TItfData& font, const std::string& text) {
  int w = 0;
  for (char ch : text) {
    const size_t i = font.Charset.find(ch);
    if (i == std::string::npos) return -1;
    w += font.Glyphs[i].W;
  }
  return w + (w & 1);
}

}  // namespace

bool CheckLevelTitles(const std::string& root) {
  std::FILE* f = std::fopen((root + "/Fonts/GameFont.itf").c_str(), "rb");
  std::string bytes;
  if (f) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    std::fclose(f);
  }
  selv::TItfData font;
  if (!selv::ParseItf(bytes, font)) {
    std::fprintf(stderr, "datagen: no GameFont to measure the level titles with\n");
    return false;
  }
  bool ok = true;
  for (int c = 0; c < kCountryCount; ++c)
    for (const Town& t : Towns(c)) {
      const std::string title = Upper(kShownCountryNames[c]) + ", " + Upper(t.name);
      const int w = TitleWidth(font, title);
      const int left = kTitleCentreX - w / 2, right = kTitleCentreX + w / 2;
      if (w < 0 || left < kPanelRight || right > kLayoutWidth) {
        std::fprintf(stderr, "datagen: the level title \"%s\" (%d px) does not fit between x %d and %d\n",
                     title.c_str(), w, kPanelRight, kLayoutWidth);
        ok = false;
      }
    }
  return ok;
}

}  // namespace datagen
