// Buttons, window panels and frames of the menus and the game screen.
#include <cmath>
#include <string>

#include "tools/datagen/Canvas.h"
#include "tools/datagen/Datagen.h"
#include "tools/datagen/Parts.h"
#include "tools/datagen/Sprites.h"

namespace datagen {

namespace {

// Captions are drawn by the game over these pictures, so the buttons carry none.
Image Button(int w, int h, uint32_t base) {
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  double r = h * 0.42;
  RoundRect(cr, 2, 3, w - 3, h - 4, r);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
  cairo_fill(cr);
  RoundRect(cr, 1, 1, w - 4, h - 5, r);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 1, 0, h - 4);
  auto stop = [&](double t, uint32_t col) {
    cairo_pattern_add_color_stop_rgb(g, t, ((col >> 16) & 255) / 255.0, ((col >> 8) & 255) / 255.0,
                                     (col & 255) / 255.0);
  };
  stop(0, Lighten(base, 0.45));
  stop(0.48, base);
  stop(0.52, Darken(base, 0.15));
  stop(1, Darken(base, 0.45));
  cairo_set_source(cr, g);
  FillStroke(cr, 0xE8C870, 2.2);
  cairo_pattern_destroy(g);
  RoundRect(cr, 5, 4.5, w - 12, (h - 5) * 0.42, r * 0.7);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.16);
  cairo_fill(cr);
  return c.ToImage();
}

void Rivets(cairo_t* cr, double x, double y, double w, double h) {
  for (double px : {x + 14, x + w - 18})
    for (double py : {y + 14, y + h - 19}) {
      cairo_arc(cr, px, py, 3, 0, 2 * M_PI);
      SetRgb(cr, 0xF0D080);
      cairo_fill(cr);
    }
}

constexpr uint32_t kPanelBase = 0x24325A;

// A window panel filling the picture: the body with its rim and rivets, and a band under the
// title when asked for.
void WindowPanel(cairo_t* cr, int w, int h, uint32_t base, bool titleBand) {
  PanelBody(cr, 0, 0, w, h, 18, base, 0xD8B050);
  Rivets(cr, 0, 0, w, h);
  if (!titleBand) return;
  cairo_rectangle(cr, 30, 52, w - 64, 2);
  SetRgb(cr, 0xD8B050, 0.6);
  cairo_fill(cr);
}

Image Panel(int w, int h, uint32_t base = kPanelBase) {
  Canvas c(w, h);
  WindowPanel(c.cr(), w, h, base, true);
  return c.ToImage();
}

// Check box frames and track grooves are part of the option panel's picture.
Image OptionsPanel() {
  Canvas c(434, 345);
  cairo_t* cr = c.cr();
  WindowPanel(cr, 434, 345, kPanelBase, true);
  for (int y : {101, 149}) {
    RoundRect(cr, 79, y - 1, 241, 15, 7);
    SetRgb(cr, 0x0A1020);
    FillStroke(cr, 0x8090B0, 1);
  }
  for (int y : {174, 211, 249}) {
    RoundRect(cr, 94, y - 2, 26, 26, 4);
    SetRgb(cr, 0x0A1020);
    FillStroke(cr, 0xD8B050, 1.5);
  }
  return c.ToImage();
}

Image PlayerPanel() {
  Canvas c(400, 345);
  cairo_t* cr = c.cr();
  WindowPanel(cr, 400, 345, kPanelBase, false);
  // the list of five name slots, 232 x 26 each, 22 px apart from (83, 75)
  RoundRect(cr, 78, 70, 242, 126, 8);
  SetRgb(cr, 0x0A1020, 0.8);
  FillStroke(cr, 0xD8B050, 1.5, 0.7);
  return c.ToImage();
}

Image YourNamePanel() {
  Canvas c(390, 250);
  cairo_t* cr = c.cr();
  WindowPanel(cr, 390, 250, kPanelBase, false);
  // the name field: 212 x 30 at (80, 132)
  RoundRect(cr, 76, 128, 220, 38, 6);
  SetRgb(cr, 0x0A1020);
  FillStroke(cr, 0xD8B050, 1.5);
  return c.ToImage();
}

// Game screen, left side: artefact frame at (20, 52), place labels, score, lives, multipliers and menu button.
Image GamePanelLeft() {
  Canvas c(298, 600);
  cairo_t* cr = c.cr();
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 298, 600);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.22, 0.16, 0.10);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.10, 0.07, 0.05);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  // wood grain
  for (int i = 0; i < 60; ++i) {
    double y = i * 10 + HashF(uint32_t(i)) * 6;
    cairo_move_to(cr, 0, y);
    cairo_curve_to(cr, 100, y + 4, 200, y - 4, 298, y + 2);
  }
  cairo_set_source_rgba(cr, 0, 0, 0, 0.15);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  auto recess = [&](double x, double y, double w, double h, double r) {
    RoundRect(cr, x, y, w, h, r);
    SetRgb(cr, 0x0C0806, 0.75);
    FillStroke(cr, 0xC8A050, 2);
  };
  recess(18, 4, 262, 28, 10);     // country name
  recess(14, 46, 270, 268, 12);   // artefact
  recess(18, 332, 262, 28, 10);   // town
  recess(40, 376, 216, 36, 10);   // score
  recess(54, 414, 190, 30, 10);   // lives and multipliers
  cairo_rectangle(cr, 296, 0, 2, 600);
  SetRgb(cr, 0xC8A050);
  cairo_fill(cr);
  Image img = c.ToImage();
  NoiseFill(img, 11, 4);
  return img;
}

// Game screen, right side: a frame around the board area, the time bar groove and the four tool slots.
Image GamePanelRight() {
  Canvas c(502, 600);
  cairo_t* cr = c.cr();
  // outer frame, open in the middle
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_rectangle(cr, 0, 0, 502, 600);
  RoundRect(cr, 8, 8, 486, 486, 14);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 600);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.25, 0.18, 0.11);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.12, 0.08, 0.05);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  RoundRect(cr, 8, 8, 486, 486, 14);
  SetRgb(cr, 0xC8A050);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  // time bar groove at (338, 504) screen = (40, 504) here
  RoundRect(cr, 37, 501, 422, 18, 8);
  SetRgb(cr, 0x0A0806);
  FillStroke(cr, 0xC8A050, 1.5);
  // tool slots at screen x 380, 486, 593, 684, y 536
  for (int x : {380, 486, 593, 684}) {
    RoundRect(cr, x - 298 - 3, 533, 47, 47, 8);
    SetRgb(cr, 0x0A0806, 0.85);
    FillStroke(cr, 0xC8A050, 2);
  }
  return c.ToImage();
}

Image Back0() {
  Canvas c(416, 14);
  cairo_t* cr = c.cr();
  RoundRect(cr, 0.5, 0.5, 415, 13, 6);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 14);
  cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.92, 0.55);
  cairo_pattern_add_color_stop_rgb(g, 0.5, 0.9, 0.6, 0.1);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.55, 0.3, 0.02);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  return c.ToImage();
}

// The gallery's scroll bar: up arrow x3, down arrow x3, thumb; descriptor beside it.
const int kArrowW = 21, kArrowH = 20, kThumbH = 40;

Image ArtefactsControls() {
  Canvas c(128, 64);
  cairo_t* cr = c.cr();
  const uint32_t tint[3] = {0xB08A30, 0xF0C850, 0x806020};
  for (int dir = 0; dir < 2; ++dir)
    for (int s = 0; s < 3; ++s) {
      double x = (dir * 3 + s) * kArrowW, y = 0;
      RoundRect(cr, x + 0.5, y + 0.5, kArrowW - 1, kArrowH - 1, 4);
      SetRgb(cr, tint[s]);
      FillStroke(cr, 0x302008, 1);
      double cx = x + kArrowW / 2.0, cy = y + kArrowH / 2.0, d = dir ? 1 : -1;
      cairo_move_to(cr, cx - 6, cy - 3 * d);
      cairo_line_to(cr, cx + 6, cy - 3 * d);
      cairo_line_to(cr, cx, cy + 4 * d);
      cairo_close_path(cr);
      SetRgb(cr, 0x201000);
      cairo_fill(cr);
    }
  RoundRect(cr, 0.5, 20.5, kArrowW - 1, kThumbH - 1, 6);
  SetRgb(cr, 0xE0B848);
  FillStroke(cr, 0x302008, 1);
  for (int i = 0; i < 3; ++i) {
    cairo_rectangle(cr, 5, 34 + i * 5, 11, 1.5);
    SetRgb(cr, 0x604010);
    cairo_fill(cr);
  }
  return c.ToImage();
}

std::string ArtefactsDscr() {
  // arrows outside the track box (x 766, y 92..502): up above it, down below it
  std::string s = "; gallery scroll bar: up arrow normal, hover, pressed; down arrow normal, hover, pressed; thumb\r\n";
  s += "[Head]\r\n128 64\r\n[Body]\r\n";
  for (int dir = 0; dir < 2; ++dir)
    for (int st = 0; st < 3; ++st) {
      int x = (dir * 3 + st) * kArrowW;
      int dy = dir ? 504 : 71;
      s += std::to_string(x) + " 0 " + std::to_string(kArrowW) + " " + std::to_string(kArrowH) + " 766 " +
           std::to_string(dy) + "\r\n";
    }
  s += "0 20 " + std::to_string(kArrowW) + " " + std::to_string(kThumbH) + " 766 92\r\n";
  return s;
}

// Left gallery frame: a 64-px column, open to the right of x 12 between the top and bottom frames.
Image ArtefactsLeft() {
  Canvas c(64, 600);
  cairo_t* cr = c.cr();
  cairo_rectangle(cr, 0, 0, 64, 69);
  cairo_rectangle(cr, 0, 517, 64, 83);
  cairo_rectangle(cr, 0, 69, 12, 448);
  SetRgb(cr, 0x1A2038);
  cairo_fill(cr);
  // the outer edge only, as on the right: the row pictures reach under this column
  cairo_move_to(cr, 64, 68);
  cairo_line_to(cr, 11, 68);
  cairo_line_to(cr, 11, 518);
  cairo_line_to(cr, 64, 518);
  SetRgb(cr, 0xD8B050);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  return c.ToImage();
}

Image ArtefactsRight(bool withTrack) {
  Canvas c(64, 600);
  cairo_t* cr = c.cr();
  cairo_rectangle(cr, 0, 0, 64, 69);
  cairo_rectangle(cr, 0, 517, 64, 83);
  cairo_rectangle(cr, 52, 69, 12, 448);
  SetRgb(cr, 0x1A2038);
  cairo_fill(cr);
  cairo_move_to(cr, 0, 68);
  cairo_line_to(cr, 53, 68);
  cairo_line_to(cr, 53, 518);
  cairo_line_to(cr, 0, 518);
  SetRgb(cr, 0xD8B050);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  if (withTrack) {
    // track of the scroll bar: screen x 766..786, y 92..502
    RoundRect(cr, 29, 90, 23, 415, 8);
    SetRgb(cr, 0x050810, 0.85);
    FillStroke(cr, 0x8090B0, 1);
  }
  return c.ToImage();
}

// The gallery's top and bottom frames: diamonds in pairs about the middle, none within clearHalf
// of it (where the title lies), and the gold edge along the rows' side (edgeY) that joins the side
// frames' edges.
Image Strip(int w, int h, double edgeY, int clearHalf) {
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.20, 0.24, 0.40);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.10, 0.12, 0.24);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  for (int d = 24; w / 2 + d < w - 10; d += 48) {
    if (d <= clearHalf) continue;
    for (int s = -1; s <= 1; s += 2) RegularPolygon(cr, w / 2 + s * d, h / 2.0, 5, 4, 0);
  }
  SetRgb(cr, 0xD8B050, 0.8);
  cairo_fill(cr);
  cairo_move_to(cr, 0, edgeY);
  cairo_line_to(cr, w, edgeY);
  SetRgb(cr, 0xD8B050);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  return c.ToImage();
}

Image TempBack() {
  Canvas c(776, 448);
  cairo_t* cr = c.cr();
  cairo_pattern_t* g = cairo_pattern_create_radial(388, 224, 50, 388, 224, 500);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.30, 0.24, 0.16);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.10, 0.08, 0.06);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  Image img = c.ToImage();
  NoiseFill(img, 5, 5);
  return img;
}

// Map borders: the top one is the map screen's panel, with room for the title and the buttons.
Image MapBorder(int w, int h, int seed) {
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.36, 0.25, 0.13);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.20, 0.13, 0.07);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  cairo_rectangle(cr, 1.5, 1.5, w - 3, h - 3);
  SetRgb(cr, 0xD8B050);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  Image img = c.ToImage();
  NoiseFill(img, uint32_t(seed), 6);
  return img;
}

}  // namespace

bool WriteUi(const std::string& root) {
  bool ok = true;
  auto put = [&](const char* rel, const Image& img) { ok = PutTga(root, rel, img) && ok; };
  put("Textures/MainMenu_ButtonStart.tga", Button(180, 60, 0x2E7A3A));
  put("Textures/MainMenu_ButtonOptions.tga", Button(158, 52, 0x2E4E8A));
  put("Textures/MainMenu_ButtonHiScores.tga", Button(158, 52, 0x2E4E8A));
  put("Textures/MainMenu_ButtonAbout.tga", Button(158, 52, 0x2E4E8A));
  put("Textures/MainMenu_ButtonExit.tga", Button(132, 46, 0x7A2E2E));
  put("Textures/MainMenu_ButtonBig.tga", Button(180, 50, 0x2E4E8A));
  put("Textures/Game_MenuButton.tga", Button(186, 64, 0x6A4A20));
  put("Textures/MainMenu_Panel.tga", Panel(340, 410));
  put("Textures/StdDialog_Panel.tga", Panel(400, 256));
  put("Textures/Options_Panel.tga", OptionsPanel());
  put("Textures/Player_Panel.tga", PlayerPanel());
  put("Textures/YourName_Panel.tga", YourNamePanel());
  put("Textures/GameMenu_Panel.tga", Panel(308, 340));
  put("Textures/Stats/Panel.tga", Panel(408, 340, 0x2A2A44));
  put("Textures/Game_PanelLeft.tga", GamePanelLeft());
  put("Textures/Game_PanelRight.tga", GamePanelRight());
  put("Textures/ResCreator/Back0.tga", Back0());
  put("Textures/Artefacts_Controls.tga", ArtefactsControls());
  ok = Put(root, "Textures/Artefacts_Controls.dscr", ArtefactsDscr()) && ok;
  put("Textures/Artefacts_TempBack.tga", TempBack());
  // the strips lie at (64, 0) and (64, 517); the side frames' edges run at rows 68 and 518, and
  // the title (about 210 px wide) is centred on the top strip
  put("Textures/Artefacts_Up.tga", Strip(672, 69, 68, 150));
  put("Textures/Artefacts_Down.tga", Strip(672, 83, 1, 0));
  put("Textures/Artefacts_Left.tga", ArtefactsLeft());
  put("Textures/Artefacts_Right.tga", ArtefactsRight(false));
  put("Textures/Artefacts_Right2.tga", ArtefactsRight(true));
  put("Textures/Map_BorderUp.tga", MapBorder(800, 76, 1));
  put("Textures/Map_BorderDown.tga", MapBorder(800, 82, 2));
  put("Textures/Map_BorderLeft.tga", MapBorder(13, 442, 3));
  put("Textures/Map_BorderRight.tga", MapBorder(21, 442, 4));
  return ok;
}

}  // namespace datagen
