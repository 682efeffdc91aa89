#include "platform/gfx/GlTargets.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/GlPipeline.h"

namespace plat::gfx {

void GlTargets::Release() {
  if (fbo_) gl_.DeleteFramebuffers(1, &fbo_);
  if (fboTex_) gl_.DeleteTextures(1, &fboTex_);
  fbo_ = fboTex_ = 0;
}

// The refresh rate of the display the window is on; 0 when it reports none.
double GlTargets::RefreshRate() const {
  int i = SDL_GetWindowDisplayIndex(win_);
  SDL_DisplayMode m;
  if (SDL_GetCurrentDisplayMode(i < 0 ? 0 : i, &m) != 0) return 0;
  return m.refresh_rate;
}

bool GlTargets::Init(uint32_t w, uint32_t h) {
  // Presents wait for the retrace: through the swap interval where the driver honours it,
  // otherwise the pacer sleeps to the display's rate.
  pace_ = Pacer::Enabled();
  const bool swapWaits = SDL_GL_SetSwapInterval(pace_ ? 1 : 0) == 0;
  pacer_ = Pacer(RefreshRate(), swapWaits);
  return Make(w, h);
}

bool GlTargets::SwapKeepsBackBuffer() {
  int ww = 0, wh = 0;
  DrawableSize(ww, wh);
  if (ww <= 0 || wh <= 0) return false;
  gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl_.Disable(GL_SCISSOR_TEST);
  bool kept = true;
  for (int k = 1; k <= 2 && kept; ++k) {
    gl_.ClearColor(0, 0, static_cast<float>(k) / 255.0f, 1);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(win_);
    uint8_t px[4] = {};
    gl_.ReadPixels(ww / 2, wh / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    kept = px[0] == 0 && px[1] == 0 && px[2] == k;
  }
  gl_.ClearColor(0, 0, 0, 0);
  return kept;
}

bool GlTargets::WindowFits(uint32_t w, uint32_t h, bool backBufferAlpha) const {
  int ww = 0, wh = 0;
  DrawableSize(ww, wh);
  return gl_.clipControl && !backBufferAlpha && ww == static_cast<int>(w) && wh == static_cast<int>(h);
}

bool GlTargets::Make(uint32_t w, uint32_t h) {
  if (!fbo_) gl_.GenFramebuffers(1, &fbo_);
  if (fboTex_) gl_.DeleteTextures(1, &fboTex_);
  gl_.GenTextures(1, &fboTex_);
  gl_.BindTexture(GL_TEXTURE_2D, fboTex_);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
  gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fboTex_, 0);
  const bool ok = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  gl_.Viewport(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
  gl_.Disable(GL_SCISSOR_TEST);
  cache_.ScissorSentOff();
  gl_.ClearColor(0, 0, 0, 0);
  gl_.Clear(GL_COLOR_BUFFER_BIT);
  cache_.ForgetBindings();
  return ok;
}

void GlTargets::GiveBack() {
  if (!fboTex_) return;
  gl_.DeleteTextures(1, &fboTex_);
  fboTex_ = 0;
  kept_ = false;
  cache_.ForgetBindings();
}

bool GlTargets::Ensure(uint32_t w, uint32_t h) {
  if (fboTex_) return false;
  kept_ = false;
  Make(w, h);
  cache_.Invalidate();
  return true;
}

bool GlTargets::Reset(uint32_t w, uint32_t h, bool sizeChanged) {
  FinishSwap();
  direct_ = false;
  scaledHeld_ = false;
  // A target that does not hold the last picture is given back, to be made again black.
  if (!kept_) GiveBack();
  if (fboTex_ && sizeChanged) {
    kept_ = false;
    if (!Make(w, h)) return false;
  }
  DisplayChanged();
  return true;
}

void GlTargets::Choose(bool window, uint32_t w, uint32_t h) {
  direct_ = window;
  if (direct_) scaledHeld_ = false;
  if (direct_)
    GiveBack();
  else
    Ensure(w, h);
  // Both targets hold the picture's top row first, so rows, windings and fill rules agree.
  cache_.BindFramebuffer(direct_ ? 0 : fbo_, direct_ ? GL_UPPER_LEFT : GL_LOWER_LEFT);
  cache_.Viewport(static_cast<GLsizei>(w), static_cast<GLsizei>(h));
}

void GlTargets::Swap() {
  if (pace_) pacer_.BeforeSwap();
  SDL_GL_SwapWindow(win_);
  if (pace_) pacer_.AfterSwap();
  ++swaps_;
  swappedSincePresent_ = true;
}

void GlTargets::FinishSwap() {
  if (!swapPending_) return;
  swapPending_ = false;
  Swap();
}

void GlTargets::PresentDirect(bool drewSinceLast) {
  // Nothing drawn since the last present: the window's back buffer is shown again, so every
  // present swaps (and waits for the display) once.
  if (!drewSinceLast) FinishSwap();
  swapPending_ = true;
  gl_.Flush();  // the renderer works on it while the next frame is prepared
  Presented();
}

void GlTargets::ShowAgain() {
  if (swapPending_)
    FinishSwap();
  else
    Swap();
  Presented();
}

void GlTargets::PresentUnchanged() {
  if (swapPending_)
    FinishSwap();
  else if (!swappedSincePresent_ && pace_)
    pacer_.WaitInsteadOfSwap();
  Presented();
}

PixelBox ScaledBox(const PixelBox& b, uint32_t w, uint32_t h, const PixelBox& view) {
  const int vw = view.x1 - view.x0 + 1, vh = view.y1 - view.y0 + 1;
  // A window pixel's centre samples the picture at (centre / scale - 1/2): the linear filter
  // reads the two texels about that point, so it reads texel x from the window pixels whose
  // centres lie within (x - 1/2, x + 3/2) times the scale; one pixel more for rounding.
  auto span = [](int lo, int hi, uint32_t picture, int window, int& out0, int& out1) {
    const double s = static_cast<double>(window) / picture;
    out0 = static_cast<int>(std::ceil((lo - 0.5) * s - 0.5)) - 1;
    out1 = static_cast<int>(std::ceil((hi + 1.5) * s - 0.5));  // past the last such pixel: one more
  };
  PixelBox r;
  span(b.x0, b.x1, w, vw, r.x0, r.x1);
  span(b.y0, b.y1, h, vh, r.y0, r.y1);
  r = {r.x0 + view.x0, r.y0 + view.y0, r.x1 + view.x0, r.y1 + view.y0};
  return b.Empty() ? PixelBox{} : r.Intersect(view);
}

void GlTargets::ClearBars(int ww, int wh, const PixelBox& view) {
  // Left and right of the view, then below and above it, in GL's rows (bottom first).
  const PixelBox bars[4] = {{0, 0, view.x0 - 1, wh - 1},
                            {view.x1 + 1, 0, ww - 1, wh - 1},
                            {view.x0, 0, view.x1, view.y0 - 1},
                            {view.x0, view.y1 + 1, view.x1, wh - 1}};
  gl_.Viewport(0, 0, ww, wh);
  gl_.ClearColor(0, 0, 0, 1);
  gl_.Enable(GL_SCISSOR_TEST);
  for (const PixelBox& b : bars) {
    if (b.Empty()) continue;
    gl_.Scissor(b.x0, b.y0, b.x1 - b.x0 + 1, b.y1 - b.y0 + 1);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
  }
  gl_.Disable(GL_SCISSOR_TEST);
}

template <class Read>
void GlTargets::ReadFrom(GLuint from, const Read& read) {
  gl_.BindFramebuffer(GL_FRAMEBUFFER, from);
  read();
  const GLuint bound = cache_.Framebuffer();
  if (bound != from && bound != ~0u) gl_.BindFramebuffer(GL_FRAMEBUFFER, bound);
}

bool GlTargets::ComparePicture(uint32_t w, uint32_t h, const std::vector<PixelBox>* within) {
  const bool known = diff_.Begin(w, h);
  auto compare = [&](const PixelBox& r) {
    if (r.Empty()) return;
    picture_.resize(static_cast<size_t>(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1));
    // The off-screen target's first row is the picture's top. Its pixels are only compared with
    // themselves: read as RGBA bytes, the order a renderer on the CPU keeps an RGBA8 target in,
    // they are copied without a conversion.
    gl_.ReadPixels(r.x0, r.y0, r.x1 - r.x0 + 1, r.y1 - r.y0 + 1, GL_RGBA, GL_UNSIGNED_BYTE, picture_.data());
    diff_.Compare(r, picture_.data());
  };
  ReadFrom(fbo_, [&] {
    if (known && within) {
      for (const PixelBox& b : *within) compare(diff_.TileRect(b));
    } else {
      compare({0, 0, static_cast<int>(w) - 1, static_cast<int>(h) - 1});
    }
  });
  diff_.End(tiles_);
  return known;
}

bool GlTargets::PresentScaled(uint32_t w, uint32_t h, const std::vector<PixelBox>* changed) {
  if (Ensure(w, h)) changed = nullptr;
  int ww = 0, wh = 0;
  DrawableSize(ww, wh);
  if (ww <= 0 || wh <= 0) {
    Presented();
    return false;
  }
  // The window still shows the last present: its bars, and the picture but where it changed.
  const bool held = scaledHeld_ && ww == scaledW_ && wh == scaledH_;
  if (!held) changed = nullptr;
  // The window shows the picture kept by the comparison, scaled: only the tiles that differ from
  // it (of the boxes that changed, when given) are scaled again.
  if (comparePictures_ && pace_ && swapKeeps_ && ComparePicture(w, h, changed) && held)
    changed = &tiles_;
  cache_.BindFramebuffer(0, GL_LOWER_LEFT);
  cache_.Scissor(nullptr);
  gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const double bw = w, bh = h;
  const double scale = std::fmin(ww / bw, wh / bh);
  int dw = static_cast<int>(std::lround(bw * scale)), dh = static_cast<int>(std::lround(bh * scale));
  dw = dw < 1 ? 1 : dw;
  dh = dh < 1 ? 1 : dh;
  const int vx = (ww - dw) / 2, vy = (wh - dh) / 2;
  // The picture's quad sets every pixel of its viewport: only the bars about it are cleared.
  if (!held) ClearBars(ww, wh, PixelBox{vx, vy, vx + dw - 1, vy + dh - 1});
  gl_.Viewport(vx, vy, dw, dh);
  const GLint filter = (dw == static_cast<int>(bw) && dh == static_cast<int>(bh)) ? GL_NEAREST : GL_LINEAR;
  pipeline_.BeginPicture(fboTex_, filter);
  if (!changed) {
    pipeline_.DrawPicture();
  } else if (!changed->empty()) {
    // The window's rows in top-down order: the picture's top row is the viewport's top.
    const PixelBox view{vx, wh - vy - dh, vx + dw - 1, wh - vy - 1};
    gl_.Enable(GL_SCISSOR_TEST);
    for (const PixelBox& b : *changed) {
      const PixelBox r = filter == GL_NEAREST ? PixelBox{b.x0 + view.x0, b.y0 + view.y0, b.x1 + view.x0, b.y1 + view.y0}
                                              : ScaledBox(b, w, h, view);
      if (r.Empty()) continue;
      gl_.Scissor(r.x0, wh - 1 - r.y1, r.x1 - r.x0 + 1, r.y1 - r.y0 + 1);
      pipeline_.DrawPicture();
    }
    gl_.Disable(GL_SCISSOR_TEST);
  }
  pipeline_.EndPicture();
  // Nothing changed: nothing is swapped, the device waits for the refresh instead.
  if (changed && changed->empty()) {
    PresentUnchanged();
  } else {
    Swap();
    Presented();
  }
  scaledHeld_ = swapKeeps_;
  scaledW_ = ww, scaledH_ = wh;
  return true;
}

bool GlTargets::ReadBack(uint32_t w, uint32_t h, bool window, std::vector<uint32_t>& rows) {
  if (!window && !fboTex_) return false;
  rows.resize(static_cast<size_t>(w) * h);
  ReadFrom(window ? 0 : fbo_, [&] {
    gl_.ReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                   rows.data());
  });
  if (window) {
    // The window's rows come bottom first; the off-screen target's first row is the picture's top.
    for (uint32_t y = 0; y < h / 2; ++y)
      std::swap_ranges(rows.begin() + static_cast<ptrdiff_t>(y) * w, rows.begin() + static_cast<ptrdiff_t>(y + 1) * w,
                       rows.begin() + static_cast<ptrdiff_t>(h - 1 - y) * w);
  }
  return true;
}

}  // namespace plat::gfx
