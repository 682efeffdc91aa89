#include "platform/gfx/GlDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gfx/DeviceBase.h"
#include "platform/gfx/DrawCoverage.h"
#include "platform/gfx/FrameDamage.h"
#include "platform/gfx/GlApi.h"
#include "platform/gfx/GlDeviceMake.h"
#include "platform/gfx/GlPipeline.h"
#include "platform/gfx/GlStateCache.h"
#include "platform/gfx/GlTargets.h"
#include "platform/gfx/GlTextures.h"
#include "platform/gfx/GlVertices.h"
#include "platform/gfx/HeldFrames.h"

// OpenGL 2.1 fixed function standing in for the device. Rules kept from the device being
// replaced: pixel centres at integer coordinates (a half-pixel shift in the projection), depth
// from 0 to 1 with no near/far clipping (a near plane of 0 draws), B,G,R,A vertex colours, the
// first vertex's colour under flat shading, filters and addressing as stage state. The device
// composes the units: the loader (GlApi), the state cache, the pipeline (what its states become
// in GL), textures, vertices, targets and swap, the pixels a draw can reach (DrawCoverage) and
// held frames.
namespace plat::gfx {

namespace {

int forcedBackBufferKept = -1;

class GlDevice : public DeviceBase {
 public:
  GlDevice(const PresentParams& pp, SDL_Window* win, SDL_GLContext ctx, const GlApi& api)
      : DeviceBase(pp), win_(win), ctx_(ctx), gl_(api), cache_(gl_), targets_(gl_, cache_, win), glTextures_(gl_, cache_),
        vertices_(gl_, cache_) {}
  ~GlDevice() override {
    countLog_.Ended(gl_.Counts());
    Current();
    for (TextureImpl* t : liveTextures_) glTextures_.DeleteName(t);
    for (VertexBufferImpl* v : liveBuffers_) VertexBufferDestroyed(v);
    glTextures_.Release();
    vertices_.Release();
    targets_.Release();
    SDL_GL_DeleteContext(ctx_);
  }

  bool Init() {
    Current();
    const char* whole = std::getenv("SELV_GL_WHOLE_FRAMES");
    wholeFrames_ = whole && std::strcmp(whole, "1") == 0;
    if (!targets_.Init(pp_.BackBufferWidth, pp_.BackBufferHeight)) return false;
    gl_.Disable(GL_DITHER);
    if (gl_.depthClamp) gl_.Enable(GL_DEPTH_CLAMP);
    if (gl_.provokingVertex) gl_.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    gl_.FrontFace(GL_CW);  // counter-clockwise on the screen is clockwise in the flipped back buffer
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int u = 1; u >= 0; --u) {
      gl_.ActiveTexture(GL_TEXTURE0 + u);
      gl_.MatrixMode(GL_TEXTURE);
      gl_.LoadIdentity();
      gl_.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    }
    gl_.MatrixMode(GL_MODELVIEW);
    gl_.LightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
    // Polygons are never drawn with a depth test (there is no depth buffer).
    gl_.Disable(GL_DEPTH_TEST);
    gl_.Disable(GL_FOG);
    // Decided by what a swap does, whatever the renderer is called.
    backBufferKept_ = forcedBackBufferKept >= 0 ? forcedBackBufferKept == 1 : targets_.SwapKeepsBackBuffer();
    cache_.Invalidate();
    return true;
  }

  void VertexBufferLocked(VertexBufferImpl* vb, uint32_t offset, uint32_t end) override {
    if (GlOf(vb).frame == frame_) DrawHeldNow();  // its bytes are about to change under held draws
    vertices_.Locked(vb, offset, end);
  }
  void VertexBufferDestroyed(VertexBufferImpl* vb) override {
    if (!vb->backEnd) return;
    if (GlOf(vb).frame == frame_) DrawHeldNow();
    Current();
    vertices_.Destroyed(vb);
  }

  // A managed texture lives in GL alone: each level is uploaded when it is unlocked and its
  // memory released (the context survives resets and mode switches, so nothing is lost).
  void TextureUnlocked(TextureImpl* t, uint32_t level) override {
    Current();
    GlTexture& g = GlOf(t);
    if (g.frame == frame_) DrawHeldNow();
    g.version = ++versions_;
    glTextures_.BindOn(t, 0);  // between draws unit 0 is the active one
    glTextures_.UploadLevel(t, level, t->levels_[level].bits.data());
    std::vector<uint8_t>().swap(t->levels_[level].bits);
  }
  // Held draws show the texture as it was: they are drawn before a lock hands its memory out to
  // be written. A lock after the upload reads the level back, so the caller sees what is there.
  void TextureLocking(TextureImpl* t, uint32_t level) override {
    GlTexture& g = GlOf(t);
    if (g.frame == frame_) DrawHeldNow();
    if (!g.levels[level].inGl || !g.name) return;
    Current();
    TextureImpl::Level& lv = t->levels_[level];
    lv.bits.assign(static_cast<size_t>(lv.pitch) * lv.height, 0);
    glTextures_.BindOn(t, 0);
    glTextures_.ReadLevel(t, level, lv.bits.data());
  }
  void TextureDestroyed(TextureImpl* t) override {
    Current();
    if (t->backEnd && GlOf(t).frame == frame_) DrawHeldNow();
    glTextures_.DeleteName(t);
  }

  const GlFrameStats& Stats() const { return stats_; }
  const GlCounts& Counts() const { return gl_.Counts(); }

 protected:
  HRESULT DoReset(const PresentParams& pp) override {
    Current();
    DrawHeldNow();
    const bool sized = pp.BackBufferWidth != pp_.BackBufferWidth || pp.BackBufferHeight != pp_.BackBufferHeight;
    const bool made = targets_.Reset(pp.BackBufferWidth, pp.BackBufferHeight, sized);
    frameOpen_ = windowHolds_ = false;
    last_.clear();
    if (!made) return ERR_NOTAVAILABLE;
    cache_.Invalidate();
    return OK;
  }

  HRESULT DoClear(uint32_t flags, uint32_t color) override {
    if (!(flags & CLEAR_TARGET)) return OK;
    Current();
    OpenFrame();
    if (matching_) {
      const uint32_t key[2] = {1, color};
      now_.push_back({HashBytes(0, key, sizeof key), WholePicture()});
    }
    if (holding_) {
      held_.push_back({true, color, 0, PT_POINTLIST, 0, 0, WholePicture()});
      return OK;
    }
    IssueClear(color);
    return OK;
  }

  HRESULT DoPresent() override {
    Current();
    if (frameOpen_) {
      if (holding_) DrawHeldFrame();
      last_.swap(now_);
      targets_.SetKept(!targets_.Direct());
      windowHolds_ = targets_.Direct() && backBufferKept_;
    }
    if (targets_.Direct()) {
      targets_.PresentDirect(frameOpen_);
      frameOpen_ = false;
    } else {
      frameOpen_ = false;
      if (targets_.PresentScaled(pp_.BackBufferWidth, pp_.BackBufferHeight)) cache_.Invalidate();  // all went past it
    }
    countLog_.Presented(gl_.Counts());
    return OK;
  }

  HRESULT DoReadBack(std::vector<uint32_t>& pixels) override {
    Current();
    DrawHeldNow();
    // The window holds the picture from the first draw of a frame until its swap.
    const bool window = targets_.Direct() && (frameOpen_ || targets_.SwapPending());
    const bool noAlpha = !HasAlpha(pp_.BackBufferFormat);
    if (!targets_.ReadBack(pp_.BackBufferWidth, pp_.BackBufferHeight, window, readRows_)) {
      // No off-screen frame since the target was given back: it would hold its first black.
      std::fill(pixels.begin(), pixels.end(), noAlpha ? 0xFF000000u : 0u);
      return OK;
    }
    for (size_t i = 0; i < pixels.size() && i < readRows_.size(); ++i)
      pixels[i] = noAlpha ? (readRows_[i] | 0xFF000000u) : readRows_[i];
    return OK;
  }

  HRESULT DoDraw(PrimitiveType type, uint32_t start, uint32_t count) override {
    Current();
    OpenFrame();
    if (matching_) {
      const DrawInput in = Input(type, start, count);
      now_.push_back({DrawSignature(type, start, count), DrawBox(in, coverage_)});
    }
    if (!holding_) return IssueDraw(type, start, count);
    for (TextureImpl* t : textures_)
      if (t) GlOf(t).frame = frame_;
    GlOf(stream_).frame = frame_;
    held_.push_back({false, 0, TakeSnap(), type, start, count, now_.back().box});
    return OK;
  }

 private:
  void Current() {
    if (SDL_GL_GetCurrentContext() != ctx_) SDL_GL_MakeCurrent(win_, ctx_);
  }
  static bool HasAlpha(Format f) { return f == FMT_A8R8G8B8 || f == FMT_A1R5G5B5 || f == FMT_A4R4G4B4; }
  uint32_t Stride() const { return stride_ ? stride_ : static_cast<uint32_t>(FvfStride(fvf_)); }
  DamageBox WholePicture() const {
    return {0, 0, static_cast<int>(pp_.BackBufferWidth) - 1, static_cast<int>(pp_.BackBufferHeight) - 1};
  }
  bool WindowFits() const {
    return targets_.WindowFits(pp_.BackBufferWidth, pp_.BackBufferHeight, HasAlpha(pp_.BackBufferFormat));
  }
  void ChooseTarget(bool window) {
    if (!window) windowHolds_ = false;
    targets_.Choose(window, pp_.BackBufferWidth, pp_.BackBufferHeight);
  }

  DeviceStates States() {
    DeviceStates st;
    st.rs = rs_;
    st.tss = tss_;
    st.fvf = fvf_;
    st.world = &world_;
    st.view = &view_;
    st.projection = &projection_;
    st.material = &material_;
    st.lights = &lights_;
    st.lightsOn = &lightsOn_;
    st.lightSerial = lightSerial_;
    st.width = pp_.BackBufferWidth;
    st.height = pp_.BackBufferHeight;
    return st;
  }
  // The draw as coverage sees it, with what is known of the stages' textures now.
  DrawInput Input(PrimitiveType type, uint32_t start, uint32_t count) {
    DrawInput in;
    in.rs = rs_;
    in.tss = tss_;
    for (uint32_t s = 0; s < kStageCount; ++s) {
      if (!textures_[s]) continue;
      covers_[s] = GlTextures::Cover(textures_[s]);
      in.textures[s] = &covers_[s];
    }
    in.fvf = fvf_;
    in.stride = Stride();
    in.type = type;
    in.vertices = stream_->bits_.data() + static_cast<size_t>(start) * in.stride;
    in.count = count;
    in.width = pp_.BackBufferWidth;
    in.height = pp_.BackBufferHeight;
    in.world = &world_;
    in.view = &view_;
    in.projection = &projection_;
    in.blendEquation = gl_.blendEquation;
    return in;
  }

  // ---- issuing clears and draws

  void IssueClear(uint32_t color) {
    cache_.ColorMask(0xF);
    Scissor(nullptr);
    cache_.ClearColor(color);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
    // A clear writes every channel; the draws after it may not send their states again.
    cache_.ColorMask(rs_[RS_COLORWRITEENABLE]);
  }

  // A draw that changes no pixel sends nothing, not even its states.
  HRESULT IssueDraw(PrimitiveType type, uint32_t start, uint32_t count) {
    DrawInput in = Input(type, start, count);
    PixelBox box;
    Reach reach = ChangedPixels(in, coverage_, box);
    if (reach == Reach::kNone) return OK;
    const bool rhw = (fvf_ & FVF_POSITION_MASK) == FVF_XYZRHW;
    pipeline_->ApplyStates(States(), stateSerial_, rhw);
    if (BindStageTextures()) {
      // A texture drawn before it was written went to GL with zeros: what it shows is known now.
      in = Input(type, start, count);
      reach = ChangedPixels(in, coverage_, box);
      if (reach == Reach::kNone) return OK;
    }
    const BlendChoice blend = ChooseBlend(in);
    pipeline_->Blending(blend.blend, blend.test);
    Scissor(reach == Reach::kBox ? &box : nullptr);
    SplitAtSolidPixels(in, blend.over, reach == Reach::kBox ? &box : nullptr, coverage_, pieces_);
    const GLint first = vertices_.Point(*pipeline_, stream_, fvf_, in.stride, start, count);
    DrawPieces(type, first, count);
    return OK;
  }

  // Stage states decide which units sample; a stage without a texture passes the colour on.
  // Answers whether a texture had to be sent first.
  bool BindStageTextures() {
    bool enabled = true, sent = false;
    for (uint32_t s = 0; s < kStageCount; ++s) {
      enabled = enabled && tss_[s][TSS_COLOROP] != TOP_DISABLE && textures_[s] != nullptr;
      pipeline_->SampleStage(s, enabled);
      if (enabled) {
        sent = glTextures_.Prepare(textures_[s], s, tss_[s]) || sent;
        pipeline_->ApplyCombiner(tss_[s], rs_[RS_TEXTUREFACTOR], s);
      }
    }
    cache_.ActiveUnit(0);
    return sent;
  }

  // The draw once, or once for each piece of the picture it was split into.
  void DrawPieces(PrimitiveType type, GLint first, uint32_t count) {
    if (pieces_.empty()) {
      DrawArrays(type, first, count);
      return;
    }
    const bool test = rs_[RS_ALPHATESTENABLE] != 0;
    for (const Piece& p : pieces_) {
      Scissor(&p.box);
      pipeline_->Blending(p.blend, p.blend && test);
      DrawArrays(type, first, count);
    }
  }

  void DrawArrays(PrimitiveType type, GLint first, uint32_t count) {
    GLenum mode = GL_TRIANGLES;
    switch (type) {
      case PT_POINTLIST: mode = GL_POINTS; break;
      case PT_LINELIST: mode = GL_LINES; break;
      case PT_LINESTRIP: mode = GL_LINE_STRIP; break;
      case PT_TRIANGLELIST: mode = GL_TRIANGLES; break;
      case PT_TRIANGLESTRIP: mode = GL_TRIANGLE_STRIP; break;
      case PT_TRIANGLEFAN: mode = GL_TRIANGLE_FAN; break;
    }
    gl_.DrawArrays(mode, first, static_cast<GLsizei>(count));
  }

  // The scissor test, on for a box of picture pixels (within the box being drawn again) or off.
  // The window's rows run bottom up.
  void Scissor(const PixelBox* box) {
    PixelBox cut;
    if (clipOn_) {
      cut = box ? PixelBox{std::max(box->x0, clip_.x0), std::max(box->y0, clip_.y0), std::min(box->x1, clip_.x1),
                           std::min(box->y1, clip_.y1)}
                : clip_;
      if (cut.x0 > cut.x1 || cut.y0 > cut.y1) cut = {0, 0, -1, -1};  // nothing when they do not meet
      box = &cut;
    }
    if (!box) {
      // The whole picture is the whole target: a test already on keeps on over all of it, one
      // call where turning it off and on again would take two.
      const GLint all[4] = {0, 0, static_cast<GLint>(pp_.BackBufferWidth), static_cast<GLint>(pp_.BackBufferHeight)};
      cache_.Scissor(cache_.ScissorOn() ? all : nullptr);
      return;
    }
    const GLint r[4] = {box->x0,
                        targets_.Direct() ? static_cast<GLint>(pp_.BackBufferHeight) - 1 - box->y1 : box->y0,
                        box->x1 - box->x0 + 1, box->y1 - box->y0 + 1};
    cache_.Scissor(r);
  }

  // ---- held frames

  // The first clear or draw after a present shows the frame still waiting for its swap; its
  // commands are then held where that pays, else drawn as they come into the target it fits.
  void OpenFrame() {
    if (frameOpen_) return;
    targets_.FinishSwap();
    frameOpen_ = true;
    ++frame_;
    now_.clear();
    held_.clear();
    snaps_.clear();
    lightSnaps_.clear();
    const bool fits = WindowFits();
    holding_ = matching_ = HoldsFrames(fits, backBufferKept_);
    if (!holding_) {
      ChooseTarget(fits);
      stats_ = {targets_.Direct(), true, 0, static_cast<uint64_t>(WholePicture().Area()), false};
    }
  }

  // The held commands drawn now, whole, into the target of the last frame; the rest of the frame
  // is drawn as it comes. For anything that reads the picture or changes what a held draw uses.
  void DrawHeldNow() {
    if (!holding_ || !frameOpen_) return;
    Current();
    holding_ = false;
    ChooseTarget(WindowFits());
    Replay(nullptr);
    stats_ = {targets_.Direct(), true, 0, static_cast<uint64_t>(WholePicture().Area()), true};
  }

  // At Present: the boxes where this frame differs from the last one are drawn over the last
  // one's picture, in the window when it fits and keeps it, else in the off-screen target.
  void DrawHeldFrame() {
    holding_ = false;
    int ww = 0, wh = 0;
    targets_.DrawableSize(ww, wh);
    const bool fits = WindowFits();
    // The window's back buffer is made anew when the window's size changes.
    const bool holds = fits && windowHolds_ && ww == heldW_ && wh == heldH_;
    heldW_ = ww, heldH_ = wh;
    ChooseTarget(fits);  // a target made again holds nothing of the last frame
    const FramePlan plan = PlanFrame(last_, now_, WholePicture(), fits ? holds : targets_.Kept(), wholeFrames_);
    Replay(plan.whole ? nullptr : &plan.boxes);
    stats_ = {fits, plan.whole, static_cast<int>(plan.boxes.size()), plan.pixels, true};
  }

  void Capture(Snap& s) {
    std::memcpy(s.rs, rs_, sizeof rs_);
    std::memcpy(s.tss, tss_, sizeof tss_);
    std::copy(std::begin(textures_), std::end(textures_), s.textures);
    s.stream = stream_;
    s.stride = stride_;
    s.fvf = fvf_;
    s.world = world_;
    s.view = view_;
    s.projection = projection_;
    s.material = material_;
    s.serial = stateSerial_;
    if (lightSnaps_.empty() || lightSnaps_.back().serial != lightSerial_)
      lightSnaps_.push_back({lightSerial_, lights_, lightsOn_});
    s.lights = lightSnaps_.size() - 1;
  }

  size_t TakeSnap() {
    if (!snaps_.empty()) {
      const Snap& l = snaps_.back();
      if (l.serial == stateSerial_ && l.stream == stream_ && l.stride == stride_ &&
          std::equal(std::begin(textures_), std::end(textures_), l.textures))
        return snaps_.size() - 1;
    }
    snaps_.emplace_back();
    Capture(snaps_.back());
    return snaps_.size() - 1;
  }

  void Restore(const Snap& s) {
    std::memcpy(rs_, s.rs, sizeof rs_);
    std::memcpy(tss_, s.tss, sizeof tss_);
    std::copy(std::begin(s.textures), std::end(s.textures), textures_);
    stream_ = s.stream;
    stride_ = s.stride;
    fvf_ = s.fvf;
    world_ = s.world;
    view_ = s.view;
    projection_ = s.projection;
    material_ = s.material;
    const LightSnap& l = lightSnaps_[s.lights];
    if (l.serial != lightSerial_) {
      lights_ = l.lights;
      lightsOn_ = l.on;
      lightSerial_ = l.serial;
    }
    StatesChanged();  // every restore is applied anew
  }

  // Draws the held commands, whole or only within each box, and returns to the device's state.
  void Replay(const std::vector<DamageBox>* boxes) {
    if (held_.empty()) return;
    Snap live;
    Capture(live);
    size_t restored = ~size_t{0};
    auto run = [&](const Held& h) {
      if (h.clear) {
        IssueClear(h.color);
        return;
      }
      if (h.snap != restored) {
        Restore(snaps_[h.snap]);
        restored = h.snap;
      }
      IssueDraw(h.type, h.start, h.count);
    };
    if (!boxes) {
      for (const Held& h : held_) run(h);
    } else {
      for (const DamageBox& b : *boxes) {
        clip_ = {b.x0, b.y0, b.x1, b.y1};
        clipOn_ = true;
        for (const Held& h : held_)
          if (!h.box.Empty() && h.box.x0 <= b.x1 && b.x0 <= h.box.x1 && h.box.y0 <= b.y1 && b.y0 <= h.box.y1) run(h);
      }
      clipOn_ = false;
    }
    Restore(live);
    held_.clear();
  }

  // Everything that decides a draw's pixels: the device's state, the textures' pixels, the vertices.
  uint64_t DrawSignature(PrimitiveType type, uint32_t start, uint32_t count) {
    if (hashedSerial_ != stateSerial_ || hashedLights_ != lightSerial_) {
      stateHash_ = StateHash(States());
      hashedSerial_ = stateSerial_;
      hashedLights_ = lightSerial_;
    }
    const uint32_t stride = Stride();
    const uint64_t args[4] = {static_cast<uint64_t>(type), count, stride, fvf_};
    uint64_t h = HashBytes(stateHash_, args, sizeof args);
    for (TextureImpl* t : textures_) {
      const uint64_t id[2] = {t ? t->serial_ : 0, t ? GlOf(t).version : 0};
      h = HashBytes(h, id, sizeof id);
    }
    return HashBytes(h, stream_->bits_.data() + static_cast<size_t>(start) * stride, static_cast<size_t>(count) * stride);
  }

  SDL_Window* win_;
  SDL_GLContext ctx_;
  GlApi gl_;
  GlStateCache cache_;
  std::unique_ptr<GlPipeline> pipeline_ = MakeFixedPipeline(gl_, cache_);
  GlTargets targets_;
  GlTextures glTextures_;
  GlVertices vertices_;
  GlCountLog countLog_;
  bool frameOpen_ = false;  // a clear or draw since the last present
  std::vector<CoverPoint> coverage_;
  CoverTexture covers_[kStageCount];
  std::vector<Piece> pieces_;  // empty: the draw is issued once
  std::vector<uint32_t> readRows_;
  // Held frames.
  uint64_t frame_ = 1, versions_ = 0;
  bool matching_ = false;        // this frame's commands are recorded to be matched by the next
  bool holding_ = false;         // this frame's commands are held, not yet drawn
  bool backBufferKept_ = false;  // a swap keeps the window's back buffer
  bool windowHolds_ = false;     // the window's back buffer holds the picture of last_
  int heldW_ = 0, heldH_ = 0;    // the window's size at the last frame drawn into it
  bool wholeFrames_ = false;     // held frames are drawn whole (for comparison)
  std::vector<FrameCommand> last_, now_;
  std::vector<Held> held_;
  std::vector<Snap> snaps_;
  std::vector<LightSnap> lightSnaps_;
  PixelBox clip_{0, 0, -1, -1};
  bool clipOn_ = false;
  uint64_t stateHash_ = 0, hashedSerial_ = 0, hashedLights_ = 0;
  GlFrameStats stats_;
};

}  // namespace

Device* MakeGlDevice(const PresentParams& pp, SDL_Window* win, SDL_GLContext ctx, const GlApi& api) {
  auto* dev = new GlDevice(pp, win, ctx, api);
  if (!dev->Init()) {
    dev->Release();
    return nullptr;
  }
  return dev;
}

GlFrameStats LastFrameStats(Device* device) {
  auto* d = dynamic_cast<GlDevice*>(device);
  return d ? d->Stats() : GlFrameStats{};
}

GlCounts GlCallCounts(Device* device) {
  auto* d = dynamic_cast<GlDevice*>(device);
  return d ? d->Counts() : GlCounts{};
}

void ForceBackBufferKept(int kept) { forcedBackBufferKept = kept; }

}  // namespace plat::gfx
