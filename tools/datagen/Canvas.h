#pragma once
#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

// Pictures of the data set: drawn with cairo, kept as straight-alpha ARGB pixels, written as TGA.
namespace datagen {

// Top-down pixels, 0xAARRGGBB with straight (not premultiplied) alpha.
struct Image {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  Image() = default;
  Image(int width, int height, uint32_t fill = 0) : w(width), h(height), px(size_t(width) * height, fill) {}
  uint32_t& at(int x, int y) { return px[size_t(y) * w + x]; }
  uint32_t at(int x, int y) const { return px[size_t(y) * w + x]; }
};

// A cairo ARGB32 surface with its context.
class Canvas {
 public:
  Canvas(int w, int h);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  cairo_t* cr() const { return cr_; }
  int w() const { return w_; }
  int h() const { return h_; }
  Image ToImage();
  // Paints an image at (x, y) with alpha blending.
  void Paste(const Image& img, double x, double y, double alpha = 1.0);

 private:
  int w_, h_;
  cairo_surface_t* surf_;
  cairo_t* cr_;
};

// Colour helpers (0xRRGGBB).
void SetRgb(cairo_t* cr, uint32_t rgb, double a = 1.0);
uint32_t Mix(uint32_t a, uint32_t b, double t);
uint32_t Lighten(uint32_t rgb, double t);  // towards white
uint32_t Darken(uint32_t rgb, double t);   // towards black

// Gradient sources: linear from a to b, radial from in (lit from the top left) to out.
void Grad(cairo_t* cr, double x0, double y0, double x1, double y1, uint32_t a, uint32_t b);
void RadialSrc(cairo_t* cr, double cx, double cy, double r, uint32_t in, uint32_t out);

// Shapes.
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void RegularPolygon(cairo_t* cr, double cx, double cy, double r, int n, double rot);
void StarPath(cairo_t* cr, double cx, double cy, double r1, double r2, int n, double rot);

// Text through FreeType faces of the DejaVu family.
enum class Face { Sans, SansBold, Serif, SerifBold, SerifItalic, Mono, MonoBold, Condensed, CondensedBold };
std::string FacePath(Face f);
void SelectFace(cairo_t* cr, Face f, double size);
// Draws text centred on (cx, cy) with a dark outline and a vertical gradient fill.
void CaptionText(cairo_t* cr, const std::string& utf8, double cx, double cy, Face f, double size, uint32_t top,
                 uint32_t bottom, uint32_t outline, double outlineWidth);
// Plain text, left-aligned at baseline (x, y).
void PlainText(cairo_t* cr, const std::string& utf8, double x, double y, Face f, double size, uint32_t rgb,
               double a = 1.0);
double TextWidth(cairo_t* cr, const std::string& utf8, Face f, double size);

// Fills the current path with the current source, then strokes it in rim (the path is used up).
void FillStroke(cairo_t* cr, uint32_t rim, double width, double rimAlpha = 1.0);

// Panels and buttons shared by the screens.
void PanelBody(cairo_t* cr, double x, double y, double w, double h, double r, uint32_t base, uint32_t rim);
void NoiseFill(Image& img, uint32_t seed, int amp);

// Deterministic hash noise.
uint32_t Hash(uint32_t x);
double HashF(uint32_t x);  // [0, 1)

// Writes the picture as a 32-bit TGA under root/rel and records it for the preview sheet.
bool PutTga(const std::string& root, const std::string& rel, const Image& img);
// TGA bytes of a picture (bottom row first, B,G,R,A, 26-byte footer).
std::string EncodeTga(const Image& img);
// JPEG bytes of a picture's colour; gray keeps the red channel only.
std::string EncodeJpeg(const Image& img, bool gray, int quality);

// Pictures shipped as JPEG for the resource builder to turn into TGA: the colour picture and,
// when the texture has transparency, an "_Alpha" picture whose red channel is the alpha.
struct JpegSource {
  const char* tga;  // the texture the builder makes, as PutTga is asked for it
  bool alpha;
  bool listed;  // named in the builder's texture list (the builder's own background is not)
};
const JpegSource* FindJpegSource(const std::string& rel);
const std::vector<JpegSource>& JpegSources();
bool PutJpegSource(const std::string& root, const JpegSource& j, const Image& img);

struct PreviewItem {
  std::string name;
  Image thumb;
  int w, h;
};
std::vector<PreviewItem>& PreviewItems();

}  // namespace datagen
