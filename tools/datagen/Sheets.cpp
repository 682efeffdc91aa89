// Sprite sheets of the board: chips, bonuses, cell frames, glints and the small game sprites.
#include <cmath>

#include "tools/datagen/Canvas.h"
#include "tools/datagen/Parts.h"
#include "tools/datagen/Sprites.h"

namespace datagen {

namespace {

// One row of the table below. The colour is packed as 0xRRGGBB, which is how FillGradient unpacks
// it. Each of the twelve rows names a different shape number, so chips can be told apart by
// outline as well as by colour.
struct Gem {
  uint32_t rgb;
  int shape;  // see GemPath
};
// Colours 1..12: yellow, green, red, white, lime, purple, blue, brown, turquoise, black, orange, pink.
const Gem kGems[12] = {{0xF5C813, 0}, {0x1FA23A, 1}, {0xD61A26, 2}, {0xE9EEF5, 3},  {0x9BD12B, 4},  {0x9038CC, 5},
                       {0x2A5FE6, 6}, {0x9A5A22, 7}, {0x1CC9C0, 8}, {0x2C2C36, 9}, {0xF57A14, 10}, {0xF26DB2, 11}};

// Outline of gem shape s centred on (cx, cy) with radius r; returns the facet vertex count (0 = round).
int GemPath(cairo_t* cr, int s, double cx, double cy, double r) {
  // Only adds the outline to the current path; the caller decides whether to fill, stroke or clip
  // it. The sizes all follow r, so DrawGem can call it again with a smaller r to get a matching
  // inner shape. DrawGem only tests whether the result is above zero.
  switch (s) {
    case 0:  // round brilliant
      cairo_new_sub_path(cr);
      cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
      return 0;
    case 1:  // emerald cut: octagon stretched to a rectangle
      cairo_new_sub_path(cr);
      cairo_move_to(cr, cx - r * 0.55, cy - r * 0.95);
      cairo_line_to(cr, cx + r * 0.55, cy - r * 0.95);
      cairo_line_to(cr, cx + r * 0.85, cy - r * 0.62);
      cairo_line_to(cr, cx + r * 0.85, cy + r * 0.62);
      cairo_line_to(cr, cx + r * 0.55, cy + r * 0.95);
      cairo_line_to(cr, cx - r * 0.55, cy + r * 0.95);
      cairo_line_to(cr, cx - r * 0.85, cy + r * 0.62);
      cairo_line_to(cr, cx - r * 0.85, cy - r * 0.62);
      cairo_close_path(cr);
      return 8;
    case 2:  // rhombus
      RegularPolygon(cr, cx, cy, r * 1.02, 4, -M_PI / 2);
      return 4;
    case 3:  // octagon
      RegularPolygon(cr, cx, cy, r, 8, M_PI / 8);
      return 8;
    case 4:  // triangle
      // A triangle with its apex up reaches a full radius above its centre but only half a radius
      // below, so the centre is lowered to keep the gem balanced in its cell.
      RegularPolygon(cr, cx, cy + r * 0.18, r * 1.12, 3, -M_PI / 2);
      return 3;
    case 5:  // hexagon
      RegularPolygon(cr, cx, cy, r, 6, 0);
      return 6;
    case 6:  // drop
      cairo_new_sub_path(cr);
      cairo_move_to(cr, cx, cy - r);
      cairo_curve_to(cr, cx + r * 0.35, cy - r * 0.45, cx + r * 0.85, cy - r * 0.05, cx + r * 0.8, cy + r * 0.35);
      // With y pointing down, the arc from 0 to pi runs through the bottom of the drop. cairo_arc
      // joins the current point to its start with a short line, so the right flank, the belly and
      // the left flank stay one closed outline.
      cairo_arc(cr, cx, cy + r * 0.3, r * 0.8, 0, M_PI);
      cairo_curve_to(cr, cx - r * 0.85, cy - r * 0.05, cx - r * 0.35, cy - r * 0.45, cx, cy - r);
      cairo_close_path(cr);
      return 0;
    case 7:  // oval
      // Path points are transformed as they are added, so the oval keeps its squeezed form after
      // the restore. Restoring before the caller strokes keeps the pen round; under the 0.72 scale
      // the outline would be thinner at the sides.
      cairo_save(cr);
      cairo_translate(cr, cx, cy);
      cairo_scale(cr, 0.72, 1.0);
      cairo_new_sub_path(cr);
      cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
      cairo_restore(cr);
      return 0;
    case 8:  // star
      // Five outer and five inner points make the ten corners returned below.
      StarPath(cr, cx, cy + r * 0.05, r * 1.05, r * 0.55, 5, -M_PI / 2);
      return 10;
    case 9:  // pentagon
      RegularPolygon(cr, cx, cy + r * 0.05, r, 5, -M_PI / 2);
      return 5;
    case 10:  // cushion
      RoundRect(cr, cx - r * 0.88, cy - r * 0.88, r * 1.76, r * 1.76, r * 0.45);
      return 0;
    default:  // heart
      cairo_new_sub_path(cr);
      cairo_move_to(cr, cx, cy + r * 0.95);
      cairo_curve_to(cr, cx - r * 1.3, cy + r * 0.1, cx - r * 0.9, cy - r * 1.05, cx, cy - r * 0.42);
      cairo_curve_to(cr, cx + r * 0.9, cy - r * 1.05, cx + r * 1.3, cy + r * 0.1, cx, cy + r * 0.95);
      cairo_close_path(cr);
      return 0;
  }
}

// Fills the current path with a ball-like shade: a light spot up and to the left, the plain colour
// at 45 percent, dark at the rim. With preserve set the path survives, so the caller can stroke
// the same outline next. The end circle is 1.2 r, so an outline of radius r does not quite reach
// the darkest tone.
void FillGradient(cairo_t* cr, uint32_t rgb, double cx, double cy, double r, bool preserve) {
  cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, r * 0.1, cx, cy, r * 1.2);
  // Splits the packed colour into the 0 to 1 range cairo takes: 0xF57A14 gives 245, 122 and 20, so
  // about 0.96, 0.48 and 0.08.
  auto stop = [&](double t, uint32_t c) {
    cairo_pattern_add_color_stop_rgb(g, t, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0);
  };
  stop(0, Lighten(rgb, 0.6));
  stop(0.45, rgb);
  stop(1, Darken(rgb, 0.55));
  cairo_set_source(cr, g);
  if (preserve)
    cairo_fill_preserve(cr);
  else
    cairo_fill(cr);
  // The context holds its own reference to the source, so this only gives up the one from the
  // create call.
  cairo_pattern_destroy(g);
}

}  // namespace

// Frame 0 is the whole gem, frame 1 is the same gem with cracks on top, and frame 2 takes a
// separate path that returns early. The whole gem is built from back to front: shadow, body, rim,
// facets, sparkle, so the order of the blocks matters.
void DrawGem(cairo_t* cr, int colour, double cx, double cy, double r, int frame) {
  // Colours count from 1, so colour 1 uses row 0 and colour 12 uses row 11; the remainder wraps 13
  // back to row 0. The colour passed in must be at least 1.
  const Gem& gem = kGems[(colour - 1) % 12];
  uint32_t rgb = gem.rgb;
  cairo_save(cr);
  if (frame == 2) {
    // dissolving: the gem splits into four drifting shards
    for (int q = 0; q < 4; ++q) {
      // Each shard needs its own save and restore, because a clip can only shrink: without the
      // restore the second quarter would be cut by the first and nothing would show.
      cairo_save(cr);
      // The low bit of q picks left or right and the high bit picks top or bottom, so q = 2 is the
      // lower left shard. At the chip radius of 15.5 the drift is about 3.4 pixels each way.
      double dx = (q % 2 ? 1 : -1) * r * 0.22, dy = (q / 2 ? 1 : -1) * r * 0.22;
      cairo_rectangle(cr, q % 2 ? cx : cx - r * 1.3, q / 2 ? cy : cy - r * 1.3, r * 1.3, r * 1.3);
      // The clip is set before the shift, so it stays on its quarter of the cell while the gem
      // slides outwards beneath it. Neighbouring shards therefore meet at the centre lines and do
      // not overlap.
      cairo_clip(cr);
      cairo_translate(cr, dx, dy);
      // The gradient has only opaque stops, so the shard is drawn into a group first and the whole
      // group is then painted at 55 percent.
      cairo_push_group(cr);
      GemPath(cr, gem.shape, cx, cy, r * 0.85);
      FillGradient(cr, rgb, cx, cy, r, false);
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, 0.55);
      cairo_restore(cr);
    }
    cairo_restore(cr);
    return;
  }
  // shadow
  GemPath(cr, gem.shape, cx + 1.5, cy + 2, r);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
  cairo_fill(cr);
  // The path is built again because filling the shadow consumed it. The fill below keeps this one,
  // so the dark rim is stroked on exactly the same outline.
  int n = GemPath(cr, gem.shape, cx, cy, r);
  FillGradient(cr, rgb, cx, cy, r, true);
  SetRgb(cr, Darken(rgb, 0.65));
  cairo_set_line_width(cr, 1.4);
  cairo_stroke(cr);
  // facets: an inner table and spokes, or concentric rings for round cuts
  cairo_set_line_width(cr, 0.9);
  if (n > 0) {
    cairo_save(cr);
    // The clip confines the spokes to the gem. It also uses up the path, so the inner table needs
    // a fresh GemPath call at half size.
    GemPath(cr, gem.shape, cx, cy, r);
    cairo_clip(cr);
    GemPath(cr, gem.shape, cx, cy, r * 0.5);
    SetRgb(cr, Lighten(rgb, 0.35), 0.55);
    FillStroke(cr, Lighten(rgb, 0.7), 0.9, 0.8);
    // Twelve spokes, 30 degrees apart and starting straight up, are used for each faceted shape
    // whatever its corner count. They run out to 1.2 r, past the edge, and the clip trims them to
    // the outline.
    for (int i = 0; i < 12; ++i) {
      double a = -M_PI / 2 + 2 * M_PI * i / 12;
      cairo_move_to(cr, cx + std::cos(a) * r * 0.5, cy + std::sin(a) * r * 0.5);
      cairo_line_to(cr, cx + std::cos(a) * r * 1.2, cy + std::sin(a) * r * 1.2);
    }
    SetRgb(cr, Darken(rgb, 0.3), 0.45);
    cairo_stroke(cr);
    cairo_restore(cr);
  } else {
    // Round cuts get a ring at 0.62 r and a small filled core at 0.3 r, both in the gem's own
    // shape; the core sits slightly high to suit light from above.
    GemPath(cr, gem.shape, cx, cy, r * 0.62);
    SetRgb(cr, Lighten(rgb, 0.5), 0.5);
    cairo_stroke(cr);
    GemPath(cr, gem.shape, cx, cy - r * 0.05, r * 0.3);
    SetRgb(cr, Lighten(rgb, 0.4), 0.45);
    cairo_fill(cr);
  }
  // sparkle
  cairo_new_path(cr);
  // The sparkle sits almost on the light spot of FillGradient, which is at 0.35 r left and 0.4 r
  // up, so glint and shading agree on where the light comes from. Moving one means moving the
  // other.
  cairo_arc(cr, cx - r * 0.38, cy - r * 0.4, r * 0.16, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
  cairo_fill(cr);
  StarPath(cr, cx - r * 0.38, cy - r * 0.4, r * 0.42, r * 0.06, 4, 0);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
  cairo_fill(cr);
  cairo_restore(cr);
  if (frame == 1) {
    // first dissolve frame: cracks over the gem
    cairo_save(cr);
    // The cracks are drawn after the outer restore, so they need their own clip. It cuts the lines
    // that run to a full r from the centre where they leave the gem.
    GemPath(cr, gem.shape, cx, cy, r);
    cairo_clip(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_set_line_width(cr, 1.6);
    cairo_move_to(cr, cx - r, cy - r * 0.2);
    cairo_line_to(cr, cx - r * 0.2, cy + r * 0.1);
    cairo_line_to(cr, cx + r * 0.1, cy - r);
    // This crack starts at the bend of the first one, so the two read as a fork.
    cairo_move_to(cr, cx - r * 0.2, cy + r * 0.1);
    cairo_line_to(cr, cx + r * 0.3, cy + r);
    cairo_move_to(cr, cx + r * 0.05, cy + r * 0.4);
    cairo_line_to(cr, cx + r, cy + r * 0.2);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
}

// Lays out 36 cells of 40 pixels, six to a row, so each frame takes two rows. Colour 7 in frame 1
// has k = 18, which is column 0 of row 3 with its centre at (20, 140). The radius of 15.5 leaves
// 4.5 pixels on each side, enough for the shadow offset by 1.5 and 2.
static Image ChipsSheet() {
  Canvas c(256, 256);
  for (int frame = 0; frame < 3; ++frame)
    for (int col = 1; col <= 12; ++col) {
      int k = frame * 12 + col - 1;
      DrawGem(c.cr(), col, (k % 6) * 40 + 20, (k / 6) * 40 + 20, 15.5, frame);
    }
  return c.ToImage();
}

// The hammer is described upright around the origin and placed by the transform: scaled first,
// then turned, then moved. The angle is in radians and a negative one leans the head to the left.
void DrawHammer(cairo_t* cr, double cx, double cy, double s, double angle, bool glow) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  cairo_scale(cr, s, s);
  if (glow) {
    // The halo goes down first so the tool covers its middle. Its gradient reaches zero alpha at
    // 17, the radius of the disc, so no edge shows.
    cairo_arc(cr, 0, 0, 17, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 2, 0, 0, 17);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.95, 0.5, 0.9);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.8, 0.2, 0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  }
  // handle
  RoundRect(cr, -2.5, -6, 5, 22, 2);
  SetRgb(cr, 0x8A5A2B);
  FillStroke(cr, 0x3A2410, 1);
  // head
  RoundRect(cr, -12, -14, 24, 10, 2);
  // Pattern coordinates are in user space, so the gradient must run over the same y range as the
  // head, -14 to -4. The head also hides the top two units of the handle, which starts at -6.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, -14, 0, -4);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.85, 0.87, 0.9);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.35, 0.38, 0.42);
  cairo_set_source(cr, g);
  FillStroke(cr, 0x1C1E22, 1);
  cairo_pattern_destroy(g);
  cairo_restore(cr);
}

// Draws the spade upright and lets the rotation tilt it. The shaft ends at y = 2 and the blade
// starts at y = 1, so the blade has to come last to hide the joint.
static void DrawSpade(cairo_t* cr, double cx, double cy) {
  // sapper's spade: blade below, grip above
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, -0.5);
  RoundRect(cr, -2, -15, 4, 17, 1.5);
  SetRgb(cr, 0x8A5A2B);
  cairo_fill(cr);
  RoundRect(cr, -6, -17, 12, 4, 2);
  SetRgb(cr, 0x5A3A1B);
  cairo_fill(cr);
  cairo_move_to(cr, -8, 1);
  cairo_line_to(cr, 8, 1);
  cairo_line_to(cr, 7, 9);
  cairo_curve_to(cr, 5, 14, 2, 16, 0, 17);
  cairo_curve_to(cr, -2, 16, -5, 14, -7, 9);
  cairo_close_path(cr);
  // The gradient runs across the blade and is brightest in the middle, which gives a flat outline
  // the look of a ridge.
  cairo_pattern_t* g = cairo_pattern_create_linear(-8, 0, 8, 0);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.5, 0.52, 0.56);
  cairo_pattern_add_color_stop_rgb(g, 0.5, 0.9, 0.92, 0.95);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.45, 0.47, 0.5);
  cairo_set_source(cr, g);
  FillStroke(cr, 0x202226, 1);
  cairo_pattern_destroy(g);
  cairo_restore(cr);
}

static void DrawClock(cairo_t* cr, double cx, double cy) {
  cairo_arc(cr, cx, cy, 15, 0, 2 * M_PI);
  SetRgb(cr, 0xC99A2E);
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, 12, 0, 2 * M_PI);
  SetRgb(cr, 0xFFF8E6);
  cairo_fill(cr);
  SetRgb(cr, 0x3A2A10);
  // The twelve ticks are collected in one path and stroked once. They must be stroked before the
  // hands are added, because cairo reads the line width at the stroke, and the hands are thicker.
  for (int i = 0; i < 12; ++i) {
    double a = 2 * M_PI * i / 12;
    cairo_move_to(cr, cx + std::cos(a) * 9.5, cy + std::sin(a) * 9.5);
    cairo_line_to(cr, cx + std::cos(a) * 11.5, cy + std::sin(a) * 11.5);
  }
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  cairo_move_to(cr, cx, cy);
  cairo_line_to(cr, cx, cy - 8);
  cairo_move_to(cr, cx, cy);
  cairo_line_to(cr, cx + 6, cy + 2);
  cairo_set_line_width(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  // a green "+" for extra time
  SetRgb(cr, 0x1E9A2E);
  // The two bars cross in a 3 by 3 square. They are filled as one path under the default winding
  // rule, so the crossing stays solid. DrawBonusIcon passes the centre one pixel low, which puts
  // the top of the plus 2 pixels inside a 40 pixel cell.
  cairo_rectangle(cr, cx + 8, cy - 16, 9, 3);
  cairo_rectangle(cr, cx + 11, cy - 19, 3, 9);
  cairo_fill(cr);
}

static void DrawLamp(cairo_t* cr, double cx, double cy) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy + 4);
  // body: a squat bowl with a long spout
  cairo_move_to(cr, -13, -2);
  cairo_line_to(cr, 8, -2);
  cairo_line_to(cr, 18, -8);
  cairo_line_to(cr, 19, -6);
  cairo_curve_to(cr, 13, 0, 12, 7, 2, 8);
  cairo_curve_to(cr, -6, 9, -12, 6, -13, -2);
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, -4, 0, 10);
  cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.9, 0.45);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.7, 0.45, 0.1);
  cairo_set_source(cr, g);
  FillStroke(cr, 0x5A3A08, 1);
  cairo_pattern_destroy(g);
  // foot
  cairo_rectangle(cr, -5, 8, 9, 3);
  SetRgb(cr, 0xB88A30);
  cairo_fill(cr);
  // handle and lid
  cairo_arc(cr, -14, 2, 4.5, M_PI / 2, 3 * M_PI / 2);
  SetRgb(cr, 0x8A6010);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_arc(cr, -3, -2, 6, M_PI, 2 * M_PI);
  SetRgb(cr, 0xE8B84A);
  cairo_fill(cr);
  // magic smoke
  cairo_move_to(cr, 19, -8);
  cairo_curve_to(cr, 22, -14, 12, -14, 16, -20);
  cairo_set_source_rgba(cr, 0.6, 0.4, 1.0, 0.9);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // The origin is 4 below the given centre, so a ray of 4 above y = -20 ends 20 above the centre.
  // That is exactly the top edge of a 40 pixel cell, with no room to move the star higher.
  StarPath(cr, 15, -20, 4, 1.5, 4, 0);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
  cairo_fill(cr);
  cairo_restore(cr);
}

// Everything but the shadow offset scales with r, so the same coin serves the bonus icon and the
// smaller one on the hearts sheet.
void DrawCoin(cairo_t* cr, double cx, double cy, double r) {
  cairo_arc(cr, cx + 0.8, cy + 1, r, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.4, cy - r * 0.4, r * 0.1, cx, cy, r * 1.1);
  cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.97, 0.7);
  cairo_pattern_add_color_stop_rgb(g, 0.5, 0.95, 0.75, 0.2);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.6, 0.4, 0.05);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_arc(cr, cx, cy, r * 0.72, 0, 2 * M_PI);
  SetRgb(cr, 0x8A6008, 0.8);
  // The ring is a tenth of the radius, but below r = 8 it stays at 0.8 so that it does not fade
  // away.
  cairo_set_line_width(cr, std::max(0.8, r * 0.1));
  cairo_stroke(cr);
  CaptionText(cr, "$", cx, cy, Face::SerifBold, r * 1.1, 0xFFF2B0, 0xB07A10, 0x5A3A00, 0.6);
}

// Only 2 and 3 have a look of their own: any n other than 2 gives the red badge reading x3.
void DrawMultiplier(cairo_t* cr, double cx, double cy, double r, int n) {
  uint32_t base = n == 2 ? 0x2A8AE0 : 0xD8402A;
  RegularPolygon(cr, cx, cy, r, 8, M_PI / 8);
  FillGradient(cr, base, cx, cy, r, true);
  SetRgb(cr, 0xFFF0B0);
  // The lower limits matter for the small badges. At r = 15 the rim is 1.8 wide, while at 7.3 it
  // would be 0.88 and is held at 1; the caption's last argument is likewise held at 0.6 instead of
  // 0.58.
  cairo_set_line_width(cr, std::max(1.0, r * 0.12));
  cairo_stroke(cr);
  CaptionText(cr, n == 2 ? "x2" : "x3", cx, cy, Face::SansBold, r * 1.15, 0xFFFFFF, 0xFFE080, 0x202020,
              std::max(0.6, r * 0.08));
}

void DrawAngryChip(cairo_t* cr, double cx, double cy, double r) {
  cairo_arc(cr, cx + 1.5, cy + 2, r, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  FillGradient(cr, 0xC8161E, cx, cy, r, true);
  SetRgb(cr, 0x3A0000);
  cairo_set_line_width(cr, 1.4);
  cairo_stroke(cr);
  // frowning brows, eyes and mouth
  cairo_set_line_width(cr, 2.2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  SetRgb(cr, 0x1A0000);
  cairo_move_to(cr, cx - r * 0.62, cy - r * 0.45);
  cairo_line_to(cr, cx - r * 0.15, cy - r * 0.2);
  cairo_move_to(cr, cx + r * 0.62, cy - r * 0.45);
  cairo_line_to(cr, cx + r * 0.15, cy - r * 0.2);
  cairo_stroke(cr);
  // The step of 2 makes s take just -1 and 1, which mirrors one eye to the other side.
  for (int s = -1; s <= 1; s += 2) {
    cairo_arc(cr, cx + s * r * 0.35, cy - r * 0.02, r * 0.16, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 0.95, 0.5);
    cairo_fill(cr);
  }
  cairo_move_to(cr, cx - r * 0.45, cy + r * 0.55);
  cairo_curve_to(cr, cx - r * 0.2, cy + r * 0.28, cx + r * 0.2, cy + r * 0.28, cx + r * 0.45, cy + r * 0.55);
  // The eyes changed the source colour, so it is set again here. The width of 2.2 and the round
  // caps still hold from the brows. The mouth frowns because its middle control points lie higher
  // than its corners.
  SetRgb(cr, 0x1A0000);
  cairo_stroke(cr);
}

// Draws one icon around the centre of a 40 pixel cell. Kinds 1 to 7 have their own case and any
// other number gives the angry chip; BonusesSheet relies on that for kind 8.
void DrawBonusIcon(cairo_t* cr, int kind, double cx, double cy) {
  switch (kind) {
    case 1: DrawHammer(cr, cx, cy + 2, 1.0, -0.6, false); break;
    case 2: DrawSpade(cr, cx, cy); break;
    case 3: DrawClock(cr, cx, cy + 1); break;
    case 4: DrawLamp(cr, cx, cy); break;
    case 5:
      // The back coin goes first, so the larger one overlaps it.
      DrawCoin(cr, cx - 5, cy + 5, 10);
      DrawCoin(cr, cx + 5, cy - 3, 11);
      break;
    case 6: DrawMultiplier(cr, cx, cy, 15, 2); break;
    case 7: DrawMultiplier(cr, cx, cy, 15, 3); break;
    default: DrawAngryChip(cr, cx, cy, 15.5); break;
  }
}

// Takes the top left corner of the cell, unlike the icon functions, which take the centre. One
// layer gives thin silver upright bars; two layers give thicker golden bars in both directions and
// a 2 on the padlock.
static void DrawLock(cairo_t* cr, double x, double y, int layers) {
  // bars across the cell; the chip stays visible between them
  cairo_save(cr);
  double inset = 3;
  RoundRect(cr, x + inset, y + inset, 40 - 2 * inset, 40 - 2 * inset, 5);
  cairo_set_line_width(cr, layers == 1 ? 2.5 : 3.5);
  SetRgb(cr, layers == 1 ? 0xB8BCC4 : 0xD0A040);
  cairo_stroke(cr);
  cairo_set_line_width(cr, layers == 1 ? 2 : 3);
  for (int i = 0; i < (layers == 1 ? 2 : 3); ++i) {
    // Spreads the bars evenly: one layer puts them at 1/3 and 2/3 of the cell, about 13.3 and
    // 26.7, and two layers at 10, 20 and 30. The 1.0 keeps the division from being done in
    // integers.
    double t = (i + 1.0) / (layers == 1 ? 3 : 4);
    cairo_move_to(cr, x + 40 * t, y + inset);
    cairo_line_to(cr, x + 40 * t, y + 40 - inset);
    if (layers == 2) {
      cairo_move_to(cr, x + inset, y + 40 * t);
      cairo_line_to(cr, x + 40 - inset, y + 40 * t);
    }
  }
  SetRgb(cr, layers == 1 ? 0x9CA0A8 : 0xB88A30, 0.95);
  cairo_stroke(cr);
  // padlock
  double px = x + 29, py = y + 27;
  // The shackle is the upper half of a circle whose centre lies on the top edge of the padlock's
  // body. The body is drawn afterwards and covers the shackle's ends.
  cairo_arc(cr, px, py - 4, 3.5, M_PI, 2 * M_PI);
  cairo_set_line_width(cr, 1.8);
  SetRgb(cr, 0x303030);
  cairo_stroke(cr);
  RoundRect(cr, px - 5, py - 4, 10, 9, 1.5);
  SetRgb(cr, layers == 1 ? 0xC8CCD4 : 0xE8B840);
  FillStroke(cr, 0x303030, 1);
  if (layers == 2) CaptionText(cr, "2", px, py + 0.5, Face::SansBold, 8, 0x301000, 0x301000, 0xFFFFFF, 0);
  cairo_restore(cr);
}

// Uses the same grid of six 40 pixel cells per row as the chips. Cells 0 to 7 hold the plain
// icons, 12 to 15 the highlighted ones, 24 and 25 the locks; the cells between stay transparent.
static Image BonusesSheet() {
  Canvas c(256, 256);
  cairo_t* cr = c.cr();
  for (int k = 1; k <= 8; ++k) {
    int cell = k - 1;
    DrawBonusIcon(cr, k, (cell % 6) * 40 + 20, (cell / 6) * 40 + 20);
  }
  // highlighted tools, two rows lower
  for (int k = 1; k <= 4; ++k) {
    // Kind 3, for example, lands in cell 14, which is column 2 of row 2 with its centre at (100,
    // 100). That is two rows, or 80 pixels, straight below its plain icon.
    int cell = 12 + k - 1;
    double cx = (cell % 6) * 40 + 20, cy = (cell / 6) * 40 + 20;
    cairo_arc(cr, cx, cy, 19, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 3, cx, cy, 19);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.7, 0.95);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.75, 0.1, 0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    DrawBonusIcon(cr, k, cx, cy);
  }
  DrawLock(cr, (24 % 6) * 40, (24 / 6) * 40, 1);
  DrawLock(cr, (25 % 6) * 40, (25 / 6) * 40, 2);
  return c.ToImage();
}

// Cell frames: which sides of an outside tile touch the board (top, right, bottom, left).
static void FieldTile(cairo_t* cr, int code, double x, double y) {
  const uint32_t gold = 0xD8B050, dark = 0x5A4010;
  // Codes 18 and 19 are whole tiles and return early. Codes 1 to 13 draw strips along one or more
  // sides, and 14 to 17 draw a single corner square.
  if (code == 18 || code == 19) {
    RoundRect(cr, x + 1, y + 1, 38, 38, 4);
    if (code == 18) {
      cairo_pattern_t* g = cairo_pattern_create_linear(x, y, x, y + 40);
      cairo_pattern_add_color_stop_rgba(g, 0, 0.10, 0.14, 0.30, 0.78);
      cairo_pattern_add_color_stop_rgba(g, 1, 0.05, 0.07, 0.18, 0.85);
      cairo_set_source(cr, g);
      cairo_fill_preserve(cr);
      cairo_pattern_destroy(g);
      cairo_set_source_rgba(cr, 0.55, 0.65, 0.95, 0.35);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    } else {
      SetRgb(cr, 0x6E6358);
      cairo_fill(cr);
      // stone blocks
      cairo_set_line_width(cr, 1.5);
      SetRgb(cr, 0x3A332C);
      cairo_move_to(cr, x + 1, y + 20);
      cairo_line_to(cr, x + 39, y + 20);
      cairo_move_to(cr, x + 20, y + 1);
      cairo_line_to(cr, x + 20, y + 20);
      cairo_move_to(cr, x + 10, y + 20);
      cairo_line_to(cr, x + 10, y + 39);
      cairo_move_to(cr, x + 30, y + 20);
      cairo_line_to(cr, x + 30, y + 39);
      cairo_stroke(cr);
      // The fill above consumed the outline, so it is built again. It is stroked after the joints
      // so that the lighter rim covers their ends.
      RoundRect(cr, x + 1, y + 1, 38, 38, 4);
      SetRgb(cr, 0x9A8E80);
      cairo_stroke(cr);
    }
    return;
  }
  bool t = false, r = false, b = false, l = false;
  int corner = 0;  // 1 above-right, 2 below-right, 3 below-left, 4 above-left
  switch (code) {
    case 1: t = r = b = l = true; break;
    case 2: t = r = b = true; break;
    case 3: t = r = l = true; break;
    case 4: t = b = l = true; break;
    case 5: r = b = l = true; break;
    case 6: t = r = true; break;
    case 7: t = l = true; break;
    case 8: r = b = true; break;
    case 9: b = l = true; break;
    case 10: t = true; break;
    case 11: r = true; break;
    case 12: b = true; break;
    case 13: l = true; break;
    // Codes 14 to 17 become corners 1 to 4. The value passed in must not go past 17 here, which
    // holds because 18 and 19 have already returned.
    default: corner = code - 13; break;
  }
  const double w = 7;
  // The shading runs across the strip's short side, so long bars look rounded whichever way they
  // lie. A square corner has equal sides and takes the left to right gradient.
  auto strip = [&](double sx, double sy, double sw, double sh) {
    cairo_rectangle(cr, sx, sy, sw, sh);
    cairo_pattern_t* g = sw > sh ? cairo_pattern_create_linear(0, sy, 0, sy + sh)
                                 : cairo_pattern_create_linear(sx, 0, sx + sw, 0);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.95, 0.82, 0.45);
    cairo_pattern_add_color_stop_rgb(g, 0.5, 0.72, 0.52, 0.18);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.45, 0.3, 0.08);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  };
  // The order settles who wins where two strips meet: the upright ones come last and cover the
  // ends of the level ones.
  if (t) strip(x, y, 40, w);
  if (b) strip(x, y + 40 - w, 40, w);
  if (l) strip(x, y, w, 40);
  if (r) strip(x + 40 - w, y, w, 40);
  if (corner) {
    // Corner 2, below-right, gives x + 33 and y + 33, so the 7 pixel square sits where two strips
    // would cross.
    double cx = (corner == 1 || corner == 2) ? x + 40 - w : x;
    double cy = (corner == 2 || corner == 3) ? y + 40 - w : y;
    strip(cx, cy, w, w);
  }
  (void)gold;
  (void)dark;
}

static Image FieldsSheet() {
  Canvas c(256, 256);
  for (int code = 1; code <= 19; ++code) {
    int k = code - 1;
    FieldTile(c.cr(), code, (k % 6) * 40, (k / 6) * 40);
  }
  return c.ToImage();
}

static Image HeartsSheet() {
  Canvas c(64, 64);
  cairo_t* cr = c.cr();
  // [0] heart 18 x 16 at (0,0)
  cairo_move_to(cr, 9, 15.5);
  cairo_curve_to(cr, -1.5, 8, 0.5, -1, 9, 4);
  cairo_curve_to(cr, 17.5, -1, 19.5, 8, 9, 15.5);
  cairo_close_path(cr);
  FillGradient(cr, 0xE01830, 9, 8, 8, true);
  SetRgb(cr, 0x500008);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_arc(cr, 5.5, 5, 1.8, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
  cairo_fill(cr);
  // [1] x2 at (1,21)-(16,36); [2] x3 at (18,21)-(33,36)
  DrawMultiplier(cr, 8.5, 28.5, 7.3, 2);
  DrawMultiplier(cr, 25.5, 28.5, 7.3, 3);
  // [3] coin at (28,0)-(48,20)
  DrawCoin(cr, 37.7, 9.7, 9.2);
  return c.ToImage();
}

static Image ActSelSheet() {
  Canvas c(64, 128);
  cairo_t* cr = c.cr();
  // hover: soft light frame; selection: bright gold frame with corner marks
  RoundRect(cr, 1.5, 1.5, 37, 37, 5);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 0.85, 0.92, 1, 0.85);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // The second frame starts 40 pixels lower. Its 3 pixel line reaches 1.5 to each side of the
  // path, so it spans exactly 0 to 40 across and 40 to 80 down and does not spill into the first
  // cell.
  RoundRect(cr, 1.5, 41.5, 37, 37, 5);
  cairo_set_source_rgba(cr, 1, 0.85, 0.3, 0.3);
  FillStroke(cr, 0xFFD040, 3);
  return c.ToImage();
}

// Shared by the help bubble and its arrows, which also use the same 0.92 alpha, so that the two
// match when shown together.
const uint32_t kBubbleFill = 0x1C2848, kBubbleRim = 0xE0B850;

static Image IHelpSheet() {
  Canvas c(128, 128);
  cairo_t* cr = c.cr();
  RoundRect(cr, 2, 2, 124, 124, 22);
  SetRgb(cr, kBubbleFill, 0.92);
  FillStroke(cr, kBubbleRim, 3);
  // middle strips: plain fill, then the OK button normal and pressed
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_rectangle(cr, 40, 40, 48, 48);
  SetRgb(cr, kBubbleFill, 0.92);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  for (int p = 0; p < 2; ++p) {
    // The buttons sit in rows of 22 pixels, at 46 to 64 and 68 to 86, both inside the 40 to 88
    // square. The pressed one is darker and its label moves one pixel right and down.
    double y = 44 + p * 22;
    RoundRect(cr, 43, y + 2, 42, 18, 5);
    SetRgb(cr, p ? 0x8A6A20 : 0xD8A838);
    FillStroke(cr, 0xFFF0C0, 1.2);
    CaptionText(cr, "OK", 64 + p, y + 11 + p, Face::SansBold, 12, 0xFFFFFF, 0xFFF0C0, 0x402000, 1);
  }
  return c.ToImage();
}

static Image ArrowsSheet() {
  Canvas c(128, 128);
  cairo_t* cr = c.cr();
  // Shares one fill and rim among the four arrows. The corners given lie inside the noted boxes to
  // leave room for the rim, half of whose 2.5 pixels falls outside the triangle.
  auto tri = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_line_to(cr, x3, y3);
    cairo_close_path(cr);
    SetRgb(cr, kBubbleFill, 0.92);
    FillStroke(cr, kBubbleRim, 2.5);
  };
  tri(35, 39, 65, 50, 35, 61);  // [0] (34,36)-(67,64): points right
  tri(40, 32, 51, 2, 62, 32);   // [1] (37,0)-(65,33): points up
  tri(32, 5, 2, 16, 32, 27);    // [2] (0,2)-(33,30): points left
  tri(6, 35, 28, 35, 17, 65);   // [3] (3,34)-(31,67): points down
  return c.ToImage();
}

// The point of the arrow is the origin, so (x, y) is the exact tip at any scale.
void DrawPointer(cairo_t* cr, double x, double y, double s, uint32_t fill) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, s, s);
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, 0, 22);
  cairo_line_to(cr, 5.5, 17);
  cairo_line_to(cr, 9.5, 26);
  cairo_line_to(cr, 13, 24.5);
  cairo_line_to(cr, 9, 16);
  cairo_line_to(cr, 16, 16);
  cairo_close_path(cr);
  SetRgb(cr, fill);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Dividing by s cancels the scale, so the outline stays 1.4 pixels wide at any size. This needs
  // a scale other than zero.
  FillStroke(cr, 0x101010, 1.4 / s);
  cairo_restore(cr);
}

void DrawHand(cairo_t* cr, double x, double y, double s, bool pressed) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, s, s);
  // index finger up from (6,0); palm below
  double fy = pressed ? 4 : 0;
  RoundRect(cr, 5, fy, 5, 16 - fy, 2.5);
  RoundRect(cr, 3, 11, 17, 14, 4);
  RoundRect(cr, 10, 9, 4.5, 8, 2);
  RoundRect(cr, 14.2, 10, 4.5, 8, 2);
  RoundRect(cr, 0, 14, 5, 8, 2.5);
  SetRgb(cr, pressed ? 0xF0D8B0 : 0xFFF2DA);
  FillStroke(cr, 0x302010, 1.1 / s);
  cairo_restore(cr);
}

static Image CursorsSheet() {
  Canvas c(64, 64);
  DrawPointer(c.cr(), 2, 2, 1.0, 0xFFFFFF);
  DrawHand(c.cr(), 34, 3, 1.05, false);
  DrawHand(c.cr(), 2, 35, 1.05, true);
  DrawPointer(c.cr(), 34, 34, 1.0, 0xFFE080);
  return c.ToImage();
}

static Image GlaresMask() {
  // six frames of a light band sweeping diagonally over a 40 x 40 cell; only alpha is used
  Image img(40, 240);
  for (int f = 0; f < 6; ++f) {
    double pos = -20 + f * 16.0;  // band centre along x + y
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        // The distance is zero where x + y equals 40 + pos: 20 in frame 0, 52 in frame 2 and 100
        // in frame 5. The far corner of the cell has x + y = 78, so by the last frame the band has
        // left and its alpha rounds to 0.
        double d = (x + y) / 2.0 - 20 - pos / 2.0 * 1.0;
        double a = std::exp(-d * d / 18.0);
        double star = 0;
        if (f == 2 || f == 3) {
          double dx = x - 13.0, dy = y - 12.0;
          // The product of the two distances is zero along both axes through (13, 12), which gives
          // the star its four thin arms; the hypot term ends them 14 pixels out.
          star = std::max(0.0, 1 - (std::fabs(dx) * std::fabs(dy)) / 6.0 - std::hypot(dx, dy) / 14);
        }
        // The cap at 1 keeps the value within 255, so it fits the top byte of the pixel. The band
        // alone peaks at 0.75, or 191.
        int al = int(std::lround(std::min(1.0, a * 0.75 + star) * 255));
        img.at(x, f * 40 + y) = (uint32_t(al) << 24) | 0xFFFFFF;
      }
  }
  return img;
}

static Image BlurPen() {
  Image img(11, 11);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 11; ++x) {
      double d = std::hypot(x - 5.0, y - 5.0) / 5.5;
      // The test for d >= 1 is needed because the square would grow again beyond the radius: a
      // corner pixel has d of about 1.29. The centre pixel gets 0.35, or 89, so a single dab is
      // faint.
      double a = d >= 1 ? 0 : (1 - d) * (1 - d) * 0.35;
      img.at(x, y) = (uint32_t(std::lround(a * 255)) << 24) | 0xFFFFFF;
    }
  return img;
}

static Image GameTimer() {
  // two bars of 416 x 12: normal on top, warning below
  Canvas c(416, 24);
  cairo_t* cr = c.cr();
  for (int i = 0; i < 2; ++i) {
    double y = i * 12;
    RoundRect(cr, 0.5, y + 0.5, 415, 11, 5);
    // The gradient has to move down with the bar, since its coordinates do not follow the path.
    // Each bar's shape ends half a pixel inside its 12 pixel row.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + 12);
    if (i == 0) {
      cairo_pattern_add_color_stop_rgb(g, 0, 0.6, 0.95, 1.0);
      cairo_pattern_add_color_stop_rgb(g, 0.5, 0.1, 0.55, 0.95);
      cairo_pattern_add_color_stop_rgb(g, 1, 0.05, 0.25, 0.6);
    } else {
      cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.8, 0.6);
      cairo_pattern_add_color_stop_rgb(g, 0.5, 0.95, 0.2, 0.1);
      cairo_pattern_add_color_stop_rgb(g, 1, 0.55, 0.05, 0.02);
    }
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_rectangle(cr, 6, y + 2, 404, 2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_fill(cr);
  }
  return c.ToImage();
}

static Image LabelPanel() {
  Canvas c(128, 128);
  cairo_t* cr = c.cr();
  const uint32_t tint[3] = {0x2A3A6A, 0x6A4A1A, 0x6A1A2A};
  for (int i = 0; i < 3; ++i) {
    // The panels stand 24 pixels apart and each is 23 high, so they fill the top 72 rows of the
    // sheet and the rest stays transparent.
    RoundRect(cr, 0.5, 24 * i + 0.5, 126, 23, 8);
    SetRgb(cr, tint[i], 0.85);
    FillStroke(cr, 0xE0C070, 1.2);
  }
  return c.ToImage();
}

// Both looks turn about the same point, so swapping them does not make the pivot jump. The active
// one leans further and glows; its halo of 17 units is 21.25 pixels at this scale and ends at y =
// 47.25 in the 48 pixel image.
static Image HammerCursor(bool active) {
  Canvas c(48, 48);
  DrawHammer(c.cr(), 24, 26, 1.25, active ? -1.1 : -0.5, active);
  return c.ToImage();
}

static Image MusicMark() {
  Canvas c(22, 28);
  cairo_t* cr = c.cr();
  cairo_move_to(cr, 2, 2);
  cairo_line_to(cr, 20, 2);
  cairo_line_to(cr, 20, 18);
  cairo_line_to(cr, 11, 26);
  cairo_line_to(cr, 2, 18);
  cairo_close_path(cr);
  // Keeps the path so that the dark edge can follow the same outline.
  FillGradient(cr, 0xE0B040, 10, 10, 12, true);
  SetRgb(cr, 0x4A3008);
  cairo_set_line_width(cr, 1.3);
  cairo_stroke(cr);
  return c.ToImage();
}

static Image MusicTrack() {
  Canvas c(240, 13);
  cairo_t* cr = c.cr();
  RoundRect(cr, 0.5, 0.5, 239, 12, 6);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 240, 0);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.2, 0.45, 0.1);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.55, 0.95, 0.3);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_rectangle(cr, 4, 2, 232, 2.5);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.4);
  cairo_fill(cr);
  return c.ToImage();
}

static Image OptionsMark() {
  Canvas c(24, 24);
  cairo_t* cr = c.cr();
  cairo_move_to(cr, 3, 13);
  cairo_line_to(cr, 9, 20);
  cairo_line_to(cr, 21, 4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetRgb(cr, 0x202000);
  cairo_set_line_width(cr, 5.5);
  // The tick is stroked twice along one path: first dark at 5.5, then yellow at 3.5. That leaves a
  // dark border one pixel wide on each side, so the wide stroke must come first.
  cairo_stroke_preserve(cr);
  SetRgb(cr, 0xFFE040);
  cairo_set_line_width(cr, 3.5);
  cairo_stroke(cr);
  return c.ToImage();
}

// The name window's caret, centred on the input box: from the top of the name's tall letters to the
// foot of its low ones.
static Image YourNameCursor() {
  Canvas c(4, 14);
  // The bar fills three of the four columns; the last one stays transparent.
  cairo_rectangle(c.cr(), 0, 0, 3, 14);
  SetRgb(c.cr(), 0xFFE060);
  cairo_fill(c.cr());
  return c.ToImage();
}

static Image PlayerMarker() {
  Canvas c(232, 26);
  cairo_t* cr = c.cr();
  RoundRect(cr, 0.5, 0.5, 231, 25, 8);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 232, 0);
  // The tint is the same at all three stops and only the alpha changes, so the bar fades towards
  // both ends.
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.85, 0.3, 0.15);
  cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 0.85, 0.3, 0.45);
  cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.85, 0.3, 0.15);
  cairo_set_source(cr, g);
  FillStroke(cr, 0xFFD060, 1.2, 0.9);
  cairo_pattern_destroy(g);
  return c.ToImage();
}

// The map's town pins, 18 x 20: a played town's pin is red, a later one's grey. The current town
// blinks between the played pin and that pin in a ring of light, so it reads as "this town" in
// both looks, and no look of it claims the level done.
static Image MapMark(int kind) {
  Canvas c(18, 20);
  cairo_t* cr = c.cr();
  const double cx = 9, cy = 9;
  // The ring is drawn first so that the pin lies on top. With its line it reaches 8.8 from the
  // centre, just inside the 9 available.
  if (kind == 1) {
    cairo_arc(cr, cx, cy, 8.3, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 4, cx, cy, 8.3);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 0.98, 0.8);
    cairo_pattern_add_color_stop_rgb(g, 1, 1, 0.8, 0.1);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    SetRgb(cr, 0x5A3000);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  // The needle starts inside the head's circle, so the head, drawn next, hides its blunt upper
  // end.
  cairo_move_to(cr, cx - 2, cy + 3);
  cairo_line_to(cr, cx, cy + 10.5);
  cairo_line_to(cr, cx + 2, cy + 3);
  SetRgb(cr, 0x202020);
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, 4.8, 0, 2 * M_PI);
  // Kinds 0 and 1 share the red, so only the ring changes while the mark blinks.
  FillGradient(cr, kind == 2 ? 0x909090 : 0xD03828, cx, cy, 5, true);
  SetRgb(cr, 0x202020);
  cairo_set_line_width(cr, 1.1);
  cairo_stroke(cr);
  return c.ToImage();
}

static Image LogoBlick() {
  Image img(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // The image is 64 pixels wide, so its middle falls between pixels 31 and 32. Using 31.5
      // keeps the glint symmetrical.
      double dx = x - 31.5, dy = y - 31.5, d = std::hypot(dx, dy);
      double core = std::exp(-d * d / 40);
      // The first product is the upright ray, narrow in x and fading to nothing 32 pixels away in
      // y; the second is the same ray lying flat.
      double rays = std::exp(-std::fabs(dx) / 1.5) * std::max(0.0, 1 - std::fabs(dy) / 32) +
                    std::exp(-std::fabs(dy) / 1.5) * std::max(0.0, 1 - std::fabs(dx) / 32);
      // Near the middle the core and both rays add up to about 2.1, so without the cap the alpha
      // would overflow its byte.
      double a = std::min(1.0, core + rays * 0.8);
      img.at(x, y) = (uint32_t(std::lround(a * 255)) << 24) | 0xFFF8E0;
    }
  return img;
}

bool WriteSheets(const std::string& root) {
  bool ok = true;
  // The call stands to the left of the && so that it runs even after an earlier failure. Each
  // sheet is still attempted, and the result is false if one or more could not be written.
  ok = PutTga(root, "Textures/Chips.tga", ChipsSheet()) && ok;
  ok = PutTga(root, "Textures/Bonuses.tga", BonusesSheet()) && ok;
  ok = PutTga(root, "Textures/Fields.tga", FieldsSheet()) && ok;
  ok = PutTga(root, "Textures/Hearts.tga", HeartsSheet()) && ok;
  ok = PutTga(root, "Textures/ActSel.tga", ActSelSheet()) && ok;
  ok = PutTga(root, "Textures/InteractiveHelp/IHelp.tga", IHelpSheet()) && ok;
  ok = PutTga(root, "Textures/InteractiveHelp/Arrows.tga", ArrowsSheet()) && ok;
  ok = PutTga(root, "Textures/Cursors.tga", CursorsSheet()) && ok;
  ok = PutTga(root, "Textures/GlaresMask.tga", GlaresMask()) && ok;
  ok = PutTga(root, "Textures/BlurPen.tga", BlurPen()) && ok;
  ok = PutTga(root, "Textures/Game_Timer.tga", GameTimer()) && ok;
  ok = PutTga(root, "Textures/Game_LabelPanel.tga", LabelPanel()) && ok;
  ok = PutTga(root, "Textures/Cursor_Hammer_Passive.tga", HammerCursor(false)) && ok;
  ok = PutTga(root, "Textures/Cursor_Hammer_Active.tga", HammerCursor(true)) && ok;
  ok = PutTga(root, "Textures/Options_MusicMark.tga", MusicMark()) && ok;
  ok = PutTga(root, "Textures/Options_MusicTrack.tga", MusicTrack()) && ok;
  ok = PutTga(root, "Textures/Options_Mark.tga", OptionsMark()) && ok;
  ok = PutTga(root, "Textures/YourName_Cursor.tga", YourNameCursor()) && ok;
  ok = PutTga(root, "Textures/Player_Marker.tga", PlayerMarker()) && ok;
  // The three marks differ only in the kind passed: 0 is the red pin, 1 the red pin in its ring, 2
  // the grey pin.
  ok = PutTga(root, "Textures/Map_Mark_Done.tga", MapMark(0)) && ok;
  ok = PutTga(root, "Textures/Map_Mark_Current.tga", MapMark(1)) && ok;
  ok = PutTga(root, "Textures/Map_Mark_Virgin.tga", MapMark(2)) && ok;
  ok = PutTga(root, "Textures/Logo/Blick.tga", LogoBlick()) && ok;
  return ok;
}

}  // namespace datagen
