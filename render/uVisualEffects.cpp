#include "render/uVisualEffects.h"

namespace selv {

namespace {

// Neighbour order of the flood; y grows downwards.
constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// Stamps are placed 5 pixels up and left of the border pixel, whatever the brush size.
constexpr int32_t kStampOffset = 5;

}  // namespace

void MakeOutlineWithBrush(const TTgaImage& shape, const TTgaImage& brush, TTgaImage& out,
                          std::vector<uint8_t>* marks) {
  const int32_t border = brush.Width / 2;
  const int32_t w = shape.Width + 2 * border, h = shape.Height + 2 * border;
  CreateImage(out, w, h);
  FillImage(out, 0);
  BlendBlitImage(shape, out, border, border);
  // Flood from the corner through transparent pixels, with a list of pending pixels of our own.
  std::vector<uint8_t> mark(static_cast<size_t>(w) * h, omUntouched);
  std::vector<int32_t> pending;
  auto enter = [&](int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t& m = mark[static_cast<size_t>(y) * w + x];
    if (m != omUntouched) return;
    if ((out.At(x, y) >> 24) == 0) {
      m = omOutside;
      pending.push_back(y * w + x);
    } else {
      m = omBorder;
    }
  };
  if (w > 0 && h > 0) enter(0, 0);
  while (!pending.empty()) {
    const int32_t p = pending.back();
    pending.pop_back();
    for (int k = 0; k < 8; ++k) enter(p % w + kDx[k], p / w + kDy[k]);
  }
  // Only the stamps make the result; later ones blend over earlier ones.
  FillImage(out, 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (mark[static_cast<size_t>(y) * w + x] == omBorder) BlendBlitImage(brush, out, x - kStampOffset, y - kStampOffset);
  if (marks) *marks = std::move(mark);
}

void MakeOutline(const TTgaImage& shape, TTgaImage& out, const std::string& brushFile) {
  TTgaImage brush;
  LoadTga(brushFile, brush, 1);
  MakeOutlineWithBrush(shape, brush, out);
  FreeImage(brush);
}

}  // namespace selv
