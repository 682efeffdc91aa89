// Contact sheet of the pictures of the data set, for people to look at.
#include <algorithm>
#include <string>

#include "tools/datagen/Canvas.h"
#include "tools/datagen/Parts.h"

namespace datagen {

// Lays the collected preview pictures out on one sheet, eight cells of 176 by 196 pixels to a row,
// each with its name and full size below, and saves it as a PNG beside the data folder. The list
// comes from PreviewItems(), so the pictures must be registered there before this runs. The result
// is false when cairo cannot write the PNG.
bool WritePreview(const std::string& root) {
  std::string base = root;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const auto& items = PreviewItems();
  const int cellW = 176, cellH = 196, cols = 8;
  // Rounds up: 9 items give (9 + 7) / 8 = 2 rows. No items give 0, which the canvas height raises
  // to one row.
  int rows = int((items.size() + cols - 1) / cols);
  Canvas c(cellW * cols, std::max(1, rows) * cellH);
  cairo_t* cr = c.cr();
  SetRgb(cr, 0x303038);
  cairo_paint(cr);
  for (size_t i = 0; i < items.size(); ++i) {
    const PreviewItem& it = items[i];
    double x = double(i % cols) * cellW, y = double(i / cols) * cellH;
    // checkerboard under the picture so that transparency shows
    for (int yy = 0; yy < it.thumb.h; yy += 8)
      for (int xx = 0; xx < it.thumb.w; xx += 8) {
        SetRgb(cr, ((xx + yy) / 8) % 2 ? 0x9A9AA0 : 0x6A6A70);
        cairo_rectangle(cr, x + 8 + xx, y + 6 + yy, std::min(8, it.thumb.w - xx), std::min(8, it.thumb.h - yy));
        cairo_fill(cr);
      }
    c.Paste(it.thumb, x + 8, y + 6);
    std::string name = it.name;
    size_t slash = name.find('/');
    if (slash != std::string::npos && name.compare(0, slash, "Textures") == 0) name = name.substr(slash + 1);
    PlainText(cr, name, x + 6, y + cellH - 20, Face::Condensed, 10, 0xFFFFFF);
    PlainText(cr, std::to_string(it.w) + "x" + std::to_string(it.h), x + 6, y + cellH - 7, Face::Condensed, 10,
              0xB0B0B0);
  }
  cairo_surface_t* s = cairo_get_target(cr);
  return cairo_surface_write_to_png(s, (base + "-preview.png").c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace datagen
