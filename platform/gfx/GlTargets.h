#pragma once
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gfx/GlApi.h"
#include "platform/gfx/GlStateCache.h"
#include "platform/gfx/Pacer.h"
#include "platform/gfx/PictureDiff.h"
#include "platform/gfx/PixelBox.h"
#include "platform/gfx/PresentPlan.h"
#include "platform/gfx/Types.h"
#include "platform/gfx/WindowCopy.h"

// Where frames are drawn and how they are shown: straight into the window's back buffer when the
// window is the picture's size (its origin turned to the top-left corner, so rows land as in the
// off-screen target), otherwise into an off-screen framebuffer that Present scales into the
// window; the swap (or the copy of the boxes that changed), paced to the display, and the probe of
// whether it keeps the back buffer's pixels. It only acts: what the buffers hold, and so what to
// do, is the device's PresentState and the steps beside PlanPresent.
namespace plat::gfx {

class GlPipeline;

class GlTargets {
 public:
  GlTargets(GlApi& gl, GlStateCache& cache, GlPipeline& pipeline, SDL_Window* win)
      : gl_(gl), cache_(cache), pipeline_(pipeline), win_(win), pacer_(0, true) {}
  // Deletes the GL objects; with the context current, before it goes.
  void Release();

  // Pacing (presents wait for the display where `paced`) and the off-screen target of the
  // picture's size; false when GL cannot make it.
  bool Init(uint32_t w, uint32_t h, bool paced);
  // Whether the window's back buffer keeps its pixels through a swap, as where the swap copies it
  // into the window (a software renderer's), at a drawable of ww x wh: seen through swaps of
  // near-black clears, each read back afterwards (JudgeProbe). afterStep, where given, runs after
  // each step. Leaves GL's state past the cache.
  SwapFinding ProbeSwap(int ww, int wh, const std::function<void(int step)>& afterStep);
  // Whether boxes of the window's back buffer can be copied into the window.
  bool CopiesBoxes() { return copy_.Find(); }

  void DrawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(win_, &w, &h); }
  // The drawable's size as the X server has it now: a window manager's resize is there before SDL
  // hears of it. False where there is none to ask (no GLX drawable current).
  bool ServerDrawableSize(int& w, int& h) const { return copy_.ServerSize(w, h); }
  // Whether a frame can go straight into the window: it is the picture's size and can hold every
  // channel the back buffer has.
  bool WindowFits(uint32_t w, uint32_t h, bool backBufferAlpha) const;
  // This frame's target bound: the window, or the off-screen target, with the picture's viewport.
  void Bind(bool window, uint32_t w, uint32_t h);
  // The off-screen target's storage, held only while frames need it: made (again, black) at the
  // picture's size (false when GL cannot make it), or given back.
  bool MakeTarget(uint32_t w, uint32_t h) { return Make(w, h); }
  void GiveBackTarget();
  void DisplayChanged() { pacer_.SetRefreshRate(RefreshRate()); }

  // The off-screen picture (w x h) read back where it may have changed (all of it without
  // `within`) and compared with the last one compared; false when none was kept. Differing()
  // then holds the boxes where it differs.
  bool ComparePicture(uint32_t w, uint32_t h, const std::vector<PixelBox>* within);
  const std::vector<PixelBox>& Differing() const { return tiles_; }
  // Carries out a present's plan; true when GL's state went past the cache.
  bool Present(const PresentPlan& plan);
  // A show of the window's back buffer (one left pending, TakePending) goes out.
  void Show(const Showing& a);
  uint64_t Swaps() const { return swaps_; }
  uint64_t Copies() const { return copies_; }
  // The picture, its top row first; false where no off-screen frame was drawn since the target
  // was given back (it would hold its first black).
  bool ReadBack(uint32_t w, uint32_t h, bool fromWindow, std::vector<uint32_t>& rows);

 private:
  bool Make(uint32_t w, uint32_t h);
  void Swap();
  // The boxes copied into the window at the refresh a swap would have waited for.
  void Copy(const std::vector<PixelBox>& boxes);
  // Runs `read` with the framebuffer `from` bound, then binds again what the cache holds.
  template <class Read>
  void ReadFrom(GLuint from, const Read& read);
  // The picture scaled into the window, whole or about the plan's boxes, with its bars.
  void DrawScaled(const PresentPlan& plan);
  // Black about the picture's place in the window (GL's rows, bottom first).
  void ClearBars(int ww, int wh, const PixelBox& view);
  double RefreshRate() const;

  GlApi& gl_;
  GlStateCache& cache_;
  GlPipeline& pipeline_;
  SDL_Window* win_;
  GLuint fbo_ = 0, fboTex_ = 0;
  bool paced_ = true;
  PictureDiff diff_;
  std::vector<uint32_t> picture_;  // a part read back
  std::vector<PixelBox> tiles_;    // of the picture that differ from the last one compared
  uint64_t swaps_ = 0, copies_ = 0;
  WindowCopy copy_;
  Pacer pacer_;
};

}  // namespace plat::gfx
