// The animated menu background: the sea floor, its fish and the flickering light on the sand.
#include <cmath>
#include <string>

#include "tools/datagen/Canvas.h"
#include "tools/datagen/Parts.h"

namespace datagen {

namespace {

// One fish facing right in a 64 x 32 frame; phase 0..1 bends the tail.
void Fish(cairo_t* cr, double x, double y, int kind, double phase) {
  static const uint32_t body[6] = {0xF08020, 0x3070E0, 0xE0C020, 0x20B0A0, 0xD04060, 0x9060E0};
  uint32_t col = body[kind % 6];
  double wag = std::sin(phase * 2 * M_PI) * 5;
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // tail
  cairo_move_to(cr, 18, 16);
  cairo_line_to(cr, 4, 6 + wag);
  cairo_line_to(cr, 6, 16 + wag * 0.3);
  cairo_line_to(cr, 4, 26 + wag);
  cairo_close_path(cr);
  SetRgb(cr, Darken(col, 0.2));
  cairo_fill(cr);
  // body
  cairo_save(cr);
  cairo_translate(cr, 36, 16);
  cairo_scale(cr, 1.0, kind % 2 ? 0.62 : 0.48);
  cairo_arc(cr, 0, 0, 20, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 4, 0, 28);
  cairo_pattern_add_color_stop_rgb(g, 0, ((Lighten(col, 0.4) >> 16) & 255) / 255.0,
                                   ((Lighten(col, 0.4) >> 8) & 255) / 255.0, (Lighten(col, 0.4) & 255) / 255.0);
  cairo_pattern_add_color_stop_rgb(g, 1, ((Darken(col, 0.4) >> 16) & 255) / 255.0,
                                   ((Darken(col, 0.4) >> 8) & 255) / 255.0, (Darken(col, 0.4) & 255) / 255.0);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // stripes and fin
  for (int i = 0; i < 2; ++i) {
    cairo_move_to(cr, 28 + i * 9, 7);
    cairo_curve_to(cr, 30 + i * 9, 12, 30 + i * 9, 20, 28 + i * 9, 25);
  }
  cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_move_to(cr, 32, 8);
  cairo_line_to(cr, 40, 2 + wag * 0.2);
  cairo_line_to(cr, 44, 8);
  SetRgb(cr, Darken(col, 0.1));
  cairo_fill(cr);
  // eye
  cairo_arc(cr, 49, 14, 2.6, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  cairo_arc(cr, 49.6, 14, 1.3, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_fill(cr);
  cairo_restore(cr);
}

// Frame i at x = (i div 8) * 64, y = (i mod 8) * 32; cells 0..15 kind 2s, cells 16..31 kind 2s + 1.
Image FishSheet(int sheet) {
  Canvas c(256, 256);
  for (int cell = 0; cell < 32; ++cell) {
    int kind = sheet * 2 + cell / 16;
    double phase = (cell % 16) / 16.0;
    Fish(c.cr(), (cell / 8) * 64, (cell % 8) * 32, kind, phase);
  }
  return c.ToImage();
}

// Sixteen 64 x 64 frames of light ripples on sand, row by row.
Image SandLight() {
  Image img(256, 256);
  for (int f = 0; f < 16; ++f) {
    double t = f / 16.0 * 2 * M_PI;
    int ox = (f % 4) * 64, oy = (f / 4) * 64;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        double u = x / 64.0 * 2 * M_PI, v = y / 64.0 * 2 * M_PI;
        double w = std::sin(u * 2 + std::sin(v + t) * 1.5 + t) + std::sin(v * 2 + std::cos(u - t) * 1.5 - t);
        double a = std::pow(std::max(0.0, w * 0.5), 3) * 0.55;
        // fade at the frame edges so the tiles blend
        double ex = std::min(x, 63 - x) / 10.0, ey = std::min(y, 63 - y) / 10.0;
        a *= std::min(1.0, ex) * std::min(1.0, ey);
        img.at(ox + x, oy + y) = (uint32_t(std::lround(std::min(1.0, a) * 255)) << 24) | 0xFFF8D0;
      }
  }
  return img;
}

}  // namespace

bool WriteMenuBack(const std::string& root) {
  bool ok = true;
  for (int s = 0; s < 3; ++s)
    ok = PutTga(root, "Textures/MenuBack/Fishes" + std::to_string(s + 1) + ".tga", FishSheet(s)) && ok;
  ok = PutTga(root, "Textures/MenuBack/SandLight.tga", SandLight()) && ok;
  return ok;
}

}  // namespace datagen
