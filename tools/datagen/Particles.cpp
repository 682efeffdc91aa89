// Particle sprites, their rectangle list and the emitter descriptions.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/datagen/Canvas.h"
#include "tools/datagen/Datagen.h"
#include "tools/datagen/Parts.h"
#include "tools/datagen/Sprites.h"

namespace datagen {

namespace {

// Sprite indices into Particles.uv.
enum Sprite { spGlow, spSpark, spBubble, spSmoke, spDot, spFlame, spShard, spCoin, spRing, spStar, spTwinkle };

// The top left corner and the size in sheet pixels; UvList turns this into two corners.
struct Rect {
  int x, y, w, h;
};
// 32-px sprites on the first rows, a 64-px twinkle below.
const Rect kSprites[] = {{0, 0, 32, 32},  {32, 0, 32, 32},  {64, 0, 32, 32},  {96, 0, 32, 32},
                         {128, 0, 16, 16}, {160, 0, 32, 32}, {192, 0, 16, 16}, {224, 0, 32, 32},
                         {0, 32, 32, 32},  {32, 32, 32, 32}, {64, 32, 64, 64}};

// Fills a rectangle by calling f at pixel centres, with both axes scaled to -1..1 and v growing
// downwards. In a 32-pixel sprite u runs from -0.96875 to 0.96875, so the shape stays centred. The
// parameter is a plain function pointer, so the lambdas passed in cannot capture anything.
void Radial(Image& img, const Rect& r, double (*f)(double, double)) {
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      double u = (x + 0.5) / r.w * 2 - 1, v = (y + 0.5) / r.h * 2 - 1;
      // The formulas may leave 0..1 and rely on this clamp: near the middle of the spark the core
      // and rays add up to about 2.2.
      double a = std::clamp(f(u, v), 0.0, 1.0);
      // The shape lives in alpha alone; the colour is white even where alpha is 0, so filtering at
      // the edges brings in no dark fringe.
      img.at(r.x + x, r.y + y) = (uint32_t(std::lround(a * 255)) << 24) | 0xFFFFFF;
    }
}

Image ParticleSheet() {
  Image img(256, 256);
  Radial(img, kSprites[spGlow], [](double u, double v) {
    double d = std::hypot(u, v);
    // The test also guards the power: corner pixels lie at about d = 1.37, where 1 - d is negative
    // and a fractional exponent would give NaN.
    return d >= 1 ? 0.0 : std::pow(1 - d, 1.6);
  });
  Radial(img, kSprites[spSpark], [](double u, double v) {
    double d = std::hypot(u, v);
    // Two crossed streaks: each falls to about a third 1/12 away from its axis, some 1.3 pixels
    // here, and fades linearly towards its ends.
    double rays = std::exp(-std::fabs(u) * 12) * (1 - std::fabs(v)) + std::exp(-std::fabs(v) * 12) * (1 - std::fabs(u));
    return (d >= 1 ? 0.0 : std::pow(1 - d, 3)) + rays;
  });
  Radial(img, kSprites[spBubble], [](double u, double v) {
    double d = std::hypot(u, v);
    if (d >= 0.95) return 0.0;
    // The rim is a bell curve around radius 0.82, about 13 pixels from the centre.
    double rim = std::exp(-std::pow((d - 0.82) / 0.09, 2));
    // A small highlight up and to the left, since negative v is the upper half.
    double hl = std::exp(-(std::pow(u + 0.35, 2) + std::pow(v + 0.35, 2)) / 0.02);
    return 0.15 + rim * 0.8 + hl;
  });
  Radial(img, kSprites[spSmoke], [](double u, double v) {
    double d = std::hypot(u, v);
    // The ripple keeps n between 0.5 and 1, so it mottles the smoke without making holes in it.
    double n = 0.75 + 0.25 * std::sin(u * 7 + std::cos(v * 5) * 2) * std::cos(v * 6);
    return d >= 1 ? 0.0 : (1 - d) * (1 - d) * n * 0.8;
  });
  Radial(img, kSprites[spDot], [](double u, double v) {
    double d = std::hypot(u, v);
    return d >= 1 ? 0.0 : 1 - d * d;
  });
  Radial(img, kSprites[spFlame], [](double u, double v) {
    // teardrop pointing up
    double w = 0.55 + 0.45 * (v + 1) / 2;
    // w grows from 0.55 at the top to 1 at the bottom, which narrows the upper part. The centre
    // sits at v = 0.2 and the tip ends near v = -0.91.
    double d = std::hypot(u / w, (v - 0.2) * 0.9);
    return d >= 1 ? 0.0 : std::pow(1 - d, 1.2);
  });
  // The apex is at v = -0.8 and the half-width grows to 0.88 at v = 0.8. Alpha is either 0 or 1,
  // so the edges are hard.
  Radial(img, kSprites[spShard], [](double u, double v) {
    // a small triangle
    return (v > -0.8 && std::fabs(u) < (v + 0.8) * 0.55 && v < 0.8) ? 1.0 : 0.0;
  });
  Radial(img, kSprites[spRing], [](double u, double v) {
    double d = std::hypot(u, v);
    // No cut-off is needed: at the middle of a side the curve has already dropped to about 2 of
    // 255.
    return std::exp(-std::pow((d - 0.7) / 0.12, 2));
  });
  Radial(img, kSprites[spStar], [](double u, double v) {
    double a = std::atan2(v, u), d = std::hypot(u, v);
    // The outline swings between radius 0.15 and 0.95 five times a turn; the quarter-turn phase
    // puts one point straight up.
    double edge = 0.55 + 0.4 * std::cos(a * 5 + M_PI / 2);
    // Outside the outline alpha falls to 0 over 1/8 of a unit, which is 2 pixels.
    return d < edge ? 1.0 : std::max(0.0, 1 - (d - edge) * 8);
  });
  Radial(img, kSprites[spTwinkle], [](double u, double v) {
    double d = std::hypot(u, v);
    double rays = std::exp(-std::fabs(u) * 20) * (1 - std::fabs(v)) + std::exp(-std::fabs(v) * 20) * (1 - std::fabs(u));
    // Beyond the unit circle 1 - d makes this term negative; the clamp in Radial turns a negative
    // sum into 0.
    double diag = std::exp(-std::fabs(u - v) * 14) * (1 - d) * 0.6 + std::exp(-std::fabs(u + v) * 14) * (1 - d) * 0.6;
    return (d >= 1 ? 0.0 : std::pow(1 - d, 4)) + rays + diag;
  });
  // the coin keeps its own colours
  Canvas c(32, 32);
  DrawCoin(c.cr(), 16, 16, 13);
  Image coin = c.ToImage();
  // Copies the whole cell, alpha included, so the fixed 32 has to match the coin's size in
  // kSprites.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) img.at(kSprites[spCoin].x + x, kSprites[spCoin].y + y) = coin.at(x, y);
  return img;
}

// A sprite's line position is its index, so the enum, kSprites and this list must keep one order.
// The second corner is exclusive: the twinkle becomes "64 32 128 96".
std::string UvList() {
  std::string s = "; particle sprites: x1 y1 x2 y2 in pixels of the 256-pixel sheet\r\n";
  for (const Rect& r : kSprites) {
    char line[64];
    std::snprintf(line, sizeof line, "%d %d %d %d\r\n", r.x, r.y, r.x + r.w, r.y + r.h);
    s += line;
  }
  return s;
}

// The table below fills this by position, so a field added or moved here means changing every row.
struct Emitter {
  const char* name;
  const char* comment;
  int queue, blend;
  double bornRadius, startSpeed;
  int lifeTime;
  // Zero in the burst rows. In the continuous rows count stays above this rate times lifeTime: for
  // @Fire 2.0 * 30 = 60 against 70.
  double partsPerStep;
  int count;
  // Two pairs of strength and angle, the angle in radians: 1.570796 is a quarter turn, 4.712389
  // three quarters.
  double windS, windA, gravS, gravA;
  int uv;
  // Four AARRGGBB values, copied to the file as they stand; the last has alpha 00 in every row, so
  // particles end invisible.
  const char* colors;
  double size0, size1;
  // When false the range is still written, as 0 0 in the present rows.
  bool axisRotate;
  double axis0, axis1;
};

// Burst emitters use Queue 3; continuous ones Queue 0 (new on top) or 2.
const Emitter kEmitters[] = {
    {"@ArtMagic", "the artefact assembles: a wide burst of golden twinkles", 3, 1, 0.05, 0.006, 150, 0, 300, 0, 0,
     0.00002, 1.570796, spTwinkle, "FFFFF0A0 FFFFD040 C0FF9020 00FF6000", 0.7, 0.2, true, 0, 6.28},
    {"@Bubbles1", "rising bubbles of the sea floor, left", 0, 0, 0.02, 0.0004, 300, 0.15, 80, 0.0028, 1.570796, 0, 0,
     spBubble, "00FFFFFF C0E0F0FF A0C0E0FF 00A0C0FF", 0.18, 0.3, false, 0, 0},
    {"@Bubbles2", "rising bubbles of the sea floor, small", 0, 0, 0.02, 0.0003, 260, 0.1, 60, 0.0032, 1.570796, 0, 0,
     spBubble, "00FFFFFF B0E0F0FF 90C0E0FF 00A0C0FF", 0.1, 0.18, false, 0, 0},
    {"@Bubbles3", "bubbles rising by the tiger", 0, 0, 0.02, 0.0003, 200, 0.08, 40, 0.002, 1.570796, 0, 0, spBubble,
     "00FFFFFF C0E0F0FF A0C0E0FF 00A0C0FF", 0.12, 0.22, false, 0, 0},
    {"@Bubbles5", "a puff of bubbles at the mouse", 3, 0, 0.03, 0.004, 90, 0, 25, 0.001, 1.570796, 0, 0, spBubble,
     "FFFFFFFF E0F0FFFF A0D0F0C0 00A0D0FF", 0.15, 0.25, false, 0, 0},
    {"@Expl_Paint", "the magic lamp repaints chips", 3, 1, 0.05, 0.01, 60, 0, 120, 0, 0, 0.0001, 4.712389, spStar,
     "FFFFFFFF FFC080FF C08040FF 004020FF", 0.35, 0.05, true, 0, 9.42},
    {"@Expl_Sap", "the sap clears a chip", 3, 0, 0.04, 0.008, 50, 0, 60, 0, 0, 0.0002, 4.712389, spSmoke,
     "E0E0D0B0 C0A08070 80604040 00403020", 0.4, 0.9, true, 0, 1.5},
    {"@Fire", "trail of a flying art piece or coin", 0, 1, 0.02, 0.0006, 30, 2.0, 70, 0, 0, 0, 0, spGlow,
     "FFFFF0B0 FFFFB040 C0FF6010 00800000", 0.35, 0.05, false, 0, 0},
    {"@Fire2", "trail of a flying multiplier", 0, 1, 0.02, 0.0006, 30, 2.0, 70, 0, 0, 0, 0, spGlow,
     "FFC0E0FF FF80A0FF C04060FF 00200040", 0.35, 0.05, false, 0, 0},
    {"@Fire3", "trail of the angry chip", 0, 1, 0.025, 0.001, 36, 2.5, 100, 0, 0, 0.00005, 1.570796, spFlame,
     "FFFFE080 FFFF6020 C0C02010 00400000", 0.45, 0.1, false, 0, 0},
    {"@Fire4", "trail of a flying tool", 0, 1, 0.02, 0.0006, 30, 2.0, 70, 0, 0, 0, 0, spSpark,
     "FFE0FFE0 FF80FF80 C040C040 00004000", 0.35, 0.05, true, 0, 3.14},
    {"@LitExpl", "shards of a broken lock", 3, 0, 0.03, 0.012, 45, 0, 24, 0, 0, 0.0004, 4.712389, spShard,
     "FFE0E4EC FFB0B4BC C0808488 00505458", 0.22, 0.15, true, 0, 12.5},
    {"@LitExpl2", "the sweep over the board", 0, 1, 0.04, 0.002, 40, 3.0, 150, 0, 0, 0, 0, spSpark,
     "FFFFFFFF FFC0E0FF 80A0C0FF 004080FF", 0.3, 0.05, true, 0, 3.14},
    {"@LittleExplosion_In", "a chip vanishes", 3, 1, 0.02, 0.006, 30, 0, 16, 0, 0, 0, 0, spGlow,
     "FFFFFFFF FFFFF0C0 80FFE080 00FFC040", 0.5, 0.1, false, 0, 0},
    {"@LittleExplosion_Yellow", "burst of a yellow chip", 3, 1, 0.03, 0.009, 40, 0, 28, 0, 0, 0.0002, 4.712389,
     spSpark, "FFFFFFA0 FFFFE030 C0E0B010 00805000", 0.3, 0.05, true, 0, 6.28},
    {"@LittleExplosion_Green", "burst of a green chip", 3, 1, 0.03, 0.009, 40, 0, 28, 0, 0, 0.0002, 4.712389,
     spSpark, "FFC0FFC0 FF40E060 C020A030 00005010", 0.3, 0.05, true, 0, 6.28},
    {"@LittleExplosion_Red", "burst of a red chip", 3, 1, 0.03, 0.009, 40, 0, 28, 0, 0, 0.0002, 4.712389, spSpark,
     "FFFFC0C0 FFFF3030 C0C01010 00600000", 0.3, 0.05, true, 0, 6.28},
    {"@LittleExplosion_White", "burst of a white chip", 3, 1, 0.03, 0.009, 40, 0, 28, 0, 0, 0.0002, 4.712389,
     spSpark, "FFFFFFFF FFE8F0FF C0B0C0D0 00607080", 0.3, 0.05, true, 0, 6.28},
    {"@LittleExplosion_Purple", "burst of a purple chip", 3, 1, 0.03, 0.009, 40, 0, 28, 0, 0, 0.0002, 4.712389,
     spSpark, "FFF0C0FF FFB040F0 C07020B0 00300060", 0.3, 0.05, true, 0, 6.28},
    {"@LittleExplosion_Blue", "burst of a blue chip", 3, 1, 0.03, 0.009, 40, 0, 28, 0, 0, 0.0002, 4.712389,
     spSpark, "FFC0D8FF FF3070FF C01040C0 00002060", 0.3, 0.05, true, 0, 6.28},
    {"@LittleExplosion_Brown", "burst of a brown chip", 3, 0, 0.03, 0.009, 40, 0, 28, 0, 0, 0.0002, 4.712389,
     spShard, "FFE0B080 FFA06030 C0704010 00402000", 0.25, 0.1, true, 0, 9.42},
    {"@LittleExplosion_Turq", "burst of a turquoise chip", 3, 1, 0.03, 0.009, 40, 0, 28, 0, 0, 0.0002, 4.712389,
     spSpark, "FFC0FFF8 FF20E0D0 C010A098 00005048", 0.3, 0.05, true, 0, 6.28},
    {"@LittleExplosion_Black", "burst of a black chip", 3, 0, 0.03, 0.009, 40, 0, 28, 0, 0, 0.0002, 4.712389,
     spSmoke, "E0606070 C0404050 80303038 00101018", 0.35, 0.6, true, 0, 3.14},
    {"@MoneyExpl", "coins fly out", 3, 0, 0.03, 0.012, 55, 0, 18, 0, 0, 0.0004, 4.712389, spCoin,
     "FFFFFFFF FFFFFFFF FFFFFFFF 00FFFFFF", 0.3, 0.22, true, 0, 6.28},
    {"@TimeOff", "a multiplier runs out", 3, 1, 0.03, 0.006, 45, 0, 40, 0, 0, 0, 0, spRing,
     "FFFFFFFF FFA0C0FF 8060A0FF 00204080", 0.2, 0.7, false, 0, 0},
};

std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.6g", v);
  return b;
}

// Builds one emitter's text, a keyword and its values per line with CRLF ends. The settings that
// no table row varies, such as the centre rotation, are written as constants.
std::string Prt(const Emitter& e) {
  std::string s;
  auto line = [&](const std::string& l) { s += l + "\r\n"; };
  line(std::string("; ") + e.comment);
  line("Queue " + std::to_string(e.queue));
  line("Blend " + std::to_string(e.blend));
  line("BornRadius " + Num(e.bornRadius));
  line("StartSpeed " + Num(e.startSpeed));
  line("LifeTime " + std::to_string(e.lifeTime));
  line("PartsPerStep " + Num(e.partsPerStep));
  line("Count " + std::to_string(e.count));
  line("Wind " + Num(e.windS) + " " + Num(e.windA));
  line("Grav " + Num(e.gravS) + " " + Num(e.gravA));
  line("UVIndex " + std::to_string(e.uv));
  line(std::string("Colors ") + e.colors);
  line("Size " + Num(e.size0) + " " + Num(e.size1) + " 0");
  line(std::string("EnableAxisRotate ") + (e.axisRotate ? "true" : "false"));
  line("AxisRotate " + Num(e.axis0) + " " + Num(e.axis1) + " 0");
  line("EnableCenterRotate false");
  line("CenterRotate 0 0 0 0 0");
  return s;
}

}  // namespace

bool WriteParticles(const std::string& root) {
  bool ok = PutTga(root, "Textures/Particles.tga", ParticleSheet());
  ok = Put(root, "Textures/Particles.uv", UvList()) && ok;
  // The name goes into the path unchanged, "@" included, as in "Particles/@Fire.prt"; two rows
  // with the same name would overwrite each other.
  for (const Emitter& e : kEmitters) ok = Put(root, std::string("Particles/") + e.name + ".prt", Prt(e)) && ok;
  return ok;
}

}  // namespace datagen
