#include "platform/gfx/GlDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/DeviceBase.h"
#include "platform/gfx/DrawCoverage.h"
#include "platform/gfx/DrawMemos.h"
#include "platform/gfx/FrameDamage.h"
#include "platform/gfx/FrameHolder.h"
#include "platform/gfx/FrameNotes.h"
#include "platform/gfx/FramePlan.h"
#include "platform/gfx/GlApi.h"
#include "platform/gfx/GlDeviceMake.h"
#include "platform/gfx/GlPipeline.h"
#include "platform/gfx/GlStateCache.h"
#include "platform/gfx/GlTargets.h"
#include "platform/gfx/GlTextures.h"
#include "platform/gfx/GlVertices.h"
#include "platform/gfx/StateHasher.h"

// OpenGL 2.1 fixed function standing in for the device. Rules kept from the device being
// replaced: pixel centres at integer coordinates (a half-pixel shift in the projection), depth
// from 0 to 1 with no near/far clipping (a near plane of 0 draws), B,G,R,A vertex colours, the
// first vertex's colour under flat shading, filters and addressing as stage state. The device
// composes the units: the loader (GlApi), the state cache, the pipeline (what its states become
// in GL), textures, vertices, targets and swap, the pixels a draw can reach (DrawCoverage) and
// held frames.
namespace plat::gfx {

namespace {

class GlDevice : public DeviceBase, private FrameIssuer, private DrawMemos::Source {
 public:
  GlDevice(const PresentParams& pp, SDL_Window* win, SDL_GLContext ctx, const GlApi& api, const GlDeviceOptions& options)
      : DeviceBase(pp), options_(options), win_(win), ctx_(ctx), gl_(api), cache_(gl_), targets_(gl_, cache_, *pipeline_, win), glTextures_(gl_, cache_),
        vertices_(gl_, cache_) {}
  ~GlDevice() override {
    SDL_DelEventWatch(&GlDevice::WatchWindow, this);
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
    shown_.paced = Pacer::Enabled();
    if (!targets_.Init(pp_.BackBufferWidth, pp_.BackBufferHeight, shown_.paced)) return false;
    TargetMade(shown_);
    gl_.Disable(GL_DITHER);
    if (gl_.depthClamp) gl_.Enable(GL_DEPTH_CLAMP);
    if (gl_.provokingVertex) gl_.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    gl_.FrontFace(GL_CW);  // counter-clockwise on the screen is clockwise in the flipped back buffer
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
    pipeline_->SetUpContext();
    // Polygons are never drawn with a depth test (there is no depth buffer).
    gl_.Disable(GL_DEPTH_TEST);
    // Decided by what a swap does, whatever the renderer is called.
    switch (options_.holding) {
      case FrameHolding::kWhereKept: ProbeSwap(); break;
      case FrameHolding::kAlways: SwapGiven(shown_, true); break;
      case FrameHolding::kScaledOnly: SwapGiven(shown_, false); break;
    }
    // Where the renderer draws on the CPU, reading the picture back to find the pixels that
    // changed costs less than scaling the others again, and copying the changed boxes into the
    // window less than the copy of the whole window a swap is there.
    shown_.comparesPictures = gl_.drawsOnCpu && !options_.wholeFrames;
    shown_.copiesBoxes = shown_.comparesPictures && targets_.CopiesBoxes();
    SDL_AddEventWatch(&GlDevice::WatchWindow, this);
    cache_.Invalidate();
    return true;
  }

  // A buffer written again with the bytes it held keeps its version: its draws' memos still hold,
  // and nothing is sent again. The bytes a lock hands out are kept until the unlock to see that
  // (those of one lock at a time; a lock made while another is open counts as a change).
  void VertexBufferLocked(VertexBufferImpl* vb, uint32_t offset, uint32_t end) override {
    if (locked_.vb) {
      Changing({.used = HeldFrom(vb), .version = &GlOf(vb).version});
      vertices_.Locked(vb, offset, end);
      return;
    }
    locked_.vb = vb;
    locked_.offset = offset;
    locked_.bytes.assign(vb->bits_.begin() + offset, vb->bits_.begin() + end);
  }
  void VertexBufferUnlocked(VertexBufferImpl* vb) override {
    if (vb != locked_.vb) return;
    locked_.vb = nullptr;
    uint8_t* now = vb->bits_.data() + locked_.offset;
    const size_t n = locked_.bytes.size();
    if (std::memcmp(now, locked_.bytes.data(), n) == 0) return;
    Changing({.used = HeldFrom(vb), .version = &GlOf(vb).version, .written = now, .heldBytes = &locked_.bytes});
    vertices_.Locked(vb, locked_.offset, static_cast<uint32_t>(locked_.offset + n));
  }
  void VertexBufferDestroyed(VertexBufferImpl* vb) override {
    if (vb == locked_.vb) locked_.vb = nullptr;
    if (!vb->backEnd) return;
    Changing({.used = HeldFrom(vb), .memos = Memos::kBufferGone, .gone = vb});
    Current();
    vertices_.Destroyed(vb);
  }

  // A managed texture lives in GL alone: each level is uploaded when it is unlocked and its
  // memory released (the context survives resets and mode switches, so nothing is lost).
  void TextureUnlocked(TextureImpl* t, uint32_t level) override {
    Current();
    Changing({.used = holder_.Samples(t), .version = &GlOf(t).version, .memos = Memos::kTexturesChanged});
    glTextures_.BindOn(t, 0);  // between draws unit 0 is the active one
    glTextures_.UploadLevel(t, level, t->levels_[level].bits.data());
    std::vector<uint8_t>().swap(t->levels_[level].bits);
  }
  // Held draws show the texture as it was: they are drawn before a lock hands its memory out to
  // be written. A lock after the upload reads the level back, so the caller sees what is there.
  void TextureLocking(TextureImpl* t, uint32_t level) override {
    Changing({.used = holder_.Samples(t)});
    const GlTexture& g = GlOf(t);
    if (!g.levels[level].inGl || !g.name) return;
    Current();
    TextureImpl::Level& lv = t->levels_[level];
    lv.bits.assign(static_cast<size_t>(lv.pitch) * lv.height, 0);
    glTextures_.BindOn(t, 0);
    glTextures_.ReadLevel(t, level, lv.bits.data());
  }
  void TextureDestroyed(TextureImpl* t) override {
    Current();
    // Its address may be given to another.
    Changing({.used = holder_.Samples(t), .memos = Memos::kTexturesChanged});
    glTextures_.DeleteName(t);
  }

  GlFrameStats Stats() const {
    GlFrameStats s = stats_;
    s.swaps = targets_.Swaps();
    s.copies = targets_.Copies();
    return s;
  }
  const GlCounts& Counts() const { return gl_.Counts(); }

 protected:
  HRESULT DoReset(const PresentParams& pp) override {
    Current();
    DrawHeldNow();
    const bool sized = pp.BackBufferWidth != pp_.BackBufferWidth || pp.BackBufferHeight != pp_.BackBufferHeight;
    FinishShow();
    const TargetAct act = DeviceReset(shown_, sized);
    bool made = true;
    if (act.giveBack) GiveBackTarget();
    if (act.make) {
      TargetMade(shown_);
      made = targets_.MakeTarget(pp.BackBufferWidth, pp.BackBufferHeight);
    }
    if (made) targets_.DisplayChanged();
    holder_.Forget();
    if (!made) return ERR_NOTAVAILABLE;
    cache_.Invalidate();
    return OK;
  }

  HRESULT DoClear(uint32_t flags, uint32_t color) override {
    if (!(flags & CLEAR_TARGET)) return OK;
    Current();
    OpenFrame();
    if (!holder_.Clear(color, WholePicture())) IssueClear(color, std::nullopt);
    return OK;
  }

  // The held frame is drawn where it changed, and the present's plan is carried out: a frame that
  // changed nothing over a picture still held is not shown again (the device waits for the next
  // refresh instead) unless the window asked to be shown again since the last present.
  HRESULT DoPresent() override {
    Current();
    PresentFrame f;
    f.pictureW = pp_.BackBufferWidth, f.pictureH = pp_.BackBufferHeight;
    if (shown_.frameOpen) {
      if (holder_.Holding()) {
        DrawHeldFrame();
        if (!plan_.whole) f.changed = &plan_.boxes;  // drawn only within them
      }
      holder_.Close();
    }
    if (!shown_.direct) f.targetMade = EnsureTarget();
    targets_.DrawableSize(f.windowW, f.windowH);
    const Comparison c = CompareFirst(shown_, f);
    if (c.wanted && targets_.ComparePicture(f.pictureW, f.pictureH, c.within)) f.differing = &targets_.Differing();
    const PresentPlan plan = PlanPresent(shown_, f);
    if (targets_.Present(plan)) cache_.Invalidate();  // all went past it
    AfterPresent(shown_, plan, f);
    countLog_.Presented(gl_.Counts());
    return OK;
  }

  HRESULT DoReadBack(std::vector<uint32_t>& pixels) override {
    Current();
    DrawHeldNow();
    // The window holds the picture from the first draw of a frame until its swap, and after it
    // where the swap keeps it.
    const bool window = ReadsWindow(shown_);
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
    if (!holder_.Matching()) return IssueDraw(type, start, count);
    const HeldDraw& draw = memos_.Recall(state_.stream, Key(type, start, count), state_.textures, *this);
    if (!holder_.Draw(draw)) return IssueDraw(type, start, count, draw.reach);
    GlOf(state_.stream).frame = frame_;
    return OK;
  }

 private:
  void Current() {
    if (SDL_GL_GetCurrentContext() != ctx_) SDL_GL_MakeCurrent(win_, ctx_);
  }
  static bool HasAlpha(Format f) { return f == FMT_A8R8G8B8 || f == FMT_A1R5G5B5 || f == FMT_A4R4G4B4; }
  uint32_t Stride() const { return state_.stride ? state_.stride : static_cast<uint32_t>(FvfStride(state_.fvf)); }
  PixelBox WholePicture() const {
    return {0, 0, static_cast<int>(pp_.BackBufferWidth) - 1, static_cast<int>(pp_.BackBufferHeight) - 1};
  }
  bool WindowFits() const {
    return targets_.WindowFits(pp_.BackBufferWidth, pp_.BackBufferHeight, HasAlpha(pp_.BackBufferFormat));
  }
  // This frame's target: the window, or the off-screen target. The target's storage is held only
  // while frames need it; made again it starts black, as it did at the start.
  void ChooseTarget(bool window) {
    const TargetAct act = Chosen(shown_, window);
    if (act.giveBack) GiveBackTarget();
    if (act.make) MakeTarget();
    targets_.Bind(window, pp_.BackBufferWidth, pp_.BackBufferHeight);
  }
  void MakeTarget() {
    TargetMade(shown_);
    targets_.MakeTarget(pp_.BackBufferWidth, pp_.BackBufferHeight);
    cache_.Invalidate();
  }
  void GiveBackTarget() {
    TargetGivenBack(shown_);
    targets_.GiveBackTarget();
  }
  // The off-screen target made again (black) where it was given back; true when it was.
  bool EnsureTarget() {
    if (shown_.target.made) return false;
    MakeTarget();
    return true;
  }
  // A show left pending by the last present goes out (before the next frame is drawn).
  void FinishShow() {
    int ww = 0, wh = 0;
    targets_.DrawableSize(ww, wh);
    const Showing a = TakePending(shown_, ww, wh);
    targets_.Show(a);
    Shown(shown_, a);
  }

  // What a swap does with the window's back buffer, probed at the drawable's size once the X
  // server has the window at that size (a window manager's resize may be on its way). A probe
  // that a resize spoilt finds nothing, and is made again before the next frame.
  void ProbeSwap() {
    int ww = 0, wh = 0, sw = 0, sh = 0;
    targets_.DrawableSize(ww, wh);
    if (ww <= 0 || wh <= 0) return;
    if (targets_.ServerDrawableSize(sw, sh) && (sw != ww || sh != wh)) return;
    const SwapFinding judged = targets_.ProbeSwap(ww, wh, options_.afterProbeStep);
    int aw = ww, ah = wh;
    targets_.ServerDrawableSize(aw, ah);
    const SwapFinding found = ProbeFinding(judged, aw != ww || ah != wh);
    Probed(shown_, found, ww, wh);
    const char* said = found == SwapFinding::kKept ? "kept" : found == SwapFinding::kLost ? "lost" : "spoilt";
    NoteFrameFinding("probe " + std::string(said) + " " + std::to_string(ww) + "x" + std::to_string(wh));
  }

  // One step for every change of a resource that held draws may use (a buffer's bytes or a
  // texture's level written, either freed): the draws held this frame that use it are drawn
  // first, with the bytes they were held with where those are being replaced; then its version
  // moves where its content changes, and the memos hear of it.
  enum class Memos : uint8_t { kNothing, kTexturesChanged, kBufferGone };
  struct Change {
    bool used = false;             // by a draw held this frame
    uint64_t* version = nullptr;   // moved: its content changes
    Memos memos = Memos::kNothing;
    VertexBufferImpl* gone = nullptr;               // kBufferGone: its memos go
    uint8_t* written = nullptr;                      // bytes written since they were held...
    std::vector<uint8_t>* heldBytes = nullptr;       // ...and those they held
  };
  void Changing(const Change& c) {
    if (c.used && c.heldBytes && holder_.Holding()) {
      uint8_t* now = c.written;
      std::swap_ranges(now, now + c.heldBytes->size(), c.heldBytes->begin());
      DrawHeldNow();
      std::swap_ranges(now, now + c.heldBytes->size(), c.heldBytes->begin());
    } else if (c.used && !c.heldBytes) {
      DrawHeldNow();
    }
    if (c.version) *c.version = ++versions_;
    if (c.memos == Memos::kTexturesChanged) memos_.TexturesChanged();
    if (c.memos == Memos::kBufferGone) memos_.Forget(c.gone);
  }
  bool HeldFrom(VertexBufferImpl* vb) { return GlOf(vb).frame == frame_; }

  // The draw as coverage sees it, with what is known of the stages' textures now.
  DrawInput Input(PrimitiveType type, uint32_t start, uint32_t count) {
    DrawInput in;
    in.state = &state_;
    for (uint32_t s = 0; s < kStageCount; ++s) {
      if (!state_.textures[s]) continue;
      covers_[s] = GlTextures::Cover(state_.textures[s]);
      in.textures[s] = &covers_[s];
    }
    in.stride = Stride();
    in.type = type;
    in.vertices = state_.stream->bits_.data() + static_cast<size_t>(start) * in.stride;
    in.count = count;
    in.width = pp_.BackBufferWidth;
    in.height = pp_.BackBufferHeight;
    in.blendEquation = gl_.blendEquation;
    return in;
  }

  // ---- issuing clears and draws, only within `clip` where one is given (held commands issued
  // again within a box)

  void IssueClear(uint32_t color, std::optional<PixelBox> clip) override {
    cache_.ColorMask(0xF);
    Scissor(std::nullopt, clip);
    cache_.ClearColor(color);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
    // A clear writes every channel; the draws after it may not send their states again.
    cache_.ColorMask(state_.rs[RS_COLORWRITEENABLE]);
  }

  // A draw that changes no pixel sends nothing, not even its states. known: where the same draw
  // was found to reach under the same states, textures and vertices.
  HRESULT IssueDraw(PrimitiveType type, uint32_t start, uint32_t count, const DrawReach& known = {},
                    std::optional<PixelBox> clip = std::nullopt) {
    DrawInput in = Input(type, start, count);
    PixelBox box = known.box;
    Reach reach = known.known ? known.reach : ChangedPixels(in, coverage_, box);
    if (reach == Reach::kNone) return OK;
    const bool rhw = (state_.fvf & FVF_POSITION_MASK) == FVF_XYZRHW;
    pipeline_->ApplyStates(state_, pp_.BackBufferWidth, pp_.BackBufferHeight, stateSerial_, rhw);
    const bool sent = BindStageTextures();
    if (sent) {
      // A texture drawn before it was written went to GL with zeros: what it shows is known now.
      in = Input(type, start, count);
      reach = ChangedPixels(in, coverage_, box);
      if (reach == Reach::kNone) return OK;
    }
    const BlendChoice blend = ChooseBlend(in);
    pipeline_->Blending(blend.blend, blend.test);
    const std::optional<PixelBox> reached = reach == Reach::kBox ? std::optional(box) : std::nullopt;
    Scissor(reached, clip);
    pieces_.clear();
    if (blend.over) {
      const SolidFound solid = known.solidKnown && !sent ? known.solid : SolidPixels(in, coverage_);
      SplitAtSolidPixels(solid, reach == Reach::kBox ? box : WholePicture(), pieces_);
    }
    const GLint first = vertices_.Point(*pipeline_, state_.stream, state_.fvf, in.stride, start, count);
    DrawPieces(type, first, count, clip);
    return OK;
  }

  // Stage states decide which units sample; a stage without a texture passes the colour on.
  // Answers whether a texture had to be sent first.
  bool BindStageTextures() {
    bool enabled = true, sent = false;
    for (uint32_t s = 0; s < kStageCount; ++s) {
      const StageStates& stage = state_.tss[s];
      enabled = enabled && stage[TSS_COLOROP] != TOP_DISABLE && state_.textures[s] != nullptr;
      pipeline_->SampleStage(s, enabled);
      if (enabled) {
        sent = glTextures_.Prepare(state_.textures[s], s, stage.data()) || sent;
        pipeline_->ApplyCombiner(stage.data(), state_.rs[RS_TEXTUREFACTOR], s);
      }
    }
    cache_.ActiveUnit(0);
    if (sent) memos_.TexturesChanged();
    return sent;
  }

  // The draw once, or once for each piece of the picture it was split into.
  void DrawPieces(PrimitiveType type, GLint first, uint32_t count, std::optional<PixelBox> clip) {
    if (pieces_.empty()) {
      DrawArrays(type, first, count);
      return;
    }
    const bool test = state_.rs[RS_ALPHATESTENABLE] != 0;
    for (const Piece& p : pieces_) {
      Scissor(p.box, clip);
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

  // The scissor test, on for a box of picture pixels (within the clip, when there is one) or off.
  // The window's rows run bottom up.
  void Scissor(std::optional<PixelBox> box, std::optional<PixelBox> clip) {
    if (clip) box = box ? box->Intersect(*clip) : *clip;  // nothing when they do not meet
    if (!box) {
      // The whole picture is the whole target: a test already on keeps on over all of it, one
      // call where turning it off and on again would take two.
      const GLint all[4] = {0, 0, static_cast<GLint>(pp_.BackBufferWidth), static_cast<GLint>(pp_.BackBufferHeight)};
      cache_.Scissor(cache_.ScissorOn() ? all : nullptr);
      return;
    }
    const GLint r[4] = {box->x0,
                        shown_.direct ? static_cast<GLint>(pp_.BackBufferHeight) - 1 - box->y1 : box->y0,
                        box->x1 - box->x0 + 1, box->y1 - box->y0 + 1};
    cache_.Scissor(r);
  }

  // ---- held frames

  // The first clear or draw after a present shows the frame still waiting for its swap; its
  // commands are then held where that pays, else drawn as they come into the target it fits.
  void OpenFrame() {
    if (shown_.frameOpen) return;
    FinishShow();
    int ww = 0, wh = 0;
    targets_.DrawableSize(ww, wh);
    if (ProbeWanted(shown_.window, ww, wh)) {
      // Probed again at a new size, before anything of the frame is in the window's back buffer.
      cache_.ColorMask(0xF);
      ProbeSwap();
      cache_.Invalidate();
    }
    FrameOpened(shown_);
    ++frame_;
    memos_.NewFrame();
    const bool fits = WindowFits();
    holder_.Open(HoldsFrames(fits, SwapKeeps(shown_.window)));
    if (!holder_.Holding()) {
      ChooseTarget(fits);
      stats_ = {shown_.direct, true, 0, static_cast<uint64_t>(WholePicture().Area()), false};
    }
  }

  // The held commands drawn now, whole, into the target of the last frame; the rest of the frame
  // is drawn as it comes. For anything that reads the picture or changes what a held draw uses.
  void DrawHeldNow() {
    if (!holder_.Holding() || !shown_.frameOpen) return;
    Current();
    ChooseTarget(WindowFits());
    holder_.IssueHeldNow(WholePicture());
    stats_ = {shown_.direct, true, 0, static_cast<uint64_t>(WholePicture().Area()), true};
  }

  // At Present: the boxes where this frame differs from the last one are drawn over the last
  // one's picture, in the window when it fits and keeps it, else in the off-screen target.
  void DrawHeldFrame() {
    int ww = 0, wh = 0;
    targets_.DrawableSize(ww, wh);
    const bool fits = WindowFits();
    const bool holds = WindowHoldsLastFrame(shown_, fits, ww, wh);
    ChooseTarget(fits);  // a target made again holds nothing of the last frame
    plan_ = holder_.IssueFrame(WholePicture(), fits ? holds : shown_.target.holds, options_.wholeFrames);
    stats_ = {fits, plan_.whole, static_cast<int>(plan_.boxes.size()), plan_.pixels, true};
  }

  // A change of the window that may have spoilt what it shows: the next present shows the picture.
  static int WatchWindow(void* self, SDL_Event* e) {
    auto* d = static_cast<GlDevice*>(self);
    if (e->type != SDL_WINDOWEVENT || e->window.windowID != SDL_GetWindowID(d->win_)) return 0;
    switch (e->window.event) {
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_MOVED:
      case SDL_WINDOWEVENT_RESIZED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_MINIMIZED:
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_FOCUS_GAINED:
      case SDL_WINDOWEVENT_FOCUS_LOST: Spoilt(d->shown_); break;
      default: break;
    }
    return 0;
  }

  // FrameIssuer: the held draws issued again (as the clears are, by IssueClear).
  void IssueDraw(const HeldDraw& draw, std::optional<PixelBox> clip) override {
    IssueDraw(draw.key.type, draw.key.start, draw.key.count, draw.reach, clip);
  }
  void StatesRestored() override { StatesChanged(); }

  // The draw's key but for its textures, which KeyTextures reads.
  DrawKey Key(PrimitiveType type, uint32_t start, uint32_t count) {
    return {GlOf(state_.stream).version, start, count, Stride(), state_.fvf, type, stateHasher_.Hash(state_, stateSerial_),
            {}, pp_.BackBufferWidth, pp_.BackBufferHeight};
  }

  // DrawMemos::Source: what a draw the memos do not find by its textures bound is made of.
  void KeyTextures(DrawKey& k) override {
    for (uint32_t s = 0; s < kStageCount; ++s) {
      TextureImpl* t = state_.textures[s];
      if (!t) continue;
      const GlTexture& g = GlOf(t);
      k.textures[s][0] = t->serial_;
      k.textures[s][1] = g.version;
      k.textures[s][2] = g.baseInGl;
    }
  }
  void MakeDraw(HeldDraw& d) override {
    const DrawKey& k = d.key;
    const DrawInput in = Input(k.type, k.start, k.count);
    d.signature = DrawSignature(k);
    d.box = DrawBox(in, coverage_, d.reach);
    const SolidFound solid = d.reach.solidKnown ? d.reach.solid : SolidPixels(in, coverage_);
    d.opaque = OpaqueQuadPixels(in, coverage_, solid);
  }

  // Everything that decides a draw's pixels: its key (the device's state, the textures' pixels)
  // and its vertices' bytes.
  uint64_t DrawSignature(const DrawKey& k) const {
    const uint64_t args[4] = {static_cast<uint64_t>(k.type), k.count, k.stride, k.fvf};
    uint64_t h = HashBytes(k.state, args, sizeof args);
    for (const uint64_t (&t)[3] : k.textures) {
      const uint64_t id[2] = {t[0], t[1]};  // serial and version
      h = HashBytes(h, id, sizeof id);
    }
    return HashBytes(h, state_.stream->bits_.data() + static_cast<size_t>(k.start) * k.stride,
                     static_cast<size_t>(k.count) * k.stride);
  }

  const GlDeviceOptions options_;
  SDL_Window* win_;
  SDL_GLContext ctx_;
  GlApi gl_;
  GlStateCache cache_;
  std::unique_ptr<GlPipeline> pipeline_ = MakeFixedPipeline(gl_, cache_);
  GlTargets targets_;
  PresentState shown_;  // what the window and the targets hold
  GlTextures glTextures_;
  GlVertices vertices_;
  GlCountLog countLog_;
  std::vector<CoverPoint> coverage_;
  CoverTexture covers_[kStageCount];
  std::vector<Piece> pieces_;  // empty: the draw is issued once
  std::vector<uint32_t> readRows_;
  struct {
    VertexBufferImpl* vb = nullptr;  // locked, its bytes at the lock kept
    uint32_t offset = 0;
    std::vector<uint8_t> bytes;
  } locked_;
  // Held frames.
  uint64_t frame_ = 1, versions_ = 0;
  StateHasher stateHasher_;
  FramePlan plan_;               // of the last held frame
  DrawMemos memos_;
  FrameHolder holder_{state_, stateSerial_, *this};
  GlFrameStats stats_;
};

}  // namespace

Device* MakeGlDevice(const PresentParams& pp, SDL_Window* win, SDL_GLContext ctx, const GlApi& api,
                     const GlDeviceOptions& options) {
  auto* dev = new GlDevice(pp, win, ctx, api, options);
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

GlDeviceOptions GlDeviceOptions::FromEnvironment() {
  GlDeviceOptions o;
  const char* whole = std::getenv("SELV_GL_WHOLE_FRAMES");
  o.wholeFrames = whole && std::strcmp(whole, "1") == 0;
  return o;
}

}  // namespace plat::gfx
