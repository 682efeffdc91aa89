// Texture fonts: the DejaVu faces rasterized with FreeType into a glyph table (".itf") and its TGA picture.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/uTexLabels.h"
#include "tools/datagen/Canvas.h"
#include "tools/datagen/Datagen.h"
#include "tools/datagen/Parts.h"

namespace datagen {

namespace {

struct FontSpec {
  const char* name;
  Face face;
  int px;
  uint32_t top, bottom, outline;
  int outlineW;  // pixels; 0 = none
};

// Sizes and colours follow the fonts' names and the places that use them. A line is the face's
// height and 2 * (outline + 1) pixels: the Welcome line sits in the 19-px row above the player's
// name, and the player list's names in the 19 px above the next slot's highlight, so both are
// drawn at 12 px, whose line is 19 px high.
const FontSpec kFonts[] = {
    {"WhiteCourier11", Face::Mono, 11, 0xFFFFFF, 0xFFFFFF, 0, 0},
    {"BlackCourier11", Face::Mono, 11, 0x000000, 0x000000, 0, 0},
    {"MenuTitle", Face::SerifBold, 28, 0xFFF4C0, 0xE0A030, 0x2A1800, 2},
    {"MenuStdButtons", Face::SansBold, 17, 0xF6F0E0, 0xC8B890, 0x141008, 1},
    {"MenuStdActButtons", Face::SansBold, 17, 0xFFFFC8, 0xFFD040, 0x2A1800, 1},
    {"MenuBigButtons", Face::SerifBold, 24, 0xF6F0E0, 0xC8B890, 0x141008, 2},
    {"MenuBigActButtons", Face::SerifBold, 24, 0xFFFFC8, 0xFFD040, 0x2A1800, 2},
    {"PlayerFont_Yellow", Face::SansBold, 12, 0xFFF080, 0xF0B020, 0x201000, 1},
    {"PlayerFont_Gray", Face::SansBold, 12, 0xD8D8D8, 0x989898, 0x101010, 1},
    {"GameScore", Face::SansBold, 26, 0xFFF8C0, 0xF0B030, 0x2A1400, 2},
    {"GameScore_Small", Face::SansBold, 15, 0xFFFFE0, 0xFFD060, 0x2A1400, 1},
    {"Welcome", Face::SerifItalic, 12, 0xFFF4DC, 0xE8D0A0, 0x181008, 1},
    {"PlayerFont2", Face::SerifBold, 22, 0xFFD890, 0xF09030, 0x201000, 1},
    {"History", Face::Serif, 12, 0xFFFAEC, 0xE8DCC0, 0x100C08, 0},
    {"History2", Face::SerifBold, 12, 0xFFF0A0, 0xF0C050, 0x100C08, 0},
    {"GameFont", Face::SerifBold, 17, 0xFFFFFF, 0xFFD050, 0x281400, 2},  // the widest level title fits
    {"InteractiveHelp", Face::Sans, 13, 0xFFFFFF, 0xE0E8F0, 0x101010, 1},
    {"Arts", Face::Serif, 15, 0xF8F0DC, 0xE0D0B0, 0x100C08, 1},
};

// Windows-1252 bytes 0x80..0x9F (0 = unassigned).
const uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t ToUnicode(uint8_t b) {
  if (b >= 0x80 && b < 0xA0) return kCp1252High[b - 0x80];
  return b;
}

// Every printable byte of Windows-1252: the blank, "?", digits, punctuation and the letters of the texts.
std::string Charset() {
  std::string s;
  for (int b = 0x20; b <= 0xFF; ++b) {
    if (b == 0x7F || (b >= 0x80 && b < 0xA0 && !kCp1252High[b - 0x80]) || b == 0xA0 || b == 0xAD) continue;
    s += char(b);
  }
  return s;
}

struct Glyph {
  int w = 0, h = 0, yOffset = 0;
  std::vector<uint8_t> cov;  // coverage w x h
  int x = 0, y = 0;
};

int Pow2(int v) {
  int p = 1;
  while (p < v) p *= 2;
  return p;
}

}  // namespace

bool WriteFonts(const std::string& root) {
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) return false;
  const std::string charset = Charset();
  bool ok = true;
  for (const FontSpec& f : kFonts) {
    FT_Face face;
    if (FT_New_Face(lib, FacePath(f.face).c_str(), 0, &face)) {
      ok = false;
      continue;
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(f.px));
    const int pad = f.outlineW + 1;
    const int asc = int(face->size->metrics.ascender >> 6);
    const int desc = int(-face->size->metrics.descender >> 6);
    const int lineHeight = asc + desc + 2 * pad;
    std::vector<Glyph> glyphs;
    for (char ch : charset) {
      Glyph g;
      FT_Load_Char(face, ToUnicode(uint8_t(ch)), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL);
      FT_GlyphSlot s = face->glyph;
      int adv = int((s->advance.x + 32) >> 6);
      g.w = adv + 2 * pad;
      int rows = int(s->bitmap.rows), cols = int(s->bitmap.width);
      if (rows == 0 || cols == 0) {
        g.h = 1;
        g.yOffset = 0;
        g.cov.assign(size_t(g.w), 0);
      } else {
        g.h = rows + 2 * pad;
        g.yOffset = pad + asc - s->bitmap_top - pad;
        g.cov.assign(size_t(g.w) * size_t(g.h), 0);
        for (int y = 0; y < rows; ++y)
          for (int x = 0; x < cols; ++x) {
            int cx = pad + s->bitmap_left + x, cy = pad + y;
            if (cx < 0 || cx >= g.w) continue;
            g.cov[size_t(cy) * size_t(g.w) + size_t(cx)] = s->bitmap.buffer[y * s->bitmap.pitch + x];
          }
      }
      glyphs.push_back(std::move(g));
    }
    FT_Done_Face(face);
    // shelf packing, one transparent pixel between glyphs
    long area = 0;
    for (const Glyph& g : glyphs) area += long(g.w + 1) * (g.h + 1);
    int width = std::max(128, Pow2(int(std::sqrt(double(area) * 1.25))));
    int x = 0, y = 0, shelf = 0;
    for (Glyph& g : glyphs) {
      if (x + g.w > width) {
        x = 0;
        y += shelf + 1;
        shelf = 0;
      }
      g.x = x;
      g.y = y;
      x += g.w + 1;
      shelf = std::max(shelf, g.h);
    }
    int height = Pow2(y + shelf);
    Image img(width, height);
    for (const Glyph& g : glyphs) {
      for (int yy = 0; yy < g.h; ++yy)
        for (int xx = 0; xx < g.w; ++xx) {
          double c = g.cov[size_t(yy) * size_t(g.w) + size_t(xx)] / 255.0;
          double o = 0;
          if (f.outlineW > 0)
            for (int dy = -f.outlineW; dy <= f.outlineW; ++dy)
              for (int dx = -f.outlineW; dx <= f.outlineW; ++dx) {
                if (dx * dx + dy * dy > f.outlineW * f.outlineW + 1) continue;
                int sx = xx + dx, sy = yy + dy;
                if (sx < 0 || sy < 0 || sx >= g.w || sy >= g.h) continue;
                o = std::max(o, g.cov[size_t(sy) * size_t(g.w) + size_t(sx)] / 255.0);
              }
          // the fill runs from the top colour at the line's top to the bottom colour at the baseline
          double t = std::clamp(double(g.yOffset + yy) / std::max(1, asc + pad), 0.0, 1.0);
          uint32_t fill = Mix(f.top, f.bottom, t);
          double a = c + o * (1 - c);
          uint32_t rgb = 0;
          if (a > 0) {
            auto ch = [&](int sh) {
              double v = (((fill >> sh) & 255) * c + ((f.outline >> sh) & 255) * o * (1 - c)) / a;
              return uint32_t(std::lround(v)) << sh;
            };
            rgb = ch(16) | ch(8) | ch(0);
          }
          img.at(g.x + xx, g.y + yy) = (uint32_t(std::lround(a * 255)) << 24) | rgb;
        }
    }
    selv::TItfData itf;
    itf.Charset = charset;
    itf.LineHeight = lineHeight;
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const Glyph& g = glyphs[i];
      itf.Glyphs[i] = {g.x, g.y, g.w, g.h, g.yOffset, 0};
    }
    std::string base = std::string("Fonts/") + f.name;
    ok = Put(root, base + ".itf", selv::WriteItf(itf)) && ok;
    ok = PutTga(root, base + ".tga", img) && ok;
  }
  FT_Done_FreeType(lib);
  return ok;
}

}  // namespace datagen
