// Full-screen pictures: the country maps and board backgrounds, logo, menu sea floor, story pages,
// instructions and high scores.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/datagen/Artefacts.h"
#include "tools/datagen/Campaign.h"
#include "tools/datagen/Canvas.h"
#include "tools/datagen/Parts.h"
#include "tools/datagen/Sprites.h"

namespace datagen {

namespace {

// Paints the large pictures of the data set and writes them as TGA files: WriteScenes calls one
// function per picture, takes the finished Image back and hands it to PutTga. Terrain and
// parchment are first computed pixel by pixel from value noise, then pasted on a Canvas for the
// cairo drawing; the other pictures start on the Canvas. Scatter comes from HashF over fixed
// numbers, not from a running generator, so the drawing order does not shift it. The sand helpers
// serve both the menu's back and the tiger column, whose sand must join.
double ValueNoise(double x, double y, uint32_t seed) {
  // floor, not a plain cast, keeps fx and fy within 0 to 1 for negative coordinates too.
  int xi = int(std::floor(x)), yi = int(std::floor(y));
  double fx = x - xi, fy = y - yi;
  // Neighbouring cells hash the same corner to the same value, which is what makes them join
  // without a seam. The casts to unsigned let the products wrap.
  auto h = [&](int a, int b) { return HashF(uint32_t(a) * 73856093u ^ uint32_t(b) * 19349663u ^ seed * 83492791u); };
  // Smoothstep: its slope is 0 at both ends, so the cell grid does not show as creases. 0.25
  // becomes 0.0625 * 2.5 = 0.156.
  auto s = [](double t) { return t * t * (3 - 2 * t); };
  double a = h(xi, yi), b = h(xi + 1, yi), c = h(xi, yi + 1), d = h(xi + 1, yi + 1);
  double u = s(fx), v = s(fy);
  // Bilinear blend in expanded form: u = v = 0 leaves a, u = v = 1 leaves d.
  return a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v;
}

// Adds four octaves, each at twice the frequency and half the weight of the one before, with a
// seed of its own. The weights 0.5 + 0.25 + 0.125 + 0.0625 add up to 0.9375, so the division
// brings the sum back to the range of a single ValueNoise.
double Fbm(double x, double y, uint32_t seed) {
  double sum = 0, amp = 0.5, f = 1;
  for (int o = 0; o < 4; ++o, amp *= 0.5, f *= 2) sum += ValueNoise(x * f, y * f, seed + uint32_t(o)) * amp;
  return sum / 0.9375;
}

// Colours of one country as 0xRRGGBB without alpha. Map and board background share land and high,
// so a change here shows in both.
struct Theme {
  uint32_t sea, land, high, sky;
};
// Indexed by country number, the same index that WriteScenes uses for kPlanCountryNames and
// kStoryNames; the orders have to agree.
const Theme kThemes[kCountryCount] = {
    {0x2A70B8, 0xB8B070, 0x7A8A40, 0x8CC8F0}, {0x3A7AA0, 0xD8BC78, 0xA88A48, 0xF0D8A0},
    {0x2A6A9A, 0xE0C078, 0xB89048, 0xF8E0A8}, {0x286890, 0xD8B468, 0x987838, 0xF0D090},
    {0x2A68A8, 0x88A858, 0x587838, 0xA8D0F0}, {0x2A78A8, 0xD0A868, 0x906838, 0xF0C898},
    {0x305878, 0x6A8A68, 0x8A9290, 0xB8C8D8}, {0x1A3A70, 0x5A8A70, 0x3A5A48, 0x6088B8},
};

// Distance from a point to a segment: t is the projection on the line, clamped to the two ends.
// For (5, 3) and the segment (0, 0) to (10, 0), t = 50 / 100 = 0.5 and the distance is 3. A
// segment of zero length takes t = 0 and measures to its first end instead of dividing by zero.
double SegDist(double px, double py, double ax, double ay, double bx, double by) {
  double dx = bx - ax, dy = by - ay, l = dx * dx + dy * dy;
  double t = l > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / l, 0.0, 1.0) : 0;
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// The theme colours have a zero top byte, which would be fully transparent in the picture.
uint32_t Pack(uint32_t rgb) { return 0xFF000000u | rgb; }

// Terrain first, as pixels; then road, towns with names, compass rose and the border tint on top.
// The land is shaped around the road, so moving a town also moves the coast.
Image MapPicture(int c) {
  const Theme& th = kThemes[c];
  const auto& towns = Towns(c);
  Image img(kMapWidth, kMapHeight);
  for (int y = 0; y < kMapHeight; ++y)
    for (int x = 0; x < kMapWidth; ++x) {
      double d = 1e9;
      // Distance to the line through the towns. Writing i + 1 < size() avoids the unsigned wrap of
      // size() - 1 when there are no towns; d then stays at 1e9 and the noise alone makes the
      // land.
      for (size_t i = 0; i + 1 < towns.size(); ++i)
        d = std::min(d, SegDist(x, y, towns[i].x, towns[i].y, towns[i + 1].x, towns[i + 1].y));
      // A single town has no segment, so the land gathers around the point itself.
      if (towns.size() == 1) d = std::hypot(x - towns[0].x, y - towns[0].y);
      double n = Fbm(x / 90.0, y / 90.0, uint32_t(c) * 17 + 3);
      // The road lifts the ground by up to 0.6, fading to nothing 170 pixels away. On the road
      // itself that already exceeds the 0.53 where the beach ends, as long as the noise is not
      // negative, so towns do not end up in the sea. Farther than 170 pixels off, land needs n of
      // at least 0.5 / 0.7 = 0.71.
      double land = n * 0.7 + std::max(0.0, 1 - d / 170) * 0.6;
      uint32_t col;
      if (land < 0.5) {
        // 0 at the shore, and the darkest sea from land = 0.167 downwards, where the min below
        // caps it.
        double depth = (0.5 - land) * 3;
        col = Mix(Lighten(th.sea, 0.25), Darken(th.sea, 0.35), std::min(1.0, depth));
        // waves
        if (std::sin(x * 0.08 + y * 0.03 + n * 20) > 0.96) col = Lighten(col, 0.25);
      } else if (land < 0.53) {
        // A narrow beach between 0.50 and 0.53 that fades from sand to the land colour; 0.515 is
        // an even mix.
        col = Mix(0xF0E0B0, th.land, (land - 0.5) / 0.03);
      } else {
        // Starts at 0 where the beach ends and reaches the full high colour at about land = 0.98.
        double hgt = std::min(1.0, (land - 0.53) * 2.2);
        col = Mix(th.land, th.high, hgt);
        // Relief shading: compares the noise two pixels down and to the right with the noise here.
        // Ground that rises that way is darkened, ground that falls is lightened. The scale and
        // seed must equal those of n above, or the difference is no longer a slope.
        double shade = (Fbm((x + 2) / 90.0, (y + 2) / 90.0, uint32_t(c) * 17 + 3) - n) * 6;
        col = shade > 0 ? Darken(col, std::min(0.3, shade)) : Lighten(col, std::min(0.2, -shade));
      }
      img.at(x, y) = Pack(col);
    }
  // Done before the paste, so that the grain stays out of the road and the lettering.
  NoiseFill(img, uint32_t(c) + 40, 5);
  Canvas cv(kMapWidth, kMapHeight);
  cv.Paste(img, 0, 0);
  cairo_t* cr = cv.cr();
  // the road through the towns
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (size_t i = 0; i + 1 < towns.size(); ++i) {
    // Both control points sit 14 pixels above the middle of the leg, which bows the road upwards
    // by 0.75 * 14 = 10.5 pixels halfway along.
    double mx = (towns[i].x + towns[i + 1].x) / 2.0, my = (towns[i].y + towns[i + 1].y) / 2.0 - 14;
    cairo_move_to(cr, towns[i].x, towns[i].y);
    cairo_curve_to(cr, mx, my, mx, my, towns[i + 1].x, towns[i + 1].y);
  }
  // The round caps add half the line width at each end, so 6 on and 5 off show as about 9 on and 2
  // off.
  double dash[2] = {6, 5};
  cairo_set_dash(cr, dash, 2, 0);
  SetRgb(cr, 0x5A3010, 0.85);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  // Back to solid lines; the dash would otherwise carry over to the halos of the names.
  cairo_set_dash(cr, nullptr, 0, 0);
  for (size_t i = 0; i < towns.size(); ++i) {
    const Town& t = towns[i];
    cairo_arc(cr, t.x, t.y, 11, 0, 2 * M_PI);
    SetRgb(cr, 0x3A2008, 0.35);
    cairo_fill(cr);
    double w = TextWidth(cr, t.name, Face::SerifBold, 12);
    // Keeps the name 4 pixels inside the map's sides. std::clamp needs its lower bound not above
    // the upper one, so a name may be at most kMapWidth - 8 wide.
    double tx = std::clamp(t.x - w / 2, 4.0, kMapWidth - 4 - w);
    // cairo_text_path takes the context's current font; face and size must match those measured
    // above for the centring to hold.
    SelectFace(cr, Face::SerifBold, 12);
    // names alternate below and above their towns so that neighbours do not collide
    cairo_move_to(cr, tx, i % 2 ? t.y - 16 : t.y + 26);
    cairo_text_path(cr, t.name.c_str());
    SetRgb(cr, 0xFFF4D8, 0.9);
    cairo_set_line_width(cr, 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);  // a mitred halo spikes out at the serifs' tips
    // The halo is stroked first and the path kept, so that the fill then covers the inner half of
    // the stroke and the letters keep their full shape.
    cairo_stroke_preserve(cr);
    SetRgb(cr, 0x3A2008);
    cairo_fill(cr);
  }
  // compass rose, below the 7 rows that the map screen's top border covers
  StarPath(cr, kMapWidth - 46, 56, 26, 6, 4, -M_PI / 2);
  SetRgb(cr, 0x5A3010, 0.8);
  cairo_fill(cr);
  CaptionText(cr, "N", kMapWidth - 46, 20, Face::SerifBold, 13, 0x5A3010, 0x5A3010, 0xFFF4D8, 1.5);
  // aged border
  cairo_rectangle(cr, 0, 0, kMapWidth, kMapHeight);
  // No tint within 250 pixels of the centre, then growing evenly to 0.45 at 480.
  cairo_pattern_t* g = cairo_pattern_create_radial(kMapWidth / 2.0, kMapHeight / 2.0, 250, kMapWidth / 2.0,
                                                   kMapHeight / 2.0, 480);
  cairo_pattern_add_color_stop_rgba(g, 0, 0.3, 0.2, 0.05, 0);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.3, 0.2, 0.05, 0.45);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  // The context holds its own reference to the pattern from cairo_set_source, so this gives up
  // just the one from the create call.
  cairo_pattern_destroy(g);
  return cv.ToImage();
}

// Behind the board: the country's sky and land with a pattern of its own, darkened so that chips stand out.
Image CountryBackground(int c) {
  // The horizon is fixed at rows 200 to 214: the sky ends at 200 and the silhouettes stand on 214.
  // These numbers have to move together.
  const Theme& th = kThemes[c];
  Image img(506, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 506; ++x) {
      double n = Fbm(x / 70.0, y / 70.0, uint32_t(c) * 29 + 5);
      // The sky pales towards the horizon, reaching its lightest at row 200; below that the noise
      // mixes the two land colours.
      uint32_t col = y < 200 ? Mix(th.sky, Lighten(th.sky, 0.4), y / 200.0) : Mix(th.land, th.high, n);
      // Fourteen rows of haze. It starts from the same pale sky that the gradient above ends with,
      // so no step shows at row 200, and reaches the land colour at 214.
      if (y >= 200 && y < 214) col = Mix(Lighten(th.sky, 0.4), th.land, (y - 200) / 14.0);
      // The same noise also varies the darkening between 0.35 and 0.45, which gives the plain sky
      // some texture.
      img.at(x, y) = Pack(Darken(col, 0.35 + 0.1 * n));
    }
  Canvas cv(506, 600);
  cv.Paste(img, 0, 0);
  cairo_t* cr = cv.cr();
  // silhouettes on the horizon
  SetRgb(cr, Darken(th.high, 0.55), 0.8);
  for (int i = 0; i < 7; ++i) {
    // Seven shapes 75 pixels apart with a hashed shift. The country number is part of the hash
    // input, so the skylines differ in spacing and height as well as in shape.
    double x = 20 + i * 75 + HashF(uint32_t(c * 10 + i)) * 30, h = 30 + HashF(uint32_t(c * 10 + i + 5)) * 50;
    switch (c) {
      case 0:
      case 4:  // columns
        cairo_rectangle(cr, x, 214 - h, 12, h);
        cairo_rectangle(cr, x - 4, 214 - h - 6, 20, 6);
        break;
      case 1:  // ziggurats
        // Three steps of equal height, each 20 pixels narrower than the one below: widths 60, 40
        // and 20 around the same centre.
        for (int s = 0; s < 3; ++s) cairo_rectangle(cr, x - 30 + s * 10, 214 - (s + 1) * h / 3, 60 - s * 20, h / 3);
        break;
      case 2:
      case 3:  // pyramids
        cairo_move_to(cr, x - h, 214);
        cairo_line_to(cr, x, 214 - h);
        cairo_line_to(cr, x + h, 214);
        cairo_close_path(cr);
        break;
      case 5:  // palms
        cairo_rectangle(cr, x, 214 - h, 4, h);
        // Angles run clockwise here because y points down, so pi to 2 pi is the upper half of the
        // circle.
        cairo_arc(cr, x + 2, 214 - h, 14, M_PI, 2 * M_PI);
        break;
      default:  // pines
        cairo_move_to(cr, x - 14, 214);
        cairo_line_to(cr, x, 214 - h);
        cairo_line_to(cr, x + 14, 214);
        cairo_close_path(cr);
        break;
    }
    // One fill per silhouette: the parts of one shape blend as a single area, while neighbours
    // that overlap, such as wide pyramids, show darker where they cross.
    cairo_fill(cr);
  }
  return cv.ToImage();
}

// Darkens towards the edges and so has to come after the rest of the picture. At 800 x 600 the
// middle is clear up to radius 210 and full strength would come at 560; the corners, at 500, get
// about 0.83 of it.
void Vignette(cairo_t* cr, int w, int h, double strength) {
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_pattern_t* g = cairo_pattern_create_radial(w / 2.0, h / 2.0, h * 0.35, w / 2.0, h / 2.0, w * 0.7);
  cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, strength);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

// Paints the whole canvas, so it must be the first layer. The shafts have fixed positions that
// span a picture 800 pixels wide.
void SeaGradient(cairo_t* cr, int w, int h) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.10, 0.45, 0.65);
  cairo_pattern_add_color_stop_rgb(g, 0.6, 0.04, 0.22, 0.40);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.02, 0.10, 0.22);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  // light shafts
  for (int i = 0; i < 6; ++i) {
    double x = 60 + i * 140;
    cairo_move_to(cr, x, 0);
    cairo_line_to(cr, x + 60, 0);
    cairo_line_to(cr, x + 160, h);
    cairo_line_to(cr, x + 40, h);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 0.7, 0.9, 1, 0.05);
    cairo_fill(cr);
  }
  (void)w;
}

// The sea floor's edge: a line through points 20 px apart.
double SandPoint(int x, double top) { return top + std::sin(x * 0.013) * 14 + std::sin(x * 0.041) * 5; }
// Height of the sand at a given x, read off the straight pieces that Sand draws and not off the
// sines themselves. At x = 690 it is the mean of the points at 680 and 700. Both functions must
// keep the step of 20, or the tiger's sand leaves the edge of the back picture.
double SandEdge(double x, double top) {
  const int x0 = int(std::floor(x / 20)) * 20;
  const double a = SandPoint(x0, top), b = SandPoint(x0 + 20, top);
  return a + (b - a) * (x - x0) / 20;
}

// Makes the sand gradient the current source. It is tied to the coordinate system in force at this
// call, so a caller that translates has to do so first. The gradient starts 20 pixels above top
// because the crests can rise 14 + 5 = 19 above it.
void SandSource(cairo_t* cr, double top, double bottom) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, top - 20, 0, bottom);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.78, 0.68, 0.45);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.45, 0.36, 0.22);
  cairo_set_source(cr, g);
  cairo_pattern_destroy(g);
}

// Fills from the wavy edge down to h. The width should be a multiple of 20, as 800 is: then the
// last point falls exactly on the right side.
void Sand(cairo_t* cr, int w, int h, double top) {
  cairo_move_to(cr, 0, top);
  for (int x = 0; x <= w; x += 20) cairo_line_to(cr, x, SandPoint(x, top));
  cairo_line_to(cr, w, h);
  cairo_line_to(cr, 0, h);
  cairo_close_path(cr);
  SandSource(cr, top, h);
  cairo_fill(cr);
}

// Three stems, 8 pixels apart, growing up from base to height h. The control points swing 20
// pixels left and then right, which gives the S bend. One stroke covers the three, so crossings do
// not look denser at 0.85 opacity.
void Seaweed(cairo_t* cr, double x, double base, double h, uint32_t col) {
  for (int k = 0; k < 3; ++k) {
    cairo_move_to(cr, x + k * 8, base);
    cairo_curve_to(cr, x + k * 8 - 20, base - h * 0.3, x + k * 8 + 20, base - h * 0.6, x + k * 8 - 5, base - h);
  }
  SetRgb(cr, col, 0.85);
  cairo_set_line_width(cr, 6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

// Painted from back to front: water, rocks, sand, weed. TigerPicture is laid over this picture and
// repeats its sand, so changes to the sand here need the same change there.
Image MenuBackPicture() {
  Canvas cv(800, 600);
  cairo_t* cr = cv.cr();
  SeaGradient(cr, 800, 600);
  // rocks far away
  for (int i = 0; i < 9; ++i) {
    double x = i * 100 + HashF(uint32_t(i)) * 40, r = 50 + HashF(uint32_t(i + 9)) * 40;
    cairo_arc(cr, x, 520, r, M_PI, 2 * M_PI);
    SetRgb(cr, 0x14344A, 0.8);
    cairo_fill(cr);
  }
  // The 520 is the same height as kSandTop, and 600 the same gradient end that TigerPicture passes
  // to SandSource.
  Sand(cr, 800, 600, 520);
  // The stems start at 540, below the nominal sand line, and come after the sand so that their
  // feet stand in front of it.
  for (int i = 0; i < 12; ++i) Seaweed(cr, 20 + i * 68 + HashF(uint32_t(i + 3)) * 20, 540, 60 + HashF(uint32_t(i)) * 80,
                                      i % 2 ? 0x2A7A3A : 0x3A8A2A);
  Image img = cv.ToImage();
  NoiseFill(img, 77, 3);
  return img;
}

// Where the menu lays the tiger picture, and the sea floor's top there (as the menu's back has it).
constexpr int kTigerX = 667, kTigerY = 273;
constexpr double kSandTop = 520;

// A sunken gilded tiger head on a fluted stone column that stands in the sea floor, half buried:
// the sand in front of its foot continues the back picture's sand.
Image TigerPicture() {
  // Drawn from the bottom layer up: shaft, foot, capital, growth, head, and last the sand that
  // buries the foot. The nominal sand line at 520 is row 520 - 273 = 247 of this canvas.
  Canvas cv(112, 272);
  cairo_t* cr = cv.cr();
  // stone lit from the upper left, cool under water
  auto stone = [&](double x0, double x1) {
    // Fills and outlines the current path, with the light falling off from 30% of the way between
    // x0 and x1. The fill preserves the path for the outline; the stroke then clears it for the
    // next part.
    cairo_pattern_t* g = cairo_pattern_create_linear(x0, 0, x1, 0);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.29, 0.35, 0.39);
    cairo_pattern_add_color_stop_rgb(g, 0.3, 0.55, 0.61, 0.65);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.18, 0.23, 0.27);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    SetRgb(cr, 0x1A2228, 0.8);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  };
  // the shaft with its flutes, the foot, the capital
  cairo_rectangle(cr, 32.5, 116.5, 47, 130);
  // The shaft comes before the foot and the capital, which cover its two ends. The half-pixel
  // coordinates put the 1 pixel outline on whole pixels instead of smearing it over two.
  stone(32, 80);
  // Five grooves at x = 40.5 to 72.5; their lower ends disappear under the foot.
  for (int k = 1; k < 6; ++k) {
    cairo_move_to(cr, 32.5 + k * 8, 124);
    cairo_line_to(cr, 32.5 + k * 8, 238);
  }
  SetRgb(cr, 0x1A2228, 0.35);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  cairo_move_to(cr, 62, 150);
  cairo_line_to(cr, 58, 162);
  cairo_line_to(cr, 63, 171);
  cairo_line_to(cr, 59, 186);
  SetRgb(cr, 0x10161A, 0.6);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  RoundRect(cr, 24.5, 230.5, 63, 14, 2);
  stone(24, 88);
  RoundRect(cr, 18.5, 242.5, 75, 30, 2);
  stone(18, 94);
  RoundRect(cr, 26.5, 112.5, 59, 9, 2);
  stone(26, 86);
  RoundRect(cr, 16.5, 102.5, 79, 12, 3);
  stone(16, 96);
  // moss on the ledges and barnacles on the shaft
  auto blob = [&](double x, double y, double rx, double ry) {
    // The scaling applies just while the ellipse is added. cairo_restore resets the matrix but
    // keeps the path, so several blobs collect and are filled together by the caller. The new
    // sub-path prevents a line from the previous blob.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
  };
  blob(30, 103, 9, 3);
  blob(84, 104, 7, 2.5);
  blob(40, 231, 10, 3);
  blob(72, 232, 6, 2.5);
  blob(35, 180, 3, 5);
  SetRgb(cr, 0x3A7A3A, 0.75);
  cairo_fill(cr);
  for (int i = 0; i < 9; ++i) {
    // With HashF between 0 and 1 the radius is 1 to 2 and the centres fall in x 36 to 76, y 130 to
    // 226: on the shaft and above the foot.
    const double r = 1 + HashF(uint32_t(i + 800));
    blob(36 + HashF(uint32_t(i + 600)) * 40, 130 + HashF(uint32_t(i + 700)) * 96, r, r);
  }
  SetRgb(cr, 0xB8C4C8, 0.7);
  cairo_fill(cr);

  // the head
  for (int s = -1; s <= 1; s += 2) {
    // The pairs of the face mirror around x = 56, the middle of the canvas, with s as the side.
    // Without a new sub-path the second ear would be joined to the first by a line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 56 + s * 34, 24, 12, 0, 2 * M_PI);
  }
  SetRgb(cr, 0xC88830);
  cairo_fill(cr);
  for (int s = -1; s <= 1; s += 2) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, 56 + s * 34, 25, 6, 0, 2 * M_PI);
  }
  SetRgb(cr, 0x6A3A10);
  cairo_fill(cr);
  cairo_arc(cr, 56, 64, 46, 0, 2 * M_PI);
  RadialSrc(cr, 56, 64, 50, 0xE0A040, 0x7A4810);
  cairo_fill(cr);
  cairo_save(cr);
  // The unit circle becomes an ellipse of 24 by 17 for the muzzle; restoring before the fill
  // leaves later drawing unscaled.
  cairo_translate(cr, 56, 86);
  cairo_scale(cr, 24, 17);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  SetRgb(cr, 0xF2D49A, 0.9);
  cairo_fill(cr);
  // stripes: three on each cheek, three on the brow, inside the head's outline
  cairo_save(cr);
  // The clip is one pixel smaller than the head, so the round ends of the thick stripes cannot
  // stick out past it. The restore after the stroke lifts the clip again.
  cairo_arc(cr, 56, 64, 45, 0, 2 * M_PI);
  cairo_clip(cr);
  for (int s = -1; s <= 1; s += 2)
    for (int k = 0; k < 3; ++k) {
      cairo_move_to(cr, 56 + s * (45 - k * 2), 44 + k * 14);
      cairo_line_to(cr, 56 + s * (27 + k * 2), 49 + k * 14);
    }
  for (int k = -1; k <= 1; ++k) {
    cairo_move_to(cr, 56 + k * 9, 21 + std::abs(k) * 3);
    cairo_line_to(cr, 56 + k * 6, 35);
  }
  SetRgb(cr, 0x201008);
  cairo_set_line_width(cr, 4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  cairo_restore(cr);
  for (int s = -1; s <= 1; s += 2) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, 56 + s * 16, 54, 6, 0, 2 * M_PI);
  }
  SetRgb(cr, 0x40E060);
  cairo_fill(cr);
  for (int s = -1; s <= 1; s += 2) {
    cairo_save(cr);
    cairo_translate(cr, 56 + s * 16, 54);
    cairo_scale(cr, 1.6, 4.5);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
  }
  SetRgb(cr, 0x102010);
  cairo_fill(cr);
  cairo_move_to(cr, 49, 72);
  cairo_line_to(cr, 63, 72);
  cairo_line_to(cr, 56, 80);
  cairo_close_path(cr);
  SetRgb(cr, 0x5A2A1A);
  cairo_fill(cr);
  // the open mouth and its fangs
  cairo_arc(cr, 56, 90, 14, 0, M_PI);
  cairo_close_path(cr);
  SetRgb(cr, 0x200808);
  cairo_fill(cr);
  for (int s = -1; s <= 1; s += 2) {
    // The fangs hang from y = 90, the straight upper edge of the mouth, and stay inside its half
    // circle of radius 14.
    cairo_move_to(cr, 56 + s * 10, 90);
    cairo_line_to(cr, 56 + s * 6, 90);
    cairo_line_to(cr, 56 + s * 8, 96);
    cairo_close_path(cr);
  }
  SetRgb(cr, 0xF8F0E0);
  cairo_fill(cr);

  // the sea floor over the foot, heaped a little against it; the heap ends short of the seaweed
  // to the right of the column, whose stems the back draws over its sand
  cairo_save(cr);
  // Shifts the origin so that drawing uses the menu's screen coordinates. SandEdge and SandSource
  // then see the same x and y as in the back picture, which is what makes edge and colours
  // continue across the border.
  cairo_translate(cr, -kTigerX, -kTigerY);
  // Screen x 680 to 766, which is 13 to 99 on this canvas.
  const int heapL = kTigerX + 13, heapR = kTigerX + 99;
  cairo_move_to(cr, heapL, kTigerY + 272);
  for (int x = heapL; x <= heapR; ++x) {
    // u runs from -1 to 1 across the heap. The squared factor makes height and slope both 0 at the
    // ends, so the heap runs smoothly into the flat sand: 6 pixels extra at x = 723, none at 680
    // and 766.
    const double u = (x - (heapL + heapR) / 2.0) / ((heapR - heapL) / 2.0);
    cairo_line_to(cr, x, SandEdge(x, kSandTop) - 6 * (1 - u * u) * (1 - u * u));
  }
  cairo_line_to(cr, heapR, kTigerY + 272);
  cairo_close_path(cr);
  // Called with the shift active and with the same top and bottom as the back's sand; otherwise
  // the two gradients would differ at the seam.
  SandSource(cr, kSandTop, 600);
  cairo_fill(cr);
  cairo_restore(cr);
  Image img = cv.ToImage();
  // The same grain strength as in MenuBackPicture, so that the sand matches in texture too.
  NoiseFill(img, 78, 3);
  return img;
}

// A sunken ship's wheel.
Image WheelPicture() {
  Canvas cv(128, 128);
  cairo_t* cr = cv.cr();
  for (int i = 0; i < 8; ++i) {
    // Eight spokes 45 degrees apart, turned by 0.2 radians so that none stands upright or level.
    double a = 2 * M_PI * i / 8 + 0.2;
    cairo_move_to(cr, 64, 64);
    cairo_line_to(cr, 64 + std::cos(a) * 60, 64 + std::sin(a) * 60);
  }
  SetRgb(cr, 0x6A4020);
  cairo_set_line_width(cr, 7);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  // The rim is stroked in the spokes' colour, which is still set. The hub comes last and hides
  // where the spokes meet.
  cairo_arc(cr, 64, 64, 44, 0, 2 * M_PI);
  cairo_set_line_width(cr, 9);
  cairo_stroke(cr);
  cairo_arc(cr, 64, 64, 12, 0, 2 * M_PI);
  SetRgb(cr, 0xC89040);
  cairo_fill(cr);
  return cv.ToImage();
}

// Medallions that slide into the bottom corners of the menu for a while.
Image MenuLogo(int side) {
  Canvas cv(128, 128);
  cairo_t* cr = cv.cr();
  cairo_arc(cr, 64, 64, 60, 0, 2 * M_PI);
  RadialSrc(cr, 64, 64, 60, 0xFFF0B0, 0xA87418);
  FillStroke(cr, 0x5A3A08, 3);
  cairo_arc(cr, 64, 64, 48, 0, 2 * M_PI);
  // Side 0 is one medallion and any other value the second; they differ in field colour, gem and
  // word and share the rest.
  SetRgb(cr, side ? 0x1A3A6A : 0x4A1A2A);
  cairo_fill(cr);
  if (side == 0) {
    DrawGem(cr, 3, 64, 56, 22, 0);
    CaptionText(cr, "GEMS", 64, 96, Face::SerifBold, 14, 0xFFF4C0, 0xE0B040, 0x201000, 1);
  } else {
    DrawGem(cr, 7, 64, 56, 22, 0);
    CaptionText(cr, "QUEST", 64, 96, Face::SerifBold, 14, 0xFFF4C0, 0xE0B040, 0x201000, 1);
  }
  return cv.ToImage();
}

Image LogoPicture() {
  Canvas cv(800, 600);
  cairo_t* cr = cv.cr();
  cairo_pattern_t* g = cairo_pattern_create_radial(400, 300, 40, 400, 300, 520);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.16, 0.22, 0.44);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.02, 0.03, 0.08);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  // a ring of gems around the title
  for (int i = 0; i < 24; ++i) {
    // Gems every 15 degrees on an ellipse of 350 by 240. Kinds 1 to 12 go round twice, so gems
    // facing each other across the title are of the same kind.
    double a = 2 * M_PI * i / 24;
    DrawGem(cr, i % 12 + 1, 400 + std::cos(a) * 350, 300 + std::sin(a) * 240, 18, 0);
  }
  CaptionText(cr, "KORVELIN", 400, 285, Face::SerifBold, 80, 0xFFF4C0, 0xD89020, 0x2A1400, 4);
  CaptionText(cr, "Gems of the Ancient Lands", 400, 370, Face::SerifItalic, 30, 0xE8F0FF, 0xA8B8E0, 0x0A0C18, 2);
  return cv.ToImage();
}

// The noise has a fixed seed and depends on x and y alone, so a piece copied from the panel fits
// back over the same place without a seam.
Image ParchmentPanel(int w, int h, bool frame) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double n = Fbm(x / 60.0, y / 60.0, 901);
      img.at(x, y) = Pack(Mix(0x2A2418, 0x403626, n));
    }
  Canvas cv(w, h);
  cv.Paste(img, 0, 0);
  if (frame) {
    cairo_t* cr = cv.cr();
    RoundRect(cr, 8, 8, w - 16, h - 16, 16);
    SetRgb(cr, 0xD8B050);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    RoundRect(cr, 16, 16, w - 32, h - 32, 12);
    SetRgb(cr, 0xD8B050, 0.5);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  }
  return cv.ToImage();
}

Image HiScoresPanel() {
  Image base = ParchmentPanel(800, 600, true);
  Canvas cv(800, 600);
  cv.Paste(base, 0, 0);
  cairo_t* cr = cv.cr();
  // header band and ten rows: tops 135 + 35.6 (i - 1); each band centred on its line of text
  RoundRect(cr, 36, 84, 728, 32, 8);
  SetRgb(cr, 0x5A4010, 0.8);
  cairo_fill(cr);
  for (int i = 0; i < 10; ++i) {
    // Rounds the text's top to a whole pixel, then starts the band 4 above it. Row 1: 170.6
    // becomes 171, the band starts at 167. Row 9: 455.4 becomes 455, and the band covers 451 to
    // 479.
    double top = std::nearbyint(135 + 35.6 * i) - 4;
    RoundRect(cr, 36, top, 728, 28, 6);
    SetRgb(cr, i % 2 ? 0x1A160E : 0x221C12, 0.85);
    cairo_fill(cr);
  }
  // the column rules end with the last row, above the Ok button
  for (int x : {110, 282, 457, 630}) {
    // From 88 down to 484, 5 pixels past the last band.
    cairo_rectangle(cr, x, 88, 1.5, 396);
    SetRgb(cr, 0xD8B050, 0.35);
    cairo_fill(cr);
  }
  return cv.ToImage();
}

Image HistoryBack() {
  Canvas cv(800, 600);
  cairo_t* cr = cv.cr();
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 800, 600);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.12, 0.10, 0.16);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.05, 0.04, 0.08);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  for (int i = 0; i < 80; ++i) {
    // The offsets 200 and 400 are larger than the 80 stars, so x, y and size draw on separate hash
    // inputs.
    StarPath(cr, HashF(uint32_t(i)) * 800, HashF(uint32_t(i + 200)) * 600, 2 + HashF(uint32_t(i + 400)) * 2, 0.6, 4, 0);
    cairo_set_source_rgba(cr, 1, 0.95, 0.8, 0.4);
    cairo_fill(cr);
  }
  RoundRect(cr, 10, 10, 780, 580, 18);
  SetRgb(cr, 0xD8B050, 0.8);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  return cv.ToImage();
}

// Shared by SmallScene, ScaledOnBackdrop and HistoryBorder, so the border keeps fitting when the
// size changes.
constexpr int kSmallW = 300, kSmallH = 200;

Image HistoryBorder() {
  Canvas cv(kSmallW + 8, kSmallH + 4);
  cairo_t* cr = cv.cr();
  // With the even-odd rule the inner rectangle cuts a hole, leaving a frame 4 pixels wide at the
  // sides and 2 at top and bottom for the picture to show through.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_rectangle(cr, 0, 0, kSmallW + 8, kSmallH + 4);
  cairo_rectangle(cr, 4, 2, kSmallW, kSmallH);
  Grad(cr, 0, 0, 0, kSmallH + 4, 0xFFE8A0, 0xA87820);
  cairo_fill(cr);
  return cv.ToImage();
}

// Small story pictures: a scene drawn in a 300 x 200 frame.
Image SmallScene(const std::string& kind) {
  // Chosen by name: "Sun" and "Lion" have scenes of their own, and any other name gets the horse
  // without an error.
  Canvas cv(kSmallW, kSmallH);
  cairo_t* cr = cv.cr();
  Grad(cr, 0, 0, 0, kSmallH, 0xF8C870, 0xD86830);
  cairo_paint(cr);
  if (kind == "Sun") {
    cairo_arc(cr, 150, 110, 50, 0, 2 * M_PI);
    RadialSrc(cr, 150, 110, 50, 0xFFFFE0, 0xFFA020);
    cairo_fill(cr);
    for (int i = 0; i < 16; ++i) {
      double a = 2 * M_PI * i / 16;
      // Sixteen rays from radius 60 to 90, which leaves a gap of 10 around the disc of radius 50.
      cairo_move_to(cr, 150 + std::cos(a) * 60, 110 + std::sin(a) * 60);
      cairo_line_to(cr, 150 + std::cos(a) * 90, 110 + std::sin(a) * 90);
    }
    SetRgb(cr, 0xFFF0A0);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
  } else {
    Grad(cr, 0, 140, 0, 200, 0xC89850, 0x7A5020);
    cairo_rectangle(cr, 0, 150, kSmallW, 50);
    cairo_fill(cr);
    cairo_save(cr);
    if (kind == "Lion") {
      cairo_translate(cr, 40, -30);
      cairo_scale(cr, 0.9, 0.9);
      DrawLion(cr);
    } else {
      // a horse rearing on the plain, in silhouette
      cairo_translate(cr, 150, 150);
      // The origin now lies on the top of the ground strip at (150, 150), so y = 0 is ground level
      // and negative y is up. The highest point, -136, lands on row 14.
      cairo_new_path(cr);
      cairo_move_to(cr, -70, 0);
      cairo_line_to(cr, -62, -38);
      cairo_curve_to(cr, -70, -50, -84, -46, -96, -30);
      cairo_curve_to(cr, -84, -56, -66, -62, -56, -58);
      cairo_curve_to(cr, -30, -72, 10, -72, 30, -66);
      cairo_curve_to(cr, 44, -90, 52, -112, 64, -124);
      cairo_line_to(cr, 70, -136);
      cairo_line_to(cr, 74, -126);
      cairo_curve_to(cr, 90, -118, 104, -104, 106, -96);
      cairo_line_to(cr, 98, -90);
      cairo_curve_to(cr, 88, -96, 80, -98, 74, -96);
      cairo_curve_to(cr, 70, -82, 60, -66, 46, -50);
      cairo_line_to(cr, 60, -30);
      cairo_line_to(cr, 70, -40);
      cairo_line_to(cr, 76, -34);
      cairo_line_to(cr, 60, -18);
      cairo_line_to(cr, 36, -40);
      cairo_curve_to(cr, 20, -36, 0, -34, -20, -36);
      cairo_line_to(cr, -30, 0);
      cairo_line_to(cr, -40, 0);
      cairo_line_to(cr, -36, -36);
      cairo_line_to(cr, -50, -34);
      cairo_line_to(cr, -60, 0);
      cairo_close_path(cr);
      SetRgb(cr, 0x2A1808);
      cairo_fill(cr);
    }
    cairo_restore(cr);
  }
  return cv.ToImage();
}

// Fits a picture of another size into the small story frame, centred on a gradient, with its
// proportions kept.
Image ScaledOnBackdrop(const Image& src, uint32_t top, uint32_t bottom) {
  Canvas cv(kSmallW, kSmallH);
  cairo_t* cr = cv.cr();
  Grad(cr, 0, 0, 0, kSmallH, top, bottom);
  cairo_paint(cr);
  // The tighter side decides, with 10 pixels left free at each end. A 256 x 256 source gets
  // min(280 / 256, 180 / 256) = 0.70, so it becomes 180 x 180 at (60, 10). Small sources are
  // enlarged.
  double s = std::min(double(kSmallW - 20) / src.w, double(kSmallH - 20) / src.h);
  Canvas tmp(src.w, src.h);
  tmp.Paste(src, 0, 0);
  cairo_save(cr);
  cairo_translate(cr, (kSmallW - src.w * s) / 2, (kSmallH - src.h * s) / 2);
  cairo_scale(cr, s, s);
  // Set after the translate and scale, since a source surface is placed by the matrix in force at
  // this call.
  cairo_set_source_surface(cr, cairo_get_target(tmp.cr()), 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  return cv.ToImage();
}

// Kind 0 is the sun, 1 the wave, and any other value the sunken city. WriteScenes ties these
// numbers to the file names.
Image LargeScene(int kind) {
  Canvas cv(800, 600);
  cairo_t* cr = cv.cr();
  if (kind == 0) {  // the sun over the sea
    Grad(cr, 0, 0, 0, 400, 0xF8B050, 0xF8E0A0);
    cairo_paint(cr);
    cairo_arc(cr, 400, 300, 120, 0, 2 * M_PI);
    RadialSrc(cr, 400, 300, 120, 0xFFFFF0, 0xFFB030);
    cairo_fill(cr);
    // The sea is drawn after the sun and hides its lowest 40 pixels, from the horizon at 380 down
    // to 420.
    cairo_rectangle(cr, 0, 380, 800, 220);
    Grad(cr, 0, 380, 0, 600, 0x3A80B0, 0x103050);
    cairo_fill(cr);
  } else if (kind == 1) {  // the great wave
    Grad(cr, 0, 0, 0, 600, 0x404858, 0x101820);
    cairo_paint(cr);
    cairo_move_to(cr, 0, 600);
    cairo_line_to(cr, 0, 320);
    cairo_curve_to(cr, 200, 260, 380, 60, 560, 120);
    // This piece turns back from x = 560 to 560 by way of the right, which forms the overhanging
    // crest.
    cairo_curve_to(cr, 700, 170, 640, 260, 560, 230);
    cairo_curve_to(cr, 600, 300, 700, 380, 800, 360);
    cairo_line_to(cr, 800, 600);
    cairo_close_path(cr);
    Grad(cr, 0, 100, 0, 600, 0x3A90B8, 0x0A2840);
    cairo_fill(cr);
    for (int i = 0; i < 40; ++i) {
      // Foam scattered around the crest. Each bubble is filled separately, so overlapping ones
      // grow whiter.
      cairo_arc(cr, 420 + HashF(uint32_t(i)) * 200, 100 + HashF(uint32_t(i + 50)) * 120,
                3 + HashF(uint32_t(i + 90)) * 6, 0, 2 * M_PI);
      cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
      cairo_fill(cr);
    }
  } else {  // the sunken city
    SeaGradient(cr, 800, 600);
    Sand(cr, 800, 600, 470);
    for (int i = 0; i < 6; ++i) {
      // Columns stand on y = 480, 10 below the nominal sand line, and vary in height by hash.
      double x = 80 + i * 130, h = 120 + HashF(uint32_t(i)) * 140;
      cairo_rectangle(cr, x, 480 - h, 34, h);
      cairo_rectangle(cr, x - 8, 480 - h - 12, 50, 12);
      SetRgb(cr, 0x8A9AA0, 0.7);
      cairo_fill(cr);
    }
    for (int i = 0; i < 10; ++i) Seaweed(cr, 30 + i * 80, 500, 80 + HashF(uint32_t(i)) * 60, 0x2A7A3A);
  }
  Vignette(cr, 800, 600, 0.5);
  return cv.ToImage();
}

// The bonuses in a row, 38 px apart so that the row ends on page 4 (x 473 to 777, the page ends at 786).
Image HelpBonuses() {
  // Eight cells of 38 make the width of 304. Each icon is centred in its cell, from x = 19 to 19 +
  // 7 * 38 = 285.
  Canvas cv(304, 40);
  for (int k = 1; k <= 8; ++k) DrawBonusIcon(cv.cr(), k, 19 + (k - 1) * 38, 20);
  return cv.ToImage();
}

}  // namespace

// The story pages name their pictures themselves, apart from the catalogue's folder names.
const char* const kStoryNames[kCountryCount] = {"Greece", "Babylon",  "Egypt1",    "Egypt2",
                                                "Rome",   "Carthage", "Korvelin1", "Korvelin2"};

// Writes the pictures one after another and carries on after a failed write, so the others still
// appear; the result is false if one or more failed. Panels, vase and maps are computed once and
// reused where a second picture has to match them.
bool WriteScenes(const std::string& root) {
  bool ok = true;
  // PutTga must stay on the left of &&: with ok first, a single failure would skip the remaining
  // writes.
  auto put = [&](const std::string& rel, const Image& img) { ok = PutTga(root, rel, img) && ok; };
  for (int c = 0; c < kCountryCount; ++c) {
    Image map = MapPicture(c);
    put(std::string("Textures/Maps/") + kPlanCountryNames[c] + ".tga", map);
    put(std::string("Textures/Countries/") + kPlanCountryNames[c] + ".tga", CountryBackground(c));
    // The story page shows the same map scaled down, so it cannot differ from the one on the map
    // screen.
    put(std::string("Textures/History/Map_") + kStoryNames[c] + ".tga", ScaledOnBackdrop(map, 0x302010, 0x100804));
    // Artefact pictures are written for countries 0 to 6; the story name at index 7 gets just its
    // map.
    if (c < 7)
      put(std::string("Textures/History/Art_") + kStoryNames[c] + ".tga",
          ScaledOnBackdrop(ArtefactNorm(c), 0x283858, 0x0C1020));
  }
  put("Textures/MenuBack/Back.tga", MenuBackPicture());
  put("Textures/MenuBack/Tiger.tga", TigerPicture());
  put("Textures/MenuBack/Wheel.tga", WheelPicture());
  put("Textures/MenuBack/Logo1.tga", MenuLogo(0));
  put("Textures/MenuBack/Logo2.tga", MenuLogo(1));
  put("Textures/Logo/Logo.tga", LogoPicture());
  {
    // the instructions: the "do not show again" box around the tick at (29, 557) is printed on the
    // panel, and Rect2 is the bare panel at (27, 556), laid over the box when it does not apply: the
    // box's outline stays inside Rect2 (and above the frame line at row 583)
    Image panel = ParchmentPanel(800, 600, true);
    // Copied from the panel before the box is drawn on the other canvas, so laying it back
    // restores the bare parchment pixel for pixel.
    Image rect2(300, 34);
    for (int y = 0; y < rect2.h; ++y)
      for (int x = 0; x < rect2.w; ++x) rect2.at(x, y) = panel.at(27 + x, 556 + y);
    Canvas cv(800, 600);
    cv.Paste(panel, 0, 0);
    // With its 1.5 pixel outline the box covers rows 556.25 to 582.25, within Rect2, which starts
    // at row 556.
    RoundRect(cv.cr(), 28.5, 557, 24.5, 24.5, 4);
    SetRgb(cv.cr(), 0x0A0806);
    FillStroke(cv.cr(), 0xD8B050, 1.5);
    put("Textures/Help_Panel.tga", cv.ToImage());
    put("Textures/Help/Rect2.tga", rect2);
  }
  put("Textures/HiScores_Panel.tga", HiScoresPanel());
  put("Textures/History/Back.tga", HistoryBack());
  put("Textures/History/Border.tga", HistoryBorder());
  for (const char* k : {"Sun", "Lion", "Horse"}) put(std::string("Textures/History/Small_") + k + ".tga", SmallScene(k));
  put("Textures/History/Large_Sun.tga", LargeScene(0));
  put("Textures/History/Large_Tsunami.tga", LargeScene(1));
  put("Textures/History/Large_Underwater.tga", LargeScene(2));
  // the instructions: a black cover for the pages, placed at each page's corner: the smallest
  // page's size, so that it stays on every page (pages 2 and 4 end 4 pixels before the panel's
  // frame); the page pictures
  put("Textures/Help/Rect.tga", Image(376, 223, 0xFF000000u));
  {
    Image vase = ArtefactNorm(0);
    Canvas cv(128, 128);
    // Halves the artefact, so the 128 x 128 canvas shows its upper left 256 x 256 pixels.
    cairo_scale(cv.cr(), 0.5, 0.5);
    Canvas tmp(vase.w, vase.h);
    tmp.Paste(vase, 0, 0);
    cairo_set_source_surface(cv.cr(), cairo_get_target(tmp.cr()), 0, 0);
    cairo_paint(cv.cr());
    put("Textures/Help/Vase.tga", cv.ToImage());
    // one piece of the vase, cut by its mask, in a board cell
    ArtPieces p = CutPieces(0, vase);
    // Looks for the piece whose centre of mass lies nearest to (128, 140) and remembers its number
    // and centre for the cut-out below. Piece numbers in the index run from 1.
    int best = 1;
    double bestD = 1e18, cx = 0, cy = 0;
    for (int i = 1; i <= p.count; ++i) {
      double sx = 0, sy = 0, n = 0;
      for (int y = 0; y < kArtSize; ++y)
        for (int x = 0; x < kArtSize; ++x)
          if (p.index[size_t(y) * kArtSize + size_t(x)] == i) sx += x, sy += y, n += 1;
      // A number without pixels would divide by zero in the mean.
      if (n == 0) continue;
      double d = std::hypot(sx / n - 128, sy / n - 140);
      // The strict comparison keeps the lower number when two pieces are equally near.
      if (d < bestD) bestD = d, best = i, cx = sx / n, cy = sy / n;
    }
    Image slice(40, 40);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        // A 40 x 40 window around the piece's centre; parts of the piece that reach farther are
        // cut off.
        int vx = int(cx) - 20 + x, vy = int(cy) - 20 + y;
        // The window may reach past the artefact's edge, so the range is tested before the index
        // is read. Pixels of other pieces are skipped, which leaves the outline of the chosen one.
        if (vx >= 0 && vy >= 0 && vx < kArtSize && vy < kArtSize && p.index[size_t(vy) * kArtSize + size_t(vx)] == best)
          slice.at(x, y) = vase.at(vx, vy);
      }
    put("Textures/Help/Slice.tga", slice);
  }
  put("Textures/Help/Bonuses.tga", HelpBonuses());
  return ok;
}

}  // namespace datagen
