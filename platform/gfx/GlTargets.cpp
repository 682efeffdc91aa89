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
  state_.paced = Pacer::Enabled();
  const bool swapWaits = SDL_GL_SetSwapInterval(state_.paced ? 1 : 0) == 0;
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
  state_.targetKept = false;
  cache_.ForgetBindings();
}

bool GlTargets::Ensure(uint32_t w, uint32_t h) {
  if (fboTex_) return false;
  state_.targetKept = false;
  Make(w, h);
  cache_.Invalidate();
  return true;
}

bool GlTargets::Reset(uint32_t w, uint32_t h, bool sizeChanged) {
  FinishShow();
  state_.direct = false;
  state_.scaledHeld = false;
  // A target that does not hold the last picture is given back, to be made again black.
  if (!state_.targetKept) GiveBack();
  if (fboTex_ && sizeChanged) {
    state_.targetKept = false;
    if (!Make(w, h)) return false;
  }
  DisplayChanged();
  return true;
}

void GlTargets::Choose(bool window, uint32_t w, uint32_t h) {
  state_.direct = window;
  if (window) {
    state_.scaledHeld = false;
    GiveBack();
  } else {
    state_.windowHolds = false;
    Ensure(w, h);
  }
  // Both targets hold the picture's top row first, so rows, windings and fill rules agree.
  cache_.BindFramebuffer(window ? 0 : fbo_, window ? GL_UPPER_LEFT : GL_LOWER_LEFT);
  cache_.Viewport(static_cast<GLsizei>(w), static_cast<GLsizei>(h));
}

void GlTargets::Swap() {
  const bool paced = state_.paced;
  if (paced) pacer_.BeforeSwap();
  SDL_GL_SwapWindow(win_);
  if (paced) pacer_.AfterSwap();
  ++swaps_;
  state_.shownSincePresent = true;
}

void GlTargets::Copy(const std::vector<PixelBox>& boxes) {
  int ww = 0, wh = 0;
  DrawableSize(ww, wh);
  // A copy does not wait for the display: the device waits first for the refresh a swap would
  // show the frame at.
  pacer_.WaitInsteadOfSwap();
  copy_.Copy(boxes, wh);
  ++copies_;
  state_.shownSincePresent = true;
}

void GlTargets::FinishShow() {
  const PendingShow pending = state_.pending;
  state_.pending = PendingShow::kNone;
  if (pending == PendingShow::kCopy) {
    // The boxes are of the window as it was at the frame (heldW x heldH): resized since, it is
    // swapped whole.
    int ww = 0, wh = 0;
    DrawableSize(ww, wh);
    if (ww == state_.heldW && wh == state_.heldH)
      Copy(state_.pendingBoxes);
    else
      Swap();
  }
  if (pending == PendingShow::kSwap) Swap();
  state_.pendingBoxes.clear();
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
  using Show = PresentPlan::Show;
  const bool scaled = plan.scale != PresentPlan::Scale::kNone;
  if (scaled) DrawScaled(plan);
  switch (plan.show) {
    case Show::kNothing: break;
    case Show::kSwap: Swap(); break;
    case Show::kCopy: Copy(plan.copies); break;
    case Show::kSwapLater:
    case Show::kCopyLater:
      // The renderer works on the frame while the next one is prepared; the show waits for it.
      FinishShow();
      gl_.Flush();
      break;
    case Show::kShowAgain:
      // The window was spoilt: the whole back buffer, whatever was left pending.
      if (state_.pending != PendingShow::kNone) state_.pending = PendingShow::kSwap;
      if (ShowPending())
        FinishShow();
      else
        Swap();
      break;
    case Show::kWait:
      if (ShowPending())
        FinishShow();
      else if (!state_.shownSincePresent && state_.paced)
        pacer_.WaitInsteadOfSwap();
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
