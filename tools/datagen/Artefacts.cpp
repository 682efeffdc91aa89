// One artefact per country, cut into pieces: Norm, Split, Shad, Mask (and Broken for the third country)
// with the piece colour list.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/datagen/Artefacts.h"
#include "tools/datagen/Campaign.h"
#include "tools/datagen/Canvas.h"
#include "tools/datagen/Datagen.h"
#include "tools/datagen/Parts.h"

namespace datagen {

namespace {

// The drawings use plain numbers laid out around (128, 128), so another kArtSize would not scale
// them. The loops over pixels do follow it.
constexpr int S = kArtSize;

// Greece: a black-figure amphora.
void Amphora(cairo_t* cr) {
  // The outline is needed twice, first to paint the vase and then as a clip, so it is built by a
  // lambda.
  auto body = [&]() {
    cairo_new_path(cr);
    cairo_move_to(cr, 104, 18);
    cairo_line_to(cr, 152, 18);
    cairo_curve_to(cr, 150, 40, 146, 52, 148, 62);
    cairo_curve_to(cr, 200, 80, 214, 140, 196, 182);
    cairo_curve_to(cr, 184, 210, 160, 222, 150, 230);
    cairo_line_to(cr, 160, 244);
    cairo_line_to(cr, 96, 244);
    cairo_line_to(cr, 106, 230);
    cairo_curve_to(cr, 96, 222, 72, 210, 60, 182);
    cairo_curve_to(cr, 42, 140, 56, 80, 108, 62);
    cairo_curve_to(cr, 110, 52, 106, 40, 104, 18);
    cairo_close_path(cr);
  };
  // handles
  cairo_set_line_width(cr, 9);
  // The handles are stroked before the body, whose fill then covers their ends where they run
  // under it.
  SetRgb(cr, 0x1A120C);
  cairo_move_to(cr, 108, 40);
  cairo_curve_to(cr, 70, 36, 66, 70, 84, 82);
  cairo_move_to(cr, 148, 40);
  cairo_curve_to(cr, 186, 36, 190, 70, 172, 82);
  cairo_stroke(cr);
  body();
  Grad(cr, 40, 0, 216, 0, 0xB8582A, 0xE88C4A);
  FillStroke(cr, 0x1A120C, 2.5);
  // The clip holds until the restore at the end, so the bands can be plain rectangles as wide as
  // the picture and still stop at the edge of the vase.
  cairo_save(cr);
  body();
  cairo_clip(cr);
  // black bands and a meander
  SetRgb(cr, 0x1A120C);
  cairo_rectangle(cr, 0, 62, S, 12);
  cairo_rectangle(cr, 0, 188, S, 14);
  cairo_rectangle(cr, 0, 224, S, 30);
  cairo_fill(cr);
  SetRgb(cr, 0xE88C4A);
  cairo_set_line_width(cr, 2);
  // Each pass adds one open hook to the same path, 15 from x = 40 to 208, and a single stroke
  // draws them all. They lie between y = 191 and 199, inside the band from 188 to 202.
  for (int x = 40; x < 220; x += 12) {
    cairo_move_to(cr, x, 199);
    cairo_line_to(cr, x, 191);
    cairo_line_to(cr, x + 8, 191);
    cairo_line_to(cr, x + 8, 196);
    cairo_line_to(cr, x + 4, 196);
  }
  cairo_stroke(cr);
  // two figures and an owl
  SetRgb(cr, 0x1A120C);
  // s mirrors the figure: fx is 92 for -1 and 164 for 1. The arm ends at fx - s * 26, which is 118
  // or 138, so both reach towards the staff at 128.
  for (int s = -1; s <= 1; s += 2) {
    double fx = 128 + s * 36;
    cairo_arc(cr, fx, 98, 8, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_move_to(cr, fx - 9, 108);
    cairo_line_to(cr, fx + 9, 108);
    cairo_line_to(cr, fx + 14, 150);
    cairo_line_to(cr, fx - 14, 150);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_move_to(cr, fx - 6, 150);
    cairo_line_to(cr, fx - 10, 178);
    cairo_move_to(cr, fx + 6, 150);
    cairo_line_to(cr, fx + 10, 178);
    cairo_move_to(cr, fx, 116);
    cairo_line_to(cr, fx - s * 26, 128);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
  }
  cairo_move_to(cr, 128, 84);
  cairo_line_to(cr, 128, 182);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  // shine
  cairo_move_to(cr, 80, 96);
  cairo_curve_to(cr, 70, 130, 74, 160, 86, 180);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
  cairo_set_line_width(cr, 7);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace

// A striding lion, facing right, in a 256-px square.
void DrawLion(cairo_t* cr) {
  // The order is back to front, as each fill covers what lies under it: the body, then the brown
  // disc, then the eye. cairo_arc draws a line from the current point if there is one, so the
  // discs rely on FillStroke leaving the path empty.
  cairo_new_path(cr);
  cairo_move_to(cr, 52, 150);
  cairo_curve_to(cr, 60, 110, 100, 100, 150, 104);
  cairo_curve_to(cr, 170, 88, 200, 92, 206, 118);
  cairo_curve_to(cr, 210, 132, 200, 146, 190, 148);
  cairo_line_to(cr, 196, 192);
  cairo_line_to(cr, 184, 192);
  cairo_line_to(cr, 176, 156);
  cairo_line_to(cr, 150, 158);
  cairo_line_to(cr, 146, 192);
  cairo_line_to(cr, 134, 192);
  cairo_line_to(cr, 128, 160);
  cairo_line_to(cr, 92, 160);
  cairo_line_to(cr, 88, 192);
  cairo_line_to(cr, 76, 192);
  cairo_line_to(cr, 70, 162);
  cairo_curve_to(cr, 56, 170, 40, 160, 30, 132);
  cairo_curve_to(cr, 42, 146, 48, 150, 52, 150);
  cairo_close_path(cr);
  Grad(cr, 0, 90, 0, 192, 0xF8D870, 0xC89030);
  FillStroke(cr, 0x5A3A10, 2);
  cairo_arc(cr, 184, 112, 20, 0, 2 * M_PI);
  SetRgb(cr, 0xA86A20);
  cairo_fill(cr);
  cairo_arc(cr, 194, 110, 2.5, 0, 2 * M_PI);
  SetRgb(cr, 0x201000);
  cairo_fill(cr);
}

namespace {

// Babylon: a glazed brick tile with a striding lion.
void LionTile(cairo_t* cr) {
  RoundRect(cr, 14, 24, 228, 210, 10);
  Grad(cr, 0, 24, 0, 234, 0x2A5AB8, 0x14306A);
  FillStroke(cr, 0xE8C860, 5);
  cairo_save(cr);
  // The outline is laid again for the clip, which keeps the joints, the rosettes and the lion
  // within the tile.
  RoundRect(cr, 14, 24, 228, 210, 10);
  cairo_clip(cr);
  SetRgb(cr, 0x0A1838, 0.5);
  cairo_set_line_width(cr, 1.5);
  for (int y = 24; y < 234; y += 21) {
    cairo_move_to(cr, 14, y);
    cairo_line_to(cr, 242, y);
    // Shifts every other row of bricks by 19, half a brick. The row at y = 24 gives 24 / 21 = 1
    // and starts at x = 33; the next, at 45, gives 2 and starts at 14.
    for (int x = 14 + ((y / 21) % 2) * 19; x < 242; x += 38) {
      cairo_move_to(cr, x, y);
      cairo_line_to(cr, x, y + 21);
    }
  }
  cairo_stroke(cr);
  // rosettes on the borders
  for (int x = 40; x < 230; x += 44) {
    StarPath(cr, x, 44, 9, 4, 8, 0);
    SetRgb(cr, 0xF0E0B0);
    cairo_fill(cr);
    StarPath(cr, x, 214, 9, 4, 8, 0);
    cairo_fill(cr);
  }
  DrawLion(cr);
  cairo_restore(cr);
}

// Egypt (first): a golden funeral mask.
void GoldMask(cairo_t* cr) {
  // headdress
  cairo_new_path(cr);
  cairo_move_to(cr, 128, 14);
  cairo_curve_to(cr, 200, 14, 216, 60, 214, 110);
  cairo_line_to(cr, 236, 236);
  cairo_line_to(cr, 20, 236);
  cairo_line_to(cr, 42, 110);
  cairo_curve_to(cr, 40, 60, 56, 14, 128, 14);
  cairo_close_path(cr);
  SetRgb(cr, 0xE8B830);
  FillStroke(cr, 0x5A3A08, 2);
  // The headdress outline is repeated as a clip, so the stripes can run across the whole picture.
  // They are 6 high and 15 apart, from y = 30 to 225.
  cairo_save(cr);
  cairo_move_to(cr, 128, 14);
  cairo_curve_to(cr, 200, 14, 216, 60, 214, 110);
  cairo_line_to(cr, 236, 236);
  cairo_line_to(cr, 20, 236);
  cairo_line_to(cr, 42, 110);
  cairo_curve_to(cr, 40, 60, 56, 14, 128, 14);
  cairo_clip(cr);
  SetRgb(cr, 0x1C3A8A);
  for (int i = 0; i < 14; ++i) {
    double y = 30 + i * 15;
    cairo_rectangle(cr, 0, y, S, 6);
  }
  cairo_fill(cr);
  cairo_restore(cr);
  // face
  cairo_new_path(cr);
  cairo_move_to(cr, 86, 64);
  cairo_line_to(cr, 170, 64);
  cairo_curve_to(cr, 176, 120, 170, 170, 128, 196);
  cairo_curve_to(cr, 86, 170, 80, 120, 86, 64);
  cairo_close_path(cr);
  RadialSrc(cr, 128, 120, 80, 0xFFE890, 0xC88A18);
  FillStroke(cr, 0x5A3A08, 2);
  // eyes, brows, nose, mouth
  SetRgb(cr, 0x101828);
  for (int s = -1; s <= 1; s += 2) {
    // The scale applies only while the arc is added. Cairo keeps the path as it was transformed,
    // so the fill after the restore still gives an ellipse, 12 by 5.4 in half-axes.
    cairo_save(cr);
    cairo_translate(cr, 128 + s * 21, 106);
    cairo_scale(cr, 1, 0.45);
    cairo_arc(cr, 0, 0, 12, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_fill(cr);
    cairo_move_to(cr, 128 + s * 8, 92);
    cairo_line_to(cr, 128 + s * 36, 92);
    cairo_line_to(cr, 128 + s * 40, 100);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
  }
  cairo_move_to(cr, 128, 110);
  cairo_line_to(cr, 122, 142);
  cairo_line_to(cr, 134, 142);
  SetRgb(cr, 0xA87010);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_move_to(cr, 114, 158);
  cairo_curve_to(cr, 122, 164, 134, 164, 142, 158);
  SetRgb(cr, 0x7A2A10);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  // beard
  RoundRect(cr, 120, 194, 16, 40, 6);
  SetRgb(cr, 0x1C3A8A);
  cairo_fill(cr);
}

// Egypt (second): a scarab amulet with spread wings.
void Scarab(cairo_t* cr) {
  // The wings come first, because the body painted later hides the place where they meet at x =
  // 128.
  for (int s = -1; s <= 1; s += 2) {
    cairo_new_path(cr);
    cairo_move_to(cr, 128, 120);
    cairo_curve_to(cr, 128 + s * 60, 70, 128 + s * 110, 80, 128 + s * 122, 96);
    cairo_curve_to(cr, 128 + s * 110, 130, 128 + s * 70, 150, 128, 150);
    cairo_close_path(cr);
    Grad(cr, 0, 70, 0, 150, 0x40C8D0, 0x1A5A8A);
    FillStroke(cr, 0xE8B830, 3);
    for (int f = 1; f < 5; ++f) {
      cairo_move_to(cr, 128 + s * 20, 128);
      cairo_line_to(cr, 128 + s * (30 + f * 22), 96 + f * 8);
    }
    SetRgb(cr, 0xE8B830, 0.8);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  }
  // body
  cairo_save(cr);
  // Only the path is squeezed, to a half-width of 0.8 * 56 = 44.8. The gradient and the outline
  // are applied after the restore, so the line keeps an even width.
  cairo_translate(cr, 128, 150);
  cairo_scale(cr, 0.8, 1.0);
  cairo_arc(cr, 0, 0, 56, 0, 2 * M_PI);
  cairo_restore(cr);
  RadialSrc(cr, 128, 150, 60, 0x60E0A0, 0x0A5A3A);
  FillStroke(cr, 0xE8B830, 4);
  cairo_move_to(cr, 128, 110);
  cairo_line_to(cr, 128, 204);
  cairo_move_to(cr, 88, 136);
  cairo_curve_to(cr, 110, 128, 146, 128, 168, 136);
  // No colour or width is set for these lines; they take what FillStroke left in the context.
  cairo_stroke(cr);
  // head and sun disc
  cairo_arc(cr, 128, 88, 20, 0, 2 * M_PI);
  SetRgb(cr, 0x0A5A3A);
  FillStroke(cr, 0xE8B830, 4);
  cairo_arc(cr, 128, 42, 24, 0, 2 * M_PI);
  RadialSrc(cr, 128, 42, 26, 0xFFF0A0, 0xE04010);
  cairo_fill(cr);
  // legs
  SetRgb(cr, 0xE8B830);
  cairo_set_line_width(cr, 4);
  for (int s = -1; s <= 1; s += 2) {
    cairo_move_to(cr, 128 + s * 36, 186);
    cairo_line_to(cr, 128 + s * 58, 222);
    cairo_line_to(cr, 128 + s * 50, 236);
  }
  cairo_stroke(cr);
}

// Rome: a gold coin with a laurel wreath and a profile.
void RomanCoin(cairo_t* cr) {
  cairo_arc(cr, 128, 128, 116, 0, 2 * M_PI);
  RadialSrc(cr, 128, 128, 116, 0xFFF0A8, 0xB07A18);
  FillStroke(cr, 0x6A4408, 3);
  cairo_arc(cr, 128, 128, 100, 0, 2 * M_PI);
  SetRgb(cr, 0x8A5A10);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // dots around
  for (int i = 0; i < 48; ++i) {
    // 48 dots stand 7.5 degrees apart at radius 108, midway between the inner ring at 100 and the
    // rim at 116.
    double a = 2 * M_PI * i / 48;
    cairo_arc(cr, 128 + std::cos(a) * 108, 128 + std::sin(a) * 108, 2.2, 0, 2 * M_PI);
    SetRgb(cr, 0x8A5A10);
    cairo_fill(cr);
  }
  // laurel
  for (int s = -1; s <= 1; s += 2)
    for (int i = 0; i < 9; ++i) {
      // y grows downwards, so pi / 2 is the bottom of the coin. Each branch climbs from 0.35 to
      // 0.35 + 8 * 0.26 = 2.43 radians away from it, which leaves the wreath open at the bottom
      // and, by about 0.71 radians a side, at the top.
      double a = M_PI / 2 + s * (0.35 + i * 0.26);
      double x = 128 + std::cos(a) * 86, y = 128 + std::sin(a) * 86;
      cairo_save(cr);
      cairo_translate(cr, x, y);
      // The extra 0.9 tilts each leaf away from the radius, mirrored by s for the two branches.
      cairo_rotate(cr, a + s * 0.9);
      cairo_scale(cr, 1, 0.42);
      cairo_arc(cr, 0, 0, 10, 0, 2 * M_PI);
      cairo_restore(cr);
      SetRgb(cr, 0x9A6A14);
      cairo_fill(cr);
    }
  // profile
  cairo_new_path(cr);
  cairo_move_to(cr, 110, 190);
  cairo_curve_to(cr, 100, 160, 84, 150, 90, 126);
  cairo_line_to(cr, 80, 114);
  cairo_line_to(cr, 92, 106);
  cairo_curve_to(cr, 92, 70, 120, 58, 146, 64);
  cairo_curve_to(cr, 178, 72, 184, 110, 170, 140);
  cairo_curve_to(cr, 162, 160, 164, 176, 170, 190);
  cairo_close_path(cr);
  RadialSrc(cr, 128, 120, 70, 0xFFE898, 0xC08A20);
  FillStroke(cr, 0x6A4408, 2);
  cairo_arc(cr, 108, 102, 3, 0, 2 * M_PI);
  SetRgb(cr, 0x6A4408);
  cairo_fill(cr);
  CaptionText(cr, "AVG", 128, 218, Face::SerifBold, 16, 0x8A5A10, 0x6A4408, 0, 0);
}

// Carthage: a round bronze shield with a sun boss.
void Shield(cairo_t* cr) {
  cairo_arc(cr, 128, 128, 118, 0, 2 * M_PI);
  RadialSrc(cr, 128, 128, 118, 0xE0A060, 0x6A3A18);
  FillStroke(cr, 0x3A1A08, 3);
  // The radii are 100, 74 and 48; the middle ring is gold and the other two are dark red.
  for (int ring = 0; ring < 3; ++ring) {
    cairo_arc(cr, 128, 128, 100 - ring * 26, 0, 2 * M_PI);
    SetRgb(cr, ring % 2 ? 0xF0C070 : 0x8A2A40);
    cairo_set_line_width(cr, 7);
    cairo_stroke(cr);
  }
  for (int i = 0; i < 16; ++i) {
    // Each ray is a triangle from radius 34, just outside the boss of 30, to radius 70. It is 0.2
    // radians wide and the step is about 0.39, so gaps remain between the rays.
    double a = 2 * M_PI * i / 16;
    cairo_move_to(cr, 128 + std::cos(a) * 34, 128 + std::sin(a) * 34);
    cairo_line_to(cr, 128 + std::cos(a + 0.1) * 70, 128 + std::sin(a + 0.1) * 70);
    cairo_line_to(cr, 128 + std::cos(a - 0.1) * 70, 128 + std::sin(a - 0.1) * 70);
    cairo_close_path(cr);
    SetRgb(cr, 0xF8D890, 0.8);
    cairo_fill(cr);
  }
  cairo_arc(cr, 128, 128, 30, 0, 2 * M_PI);
  RadialSrc(cr, 128, 128, 30, 0xFFF4C0, 0xB07020);
  cairo_fill(cr);
  // crescent
  cairo_arc(cr, 128, 124, 14, 0, 2 * M_PI);
  SetRgb(cr, 0x8A2A40);
  cairo_fill(cr);
  // This smaller disc, 6 higher, covers the upper part of the red one and leaves a crescent open
  // at the top. It takes the same gradient as the boss, with the same centre and radius, so the
  // cover itself does not show.
  cairo_arc(cr, 128, 118, 12, 0, 2 * M_PI);
  RadialSrc(cr, 128, 128, 30, 0xFFF4C0, 0xB07020);
  cairo_fill(cr);
}

// Korvelin (first): a crown set with gems.
void Crown(cairo_t* cr) {
  cairo_new_path(cr);
  cairo_move_to(cr, 28, 200);
  cairo_line_to(cr, 20, 70);
  cairo_line_to(cr, 70, 130);
  cairo_line_to(cr, 98, 40);
  cairo_line_to(cr, 128, 118);
  cairo_line_to(cr, 158, 40);
  cairo_line_to(cr, 186, 130);
  cairo_line_to(cr, 236, 70);
  cairo_line_to(cr, 228, 200);
  cairo_close_path(cr);
  Grad(cr, 0, 40, 0, 200, 0xFFE880, 0xC08A18);
  FillStroke(cr, 0x5A3A08, 2.5);
  RoundRect(cr, 22, 190, 212, 40, 8);
  Grad(cr, 0, 190, 0, 230, 0xF0D060, 0x9A6A10);
  FillStroke(cr, 0x5A3A08, 2.5);
  const uint32_t gems[5] = {0xD01830, 0x2050D0, 0x20A040, 0x2050D0, 0xD01830};
  for (int i = 0; i < 5; ++i) {
    double x = 48 + i * 40;
    RegularPolygon(cr, x, 210, 11, 4, M_PI / 4);
    RadialSrc(cr, x, 210, 12, Lighten(gems[i], 0.6), Darken(gems[i], 0.3));
    cairo_fill(cr);
  }
  // x is copied from the same literals it is compared with, so == is exact here. The outer balls
  // sit at y = 66 and the inner ones at 36, on the tips of the crown.
  for (double x : {20.0, 98.0, 158.0, 236.0}) {
    cairo_arc(cr, x, x == 20.0 || x == 236.0 ? 66 : 36, 9, 0, 2 * M_PI);
    RadialSrc(cr, x, 50, 10, 0xFFFFFF, 0xB0B8C8);
    cairo_fill(cr);
  }
  cairo_arc(cr, 128, 150, 18, 0, 2 * M_PI);
  RadialSrc(cr, 128, 150, 18, 0x80FFA0, 0x107030);
  cairo_fill(cr);
}

// Korvelin (second): a crystal orb on a silver stand.
void Orb(cairo_t* cr) {
  // The stand is painted first: its top edge at 200 lies under the orb, which reaches down to 112
  // + 96 = 208.
  cairo_new_path(cr);
  cairo_move_to(cr, 84, 244);
  cairo_line_to(cr, 172, 244);
  cairo_line_to(cr, 156, 200);
  cairo_line_to(cr, 100, 200);
  cairo_close_path(cr);
  Grad(cr, 84, 0, 172, 0, 0x70788A, 0xE0E6F0);
  FillStroke(cr, 0x30343C, 2);
  cairo_arc(cr, 128, 112, 96, 0, 2 * M_PI);
  RadialSrc(cr, 128, 112, 96, 0xC8F0FF, 0x1A3A8A);
  FillStroke(cr, 0x102050, 2);
  // swirling light inside
  cairo_save(cr);
  // The clip is 2 smaller than the orb, so the light inside does not paint over the inner part of
  // the outline.
  cairo_arc(cr, 128, 112, 94, 0, 2 * M_PI);
  cairo_clip(cr);
  for (int i = 0; i < 5; ++i) {
    cairo_move_to(cr, 40, 70 + i * 22);
    cairo_curve_to(cr, 100, 30 + i * 30, 150, 160 - i * 20, 220, 90 + i * 18);
  }
  cairo_set_source_rgba(cr, 0.8, 0.95, 1, 0.35);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  for (int i = 0; i < 14; ++i) {
    // x is taken from HashF of 0 to 13 and y from HashF of 40 to 53, so the two coordinates of a
    // star do not come from the same input.
    StarPath(cr, 60 + HashF(uint32_t(i)) * 136, 50 + HashF(uint32_t(i + 40)) * 124, 5, 1.5, 4, 0);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  cairo_arc(cr, 96, 72, 18, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
  cairo_fill(cr);
  // claws of the stand
  for (int s = -1; s <= 1; s += 2) {
    // The claws come after the orb and so lie over its edge.
    cairo_move_to(cr, 128 + s * 24, 204);
    cairo_curve_to(cr, 128 + s * 60, 200, 128 + s * 80, 186, 128 + s * 84, 168);
  }
  SetRgb(cr, 0xD0D6E0);
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
}

// The order has to match kPlanCountryNames, because WriteArtefacts uses the same index for the
// folder. Any number outside 0 to 6 draws the orb.
void DrawArtefact(cairo_t* cr, int c) {
  switch (c) {
    case 0: Amphora(cr); break;
    case 1: LionTile(cr); break;
    case 2: GoldMask(cr); break;
    case 3: Scarab(cr); break;
    case 4: RomanCoin(cr); break;
    case 5: Shield(cr); break;
    case 6: Crown(cr); break;
    default: Orb(cr); break;
  }
}

// Red and green stay between 40 and 239; blue is i * 7, which fits its byte up to i = 36 (252).
// Piece 1 gives 111, 153 and 7, that is 6F9907, and piece 2 gives B6420E.
uint32_t PieceColour(int i) {
  // distinct RGB for every piece (the blue channel alone differs), away from black
  return uint32_t(((i * 71) % 200 + 40) << 16 | ((i * 113) % 200 + 40) << 8 | (i * 7));
}

}  // namespace

// The alpha of this picture decides the shape for all later steps: a pixel with alpha 0 belongs to
// no piece and stays out of the shadow.
Image ArtefactNorm(int c) {
  Canvas cv(S, S);
  DrawArtefact(cv.cr(), c);
  return cv.ToImage();
}

// Divides the shape among seed points. Seeds are spread by always taking the candidate farthest
// from those already chosen, moved to the middle of their areas, sorted, and then each pixel of
// the shape goes to the nearest one. In the result, index holds 0 outside the shape and 1 to count
// inside, and the colour of piece i is colours[i - 1]. MaskPicture, SplitPicture and BrokenPicture
// rely on that numbering. A picture without candidates gives no seeds and a count of 0.
ArtPieces CutPieces(int c, const Image& norm) {
  // Countries are counted from 0 here and from 1 in the plan.
  const int n = PlanCountryPieces(c + 1);
  ArtPieces p;
  p.index.assign(size_t(S) * S, 0);
  // seeds: the shape's pixels on a jittered grid, thinned by farthest-point sampling to n seeds
  std::vector<std::pair<double, double>> cand, seeds;
  // Only nearly opaque pixels can become seeds, which keeps them off the soft edge of the drawing.
  for (int y = 2; y < S; y += 6)
    for (int x = 2; x < S; x += 6)
      if ((norm.at(x, y) >> 24) > 200) cand.push_back({x + HashF(uint32_t(x * 977 + y)) * 2, double(y)});
  // Holds each candidate's distance to the nearest seed chosen so far; the huge start value gives
  // way to the first real distance.
  std::vector<double> best(cand.size(), 1e18);
  // start at the topmost-left candidate
  size_t pick = 0;
  for (int k = 0; k < n && !cand.empty(); ++k) {
    seeds.push_back(cand[pick]);
    size_t next = 0;
    double far = -1;
    for (size_t i = 0; i < cand.size(); ++i) {
      // Height counts 1.1 times, so a candidate 10 pixels below is as far as one 11 pixels to the
      // side. Only the newest seed has to be measured, since best already covers the earlier ones.
      double d = std::hypot(cand[i].first - cand[pick].first, (cand[i].second - cand[pick].second) * 1.1);
      best[i] = std::min(best[i], d);
      if (best[i] > far) far = best[i], next = i;
    }
    pick = next;
  }
  // a few relaxation steps make the pieces even
  for (int it = 0; it < 4; ++it) {
    // Each step gives the pixels to their nearest seed, sums their positions and moves the seed to
    // the average.
    std::vector<double> sx(seeds.size()), sy(seeds.size()), cnt(seeds.size());
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) {
        if ((norm.at(x, y) >> 24) == 0) continue;
        size_t b = 0;
        double bd = 1e18;
        for (size_t s = 0; s < seeds.size(); ++s) {
          double d = std::pow(x - seeds[s].first, 2) + std::pow(y - seeds[s].second, 2);
          if (d < bd) bd = d, b = s;
        }
        sx[b] += x, sy[b] += y, cnt[b] += 1;
      }
    for (size_t s = 0; s < seeds.size(); ++s) {
      // A seed that won no pixel stays where it is, which also avoids a division by zero.
      if (cnt[s] == 0) continue;
      double nx = sx[s] / cnt[s], ny = sy[s] / cnt[s];
      // The average can fall outside the shape, for instance in the opening of a vase handle. The
      // seed then keeps its old place.
      if ((norm.at(int(nx), int(ny)) >> 24) > 0) seeds[s] = {nx, ny};
    }
  }
  // pieces numbered from the top: a level's run of pieces fills the picture downwards
  std::sort(seeds.begin(), seeds.end(), [](const auto& a, const auto& b) {
    // Seeds are compared by rows of 24 pixels, then from left to right. Heights 100 and 107 both
    // round to row 4, so x decides; 109 rounds to row 5 and comes later. The sort has to follow
    // the relaxation, which moves the seeds, and precede the final pass, which turns their order
    // into piece numbers.
    if (std::lround(a.second / 24) != std::lround(b.second / 24)) return a.second < b.second;
    return a.first < b.first;
  });
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      if ((norm.at(x, y) >> 24) == 0) continue;
      // wavy borders
      double wx = x + std::sin(y * 0.21 + c) * 2.2, wy = y + std::sin(x * 0.19 + c * 2) * 2.2;
      size_t b = 0;
      double bd = 1e18;
      for (size_t s = 0; s < seeds.size(); ++s) {
        double d = std::pow(wx - seeds[s].first, 2) + std::pow(wy - seeds[s].second, 2);
        if (d < bd) bd = d, b = s;
      }
      p.index[size_t(y) * S + size_t(x)] = int(b) + 1;
    }
  p.count = int(seeds.size());
  for (int i = 1; i <= p.count; ++i) p.colours.push_back(PieceColour(i));
  return p;
}

// Colour comes from the piece and alpha from the artefact, so the colours match the list in
// !Colors.txt exactly even where the edge is soft.
Image MaskPicture(const Image& norm, const ArtPieces& p) {
  Image m(S, S);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      int i = p.index[size_t(y) * S + size_t(x)];
      if (i == 0) continue;
      m.at(x, y) = (norm.at(x, y) & 0xFF000000u) | p.colours[size_t(i - 1)];
    }
  return m;
}

namespace {

// True for a pixel with a direct neighbour in another piece. Neighbours outside the shape do not
// count, so the silhouette gets no crack. The test holds on both sides of a border, which makes
// the crack two pixels wide.
bool Border(const ArtPieces& p, int x, int y) {
  int i = p.index[size_t(y) * S + size_t(x)];
  if (i == 0) return false;
  for (auto [dx, dy] : {std::pair{1, 0}, {0, 1}, {-1, 0}, {0, -1}}) {
    int nx = x + dx, ny = y + dy;
    if (nx < 0 || ny < 0 || nx >= S || ny >= S) continue;
    int j = p.index[size_t(ny) * S + size_t(nx)];
    if (j != 0 && j != i) return true;
  }
  return false;
}

// The cracks between pieces: a dark line with a light edge beside it.
Image SplitPicture(const ArtPieces& p) {
  Image s(S, S);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      // The crack is tested first and wins over the light edge, which goes only to pixels of the
      // shape just below and to the right of a crack.
      if (Border(p, x, y))
        s.at(x, y) = 0xC8201408u;
      else if (x > 0 && y > 0 && Border(p, x - 1, y - 1) && p.index[size_t(y) * S + size_t(x)] != 0)
        s.at(x, y) = 0x50FFF0D0u;
    }
  return s;
}

// The shadow: the artefact as a dim, cool silhouette with its outline, showing where the pieces go.
Image ShadPicture(const Image& norm) {
  Image s(S, S);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      uint32_t p = norm.at(x, y);
      uint32_t a = p >> 24;
      if (a == 0) continue;
      // Brightness from 0 to 1 becomes a grey from 30 to 80, with 30 more in blue. An opaque white
      // pixel ends as 80, 80, 110 with alpha 204.
      double lum = (0.3 * ((p >> 16) & 255) + 0.59 * ((p >> 8) & 255) + 0.11 * (p & 255)) / 255;
      uint32_t v = uint32_t(std::lround(30 + lum * 50));
      s.at(x, y) = (uint32_t(std::lround(a * 0.8)) << 24) | (v << 16) | (v << 8) | std::min(255u, v + 30);
    }
  return s;
}

// The artefact after its fall: the pieces pushed apart, a few lost.
Image BrokenPicture(const Image& norm, const ArtPieces& p) {
  Image b(S, S);
  // One entry more than there are pieces, so the piece number is the index and entry 0 stays
  // unused.
  std::vector<double> cx(size_t(p.count) + 1), cy(size_t(p.count) + 1), cnt(size_t(p.count) + 1);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x)
      if (int i = p.index[size_t(y) * S + size_t(x)]) cx[size_t(i)] += x, cy[size_t(i)] += y, cnt[size_t(i)] += 1;
  for (int i = 1; i <= p.count; ++i) {
    if (cnt[size_t(i)] == 0 || Hash(uint32_t(i) * 31u) % 5 == 0) continue;  // lost
    double mx = cx[size_t(i)] / cnt[size_t(i)], my = cy[size_t(i)] / cnt[size_t(i)];
    // Pushes the piece away from the centre by 12 percent of its distance, plus a small shift of
    // its own: a piece centred at x = 228 moves 12 to the right before that shift.
    int dx = int(std::lround((mx - 128) * 0.12 + (HashF(uint32_t(i)) - 0.5) * 6));
    int dy = int(std::lround((my - 128) * 0.12 + HashF(uint32_t(i) + 99) * 6));
    for (int y = 0; y < S; ++y)
      for (int x = 0; x < S; ++x) {
        if (p.index[size_t(y) * S + size_t(x)] != i) continue;
        int tx = x + dx, ty = y + dy;
        // Parts pushed over the edge of the picture are cut off. Where moved pieces overlap, the
        // one with the higher number replaces the pixels of the other.
        if (tx < 0 || ty < 0 || tx >= S || ty >= S) continue;
        uint32_t px = norm.at(x, y);
        // The border is looked up at the old place, as the index describes the whole artefact.
        if (Border(p, x, y)) px = (px & 0xFF000000u) | 0x201408;
        b.at(tx, ty) = px;
      }
  }
  return b;
}

}  // namespace

// Draws each country's artefact once and cuts it once, so all its pictures and its colour list
// agree on the pieces. Each write stands before "&& ok", so it runs even after a failure; the
// result is false if one of them failed.
bool WriteArtefacts(const std::string& root) {
  bool ok = true;
  for (int c = 0; c < kCountryCount; ++c) {
    std::string dir = std::string("Textures/Arts/") + kPlanCountryNames[c] + "/";
    Image norm = ArtefactNorm(c);
    ArtPieces p = CutPieces(c, norm);
    ok = PutTga(root, dir + "Norm.tga", norm) && ok;
    ok = PutTga(root, dir + "Split.tga", SplitPicture(p)) && ok;
    ok = PutTga(root, dir + "Shad.tga", ShadPicture(norm)) && ok;
    ok = PutTga(root, dir + "Mask.tga", MaskPicture(norm, p)) && ok;
    if (c == 2) ok = PutTga(root, dir + "Broken.tga", BrokenPicture(norm, p)) && ok;
    std::string colours = "; piece index and its colour in Mask.tga\r\n";
    for (int i = 1; i <= p.count; ++i) {
      char line[32];
      // The hex digits are the red, green and blue of the mask, so the first line for piece 1
      // reads "1 6F9907".
      std::snprintf(line, sizeof line, "%d %06X\r\n", i, unsigned(p.colours[size_t(i - 1)]));
      colours += line;
    }
    ok = Put(root, dir + "!Colors.txt", colours) && ok;
  }
  return ok;
}

}  // namespace datagen
