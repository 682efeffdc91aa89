#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/gfx/GlApi.h"
#include "platform/gfx/GlStateCache.h"
#include "platform/gfx/Pacer.h"
#include "platform/gfx/PictureDiff.h"
#include "platform/gfx/PixelBox.h"
#include "platform/gfx/Types.h"

// Where frames are drawn and how they are shown: straight into the window's back buffer when the
// window is the picture's size (its origin turned to the top-left corner, so rows land as in the
// off-screen target), otherwise into an off-screen framebuffer that Present scales into the
// window; the swap, paced to the display, and whether it keeps the back buffer's pixels.
namespace plat::gfx {

class GlPipeline;

// The window pixels (rows top down) that a linear-filtered scale of the picture (w x h) into the
// window box `view` reads any pixel of the picture box `b` for, a pixel more on every side,
// within `view`.
PixelBox ScaledBox(const PixelBox& b, uint32_t w, uint32_t h, const PixelBox& view);

class GlTargets {
 public:
  GlTargets(GlApi& gl, GlStateCache& cache, GlPipeline& pipeline, SDL_Window* win)
      : gl_(gl), cache_(cache), pipeline_(pipeline), win_(win), pacer_(0, true) {}
  // Deletes the GL objects; with the context current, before it goes.
  void Release();

  // Pacing and the off-screen target of the picture's size; false when GL cannot make it.
  bool Init(uint32_t w, uint32_t h);
  // Whether the window's back buffer keeps its pixels through a swap, as where the swap copies
  // it into the window (a software renderer's): seen through two swaps of two near-black clears,
  // each read back afterwards. Leaves GL's state past the cache.
  bool SwapKeepsBackBuffer();

  void DrawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(win_, &w, &h); }
  // Whether a frame can go straight into the window: it is the picture's size and can hold every
  // channel the back buffer has.
  bool WindowFits(uint32_t w, uint32_t h, bool backBufferAlpha) const;
  // This frame's target: the window, or the off-screen target. The target's storage is held only
  // while frames need it; made again it starts black, as it did at the start.
  void Choose(bool window, uint32_t w, uint32_t h);
  bool Direct() const { return direct_; }
  // Presents wait for the display (SELV_NO_PACING is not set).
  bool Paced() const { return pace_; }
  // The off-screen target: made again (black) when it was given back; true when it was.
  bool Ensure(uint32_t w, uint32_t h);
  // Gives the off-screen target back where it does not hold the last picture; made again at w x h
  // when its size changes. False when GL cannot make it.
  bool Reset(uint32_t w, uint32_t h, bool sizeChanged);
  // The off-screen target holds the last frame's picture.
  bool Kept() const { return kept_; }
  void SetKept(bool kept) { kept_ = kept; }

  // A frame drawn into the window waits for its swap until the next frame starts, so that until
  // then the window's back buffer still holds it for a read-back.
  void PresentDirect(bool drewSinceLast);
  // The picture the window's back buffer holds, shown again at once (the window was exposed).
  void ShowAgain();
  // A present that shows nothing new: the swap still pending goes out, else the device waits for
  // the next refresh (when no swap went out since the last present) instead of swapping.
  void PresentUnchanged();
  // An off-screen frame scaled into the window (aspect kept, black bars) and shown at once: only
  // about the changed boxes of the picture where the window's back buffer holds the last scaled
  // picture at this size and the swap keeps it, else whole with its bars. Leaves GL's state past
  // the cache.
  // False: the window has no size, nothing was sent.
  bool PresentScaled(uint32_t w, uint32_t h, const std::vector<PixelBox>* changed = nullptr);
  void FinishSwap();
  bool SwapPending() const { return swapPending_; }
  // Whether a swap keeps the window's back buffer (scaled presents of a few boxes rely on it).
  void SetSwapKeeps(bool keeps) { swapKeeps_ = keeps; }
  // Paced scaled presents over a kept window read the picture back and scale again only the
  // tiles where it differs from the last one scaled (for a renderer that draws on the CPU).
  void ComparePictures(bool on) { comparePictures_ = on; }
  uint64_t Swaps() const { return swaps_; }
  // The picture, its top row first; false where no off-screen frame was drawn since the target
  // was given back (it would hold its first black).
  bool ReadBack(uint32_t w, uint32_t h, bool fromWindow, std::vector<uint32_t>& rows);
  void DisplayChanged() { pacer_.SetRefreshRate(RefreshRate()); }
  // The window's pixels may be lost (exposed, mapped again): the next scaled present draws it whole.
  void WindowSpoilt() { scaledHeld_ = false; }

 private:
  bool Make(uint32_t w, uint32_t h);
  void GiveBack();
  void Swap();
  // Runs `read` with the framebuffer `from` bound, then binds again what the cache holds.
  template <class Read>
  void ReadFrom(GLuint from, const Read& read);
  // Reads the picture back where it may have changed (all of it without `within`) and notes the
  // tiles that differ from the last one compared in tiles_; false when none was kept.
  bool ComparePicture(uint32_t w, uint32_t h, const std::vector<PixelBox>* within);
  // Black about the picture's place in the window (GL's rows, bottom first).
  void ClearBars(int ww, int wh, const PixelBox& view);
  void Presented() { swappedSincePresent_ = false; }
  double RefreshRate() const;

  GlApi& gl_;
  GlStateCache& cache_;
  GlPipeline& pipeline_;
  SDL_Window* win_;
  GLuint fbo_ = 0, fboTex_ = 0;
  bool kept_ = false;         // the off-screen target holds the picture of the last frame
  bool direct_ = false;       // this frame (or the last one) goes to the window itself
  bool swapPending_ = false;  // presented into the window, not yet swapped
  bool swappedSincePresent_ = false;
  bool swapKeeps_ = false;
  // The window's back buffer holds the last scaled picture, at this window size.
  bool scaledHeld_ = false;
  int scaledW_ = 0, scaledH_ = 0;
  bool comparePictures_ = false;
  PictureDiff diff_;
  std::vector<uint32_t> picture_;  // a part read back
  std::vector<PixelBox> tiles_;    // of the picture that differ from the last one scaled
  uint64_t swaps_ = 0;
  bool pace_ = true;
  Pacer pacer_;
};

}  // namespace plat::gfx
