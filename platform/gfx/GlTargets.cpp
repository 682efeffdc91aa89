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

bool GlTargets::Init(uint32_t w, uint32_t h, bool paced) {
  // Presents wait for the retrace: through the swap interval where the driver honours it,
  // otherwise the pacer sleeps to the display's rate.
  paced_ = paced;
  const bool swapWaits = SDL_GL_SetSwapInterval(paced_ ? 1 : 0) == 0;
  pacer_ = Pacer(RefreshRate(), swapWaits);
  return Make(w, h);
}

SwapFinding GlTargets::ProbeSwap(int ww, int wh, const std::function<void(int step)>& afterStep) {
  gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl_.Disable(GL_SCISSOR_TEST);
  std::vector<ProbeRead> reads;
  SwapFinding found = SwapFinding::kUnknown;
  for (int k = 1; found == SwapFinding::kUnknown; ++k) {
    gl_.ClearColor(0, 0, static_cast<float>(k) / 255.0f, 1);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(win_);
    uint8_t px[4] = {};
    gl_.ReadPixels(ww / 2, wh / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    reads.push_back({px[0], px[1], px[2]});
    if (afterStep) afterStep(k);
    found = JudgeProbe(reads);
  }
  gl_.ClearColor(0, 0, 0, 0);
  return found;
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

void GlTargets::GiveBackTarget() {
  if (!fboTex_) return;
  gl_.DeleteTextures(1, &fboTex_);
  fboTex_ = 0;
  cache_.ForgetBindings();
}

void GlTargets::Bind(bool window, uint32_t w, uint32_t h) {
  // Both targets hold the picture's top row first, so rows, windings and fill rules agree.
  cache_.BindFramebuffer(window ? 0 : fbo_, window ? GL_UPPER_LEFT : GL_LOWER_LEFT);
  cache_.Viewport(static_cast<GLsizei>(w), static_cast<GLsizei>(h));
}

void GlTargets::Swap() {
  if (paced_) pacer_.BeforeSwap();
  SDL_GL_SwapWindow(win_);
  if (paced_) pacer_.AfterSwap();
  ++swaps_;
}

void GlTargets::Copy(const std::vector<PixelBox>& boxes) {
  int ww = 0, wh = 0;
  DrawableSize(ww, wh);
  // A copy does not wait for the display: the device waits first for the refresh a swap would
  // show the frame at.
  pacer_.WaitInsteadOfSwap();
  copy_.Copy(boxes, wh);
  ++copies_;
}

void GlTargets::Show(const Showing& a) {
  if (a.show == PendingShow::kCopy) Copy(a.boxes);
  if (a.show == PendingShow::kSwap) Swap();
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

void GlTargets::DrawScaled(const PresentPlan& plan) {
  int ww = 0, wh = 0;
  DrawableSize(ww, wh);
  cache_.BindFramebuffer(0, GL_LOWER_LEFT);
  cache_.Scissor(nullptr);
  gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // GL's viewport: rows bottom up.
  const PixelBox& v = plan.view.box;
  const PixelBox view{v.x0, wh - 1 - v.y1, v.x1, wh - 1 - v.y0};
  // The picture's quad sets every pixel of its viewport: only the bars about it are cleared.
  if (plan.clearBars) ClearBars(ww, wh, view);
  gl_.Viewport(view.x0, view.y0, view.x1 - view.x0 + 1, view.y1 - view.y0 + 1);
  pipeline_.BeginPicture(fboTex_, plan.view.nearest ? GL_NEAREST : GL_LINEAR);
  if (plan.scale == PresentPlan::Scale::kWhole) {
    pipeline_.DrawPicture();
  } else {
    gl_.Enable(GL_SCISSOR_TEST);
    for (const PixelBox& r : plan.boxes) {
      gl_.Scissor(r.x0, wh - 1 - r.y1, r.x1 - r.x0 + 1, r.y1 - r.y0 + 1);
      pipeline_.DrawPicture();
    }
    gl_.Disable(GL_SCISSOR_TEST);
  }
  pipeline_.EndPicture();
}

bool GlTargets::Present(const PresentPlan& plan) {
  using Shown = PresentPlan::Show;
  Show(plan.first);
  const bool scaled = plan.scale != PresentPlan::Scale::kNone;
  if (scaled) DrawScaled(plan);
  switch (plan.show) {
    case Shown::kNothing: break;
    case Shown::kSwap:
    case Shown::kShowAgain: Swap(); break;  // spoilt: the whole back buffer, whatever was pending
    case Shown::kCopy: Copy(plan.copies); break;
    case Shown::kSwapLater:
    case Shown::kCopyLater:
      // The renderer works on the frame while the next one is prepared; the show waits for it.
      gl_.Flush();
      break;
    case Shown::kWait:
      if (plan.waits) pacer_.WaitInsteadOfSwap();
      break;
  }
  return scaled;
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
