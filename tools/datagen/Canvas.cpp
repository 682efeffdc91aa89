/*
 * Draws shapes, text and panels with cairo and turns the result into image files. Canvas owns the
 * drawing surface and converts between cairo's premultiplied pixels and the straight alpha of
 * Image, in both directions. A finished Image goes to PutTga, which keeps a thumbnail for the
 * preview and then writes either a TGA or the JPEG form, depending on the JPEG source table.
 * Loaded font faces and the preview list are held in statics for the whole run.
 */
#include "tools/datagen/Canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "render/uTGA.h"
#include "tools/datagen/Datagen.h"

namespace datagen {

Canvas::Canvas(int w, int h) : w_(w), h_(h) {
  surf_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cr_ = cairo_create(surf_);
}

// The canvas owns both objects, so a cairo_t taken from cr() must not be used after this.
Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surf_);
}

Image Canvas::ToImage() {
  // Cairo may still hold pending drawing; the flush brings it into memory before the pixels are
  // read directly.
  cairo_surface_flush(surf_);
  Image img(w_, h_);
  const unsigned char* data = cairo_image_surface_get_data(surf_);
  int stride = cairo_image_surface_get_stride(surf_);
  for (int y = 0; y < h_; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < w_; ++x) {
      uint32_t p = row[x];
      uint32_t a = p >> 24;
      // Nothing can be recovered from a fully transparent pixel, and dividing by its alpha would
      // fail.
      if (a == 0) {
        img.at(x, y) = 0;
        continue;
      }
      // Undoes the premultiplication with rounding: at alpha 128 a stored 64 gives (64 * 255 + 64)
      // / 128 = 128. The limit of 255 keeps a channel from spilling into the next one.
      auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
      uint32_t r = un((p >> 16) & 255), g = un((p >> 8) & 255), b = un(p & 255);
      img.at(x, y) = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  return img;
}

// Works on a temporary premultiplied copy, since cairo cannot blend straight alpha. The context's
// current transform and clip apply to the paste too.
void Canvas::Paste(const Image& img, double x, double y, double alpha) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.w, img.h);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int yy = 0; yy < img.h; ++yy) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(yy) * stride);
    for (int xx = 0; xx < img.w; ++xx) {
      uint32_t p = img.at(xx, yy), a = p >> 24;
      // The reverse of the step in ToImage: 128 at alpha 128 gives (16384 + 127) / 255 = 64.
      auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
      row[xx] = (a << 24) | (pm((p >> 16) & 255) << 16) | (pm((p >> 8) & 255) << 8) | pm(p & 255);
    }
  }
  // Tells cairo that the pixels were changed behind its back, so it does not use stale cached
  // contents.
  cairo_surface_mark_dirty(s);
  cairo_save(cr_);
  cairo_set_source_surface(cr_, s, x, y);
  cairo_paint_with_alpha(cr_, alpha);
  cairo_restore(cr_);
  cairo_surface_destroy(s);
}

void SetRgb(cairo_t* cr, uint32_t rgb, double a) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, a);
}

// Blends channel by channel and drops any alpha byte. t must lie in 0 to 1, or a channel can leave
// its 8 bits. Lighten(0x204060, 0.25) gives 0x587088: red goes from 32 to 32 + 223 * 0.25, rounded
// to 88.
uint32_t Mix(uint32_t a, uint32_t b, double t) {
  auto ch = [&](int s) {
    double va = (a >> s) & 255, vb = (b >> s) & 255;
    return uint32_t(std::lround(va + (vb - va) * t)) << s;
  };
  return ch(16) | ch(8) | ch(0);
}
uint32_t Lighten(uint32_t rgb, double t) { return Mix(rgb, 0xFFFFFF, t); }
uint32_t Darken(uint32_t rgb, double t) { return Mix(rgb, 0x000000, t); }

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // The radius is held to half the shorter side so that opposite corners do not overlap: a height
  // of 22 with r = 15 uses 11.
  r = std::min({r, w / 2, h / 2});
  // Without a new subpath the first arc would be joined by a line to whatever point the path ended
  // at.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The first corner lies at angle rot; 0 points right and, as y grows downwards, larger angles turn
// clockwise.
void RegularPolygon(cairo_t* cr, double cx, double cy, double r, int n, double rot) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < n; ++i) {
    double a = rot + 2 * M_PI * i / n;
    cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}

void StarPath(cairo_t* cr, double cx, double cy, double r1, double r2, int n, double rot) {
  cairo_new_sub_path(cr);
  // Even steps take r1 and odd steps r2, so n points need 2n corners; a rot of -pi/2 puts the
  // first r1 corner at the top.
  for (int i = 0; i < 2 * n; ++i) {
    double a = rot + M_PI * i / n;
    double r = (i % 2) ? r2 : r1;
    cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}

std::string FacePath(Face f) {
  static const char* dir = "/usr/share/fonts/truetype/dejavu/";
  const char* n = "DejaVuSans.ttf";
  switch (f) {
    case Face::Sans: n = "DejaVuSans.ttf"; break;
    case Face::SansBold: n = "DejaVuSans-Bold.ttf"; break;
    case Face::Serif: n = "DejaVuSerif.ttf"; break;
    case Face::SerifBold: n = "DejaVuSerif-Bold.ttf"; break;
    case Face::SerifItalic: n = "DejaVuSerif-Italic.ttf"; break;
    case Face::Mono: n = "DejaVuSansMono.ttf"; break;
    case Face::MonoBold: n = "DejaVuSansMono-Bold.ttf"; break;
    case Face::Condensed: n = "DejaVuSansCondensed.ttf"; break;
    case Face::CondensedBold: n = "DejaVuSansCondensed-Bold.ttf"; break;
  }
  return std::string(dir) + n;
}

// Loads each face once and keeps it, because cairo needs the FT_Face for as long as its font face
// is in use. A font that cannot be opened throws before anything is cached.
static cairo_font_face_t* CairoFace(Face f) {
  static FT_Library lib = nullptr;
  static std::map<Face, cairo_font_face_t*> faces;
  auto it = faces.find(f);
  if (it != faces.end()) return it->second;
  if (!lib && FT_Init_FreeType(&lib)) throw std::runtime_error("FreeType init failed");
  FT_Face face;
  if (FT_New_Face(lib, FacePath(f).c_str(), 0, &face)) throw std::runtime_error("font missing: " + FacePath(f));
  cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
  faces[f] = cf;
  return cf;
}

void SelectFace(cairo_t* cr, Face f, double size) {
  cairo_set_font_face(cr, CairoFace(f));
  cairo_set_font_size(cr, size);
  cairo_font_options_t* o = cairo_font_options_create();
  // Without hinting, glyph shapes and advances scale evenly with the size, so measured widths
  // match what is drawn.
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, o);
  cairo_font_options_destroy(o);
}

// Returns the advance, which counts side bearings and trailing spaces, not the inked width. The
// face and size stay selected in cr afterwards.
double TextWidth(cairo_t* cr, const std::string& utf8, Face f, double size) {
  SelectFace(cr, f, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, utf8.c_str(), &e);
  return e.x_advance;
}

void CaptionText(cairo_t* cr, const std::string& utf8, double cx, double cy, Face f, double size, uint32_t top,
                 uint32_t bottom, uint32_t outline, double outlineWidth) {
  cairo_save(cr);
  SelectFace(cr, f, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, utf8.c_str(), &e);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  double x = cx - e.x_advance / 2;
  // Turns the wanted centre into a baseline. With ascent 20 and descent 5 it lies 7.5 - 0.75 =
  // 6.75 below cy.
  double y = cy + (fe.ascent - fe.descent) / 2 - fe.descent * 0.15;
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, utf8.c_str());
  if (outlineWidth > 0) {
    SetRgb(cr, outline, 0.9);
    // A stroke is centred on the glyph edge and the later fill covers its inner half, so the width
    // is doubled to leave outlineWidth visible outside.
    cairo_set_line_width(cr, outlineWidth * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
  }
  // The gradient ends at the baseline; descenders below it keep the bottom colour.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y - fe.ascent, 0, y);
  cairo_pattern_add_color_stop_rgb(g, 0, ((top >> 16) & 255) / 255.0, ((top >> 8) & 255) / 255.0,
                                   (top & 255) / 255.0);
  cairo_pattern_add_color_stop_rgb(g, 1, ((bottom >> 16) & 255) / 255.0, ((bottom >> 8) & 255) / 255.0,
                                   (bottom & 255) / 255.0);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_restore(cr);
}

void PlainText(cairo_t* cr, const std::string& utf8, double x, double y, Face f, double size, uint32_t rgb,
               double a) {
  cairo_save(cr);
  SelectFace(cr, f, size);
  SetRgb(cr, rgb, a);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, utf8.c_str());
  cairo_restore(cr);
}

// The caller sets the path and the fill source first; afterwards the rim colour is the current
// source.
void FillStroke(cairo_t* cr, uint32_t rim, double width, double rimAlpha) {
  cairo_fill_preserve(cr);
  SetRgb(cr, rim, rimAlpha);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// The body is 4 pixels narrower and 5 lower than the box given, which leaves room for the shadow
// ending at x + w and y + h.
void PanelBody(cairo_t* cr, double x, double y, double w, double h, double r, uint32_t base, uint32_t rim) {
  cairo_save(cr);
  // drop shadow
  RoundRect(cr, x + 3, y + 4, w - 3, h - 4, r);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
  cairo_fill(cr);
  RoundRect(cr, x, y, w - 4, h - 5, r);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
  auto stop = [&](double t, uint32_t c) {
    cairo_pattern_add_color_stop_rgb(g, t, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0);
  };
  stop(0, Lighten(base, 0.25));
  stop(0.5, base);
  stop(1, Darken(base, 0.3));
  cairo_set_source(cr, g);
  FillStroke(cr, rim, 4);
  cairo_pattern_destroy(g);
  // The highlight line runs 6 pixels inside the body's edge on all four sides: from x + 6 to x + w
  // - 10, where the body ends at x + w - 4.
  RoundRect(cr, x + 6, y + 6, w - 16, h - 17, std::max(2.0, r - 5));
  SetRgb(cr, Lighten(rim, 0.5), 0.6);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void Grad(cairo_t* cr, double x0, double y0, double x1, double y1, uint32_t a, uint32_t b) {
  cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x1, y1);
  cairo_pattern_add_color_stop_rgb(g, 0, ((a >> 16) & 255) / 255.0, ((a >> 8) & 255) / 255.0, (a & 255) / 255.0);
  cairo_pattern_add_color_stop_rgb(g, 1, ((b >> 16) & 255) / 255.0, ((b >> 8) & 255) / 255.0, (b & 255) / 255.0);
  cairo_set_source(cr, g);
  // The context holds its own reference to the pattern, so ours can be released at once.
  cairo_pattern_destroy(g);
}

void RadialSrc(cairo_t* cr, double cx, double cy, double r, uint32_t in, uint32_t out) {
  // The bright spot is shifted up and left: for cx = 100 and r = 50 its centre is at x = 85 with
  // radius 5.
  cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, r * 0.1, cx, cy, r);
  cairo_pattern_add_color_stop_rgb(g, 0, ((in >> 16) & 255) / 255.0, ((in >> 8) & 255) / 255.0, (in & 255) / 255.0);
  cairo_pattern_add_color_stop_rgb(g, 1, ((out >> 16) & 255) / 255.0, ((out >> 8) & 255) / 255.0,
                                   (out & 255) / 255.0);
  cairo_set_source(cr, g);
  cairo_pattern_destroy(g);
}

// Every step can be reversed, so different inputs give different results; 0 stays 0. Changing a
// constant moves the towns and alters all noise.
uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
// The upper 24 bits over 2^24, so the largest result is 16777215 / 16777216, just below 1.
double HashF(uint32_t x) { return (Hash(x) >> 8) / double(1 << 24); }

void NoiseFill(Image& img, uint32_t seed, int amp) {
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      uint32_t& p = img.at(x, y);
      if ((p >> 24) == 0) continue;
      // One offset serves all three channels, which changes brightness rather than hue. For amp 3
      // the remainder 0 to 6 becomes -3 to 3; amp must not be negative.
      int n = int(Hash(seed * 7919u + uint32_t(y) * 4099u + uint32_t(x)) % uint32_t(2 * amp + 1)) - amp;
      auto ch = [&](int s) { return uint32_t(std::clamp(int((p >> s) & 255) + n, 0, 255)) << s; };
      p = (p & 0xFF000000u) | ch(16) | ch(8) | ch(0);
    }
}

static selv::TTgaImage ToTgaImage(const Image& img) {
  selv::TTgaImage t;
  selv::CreateImage(t, img.w, img.h);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) t.At(x, y) = img.at(x, y);
  return t;
}

std::string EncodeTga(const Image& img) { return selv::TgaFileBytes(ToTgaImage(img), 1); }

std::string EncodeJpeg(const Image& img, bool gray, int quality) {
  return selv::JpegBytesOfImage(ToTgaImage(img), gray, quality);
}

// Created on first use, so it is ready whenever the first picture is written.
std::vector<PreviewItem>& PreviewItems() {
  static std::vector<PreviewItem> items;
  return items;
}

// Picks single source pixels without averaging and never enlarges. An 800 x 600 picture with
// maxSide 160 becomes 160 x 120, taking every fifth pixel; the minimum of 1 keeps very thin
// pictures from vanishing.
static Image Thumb(const Image& img, int maxSide) {
  int tw = img.w, th = img.h;
  if (std::max(tw, th) > maxSide) {
    double s = double(maxSide) / std::max(tw, th);
    tw = std::max(1, int(tw * s));
    th = std::max(1, int(th * s));
  }
  Image t(tw, th);
  for (int y = 0; y < th; ++y)
    for (int x = 0; x < tw; ++x) t.at(x, y) = img.at(x * img.w / tw, y * img.h / th);
  return t;
}

bool PutTga(const std::string& root, const std::string& rel, const Image& img) {
  // Recorded before the write, with the full size beside the thumbnail, so a picture is listed
  // whatever its file format and even when writing fails.
  PreviewItems().push_back({rel, Thumb(img, 160), img.w, img.h});
  if (const JpegSource* j = FindJpegSource(rel)) return PutJpegSource(root, *j, img);
  return Put(root, rel, EncodeTga(img));
}

}  // namespace datagen
