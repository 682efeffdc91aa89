// Inputs of the resource builder: its texture list, its background and the JPEG sources it converts.
#include <string>

#include "tools/datagen/Canvas.h"
#include "tools/datagen/Datagen.h"
#include "tools/datagen/Parts.h"
#include "tools/datagen/Sprites.h"

namespace datagen {

namespace {

Image BuilderBackground() {
  Canvas cv(800, 600);
  cairo_t* cr = cv.cr();
  cairo_pattern_t* g = cairo_pattern_create_radial(400, 260, 30, 400, 300, 560);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.20, 0.26, 0.46);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.02, 0.03, 0.08);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  for (int i = 0; i < 12; ++i) DrawGem(cr, i + 1, 400 + (i - 5.5) * 48, 230, 17, 0);
  CaptionText(cr, "KORVELIN", 400, 300, Face::SerifBold, 64, 0xFFF4C0, 0xD89020, 0x2A1400, 3);
  CaptionText(cr, "Preparing the treasures...", 400, 490, Face::SerifItalic, 22, 0xE8F0FF, 0xA8B8E0, 0x0A0C18, 1.5);
  // the groove of the progress bar at (194, 524), 416 x 14
  RoundRect(cr, 190, 520, 424, 22, 9);
  SetRgb(cr, 0x05070C);
  cairo_fill_preserve(cr);
  SetRgb(cr, 0xD8B050);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  CaptionText(cr, "Click the bar to begin", 400, 562, Face::Sans, 15, 0xC8D0E0, 0xA0A8C0, 0x000000, 0);
  return cv.ToImage();
}

}  // namespace

bool WriteBuilderInputs(const std::string& root) {
  bool ok = PutTga(root, "Textures/ResCreator/Background.tga", BuilderBackground());
  std::string list =
      "; Textures the resource builder makes from a JPEG picture and its _Alpha companion when the TGA is\r\n"
      "; missing. Each line: a tag, then the texture's name inside the textures folder.\r\n"
      "jpg Logo\\Blick.jpg\r\n"
      "jpg MenuBack\\Tiger.jpg\r\n"
      "jpg MenuBack\\Wheel.jpg\r\n";
  ok = Put(root, "Textures/tga2jpgANDmask.txt", list) && ok;
  return ok;
}

}  // namespace datagen
