// Inputs of the resource builder: its texture list, its background and the JPEG sources it converts.
#include <string>
#include <vector>

#include "tools/datagen/Canvas.h"
#include "tools/datagen/Datagen.h"
#include "tools/datagen/Parts.h"
#include "tools/datagen/Sprites.h"

namespace datagen {

namespace {

// The twelve gems sit 48 pixels apart around x = 400: i - 5.5 runs from -5.5 to 5.5, so their
// centres go from 136 to 664.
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
  // The plate is 4 pixels larger than the groove on each side (190 + 4 = 194, 424 - 8 = 416), so
  // the two have to move together.
  SetRgb(cr, 0x05070C);
  FillStroke(cr, 0xD8B050, 2);
  CaptionText(cr, "Click the bar to begin", 400, 562, Face::Sans, 15, 0xC8D0E0, 0xA0A8C0, 0x000000, 0);
  return cv.ToImage();
}

}  // namespace

// PutTga looks up these names, so an entry must be spelt exactly as the writer of the picture
// spells it; otherwise the texture goes out as a TGA. The order here is also the order of the
// lines in the builder's list. The list is static because FindJpegSource hands out pointers into
// it.
const std::vector<JpegSource>& JpegSources() {
  static const std::vector<JpegSource> list = {
      {"Textures/ResCreator/Background.tga", false, false}, {"Textures/Logo/Logo.tga", false, true},
      {"Textures/Logo/Blick.tga", true, true},              {"Textures/MenuBack/Back.tga", false, true},
      {"Textures/MenuBack/Tiger.tga", true, true},          {"Textures/MenuBack/Wheel.tga", true, true},
      {"Textures/History/Large_Sun.tga", false, true},      {"Textures/History/Large_Tsunami.tga", false, true},
      {"Textures/History/Large_Underwater.tga", false, true}};
  return list;
}

// Exact, case-sensitive match; nullptr tells PutTga to write an ordinary TGA.
const JpegSource* FindJpegSource(const std::string& rel) {
  for (const JpegSource& j : JpegSources())
    if (rel == j.tga) return &j;
  return nullptr;
}

namespace {

// Transparent pixels take the colour of their opaque neighbours, so that the lossy colour picture
// shows no dark fringe where the alpha picture lets it through.
Image BleedColour(const Image& src) {
  Image img = src;
  std::vector<bool> known(img.px.size());
  for (size_t i = 0; i < img.px.size(); ++i) known[i] = (img.px[i] >> 24) != 0;
  // Each pass widens the coloured area by one pixel, so colour reaches 12 pixels beyond the opaque
  // edge. Transparent pixels farther out keep the colour they came with.
  for (int pass = 0; pass < 12; ++pass) {
    // Pixels filled in this pass are marked in next alone, so they do not feed their neighbours
    // until the following pass. Otherwise colour would smear along the scan direction.
    std::vector<bool> next = known;
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x) {
        size_t i = size_t(y) * img.w + size_t(x);
        if (known[i]) continue;
        int r = 0, g = 0, b = 0, n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= img.w || ny >= img.h) continue;
            size_t j = size_t(ny) * img.w + size_t(nx);
            if (!known[j]) continue;
            uint32_t p = img.px[j];
            r += (p >> 16) & 255, g += (p >> 8) & 255, b += p & 255, ++n;
          }
        if (n == 0) continue;
        // Truncated mean of the known neighbours: reds of 200 and 101 give 301 / 2 = 150.
        img.px[i] = uint32_t(r / n) << 16 | uint32_t(g / n) << 8 | uint32_t(b / n);
        next[i] = true;
      }
    known = next;
  }
  // The alpha has served its purpose as the mask of known pixels; the colour picture is made fully
  // opaque.
  for (uint32_t& p : img.px) p |= 0xFF000000u;
  return img;
}

}  // namespace

// Cuts the four characters of ".tga" and builds both names from the rest:
// "Textures/Logo/Blick.tga" gives Blick.jpg and, as its alpha flag is set, Blick_Alpha.jpg.
bool PutJpegSource(const std::string& root, const JpegSource& j, const Image& img) {
  std::string base = std::string(j.tga).substr(0, std::string(j.tga).size() - 4);
  bool ok = Put(root, base + ".jpg", EncodeJpeg(j.alpha ? BleedColour(img) : img, false, 92));
  if (j.alpha) {
    Image a(img.w, img.h);
    for (size_t i = 0; i < img.px.size(); ++i) {
      uint32_t v = img.px[i] >> 24;
      a.px[i] = 0xFF000000u | v << 16 | v << 8 | v;
    }
    // Put stands before ok so that the alpha picture is still written when the colour picture
    // failed.
    ok = Put(root, base + "_Alpha.jpg", EncodeJpeg(a, true, 95)) && ok;
  }
  return ok;
}

// The background passes through PutTga but lands as Background.jpg, because its name is in
// JpegSources.
bool WriteBuilderInputs(const std::string& root) {
  bool ok = PutTga(root, "Textures/ResCreator/Background.tga", BuilderBackground());
  std::string list =
      "; Textures the resource builder makes from a JPEG picture and its _Alpha companion when the TGA is\r\n"
      "; missing. Each line: a tag, then the texture's name inside the textures folder.\r\n";
  for (const JpegSource& j : JpegSources()) {
    if (!j.listed) continue;
    std::string name = std::string(j.tga).substr(9);  // below "Textures/"
    for (char& c : name)
      if (c == '/') c = '\\';
    // For example "Textures/Logo/Blick.tga" becomes "pair Logo\Blick.jpg"; the tag says whether an
    // _Alpha companion exists.
    list += std::string(j.alpha ? "pair " : "jpg ") + name.substr(0, name.size() - 4) + ".jpg\r\n";
  }
  ok = Put(root, "Textures/tga2jpgANDmask.txt", list) && ok;
  return ok;
}

}  // namespace datagen
