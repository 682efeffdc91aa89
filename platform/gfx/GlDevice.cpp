#include "platform/gfx/GlDevice.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/DeviceBase.h"
#include "platform/gfx/FrameDamage.h"
#include "platform/gfx/GlApi.h"
#include "platform/gfx/Pacer.h"

// OpenGL 2.1 fixed function standing in for the device. Rules kept from the device being
// replaced: pixel centres at integer coordinates (a half-pixel shift in the projection), depth
// from 0 to 1 with no near/far clipping (a near plane of 0 draws), B,G,R,A vertex colours, the
// first vertex's colour under flat shading, filters and addressing as stage state. A frame is
// drawn straight into the window's back buffer when the window is the back buffer's size (its
// origin turned to the top-left corner, so rows land as in the off-screen target); otherwise into
// an off-screen framebuffer that Present scales into the window. Only the GL state that differs
// from what was last sent is sent. A frame's commands are held until Present, which draws them
// only within the boxes of the picture where they differ from the last frame's, over the last
// frame's picture: in the off-screen target, or in the window's back buffer where a swap is seen
// to keep it (a software renderer's swap copies it into the window). A frame that changes most of
// the picture is drawn whole.
namespace plat::gfx {

namespace {

GLenum GlBlend(uint32_t b) {
  switch (b) {
    case BLEND_ZERO: return GL_ZERO;
    case BLEND_ONE: return GL_ONE;
    case BLEND_SRCCOLOR: return GL_SRC_COLOR;
    case BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case BLEND_SRCALPHA: return GL_SRC_ALPHA;
    case BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case BLEND_DESTALPHA: return GL_DST_ALPHA;
    case BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case BLEND_DESTCOLOR: return GL_DST_COLOR;
    case BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
  }
}

GLenum GlCmp(uint32_t c) {
  switch (c) {
    case CMP_NEVER: return GL_NEVER;
    case CMP_LESS: return GL_LESS;
    case CMP_EQUAL: return GL_EQUAL;
    case CMP_LESSEQUAL: return GL_LEQUAL;
    case CMP_GREATER: return GL_GREATER;
    case CMP_NOTEQUAL: return GL_NOTEQUAL;
    case CMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

GLint GlWrap(uint32_t a) {
  switch (a) {
    case TADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case TADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case TADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
  }
}

// A combiner argument: the GL source and whether it is complemented / alpha-replicated.
void GlArg(uint32_t arg, bool alpha, GLenum& src, GLenum& operand) {
  switch (arg & 0x0F) {
    case TA_DIFFUSE: src = GL_PRIMARY_COLOR; break;
    case TA_TEXTURE: src = GL_TEXTURE; break;
    case TA_TFACTOR: src = GL_CONSTANT; break;
    default: src = GL_PREVIOUS; break;
  }
  bool comp = (arg & TA_COMPLEMENT) != 0;
  if (alpha || (arg & TA_ALPHAREPLICATE))
    operand = comp ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
  else
    operand = comp ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

Format SdlToFormat(uint32_t f) {
  switch (f) {
    case SDL_PIXELFORMAT_RGB565:
    case SDL_PIXELFORMAT_BGR565: return FMT_R5G6B5;
    case SDL_PIXELFORMAT_RGB555:
    case SDL_PIXELFORMAT_BGR555:
    case SDL_PIXELFORMAT_ARGB1555:
    case SDL_PIXELFORMAT_ABGR1555:
    case SDL_PIXELFORMAT_RGBA5551:
    case SDL_PIXELFORMAT_BGRA5551: return FMT_X1R5G5B5;
    case SDL_PIXELFORMAT_RGB444:
    case SDL_PIXELFORMAT_ARGB4444:
    case SDL_PIXELFORMAT_ABGR4444:
    case SDL_PIXELFORMAT_RGBA4444:
    case SDL_PIXELFORMAT_BGRA4444: return FMT_X4R4G4B4;
    case SDL_PIXELFORMAT_ARGB2101010: return FMT_UNKNOWN;
    default: break;
  }
  // Modes of 8 bits per channel, whether SDL counts 24 or 32 bits, are shown as 32-bit pixels.
  int bpp = SDL_BITSPERPIXEL(f);
  return (bpp == 24 || bpp == 32) ? FMT_X8R8G8B8 : FMT_UNKNOWN;
}

// Four numbers of a version text as the two halves of a 64-bit driver version.
void VersionNumbers(const char* text, uint32_t& high, uint32_t& low) {
  uint32_t n[4] = {};
  int k = 0;
  for (const char* p = text; p && *p && k < 4;) {
    if (*p >= '0' && *p <= '9') {
      uint32_t v = 0;
      while (*p >= '0' && *p <= '9') v = v * 10 + static_cast<uint32_t>(*p++ - '0');
      n[k++] = v & 0xFFFF;
    } else {
      ++p;
    }
  }
  high = (n[0] << 16) | n[1];
  low = (n[2] << 16) | n[3];
}

SDL_GLContext MakeContext(SDL_Window* w) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  return SDL_GL_CreateContext(w);
}

// The refresh rate of the display the window is on; 0 when it reports none.
double DisplayRefreshRate(SDL_Window* w) {
  int i = SDL_GetWindowDisplayIndex(w);
  SDL_DisplayMode m;
  if (SDL_GetCurrentDisplayMode(i < 0 ? 0 : i, &m) != 0) return 0;
  return m.refresh_rate;
}

// ---------------------------------------------------------------- texture packing

// How GL holds a texture: a 32-bit picture goes into the smallest format that gives back exactly
// its pixels, both to sampling (the combiners see the same colours) and to a lock's read-back.
enum Packing : uint8_t {
  kAsFormat,     // the texture's own format
  kWhiteAlpha,   // every colour white: alpha alone, sampled as (1, 1, 1, a) through a swizzle
  kGrey,         // red = green = blue in every pixel: luminance and alpha
  kGreyOpaque,   // the same, every alpha 255 (or no alpha): luminance alone
  kFourBits,     // every channel a multiple of 17: 4 bits a channel, expanded exactly
};

struct PackedFormat {
  GLint internal;
  GLenum format;
  int bytes;  // a pixel's bytes as uploaded and read back
};

PackedFormat PackedFormatOf(Packing p) {
  switch (p) {
    case kWhiteAlpha: return {GL_ALPHA8, GL_ALPHA, 1};
    case kGrey: return {GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, 2};
    case kGreyOpaque: return {GL_LUMINANCE8, GL_LUMINANCE, 1};
    default: return {GL_RGBA4, GL_BGRA, 4};
  }
}

// The smallest packing for a level of B,G,R,A bytes; noAlpha reads every alpha as 255.
Packing ChoosePacking(const uint8_t* px, uint32_t w, uint32_t h, int32_t pitch, bool noAlpha, bool swizzle) {
  // Without alpha 4 bits would also hold the ignored byte, which the device samples as 255.
  bool white = swizzle, grey = true, opaque = true, four = !noAlpha;
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* row = px + static_cast<size_t>(pitch) * y;
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t c;
      std::memcpy(&c, row + 4 * x, 4);
      if (noAlpha) c |= 0xFF000000u;
      const uint32_t b = c & 0xFF, g = (c >> 8) & 0xFF, r = (c >> 16) & 0xFF;
      white = white && (c & 0xFFFFFF) == 0xFFFFFF;
      grey = grey && r == g && g == b;
      opaque = opaque && (c >> 24) == 0xFF;
      four = four && ((c >> 4) & 0x0F0F0F0Fu) == (c & 0x0F0F0F0Fu);
    }
    if (!white && !grey && !four) return kAsFormat;
  }
  if (grey && opaque) return kGreyOpaque;
  if (white) return kWhiteAlpha;
  if (grey) return kGrey;
  return four ? kFourBits : kAsFormat;
}

// B,G,R,A bytes to the bytes of a one- or two-channel packing, and back.
void Pack(Packing p, const uint8_t* px, uint32_t w, uint32_t h, int32_t pitch, std::vector<uint8_t>& out) {
  const int n = PackedFormatOf(p).bytes;
  out.resize(static_cast<size_t>(w) * h * n);
  uint8_t* o = out.data();
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* row = px + static_cast<size_t>(pitch) * y;
    for (uint32_t x = 0; x < w; ++x, o += n) {
      const uint8_t* c = row + 4 * x;
      if (p == kWhiteAlpha) o[0] = c[3];
      else o[0] = c[2];  // red, equal to green and blue
      if (n == 2) o[1] = c[3];
    }
  }
}
void Unpack(Packing p, const std::vector<uint8_t>& in, uint32_t w, uint32_t h, int32_t pitch, bool noAlpha,
            uint8_t* px) {
  const int n = PackedFormatOf(p).bytes;
  const uint8_t* i = in.data();
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* row = px + static_cast<size_t>(pitch) * y;
    for (uint32_t x = 0; x < w; ++x, i += n) {
      uint8_t* c = row + 4 * x;
      const uint8_t l = p == kWhiteAlpha ? 255 : i[0];
      c[0] = c[1] = c[2] = l;
      c[3] = p == kWhiteAlpha ? i[0] : n == 2 ? i[1] : 255;
      if (noAlpha) c[3] = 255;
    }
  }
}

// ---------------------------------------------------------------- device

class GlDevice : public DeviceBase {
 public:
  GlDevice(const PresentParams& pp, SDL_Window* win, SDL_GLContext ctx, const GlApi& fns)
      : DeviceBase(pp), win_(win), ctx_(ctx), gl_(fns), pacer_(0, true) {}
  ~GlDevice() override {
    countLog_.Ended(gl_.Counts());
    Current();
    for (TextureImpl* t : liveTextures_) DeleteName(t);
    for (VertexBufferImpl* v : liveBuffers_) VertexBufferDestroyed(v);
    if (fbo_) gl_.DeleteFramebuffers(1, &fbo_);
    if (fboTex_) gl_.DeleteTextures(1, &fboTex_);
    SDL_GL_DeleteContext(ctx_);
  }

  bool Init() {
    Current();
    // Presents wait for the retrace: through the swap interval where the driver honours it,
    // otherwise the pacer sleeps to the display's rate.
    pace_ = Pacer::Enabled();
    bool swapWaits = SDL_GL_SetSwapInterval(pace_ ? 1 : 0) == 0;
    pacer_ = Pacer(DisplayRefreshRate(win_), swapWaits);
    const char* whole = std::getenv("SELV_GL_WHOLE_FRAMES");
    wholeFrames_ = whole && std::strcmp(whole, "1") == 0;
    if (!MakeTarget(pp_.BackBufferWidth, pp_.BackBufferHeight)) return false;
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
    backBufferKept_ = BackBufferKept();
    InvalidateCache();
    return true;
  }

  // Whether the window's back buffer keeps its pixels through a swap, as where the swap copies
  // it into the window (a software renderer's): looked for only there, and seen through two swaps
  // of two near-black clears, each read back afterwards.
  bool BackBufferKept() {
    const char* r = reinterpret_cast<const char*>(gl_.GetString(GL_RENDERER));
    if (!r || !(std::strstr(r, "llvmpipe") || std::strstr(r, "softpipe") || std::strstr(r, "swrast"))) return false;
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(win_, &ww, &wh);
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

  void VertexBufferLocked(VertexBufferImpl* vb, uint32_t offset, uint32_t end) override {
    if (vb->glFrame_ == frame_) DrawHeldNow();  // its bytes are about to change under held draws
    VbState& st = vbs_[vb];
    st.dirtyLo = std::min(st.dirtyLo, offset);
    st.dirtyHi = std::max(st.dirtyHi, end);
  }
  void VertexBufferDestroyed(VertexBufferImpl* vb) override {
    if (vb->glFrame_ == frame_) DrawHeldNow();
    auto it = vbs_.find(vb);
    if (it == vbs_.end()) return;
    if (it->second.name) {
      Current();
      if (cache_.arrayBuffer == it->second.name) cache_.arrayBuffer = ~0u;
      gl_.DeleteBuffers(1, &it->second.name);
    }
    vbs_.erase(it);
  }

  // A managed texture lives in GL alone: each level is uploaded when it is unlocked and its
  // memory released (the context survives resets and mode switches, so nothing is lost).
  void TextureUnlocked(TextureImpl* t, uint32_t level) override {
    Current();
    if (t->glFrame_ == frame_) DrawHeldNow();  // held draws show the texture as it was
    t->glVersion_ = ++versions_;
    TextureImpl::Level& lv = t->levels_[level];
    BindOn(t, 0);  // between draws unit 0 is the active one
    UploadLevel(t, level, lv.bits.data());
    std::vector<uint8_t>().swap(lv.bits);
  }
  // A lock after the upload reads the level back, so the caller sees what is there.
  void TextureLocking(TextureImpl* t, uint32_t level) override {
    TextureImpl::Level& lv = t->levels_[level];
    if (!lv.inGl || !t->glName_) return;
    Current();
    lv.bits.assign(static_cast<size_t>(lv.pitch) * lv.height, 0);
    BindOn(t, 0);
    ReadLevel(t, level, lv.bits.data());
  }
  void TextureDestroyed(TextureImpl* t) override {
    Current();
    if (t->glFrame_ == frame_) DrawHeldNow();
    DeleteName(t);
  }

 protected:
  HRESULT DoReset(const PresentParams& pp) override {
    Current();
    DrawHeldNow();
    FinishSwap();
    frameOpen_ = direct_ = windowHolds_ = false;
    last_.clear();
    // A target that does not hold the last picture is given back, to be made again black.
    if (fboTex_ && !kept_) {
      gl_.DeleteTextures(1, &fboTex_);
      fboTex_ = 0;
      boundTex_[0] = boundTex_[1] = ~0u;
    }
    if (fboTex_ && (pp.BackBufferWidth != pp_.BackBufferWidth || pp.BackBufferHeight != pp_.BackBufferHeight)) {
      kept_ = false;
      if (!MakeTarget(pp.BackBufferWidth, pp.BackBufferHeight)) return ERR_NOTAVAILABLE;
    }
    pacer_.SetRefreshRate(DisplayRefreshRate(win_));
    InvalidateCache();
    return OK;
  }

  HRESULT DoClear(uint32_t flags, uint32_t color) override {
    if (!(flags & CLEAR_TARGET)) return OK;
    Current();
    OpenFrame();
    const uint32_t key[2] = {1, color};
    now_.push_back({HashBytes(0, key, sizeof key), WholePicture()});
    if (holding_) {
      held_.push_back({true, color, 0, PT_POINTLIST, 0, 0, WholePicture()});
      return OK;
    }
    IssueClear(color);
    return OK;
  }

  void IssueClear(uint32_t color) {
    ColorMask(0xF);
    Scissor(nullptr);
    const GLfloat c[4] = {((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                          (color >> 24) / 255.0f};
    if (std::memcmp(c, cache_.clearColor, sizeof c) != 0) {  // NOLINT(bugprone-suspicious-memory-comparison): bit-exact against the cached copy; -0 and 0 only cost a repeated call
      gl_.ClearColor(c[0], c[1], c[2], c[3]);
      std::memcpy(cache_.clearColor, c, sizeof c);
    }
    gl_.Clear(GL_COLOR_BUFFER_BIT);
  }

  // A frame drawn into the window waits for its swap until the next frame starts, so that until
  // then the window's back buffer still holds it for a read-back. An off-screen frame is scaled
  // into the window (aspect kept, black bars) and shown at once.
  HRESULT DoPresent() override {
    const HRESULT r = PresentFrame();
    countLog_.Presented(gl_.Counts());
    return r;
  }
  HRESULT PresentFrame() {
    Current();
    if (frameOpen_) {
      if (holding_) DrawHeldFrame();
      last_.swap(now_);
      kept_ = !direct_;
      windowHolds_ = direct_ && backBufferKept_;
    }
    if (direct_) {
      // Nothing drawn since the last present: the window's back buffer is shown again, so every
      // present swaps (and waits for the display) once.
      if (!frameOpen_) FinishSwap();
      frameOpen_ = false;
      swapPending_ = true;
      gl_.Flush();  // the renderer works on it while the next frame is prepared
      return OK;
    }
    frameOpen_ = false;
    EnsureTarget();
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(win_, &ww, &wh);
    if (ww <= 0 || wh <= 0) return OK;
    BindFramebuffer(0, GL_LOWER_LEFT);
    Scissor(nullptr);
    gl_.Viewport(0, 0, ww, wh);
    gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_.ClearColor(0, 0, 0, 1);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
    const double bw = pp_.BackBufferWidth, bh = pp_.BackBufferHeight;
    const double scale = std::fmin(ww / bw, wh / bh);
    int dw = static_cast<int>(std::lround(bw * scale)), dh = static_cast<int>(std::lround(bh * scale));
    dw = dw < 1 ? 1 : dw;
    dh = dh < 1 ? 1 : dh;
    gl_.Viewport((ww - dw) / 2, (wh - dh) / 2, dw, dh);
    gl_.Disable(GL_BLEND);
    gl_.Disable(GL_ALPHA_TEST);
    gl_.Disable(GL_LIGHTING);
    gl_.Disable(GL_CULL_FACE);
    gl_.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl_.ActiveTexture(GL_TEXTURE1);
    gl_.Disable(GL_TEXTURE_2D);
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.Enable(GL_TEXTURE_2D);
    gl_.BindTexture(GL_TEXTURE_2D, fboTex_);
    GLint filter = (dw == static_cast<int>(bw) && dh == static_cast<int>(bh)) ? GL_NEAREST : GL_LINEAR;
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl_.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    gl_.MatrixMode(GL_PROJECTION);
    gl_.LoadIdentity();
    gl_.MatrixMode(GL_MODELVIEW);
    gl_.LoadIdentity();
    if (gl_.buffers) gl_.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl_.DisableClientState(GL_VERTEX_ARRAY);
    gl_.DisableClientState(GL_NORMAL_ARRAY);
    gl_.DisableClientState(GL_COLOR_ARRAY);
    gl_.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl_.Color4f(1, 1, 1, 1);
    gl_.Begin(GL_TRIANGLE_STRIP);
    gl_.TexCoord2f(0, 1);
    gl_.Vertex2f(-1, -1);
    gl_.TexCoord2f(1, 1);
    gl_.Vertex2f(1, -1);
    gl_.TexCoord2f(0, 0);
    gl_.Vertex2f(-1, 1);
    gl_.TexCoord2f(1, 0);
    gl_.Vertex2f(1, 1);
    gl_.End();
    gl_.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    Swap();
    // Everything above went past the cache.
    InvalidateCache();
    return OK;
  }

  HRESULT DoReadBack(std::vector<uint32_t>& pixels) override {
    Current();
    DrawHeldNow();
    // The window holds the picture from the first draw of a frame until its swap.
    const bool window = direct_ && (frameOpen_ || swapPending_);
    const uint32_t w = pp_.BackBufferWidth, h = pp_.BackBufferHeight;
    if (!window && !fboTex_) {
      // No off-screen frame since the target was given back: it would hold its first black.
      std::fill(pixels.begin(), pixels.end(), HasAlpha(pp_.BackBufferFormat) ? 0u : 0xFF000000u);
      return OK;
    }
    std::vector<uint32_t> rows(static_cast<size_t>(w) * h);
    const GLuint from = window ? 0 : fbo_;
    gl_.BindFramebuffer(GL_FRAMEBUFFER, from);
    gl_.ReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 rows.data());
    if (cache_.framebuffer != from && cache_.framebuffer != ~0u) gl_.BindFramebuffer(GL_FRAMEBUFFER, cache_.framebuffer);
    const bool noAlpha = !HasAlpha(pp_.BackBufferFormat);
    for (uint32_t y = 0; y < h; ++y) {
      // The window's rows come bottom first; the off-screen target's first row is the picture's top.
      const uint32_t row = window ? h - 1 - y : y;
      for (uint32_t x = 0; x < w; ++x) {
        uint32_t v = rows[static_cast<size_t>(row) * w + x];
        pixels[static_cast<size_t>(y) * w + x] = noAlpha ? (v | 0xFF000000u) : v;
      }
    }
    return OK;
  }

  HRESULT DoDraw(PrimitiveType type, uint32_t start, uint32_t count) override {
    Current();
    OpenFrame();
    const bool rhw = (fvf_ & FVF_POSITION_MASK) == FVF_XYZRHW;
    const uint32_t stride = stride_ ? stride_ : static_cast<uint32_t>(FvfStride(fvf_));
    now_.push_back({DrawSignature(type, start, count, stride), DrawBox(type, rhw, start, count, stride)});
    if (holding_) {
      for (TextureImpl* t : textures_)
        if (t) t->glFrame_ = frame_;
      stream_->glFrame_ = frame_;
      held_.push_back({false, 0, TakeSnap(), type, start, count, now_.back().box});
      return OK;
    }
    return IssueDraw(type, start, count);
  }

  HRESULT IssueDraw(PrimitiveType type, uint32_t start, uint32_t count) {
    const bool rhw = (fvf_ & FVF_POSITION_MASK) == FVF_XYZRHW;
    if (applied_ != stateSerial_ || appliedRhw_ != rhw) {
      ApplyStates(rhw);
      applied_ = stateSerial_;
      appliedRhw_ = rhw;
    }
    BindStageTextures();
    const bool overBlend = ApplyBlendAndAlphaTest(rhw, start, count);

    const uint32_t stride = stride_ ? stride_ : static_cast<uint32_t>(FvfStride(fvf_));
    uint32_t off = rhw ? 16 : 12;
    const bool hasNormal = (fvf_ & FVF_NORMAL) != 0, hasDiffuse = (fvf_ & FVF_DIFFUSE) != 0;
    uint32_t normalOff = off;
    if (hasNormal) off += 12;
    uint32_t diffuseOff = off;
    if (hasDiffuse) off += 4;
    if (fvf_ & FVF_SPECULAR) off += 4;
    uint32_t texOff = off;
    const bool hasTex = (fvf_ & FVF_TEXCOUNT_MASK) != 0;
    const bool bgra = !hasDiffuse || gl_.bgraColors;
    PixelBox box;
    const Reach reach = ChangedPixels(type, rhw, start, count, stride, diffuseOff, texOff, box);
    if (reach == Reach::kNone) return OK;
    Scissor(reach == Reach::kBox ? &box : nullptr);
    SplitAtSolidPixels(overBlend, reach == Reach::kBox ? &box : nullptr, type, rhw, start, count, stride, texOff);

    // Vertices the card can read as they are live in a buffer object that is sent again only when
    // a lock changed it, and the arrays point at it as long as the buffer and the layout stay;
    // screen-space vertices and colours in another byte order go through memory.
    const uint8_t* mem = stream_->bits_.data() + static_cast<size_t>(start) * stride;
    GLint first = 0;
    if (!rhw && bgra && gl_.buffers) {
      const GLuint name = SendBuffer(stream_);
      first = static_cast<GLint>(start);
      if (cache_.pointerBuffer == name && cache_.pointerStride == stride && cache_.pointerFvf == fvf_) {
        DrawPieces(type, first, count);
        return OK;
      }
      cache_.pointerBuffer = name;
      cache_.pointerStride = stride;
      cache_.pointerFvf = fvf_;
    } else {
      ArrayBuffer(0);
      cache_.pointerBuffer = ~0u;
    }
    const bool inBuffer = cache_.pointerBuffer != ~0u;
    auto at = [&](uint32_t o) -> const void* {
      return inBuffer ? reinterpret_cast<const void*>(static_cast<uintptr_t>(o)) : static_cast<const void*>(mem + o);
    };

    if (rhw) {
      // Screen-space vertices: (x, y, z) scaled by w = 1/rhw so that the divide restores them.
      scratch_.resize(static_cast<size_t>(count) * 4);
      for (uint32_t i = 0; i < count; ++i) {
        float v[4];
        std::memcpy(v, mem + static_cast<size_t>(i) * stride, 16);
        float w = v[3] != 0 ? 1.0f / v[3] : 1.0f;
        scratch_[4 * i] = v[0] * w;
        scratch_[4 * i + 1] = v[1] * w;
        scratch_[4 * i + 2] = v[2] * w;
        scratch_[4 * i + 3] = w;
      }
      gl_.VertexPointer(4, GL_FLOAT, 0, scratch_.data());
    } else {
      gl_.VertexPointer(3, GL_FLOAT, static_cast<GLsizei>(stride), at(0));
    }
    ClientState(cache_.vertexArray, GL_VERTEX_ARRAY, true);
    if (hasNormal) {
      gl_.NormalPointer(GL_FLOAT, static_cast<GLsizei>(stride), at(normalOff));
    } else if (cache_.normalArray != 0) {
      gl_.Normal3f(0, 0, 0);
    }
    ClientState(cache_.normalArray, GL_NORMAL_ARRAY, hasNormal);
    if (hasDiffuse) {
      if (gl_.bgraColors) {
        gl_.ColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(stride), at(diffuseOff));
      } else {
        colors_.resize(static_cast<size_t>(count) * 4);
        for (uint32_t i = 0; i < count; ++i) {
          const uint8_t* c = mem + static_cast<size_t>(i) * stride + diffuseOff;
          colors_[4 * i] = c[2];
          colors_[4 * i + 1] = c[1];
          colors_[4 * i + 2] = c[0];
          colors_[4 * i + 3] = c[3];
        }
        gl_.ColorPointer(4, GL_UNSIGNED_BYTE, 0, colors_.data());
      }
    } else if (cache_.colorArray != 0) {
      gl_.Color4f(1, 1, 1, 1);  // no diffuse in the vertex: opaque white
    }
    ClientState(cache_.colorArray, GL_COLOR_ARRAY, hasDiffuse);
    if (cache_.clientUnit != 0) {
      gl_.ClientActiveTexture(GL_TEXTURE0);
      cache_.clientUnit = 0;
    }
    if (hasTex) gl_.TexCoordPointer(2, GL_FLOAT, static_cast<GLsizei>(stride), at(texOff));
    ClientState(cache_.texArray, GL_TEXTURE_COORD_ARRAY, hasTex);
    DrawPieces(type, first, count);
    return OK;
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
      Enable(kBlend, p.blend);
      Enable(kAlphaTest, p.blend && test);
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

 private:
  void Current() {
    if (SDL_GL_GetCurrentContext() != ctx_) SDL_GL_MakeCurrent(win_, ctx_);
  }

  void DeleteName(TextureImpl* t) {
    if (t->glName_) gl_.DeleteTextures(1, &t->glName_);
    for (uint32_t& b : boundTex_)
      if (b == t->glName_) b = ~0u;
    t->glName_ = 0;
  }

  void EnsureTarget() {
    if (fboTex_) return;
    kept_ = false;
    MakeTarget(pp_.BackBufferWidth, pp_.BackBufferHeight);
    InvalidateCache();
  }

  bool MakeTarget(uint32_t w, uint32_t h) {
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
    bool ok = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl_.Viewport(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
    gl_.Disable(GL_SCISSOR_TEST);
    cache_.scissorOn = 0;
    gl_.ClearColor(0, 0, 0, 0);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
    boundTex_[0] = boundTex_[1] = ~0u;
    return ok;
  }

  struct GlTexFormat {
    GLint internal;
    GLenum format, type;
  };
  GlTexFormat GlFormatOf(Format f) const {
    switch (f) {
      case FMT_X8R8G8B8: return {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
      case FMT_A4R4G4B4: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
      case FMT_A1R5G5B5: return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
      case FMT_X1R5G5B5: return {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
      case FMT_R5G6B5: return {gl_.rgb565 ? GL_RGB565 : GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
      default: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    }
  }

  // Binds the texture on a unit (names it first) and leaves that unit active.
  void BindOn(TextureImpl* t, uint32_t unit) {
    if (!t->glName_) {
      gl_.GenTextures(1, &t->glName_);
      t->glMin_ = t->glMag_ = t->glWrapS_ = t->glWrapT_ = t->glMaxLevel_ = -1;
      t->glPacking_ = kAsFormat;
    }
    ActiveUnit(unit);
    if (boundTex_[unit] != t->glName_) {
      gl_.BindTexture(GL_TEXTURE_2D, t->glName_);
      boundTex_[unit] = t->glName_;
    }
  }

  // A level of the bound texture into pixels of the texture's format, at the level's pitch.
  void ReadLevel(TextureImpl* t, uint32_t level, uint8_t* out) {
    const TextureImpl::Level& lv = t->levels_[level];
    const Packing p = static_cast<Packing>(t->glPacking_);
    if (p == kWhiteAlpha || p == kGrey || p == kGreyOpaque) {
      std::vector<uint8_t> packed(static_cast<size_t>(lv.width) * lv.height * PackedFormatOf(p).bytes);
      gl_.GetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), PackedFormatOf(p).format, GL_UNSIGNED_BYTE,
                    packed.data());
      Unpack(p, packed, lv.width, lv.height, lv.pitch, t->format_ == FMT_X8R8G8B8, out);
      return;
    }
    GlTexFormat f = GlFormatOf(t->format_);
    int bpp = FormatPixelBytes(t->format_);
    gl_.PixelStorei(GL_PACK_ROW_LENGTH, bpp ? lv.pitch / bpp : 0);
    gl_.GetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), f.format, f.type, out);
    gl_.PixelStorei(GL_PACK_ROW_LENGTH, 0);
  }

  // Level 0 of a 32-bit texture is packed when its pixels allow it (the game writes only that
  // level); a later level of a packed texture first brings the texture back to its own format,
  // as all levels share one.
  Packing PackingFor(TextureImpl* t, uint32_t level, const uint8_t* pixels) {
    if (t->format_ != FMT_A8R8G8B8 && t->format_ != FMT_X8R8G8B8) return kAsFormat;
    for (size_t i = 1; i < t->levels_.size(); ++i)
      if (i != level && t->levels_[i].inGl) return kAsFormat;
    if (level != 0) return kAsFormat;
    const TextureImpl::Level& lv = t->levels_[0];
    return ChoosePacking(pixels, lv.width, lv.height, lv.pitch, t->format_ == FMT_X8R8G8B8, gl_.swizzle);
  }

  void SetPacking(TextureImpl* t, Packing p) {
    const Packing was = static_cast<Packing>(t->glPacking_);
    if (was == p) return;
    if (p == kAsFormat) {
      // The levels held so far go back to the texture's own format.
      t->glPacking_ = kAsFormat;
      for (uint32_t i = 0; i < t->levels_.size(); ++i) {
        TextureImpl::Level& lv = t->levels_[i];
        if (!lv.inGl) continue;
        std::vector<uint8_t> px(static_cast<size_t>(lv.pitch) * lv.height);
        t->glPacking_ = was;
        ReadLevel(t, i, px.data());
        t->glPacking_ = kAsFormat;
        WriteLevel(t, i, px.data());
      }
    }
    if (gl_.swizzle && (was == kWhiteAlpha || p == kWhiteAlpha)) {
      const GLint one = p == kWhiteAlpha ? GL_ONE : GL_RED;
      gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, one);
      gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, p == kWhiteAlpha ? GL_ONE : GL_GREEN);
      gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, p == kWhiteAlpha ? GL_ONE : GL_BLUE);
    }
    t->glPacking_ = p;
  }

  void WriteLevel(TextureImpl* t, uint32_t level, const uint8_t* pixels) {
    const TextureImpl::Level& lv = t->levels_[level];
    const Packing p = static_cast<Packing>(t->glPacking_);
    if (p == kWhiteAlpha || p == kGrey || p == kGreyOpaque) {
      std::vector<uint8_t> packed;
      Pack(p, pixels, lv.width, lv.height, lv.pitch, packed);
      gl_.TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), PackedFormatOf(p).internal,
                   static_cast<GLsizei>(lv.width), static_cast<GLsizei>(lv.height), 0, PackedFormatOf(p).format,
                   GL_UNSIGNED_BYTE, packed.data());
      return;
    }
    GlTexFormat f = GlFormatOf(t->format_);
    if (p == kFourBits) f.internal = GL_RGBA4;  // the driver's 8-to-4-bit rounding is exact here
    int bpp = FormatPixelBytes(t->format_);
    gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, bpp ? lv.pitch / bpp : 0);
    gl_.TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), f.internal, static_cast<GLsizei>(lv.width),
                 static_cast<GLsizei>(lv.height), 0, f.format, f.type, pixels);
    gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }

  // One level into the bound texture; no pixels stand for zeros.
  void UploadLevel(TextureImpl* t, uint32_t level, const uint8_t* pixels) {
    TextureImpl::Level& lv = t->levels_[level];
    std::vector<uint8_t> zeros;
    if (!pixels) {
      zeros.assign(static_cast<size_t>(lv.pitch) * lv.height, 0);
      pixels = zeros.data();
    }
    SetPacking(t, PackingFor(t, level, pixels));
    WriteLevel(t, level, pixels);
    lv.inGl = true;
    lv.glOpaque = LevelOpaque(t->format_, pixels, lv.width, lv.height, lv.pitch);
    SeenTexels(t->format_, pixels, lv);
    SolidTexels(t->format_, pixels, lv);
  }

  // The largest rectangle of texels of alpha 255 (the whole level in formats without alpha), by
  // the heights of opaque runs above each texel of a row.
  static void SolidTexels(Format f, const uint8_t* px, TextureImpl::Level& lv) {
    lv.solidX0 = 1;
    lv.solidX1 = lv.solidY0 = lv.solidY1 = 0;
    if (!lv.width || !lv.height) return;
    if (f == FMT_X8R8G8B8 || f == FMT_X1R5G5B5 || f == FMT_R5G6B5) {
      lv.solidX0 = lv.solidY0 = 0;
      lv.solidX1 = lv.width - 1;
      lv.solidY1 = lv.height - 1;
      return;
    }
    if (f != FMT_A8R8G8B8 && f != FMT_A1R5G5B5 && f != FMT_A4R4G4B4) return;
    std::vector<uint32_t> heights(lv.width + 1, 0);
    std::vector<uint32_t> stack;
    uint64_t best = 0;
    for (uint32_t y = 0; y < lv.height; ++y) {
      const uint8_t* row = px + static_cast<size_t>(lv.pitch) * y;
      for (uint32_t x = 0; x < lv.width; ++x) {
        const bool solid = f == FMT_A8R8G8B8   ? row[4 * x + 3] == 0xFF
                           : f == FMT_A1R5G5B5 ? (row[2 * x + 1] & 0x80) != 0
                                               : (row[2 * x + 1] & 0xF0) == 0xF0;
        heights[x] = solid ? heights[x] + 1 : 0;
      }
      // The widest rectangle of each height ending on this row: columns between lower heights.
      stack.clear();
      for (uint32_t x = 0; x <= lv.width; ++x) {
        const uint32_t h = x < lv.width ? heights[x] : 0;
        while (!stack.empty() && heights[stack.back()] >= h) {
          const uint32_t top = heights[stack.back()];
          stack.pop_back();
          const uint32_t left = stack.empty() ? 0 : stack.back() + 1;
          const uint64_t area = static_cast<uint64_t>(top) * (x - left);
          if (top && area > best) {
            best = area;
            lv.solidX0 = left, lv.solidX1 = x - 1, lv.solidY0 = y + 1 - top, lv.solidY1 = y;
          }
        }
        stack.push_back(x);
      }
    }
  }

  // The box of the level's texels whose alpha is above 0 (every texel in formats without alpha).
  static void SeenTexels(Format f, const uint8_t* px, TextureImpl::Level& lv) {
    lv.seenX0 = lv.seenY0 = 0;
    lv.seenX1 = lv.width ? lv.width - 1 : 0;
    lv.seenY1 = lv.height ? lv.height - 1 : 0;
    if (f != FMT_A8R8G8B8 && f != FMT_A1R5G5B5 && f != FMT_A4R4G4B4) return;
    uint32_t x0 = lv.width, y0 = lv.height, x1 = 0, y1 = 0;
    for (uint32_t y = 0; y < lv.height; ++y) {
      const uint8_t* row = px + static_cast<size_t>(lv.pitch) * y;
      for (uint32_t x = 0; x < lv.width; ++x) {
        const bool seen = f == FMT_A8R8G8B8   ? row[4 * x + 3] != 0
                          : f == FMT_A1R5G5B5 ? (row[2 * x + 1] & 0x80) != 0
                                              : (row[2 * x + 1] & 0xF0) != 0;
        if (!seen) continue;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    }
    if (x0 > x1 || y0 > y1) {
      lv.seenX0 = 1;
      lv.seenX1 = 0;
      return;
    }
    lv.seenX0 = x0, lv.seenY0 = y0, lv.seenX1 = x1, lv.seenY1 = y1;
  }

  static bool LevelOpaque(Format f, const uint8_t* px, uint32_t w, uint32_t h, int32_t pitch) {
    if (f == FMT_X8R8G8B8 || f == FMT_X1R5G5B5 || f == FMT_R5G6B5) return true;
    if (f != FMT_A8R8G8B8) return false;
    for (uint32_t y = 0; y < h; ++y) {
      const uint8_t* row = px + static_cast<size_t>(pitch) * y;
      for (uint32_t x = 0; x < w; ++x)
        if (row[4 * x + 3] != 0xFF) return false;
    }
    return true;
  }

  // Whether every texel the stage can sample has alpha 255 (border texels included).
  bool TextureOpaque(uint32_t stage) const {
    const TextureImpl* t = textures_[stage];
    for (const TextureImpl::Level& lv : t->levels_)
      if (lv.inGl && !lv.glOpaque) return false;
    const uint32_t* s = tss_[stage];
    const bool border = s[TSS_ADDRESSU] == TADDRESS_BORDER || s[TSS_ADDRESSV] == TADDRESS_BORDER;
    return !border || (s[TSS_BORDERCOLOR] >> 24) == 0xFF;
  }

  // Whether every fragment of the draw leaves the texture stages with alpha 1: lighting off, one
  // stage at most, its alpha the texture's, the vertices' or the texture factor's (or their
  // product), each of them 255 throughout.
  // solidTexture: the texture's alpha is taken as 1 (the caller keeps to its solid texels).
  bool FragmentAlphaOne(bool rhw, uint32_t start, uint32_t count, bool solidTexture = false) const {
    if (rs_[RS_LIGHTING] && !rhw) return false;
    const bool stage0 = tss_[0][TSS_COLOROP] != TOP_DISABLE && textures_[0];
    if (stage0 && tss_[1][TSS_COLOROP] != TOP_DISABLE && textures_[1]) return false;
    auto diffuseOne = [&] {
      if (!(fvf_ & FVF_DIFFUSE)) return true;
      const uint32_t stride = stride_ ? stride_ : static_cast<uint32_t>(FvfStride(fvf_));
      const uint32_t off = (rhw ? 16u : 12u) + ((fvf_ & FVF_NORMAL) ? 12u : 0u) + 3u;
      const uint8_t* p = stream_->bits_.data() + static_cast<size_t>(start) * stride + off;
      for (uint32_t i = 0; i < count; ++i, p += stride)
        if (*p != 0xFF) return false;
      return true;
    };
    if (!stage0) return diffuseOne();
    auto argOne = [&](uint32_t arg) {
      switch (arg) {
        case TA_DIFFUSE:
        case TA_CURRENT: return diffuseOne();
        case TA_TEXTURE: return solidTexture || TextureOpaque(0);
        case TA_TFACTOR: return (rs_[RS_TEXTUREFACTOR] >> 24) == 0xFF;
        default: return false;
      }
    };
    const uint32_t* s = tss_[0];
    switch (s[TSS_ALPHAOP]) {
      case TOP_SELECTARG1: return argOne(s[TSS_ALPHAARG1]);
      case TOP_SELECTARG2: return argOne(s[TSS_ALPHAARG2]);
      case TOP_MODULATE: return argOne(s[TSS_ALPHAARG1]) && argOne(s[TSS_ALPHAARG2]);
      default: return false;
    }
  }

  // Blending and the alpha test, left off where they cannot change a pixel: a replacing blend, or
  // source alpha over its inverse (and an alpha test that 1 passes) while every fragment's alpha is 1.
  // Answers whether they stay on for source alpha over its inverse with a test that 1 passes, so
  // that fragments of alpha 1 would not need them.
  bool ApplyBlendAndAlphaTest(bool rhw, uint32_t start, uint32_t count) {
    bool blend = rs_[RS_ALPHABLENDENABLE] != 0;
    bool test = rs_[RS_ALPHATESTENABLE] != 0;
    const bool add = rs_[RS_BLENDOP] == BLENDOP_ADD || !gl_.blendEquation;
    if (blend && add && rs_[RS_SRCBLEND] == BLEND_ONE && rs_[RS_DESTBLEND] == BLEND_ZERO) blend = false;
    const bool over = blend && add && rs_[RS_SRCBLEND] == BLEND_SRCALPHA && rs_[RS_DESTBLEND] == BLEND_INVSRCALPHA;
    if ((over || test) && (!blend || over) && PassesAlphaOne() && FragmentAlphaOne(rhw, start, count)) {
      blend = false;
      test = false;
    }
    Enable(kBlend, blend);
    Enable(kAlphaTest, test);
    return blend && over && PassesAlphaOne();
  }
  // The alpha test is off or lets alpha 1 through.
  bool PassesAlphaOne() const {
    if (!rs_[RS_ALPHATESTENABLE]) return true;
    const uint32_t ref = rs_[RS_ALPHAREF] & 0xFF;
    switch (rs_[RS_ALPHAFUNC]) {
      case CMP_ALWAYS:
      case CMP_GREATEREQUAL: return true;
      case CMP_GREATER:
      case CMP_NOTEQUAL: return ref < 0xFF;
      case CMP_EQUAL:
      case CMP_LESSEQUAL: return ref == 0xFF;
      default: return false;
    }
  }

  // A fragment of alpha 0 leaves the target as it was: blending source alpha over its inverse or
  // onto the target, or an alpha test that takes alpha 0 away.
  bool AlphaZeroKeepsTarget() const {
    if (rs_[RS_ALPHATESTENABLE]) {
      const uint32_t ref = rs_[RS_ALPHAREF] & 0xFF;
      switch (rs_[RS_ALPHAFUNC]) {
        case CMP_NEVER:
        case CMP_GREATER:
        case CMP_LESS: return true;
        case CMP_EQUAL:
        case CMP_GREATEREQUAL: if (ref > 0) return true; break;
        case CMP_NOTEQUAL: if (ref == 0) return true; break;
        default: break;
      }
    }
    if (!rs_[RS_ALPHABLENDENABLE]) return false;
    const bool add = rs_[RS_BLENDOP] == BLENDOP_ADD || !gl_.blendEquation;
    return add && rs_[RS_SRCBLEND] == BLEND_SRCALPHA &&
           (rs_[RS_DESTBLEND] == BLEND_INVSRCALPHA || rs_[RS_DESTBLEND] == BLEND_ONE);
  }

  // Picture pixels (inclusive) a draw can change.
  struct PixelBox {
    int x0, y0, x1, y1;
  };
  enum class Reach { kAll, kNone, kBox };
  // A part of the picture a draw is issued for, with blending or without.
  struct Piece {
    PixelBox box;
    bool blend;
  };
  // A vertex at its picture position (pixel centres at integers), its w and texture coordinates.
  struct CoverPoint {
    float x, y, w, u, v;
  };

  Matrix WorldViewProjection() const {
    Matrix m;
    const Matrix* ms[3] = {&world_, &view_, &projection_};
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) m.m[r][c] = r == c ? 1.0f : 0.0f;
    for (const Matrix* b : ms) {
      Matrix o;
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
          float v = 0;
          for (int k = 0; k < 4; ++k) v += m.m[r][k] * b->m[k][c];
          o.m[r][c] = v;
        }
      m = o;
    }
    return m;
  }

  // A vertex at its picture position (m: world, view and projection for world-space vertices);
  // false for one behind the eye or too far out to be looked at.
  bool PicturePoint(bool rhw, const Matrix& m, const uint8_t* v, uint32_t texOff, CoverPoint& p) const {
    const float W = static_cast<float>(pp_.BackBufferWidth), H = static_cast<float>(pp_.BackBufferHeight);
    float q[4];
    std::memcpy(q, v, rhw ? 16 : 12);
    float uv[2];
    std::memcpy(uv, v + texOff, 8);
    p.u = uv[0];
    p.v = uv[1];
    if (rhw) {
      if (!(q[3] > 0)) return false;
      p.x = q[0], p.y = q[1], p.w = 1.0f / q[3];
    } else {
      float c[4];
      for (int k = 0; k < 4; ++k) c[k] = q[0] * m.m[0][k] + q[1] * m.m[1][k] + q[2] * m.m[2][k] + m.m[3][k];
      if (!(c[3] > 1e-6f)) return false;
      p.x = (c[0] / c[3] + 1) * W / 2;
      p.y = (1 - c[1] / c[3]) * H / 2;
      p.w = c[3];
    }
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= 1e6f && std::fabs(p.y) <= 1e6f;
  }

  // Where a draw whose fragments of alpha 0 change nothing can change pixels: nowhere when every
  // fragment's alpha is 0, or about the pixels that sample a texel of alpha above 0 (with the
  // filter's reach) when the stage's alpha is 0 wherever the texture's is. Only flat triangles
  // (one w over each) are looked at; anything else reaches everywhere.
  // NOLINTNEXTLINE(readability-function-size): one chain of checks read top to bottom, each falling back to a full draw
  Reach ChangedPixels(PrimitiveType type, bool rhw, uint32_t start, uint32_t count, uint32_t stride,
                      uint32_t diffuseOff, uint32_t texOff, PixelBox& box) {
    using P = CoverPoint;
    if (!AlphaZeroKeepsTarget()) return Reach::kAll;
    const uint8_t* mem = stream_->bits_.data() + static_cast<size_t>(start) * stride;
    const bool hasDiffuse = (fvf_ & FVF_DIFFUSE) != 0;
    auto diffuseZero = [&] {
      if (!hasDiffuse || (rs_[RS_LIGHTING] && !rhw)) return false;
      for (uint32_t i = 0; i < count; ++i)
        if (mem[static_cast<size_t>(i) * stride + diffuseOff + 3] != 0) return false;
      return true;
    };
    const bool stage0 = tss_[0][TSS_COLOROP] != TOP_DISABLE && textures_[0];
    if (stage0 && tss_[1][TSS_COLOROP] != TOP_DISABLE && textures_[1]) return Reach::kAll;
    if (!stage0) return diffuseZero() ? Reach::kNone : Reach::kAll;
    const uint32_t* s = tss_[0];
    if (s[TSS_RESULTARG] != TA_CURRENT) return Reach::kAll;
    // Whether an argument is 0 everywhere (1), only where the texture's alpha is (2), or neither (0).
    auto zeroOf = [&](uint32_t arg) {
      switch (arg) {
        case TA_DIFFUSE:
        case TA_CURRENT: return diffuseZero() ? 1 : 0;
        case TA_TFACTOR: return (rs_[RS_TEXTUREFACTOR] >> 24) == 0 ? 1 : 0;
        case TA_TEXTURE: return 2;
        default: return 0;
      }
    };
    int zero = 0;
    switch (s[TSS_ALPHAOP]) {
      case TOP_SELECTARG1: zero = zeroOf(s[TSS_ALPHAARG1]); break;
      case TOP_SELECTARG2: zero = zeroOf(s[TSS_ALPHAARG2]); break;
      case TOP_MODULATE:
      case TOP_MODULATE2X:
      case TOP_MODULATE4X: {
        const int a = zeroOf(s[TSS_ALPHAARG1]), b = zeroOf(s[TSS_ALPHAARG2]);
        zero = a == 1 || b == 1 ? 1 : std::max(a, b);
        break;
      }
      default: break;
    }
    if (zero == 1) return Reach::kNone;
    if (zero != 2) return Reach::kAll;

    // The texture coordinates, per axis, whose fragments can sample a texel of alpha above 0.
    const TextureImpl* t = textures_[0];
    const TextureImpl::Level& lv = t->levels_[0];
    if (!lv.inGl || !(fvf_ & FVF_TEXCOUNT_MASK) || s[TSS_TEXCOORDINDEX] != 0 || s[TSS_TEXTURETRANSFORMFLAGS] != 0)
      return Reach::kAll;
    const bool mips = t->levels_.size() > 1 && t->levels_[1].filled && s[TSS_MIPFILTER] != TEXF_NONE;
    if (mips) return Reach::kAll;
    if (lv.seenX0 > lv.seenX1) return Reach::kNone;
    constexpr float kInf = 1e30f;
    float lo[2], hi[2];
    const uint32_t size[2] = {lv.width, lv.height}, seen0[2] = {lv.seenX0, lv.seenY0}, seen1[2] = {lv.seenX1, lv.seenY1};
    const uint32_t address[2] = {s[TSS_ADDRESSU], s[TSS_ADDRESSV]};
    for (int a = 0; a < 2; ++a) {
      // A linear filter reads texels floor(u * size - 0.5) and the next; the nearest one lies within.
      const float n = static_cast<float>(size[a]);
      lo[a] = (static_cast<float>(seen0[a]) - 0.5f - 1.0f / 64) / n;
      hi[a] = (static_cast<float>(seen1[a]) + 1.5f + 1.0f / 64) / n;
      switch (address[a]) {
        case TADDRESS_CLAMP:
          if (seen0[a] == 0) lo[a] = -kInf;
          if (seen1[a] + 1 == size[a]) hi[a] = kInf;
          break;
        case TADDRESS_BORDER:
          if ((s[TSS_BORDERCOLOR] >> 24) != 0) lo[a] = -kInf, hi[a] = kInf;
          break;
        default:  // repeats: looked at only within one copy that does not reach the opposite edge
          if (seen0[a] == 0 || seen1[a] + 1 == size[a]) lo[a] = -kInf, hi[a] = kInf;
          break;
      }
    }
    if (lo[0] == -kInf && hi[0] == kInf && lo[1] == -kInf && hi[1] == kInf) return Reach::kAll;
    if (type != PT_TRIANGLELIST && type != PT_TRIANGLESTRIP && type != PT_TRIANGLEFAN) return Reach::kAll;
    if (count < 3 || count > 1024) return Reach::kAll;

    std::vector<CoverPoint>& pts = coverage_;
    pts.resize(count);
    const float W = static_cast<float>(pp_.BackBufferWidth), H = static_cast<float>(pp_.BackBufferHeight);
    const Matrix m = rhw ? Matrix{} : WorldViewProjection();
    for (uint32_t i = 0; i < count; ++i) {
      P& p = pts[i];
      if (!PicturePoint(rhw, m, mem + static_cast<size_t>(i) * stride, texOff, p)) return Reach::kAll;
      // Outside one copy of a repeating texture the box would have to repeat.
      for (int a = 0; a < 2; ++a) {
        const float c = a ? p.v : p.u;
        if (address[a] != TADDRESS_CLAMP && address[a] != TADDRESS_BORDER && lo[a] != -kInf && (c < 0 || c > 1))
          return Reach::kAll;
      }
    }
    float bx0 = kInf, by0 = kInf, bx1 = -kInf, by1 = -kInf;
    const uint32_t tris = type == PT_TRIANGLELIST ? count / 3 : count - 2;
    for (uint32_t k = 0; k < tris; ++k) {
      uint32_t i0 = 3 * k, i1 = 3 * k + 1, i2 = 3 * k + 2;
      if (type == PT_TRIANGLESTRIP) i0 = k, i1 = k + 1, i2 = k + 2;
      if (type == PT_TRIANGLEFAN) i0 = 0, i1 = k + 1, i2 = k + 2;
      const P tri[3] = {pts[i0], pts[i1], pts[i2]};
      // Texture coordinates are affine over the picture only where w is the same at every corner.
      for (const P& p : tri)
        if (std::fabs(p.w - tri[0].w) > 1e-5f * std::fabs(tri[0].w)) return Reach::kAll;
      // The triangle cut by the four half-planes of the coordinates that reach a seen texel.
      P poly[8], next[8];
      int n = 3;
      std::copy(tri, tri + 3, poly);
      for (int plane = 0; plane < 4 && n > 0; ++plane) {
        const int a = plane / 2;
        const bool upper = plane % 2 != 0;
        const float bound = upper ? hi[a] : lo[a];
        if (bound == kInf || bound == -kInf) continue;
        auto inside = [&](const P& p) { return upper ? (a ? p.v : p.u) <= bound : (a ? p.v : p.u) >= bound; };
        int m2 = 0;
        for (int j = 0; j < n; ++j) {
          const P& A = poly[j];
          const P& B = poly[(j + 1) % n];
          const bool ia = inside(A), ib = inside(B);
          if (ia) next[m2++] = A;
          if (ia != ib) {
            const float ca = a ? A.v : A.u, cb = a ? B.v : B.u;
            const float f = (bound - ca) / (cb - ca);
            next[m2++] = {A.x + (B.x - A.x) * f, A.y + (B.y - A.y) * f, A.w, A.u + (B.u - A.u) * f, A.v + (B.v - A.v) * f};
          }
        }
        n = m2;
        std::copy(next, next + n, poly);
      }
      for (int j = 0; j < n; ++j) {
        bx0 = std::min(bx0, poly[j].x);
        bx1 = std::max(bx1, poly[j].x);
        by0 = std::min(by0, poly[j].y);
        by1 = std::max(by1, poly[j].y);
      }
    }
    if (bx0 > bx1) return Reach::kNone;
    // A pixel is sampled at its centre; one pixel more on every side for rounding.
    box.x0 = std::max(0, static_cast<int>(std::ceil(bx0)) - 1);
    box.y0 = std::max(0, static_cast<int>(std::ceil(by0)) - 1);
    box.x1 = std::min(static_cast<int>(W) - 1, static_cast<int>(std::floor(bx1)) + 1);
    box.y1 = std::min(static_cast<int>(H) - 1, static_cast<int>(std::floor(by1)) + 1);
    if (box.x0 > box.x1 || box.y0 > box.y1) return Reach::kNone;
    if (box.x0 == 0 && box.y0 == 0 && box.x1 == static_cast<int>(W) - 1 && box.y1 == static_cast<int>(H) - 1)
      return Reach::kAll;
    return Reach::kBox;
  }

  // Splits a draw that blends source alpha over its inverse (reach: the box it can change, or
  // none for the whole picture) into the box of its pixels whose fragments all have alpha 1, drawn
  // without blending, and the rest of the reach within its vertices' box, blended. Leaves pieces_
  // empty when there is no such box worth the extra draws.
  void SplitAtSolidPixels(bool overBlend, const PixelBox* reach, PrimitiveType type, bool rhw, uint32_t start,
                          uint32_t count, uint32_t stride, uint32_t texOff) {
    pieces_.clear();
    if (!overBlend) return;
    PixelBox solid, outer;
    if (!SolidPixels(type, rhw, start, count, stride, texOff, solid, outer)) return;
    auto cut = [](PixelBox& b, const PixelBox& by) {
      b.x0 = std::max(b.x0, by.x0);
      b.y0 = std::max(b.y0, by.y0);
      b.x1 = std::min(b.x1, by.x1);
      b.y1 = std::min(b.y1, by.y1);
      return b.x0 <= b.x1 && b.y0 <= b.y1;
    };
    if (reach && !cut(outer, *reach)) return;
    if (!cut(solid, outer)) return;
    // The rest of the reach: the rows above and below the solid box, then its rows left and right of it.
    const PixelBox rest[4] = {{outer.x0, outer.y0, outer.x1, solid.y0 - 1},
                              {outer.x0, solid.y1 + 1, outer.x1, outer.y1},
                              {outer.x0, solid.y0, solid.x0 - 1, solid.y1},
                              {solid.x1 + 1, solid.y0, outer.x1, solid.y1}};
    int extra = 0;
    for (const PixelBox& b : rest) extra += b.x0 <= b.x1 && b.y0 <= b.y1;
    // Each extra draw costs about what blending 4096 pixels does.
    const int area = (solid.x1 - solid.x0 + 1) * (solid.y1 - solid.y0 + 1);
    if (area < 1024 || area < 4096 * extra) return;
    pieces_.push_back({solid, false});
    for (const PixelBox& b : rest)
      if (b.x0 <= b.x1 && b.y0 <= b.y1) pieces_.push_back({b, true});
  }

  // The box of pixels whose fragments in a draw all have alpha 1: every factor of the stage's alpha
  // but the texture's is 1, and the pixel's centre samples only texels of the level's solid
  // rectangle, with the filter's reach. Only triangles whose texture coordinates follow the
  // picture's axes by one affine map over the whole draw (one w at every vertex) are looked at.
  // outer: the pixels about the vertices, a pixel more on every side, within the picture.
  bool SolidPixels(PrimitiveType type, bool rhw, uint32_t start, uint32_t count, uint32_t stride, uint32_t texOff,
                   PixelBox& box, PixelBox& outer) {
    if (!(fvf_ & FVF_TEXCOUNT_MASK) || !textures_[0] || tss_[0][TSS_COLOROP] == TOP_DISABLE) return false;
    if (type != PT_TRIANGLELIST && type != PT_TRIANGLESTRIP && type != PT_TRIANGLEFAN) return false;
    if (count < 3 || count > 1024) return false;
    const uint32_t* s = tss_[0];
    const TextureImpl* t = textures_[0];
    const TextureImpl::Level& lv = t->levels_[0];
    if (!lv.inGl || lv.solidX0 > lv.solidX1 || s[TSS_TEXCOORDINDEX] != 0 || s[TSS_TEXTURETRANSFORMFLAGS] != 0)
      return false;
    if (t->levels_.size() > 1 && t->levels_[1].filled && s[TSS_MIPFILTER] != TEXF_NONE) return false;
    if (!FragmentAlphaOne(rhw, start, count, true)) return false;

    std::vector<CoverPoint>& pts = coverage_;
    pts.resize(count);
    const uint8_t* mem = stream_->bits_.data() + static_cast<size_t>(start) * stride;
    const Matrix m = rhw ? Matrix{} : WorldViewProjection();
    for (uint32_t i = 0; i < count; ++i)
      if (!PicturePoint(rhw, m, mem + static_cast<size_t>(i) * stride, texOff, pts[i])) return false;
    for (const CoverPoint& p : pts)
      if (std::fabs(p.w - pts[0].w) > 1e-5f * std::fabs(pts[0].w)) return false;

    // u = au * x + cu and v = av * y + cv, from the first triangle that spans both axes.
    double au = 0, cu = 0, av = 0, cv = 0;
    bool fitted = false;
    for (uint32_t k = 0; k + 2 < count && !fitted; ++k) {
      const CoverPoint &A = pts[k], &B = pts[k + 1], &C = pts[k + 2];
      const double d = (double(B.x) - A.x) * (double(C.y) - A.y) - (double(C.x) - A.x) * (double(B.y) - A.y);
      if (std::fabs(d) < 1e-3) continue;
      auto solve = [&](double fa, double fb, double fc, double& gx, double& gy) {
        gx = ((fb - fa) * (double(C.y) - A.y) - (fc - fa) * (double(B.y) - A.y)) / d;
        gy = ((fc - fa) * (double(B.x) - A.x) - (fb - fa) * (double(C.x) - A.x)) / d;
      };
      double uy = 0, vx = 0;
      solve(A.u, B.u, C.u, au, uy);
      solve(A.v, B.v, C.v, vx, av);
      const double W = pp_.BackBufferWidth, H = pp_.BackBufferHeight;
      // Across the whole picture the other axis may move a coordinate by a thousandth of a texel.
      if (std::fabs(uy) * H * lv.width > 1e-3 || std::fabs(vx) * W * lv.height > 1e-3) return false;
      cu = A.u - au * A.x;
      cv = A.v - av * A.y;
      fitted = true;
    }
    if (!fitted) return false;
    for (const CoverPoint& p : pts)
      if (std::fabs(au * p.x + cu - p.u) * lv.width > 1e-3 || std::fabs(av * p.y + cv - p.v) * lv.height > 1e-3)
        return false;

    // Per axis, the pixel centres whose coordinate samples only solid texels, a 64th of a texel
    // inside: a linear filter reads texels floor(c * size - 0.5) and the next, the nearest filter
    // texel floor(c * size); at an edge the clamp reads the edge texel again. Other addressing is
    // taken only within one copy.
    const bool linear = s[TSS_MINFILTER] >= TEXF_LINEAR || s[TSS_MAGFILTER] >= TEXF_LINEAR;
    const double reachLo = linear ? 0.5 : 0.0, reachHi = linear ? 0.5 : 1.0;
    const double big = 1e9;
    const double gain[2] = {au, av}, offset[2] = {cu, cv};
    const uint32_t size[2] = {lv.width, lv.height}, solid0[2] = {lv.solidX0, lv.solidY0},
                   solid1[2] = {lv.solidX1, lv.solidY1}, address[2] = {s[TSS_ADDRESSU], s[TSS_ADDRESSV]};
    const double pictureSize[2] = {double(pp_.BackBufferWidth), double(pp_.BackBufferHeight)};
    int lo[2], hi[2];
    for (int a = 0; a < 2; ++a) {
      const double n = size[a];
      double cLo = (solid0[a] + reachLo + 1.0 / 64) / n, cHi = (solid1[a] + reachHi - 1.0 / 64) / n;
      if (address[a] == TADDRESS_CLAMP) {
        if (solid0[a] == 0) cLo = -big;
        if (solid1[a] + 1 == size[a]) cHi = big;
      } else {
        for (const CoverPoint& p : pts) {
          const float c = a ? p.v : p.u;
          if (c < 0 || c > 1) return false;
        }
      }
      double pLo = -big, pHi = big;
      if (gain[a] != 0) {
        pLo = (cLo - offset[a]) / gain[a];
        pHi = (cHi - offset[a]) / gain[a];
        if (pLo > pHi) std::swap(pLo, pHi);
      } else if (offset[a] < cLo || offset[a] > cHi) {
        return false;
      }
      pLo = std::max(pLo, -1.0);
      pHi = std::min(pHi, pictureSize[a]);
      lo[a] = static_cast<int>(std::ceil(pLo));
      hi[a] = static_cast<int>(std::floor(pHi));
      lo[a] = std::max(lo[a], 0);
      hi[a] = std::min(hi[a], static_cast<int>(pictureSize[a]) - 1);
      if (lo[a] > hi[a]) return false;
    }
    float x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
    for (const CoverPoint& p : pts) {
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    outer = {std::max(0, static_cast<int>(std::ceil(x0)) - 1), std::max(0, static_cast<int>(std::ceil(y0)) - 1),
             std::min(static_cast<int>(pp_.BackBufferWidth) - 1, static_cast<int>(std::floor(x1)) + 1),
             std::min(static_cast<int>(pp_.BackBufferHeight) - 1, static_cast<int>(std::floor(y1)) + 1)};
    // Beyond the centres the vertices enclose (a 64th of a pixel out, for the rasterizer's
    // rounding) there are no fragments: a solid range that reaches the first or the last of them
    // goes on to the outer box.
    const float vlo[2] = {x0, y0}, vhi[2] = {x1, y1};
    const int olo[2] = {outer.x0, outer.y0}, ohi[2] = {outer.x1, outer.y1};
    for (int a = 0; a < 2; ++a) {
      if (lo[a] <= static_cast<int>(std::ceil(vlo[a] - 1.0f / 64))) lo[a] = std::min(lo[a], olo[a]);
      if (hi[a] >= static_cast<int>(std::floor(vhi[a] + 1.0f / 64))) hi[a] = std::max(hi[a], ohi[a]);
    }
    box = {lo[0], lo[1], hi[0], hi[1]};
    return outer.x0 <= outer.x1 && outer.y0 <= outer.y1;
  }

  // The scissor test, on for a box of picture pixels or off. The window's rows run bottom up.
  void Scissor(const PixelBox* box) {
    PixelBox cut;
    if (clipOn_) {
      // Within the box being drawn again; nothing when they do not meet.
      cut = box ? PixelBox{std::max(box->x0, clip_.x0), std::max(box->y0, clip_.y0), std::min(box->x1, clip_.x1),
                           std::min(box->y1, clip_.y1)}
                : clip_;
      if (cut.x0 > cut.x1 || cut.y0 > cut.y1) cut = {0, 0, -1, -1};
      box = &cut;
    }
    const int32_t on = box ? 1 : 0;
    if (cache_.scissorOn != on) {
      if (on)
        gl_.Enable(GL_SCISSOR_TEST);
      else
        gl_.Disable(GL_SCISSOR_TEST);
      cache_.scissorOn = on;
    }
    if (!box) return;
    const GLint h = box->y1 - box->y0 + 1;
    const GLint r[4] = {box->x0, direct_ ? static_cast<GLint>(pp_.BackBufferHeight) - 1 - box->y1 : box->y0,
                        box->x1 - box->x0 + 1, h};
    if (std::memcmp(r, cache_.scissor, sizeof r) == 0) return;
    gl_.Scissor(r[0], r[1], r[2], r[3]);
    std::memcpy(cache_.scissor, r, sizeof r);
  }

  // Brings the texture's sampler parameters to the stage's; a texture drawn before anything was
  // written to it shows zeros.
  void PrepareTexture(TextureImpl* t, uint32_t stage) {
    BindOn(t, stage);
    if (!t->levels_[0].inGl) UploadLevel(t, 0, t->levels_[0].bits.empty() ? nullptr : t->levels_[0].bits.data());
    // Levels that were never filled are left out, so the texture is always complete.
    int maxLevel = 0;
    while (maxLevel + 1 < static_cast<int>(t->levels_.size()) && t->levels_[maxLevel + 1].filled) ++maxLevel;
    const uint32_t* s = tss_[stage];
    bool lin = s[TSS_MINFILTER] >= TEXF_LINEAR;
    GLint minf = lin ? GL_LINEAR : GL_NEAREST;
    if (maxLevel > 0 && s[TSS_MIPFILTER] == TEXF_POINT) minf = lin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (maxLevel > 0 && s[TSS_MIPFILTER] >= TEXF_LINEAR) minf = lin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    GLint magf = s[TSS_MAGFILTER] >= TEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
    GLint ws = GlWrap(s[TSS_ADDRESSU]), wt = GlWrap(s[TSS_ADDRESSV]);
    if (t->glMaxLevel_ != maxLevel) gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, t->glMaxLevel_ = maxLevel);
    if (t->glMin_ != minf) gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t->glMin_ = minf);
    if (t->glMag_ != magf) gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t->glMag_ = magf);
    if (t->glWrapS_ != ws) gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, t->glWrapS_ = ws);
    if (t->glWrapT_ != wt) gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t->glWrapT_ = wt);
    if (ws == GL_CLAMP_TO_BORDER || wt == GL_CLAMP_TO_BORDER) {
      uint32_t c = s[TSS_BORDERCOLOR];
      GLfloat col[4] = {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f,
                        (c >> 24) / 255.0f};
      gl_.TexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, col);
    }
  }

  // ---- frames and targets

  static bool HasAlpha(Format f) { return f == FMT_A8R8G8B8 || f == FMT_A1R5G5B5 || f == FMT_A4R4G4B4; }

  // The first clear or draw after a present shows the frame still waiting for its swap; its
  // commands are then held (or, without holding, drawn as they come into the target Choose picks).
  void OpenFrame() {
    if (frameOpen_) return;
    FinishSwap();
    frameOpen_ = true;
    ++frame_;
    now_.clear();
    held_.clear();
    snaps_.clear();
    lightSnaps_.clear();
    holding_ = true;
  }

  // Whether a frame can go straight into the window: it is the back buffer's size and can hold
  // every channel the back buffer has.
  bool WindowFits() {
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(win_, &ww, &wh);
    return gl_.clipControl && !HasAlpha(pp_.BackBufferFormat) && ww == static_cast<int>(pp_.BackBufferWidth) &&
           wh == static_cast<int>(pp_.BackBufferHeight);
  }

  // This frame's target: the window, or the off-screen target. The target's storage is held
  // only while frames need it; made again it starts black, as it did at the start.
  void ChooseTarget(bool window) {
    direct_ = window;
    if (direct_) {
      if (fboTex_) {
        gl_.DeleteTextures(1, &fboTex_);
        fboTex_ = 0;
        kept_ = false;
        boundTex_[0] = boundTex_[1] = ~0u;
      }
    } else {
      windowHolds_ = false;
      EnsureTarget();
    }
    // Both targets hold the picture's top row first, so rows, windings and fill rules agree.
    BindFramebuffer(direct_ ? 0 : fbo_, direct_ ? GL_UPPER_LEFT : GL_LOWER_LEFT);
    Viewport(static_cast<GLsizei>(pp_.BackBufferWidth), static_cast<GLsizei>(pp_.BackBufferHeight));
  }

  // ---- held frames

  DamageBox WholePicture() const {
    return {0, 0, static_cast<int>(pp_.BackBufferWidth) - 1, static_cast<int>(pp_.BackBufferHeight) - 1};
  }

  // The held commands drawn now, whole, into the target of the last frame; the rest of the frame
  // is drawn as it comes. For anything that reads the picture or changes what a held draw uses.
  void DrawHeldNow() {
    if (!holding_ || !frameOpen_) return;
    Current();
    holding_ = false;
    ChooseTarget(WindowFits());
    Replay(nullptr);
    stats_ = {direct_, true, 0, static_cast<uint64_t>(WholePicture().Area())};
  }

  // At Present: the boxes where this frame differs from the last one are drawn over the last
  // one's picture, in the window when it fits and keeps it, else in the off-screen target. A frame
  // that differs over most of the picture (or follows nothing known) is drawn whole.
  void DrawHeldFrame() {
    holding_ = false;
    const DamageBox all = WholePicture();
    std::vector<DamageBox> boxes;
    int64_t area = all.Area();
    const bool known = !last_.empty();
    if (known) {
      boxes = MergeBoxes(UnsharedBoxes(last_, now_), kMostBoxes, all.Area() / 128);  // a join may add 1/128 of the picture
      area = 0;
      for (const DamageBox& b : boxes) area += b.Area();
    }
    const bool small = known && area * 10 <= all.Area() * 6 && !wholeFrames_;
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(win_, &ww, &wh);
    const bool fits = WindowFits();
    // The window's back buffer is made anew when the window's size changes.
    const bool holds = fits && windowHolds_ && ww == heldW_ && wh == heldH_;
    heldW_ = ww, heldH_ = wh;
    ChooseTarget(fits);  // a target made again holds nothing of the last frame
    if (!small || !(fits ? holds : kept_)) {
      Replay(nullptr);
      stats_ = {fits, true, 0, static_cast<uint64_t>(all.Area())};
      return;
    }
    Replay(&boxes);
    stats_ = {fits, false, static_cast<int>(boxes.size()), static_cast<uint64_t>(area)};
  }

  // The device's state a held draw was made under; a snapshot is shared by the draws between two
  // changes of it.
  struct Snap {
    uint32_t rs[kRenderStateCount];
    uint32_t tss[kStageCount][kStageStateCount];
    TextureImpl* textures[kStageCount];
    VertexBufferImpl* stream;
    uint32_t stride, fvf;
    Matrix world, view, projection;
    Material material;
    uint64_t serial;
    size_t lights;  // in lightSnaps_
  };
  struct LightSnap {
    uint64_t serial;
    std::map<uint32_t, Light> lights;
    std::set<uint32_t> on;
  };
  struct Held {
    bool clear;
    uint32_t color;
    size_t snap;
    PrimitiveType type;
    uint32_t start, count;
    DamageBox box;
  };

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
    ++stateSerial_;  // every restore is applied anew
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
  uint64_t DrawSignature(PrimitiveType type, uint32_t start, uint32_t count, uint32_t stride) {
    if (hashedSerial_ != stateSerial_ || hashedLights_ != lightSerial_) {
      uint64_t h = HashBytes(2, rs_, sizeof rs_);
      h = HashBytes(h, tss_, sizeof tss_);
      const Matrix* ms[3] = {&world_, &view_, &projection_};
      for (const Matrix* m : ms) h = HashBytes(h, m->m, sizeof m->m);
      h = HashBytes(h, &material_, sizeof material_);
      for (uint32_t i : lightsOn_) {
        h = HashBytes(h, &i, sizeof i);
        const auto it = lights_.find(i);
        if (it != lights_.end()) h = HashBytes(h, &it->second, sizeof(Light));
      }
      stateHash_ = h;
      hashedSerial_ = stateSerial_;
      hashedLights_ = lightSerial_;
    }
    const uint64_t args[4] = {static_cast<uint64_t>(type), count, stride, fvf_};
    uint64_t h = HashBytes(stateHash_, args, sizeof args);
    for (const TextureImpl* t : textures_) {
      const uint64_t id[2] = {t ? t->serial_ : 0, t ? t->glVersion_ : 0};
      h = HashBytes(h, id, sizeof id);
    }
    return HashBytes(h, stream_->bits_.data() + static_cast<size_t>(start) * stride, static_cast<size_t>(count) * stride);
  }

  // The picture pixels a draw can change: about its vertices (with a margin for rounding, points
  // and lines), within the pixels whose texels can change anything; the whole picture for a
  // vertex behind the eye.
  DamageBox DrawBox(PrimitiveType type, bool rhw, uint32_t start, uint32_t count, uint32_t stride) {
    const DamageBox all = WholePicture();
    const uint8_t* mem = stream_->bits_.data() + static_cast<size_t>(start) * stride;
    const Matrix m = rhw ? Matrix{} : WorldViewProjection();
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (uint32_t i = 0; i < count; ++i) {
      CoverPoint p{};
      if (!PicturePoint(rhw, m, mem + static_cast<size_t>(i) * stride, 0, p)) return all;
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    int margin = 1;
    const bool points = type == PT_POINTLIST || rs_[RS_FILLMODE] == FILL_POINT;
    if (points || type == PT_LINELIST || type == PT_LINESTRIP || rs_[RS_FILLMODE] == FILL_WIREFRAME) margin = 2;
    if (points) {
      float size = 1;
      std::memcpy(&size, &rs_[RS_POINTSIZE], 4);
      if (!(size >= 0 && size < 4096)) return all;
      margin += static_cast<int>(std::ceil(size / 2));
    }
    DamageBox box{std::max(all.x0, static_cast<int>(std::ceil(x0)) - margin),
                  std::max(all.y0, static_cast<int>(std::ceil(y0)) - margin),
                  std::min(all.x1, static_cast<int>(std::floor(x1)) + margin),
                  std::min(all.y1, static_cast<int>(std::floor(y1)) + margin)};
    if (box.Empty()) return {};
    PixelBox reach;
    const uint32_t texOff = TexCoordOffset(rhw);
    const uint32_t diffuseOff = (rhw ? 16 : 12) + ((fvf_ & FVF_NORMAL) ? 12 : 0);
    switch (ChangedPixels(type, rhw, start, count, stride, diffuseOff, texOff, reach)) {
      case Reach::kNone: return {};
      case Reach::kBox:
        box = {std::max(box.x0, reach.x0), std::max(box.y0, reach.y0), std::min(box.x1, reach.x1), std::min(box.y1, reach.y1)};
        return box.Empty() ? DamageBox{} : box;
      case Reach::kAll: break;
    }
    return box;
  }

  uint32_t TexCoordOffset(bool rhw) const {
    uint32_t off = rhw ? 16 : 12;
    if (fvf_ & FVF_NORMAL) off += 12;
    if (fvf_ & FVF_DIFFUSE) off += 4;
    if (fvf_ & FVF_SPECULAR) off += 4;
    return off;
  }

  void Swap() {
    if (pace_) pacer_.BeforeSwap();
    SDL_GL_SwapWindow(win_);
    if (pace_) pacer_.AfterSwap();
  }
  void FinishSwap() {
    if (!swapPending_) return;
    swapPending_ = false;
    Swap();
  }

  void BindFramebuffer(GLuint fb, GLenum origin) {
    if (cache_.framebuffer != fb) {
      gl_.BindFramebuffer(GL_FRAMEBUFFER, fb);
      cache_.framebuffer = fb;
    }
    if (gl_.clipControl && cache_.clipOrigin != origin) {
      gl_.ClipControl(origin, GL_NEGATIVE_ONE_TO_ONE);
      cache_.clipOrigin = origin;
    }
  }
  void Viewport(GLsizei w, GLsizei h) {
    if (cache_.viewportW == w && cache_.viewportH == h) return;
    gl_.Viewport(0, 0, w, h);
    cache_.viewportW = w;
    cache_.viewportH = h;
  }

  // ---- the state cache: what GL was last given; ~0 or -1 stands for "not known"

  struct Cache {
    GLuint framebuffer, clipOrigin, arrayBuffer;
    GLsizei viewportW, viewportH;
    int32_t caps[18];  // see Cap
    int32_t depthMask, polygonMode, shadeModel, alphaFunc, blendSrc, blendDst, blendEq, cullFace, colorMask;
    float alphaRef, pointSize, clearColor[4], ambient[4];
    Material material;
    bool materialKnown;
    int32_t activeUnit, clientUnit, vertexArray, normalArray, colorArray, texArray;
    GLuint pointerBuffer;
    uint32_t pointerStride, pointerFvf;
    uint32_t combiner[kStageCount][7];  // colour op, alpha op, their arguments, texture factor
    bool combinerKnown[kStageCount];
    float projection[16];
    bool projectionKnown;
    int32_t scissorOn;
    GLint scissor[4];
    // The modelview: screen space, or the view (with the lights placed under it) times the world.
    int32_t modelRhw;
    Matrix view, world;
    uint64_t lightSerial;
  };
  enum Cap { kAlphaTest, kBlend, kCull, kLighting, kColorMaterial, kLight0, kTexture0 = kLight0 + 8 };

  void InvalidateCache() {
    std::memset(static_cast<void*>(&cache_), 0xFF, sizeof cache_);  // every field a value GL never holds
    cache_.materialKnown = cache_.projectionKnown = false;
    for (bool& k : cache_.combinerKnown) k = false;
    cache_.modelRhw = -1;
    cache_.clearColor[0] = -1;
    cache_.alphaRef = cache_.pointSize = -1;
    cache_.ambient[0] = -1;
    boundTex_[0] = boundTex_[1] = ~0u;
    applied_ = 0;
  }

  static GLenum CapName(int cap) {
    switch (cap) {
      case kAlphaTest: return GL_ALPHA_TEST;
      case kBlend: return GL_BLEND;
      case kCull: return GL_CULL_FACE;
      case kLighting: return GL_LIGHTING;
      case kColorMaterial: return GL_COLOR_MATERIAL;
      default: return cap >= kTexture0 ? GL_TEXTURE_2D : GL_LIGHT0 + (cap - kLight0);
    }
  }
  // Texture units are enabled on the active unit: the caller makes it active first.
  void Enable(int cap, bool on) {
    if (cache_.caps[cap] == (on ? 1 : 0)) return;
    if (on)
      gl_.Enable(CapName(cap));
    else
      gl_.Disable(CapName(cap));
    cache_.caps[cap] = on ? 1 : 0;
  }
  template <class T, class F>
  static void Send(T& slot, T value, F send) {
    if (slot == value) return;
    slot = value;
    send();
  }
  void ActiveUnit(uint32_t unit) {
    if (cache_.activeUnit == static_cast<int32_t>(unit)) return;
    gl_.ActiveTexture(GL_TEXTURE0 + unit);
    cache_.activeUnit = static_cast<int32_t>(unit);
  }
  void ClientState(int32_t& slot, GLenum array, bool on) {
    if (slot == (on ? 1 : 0)) return;
    if (on)
      gl_.EnableClientState(array);
    else
      gl_.DisableClientState(array);
    slot = on ? 1 : 0;
  }
  void ColorMask(uint32_t cw) {
    Send(cache_.colorMask, static_cast<int32_t>(cw & 0xF), [&] {
      gl_.ColorMask(cw & 1 ? GL_TRUE : GL_FALSE, cw & 2 ? GL_TRUE : GL_FALSE, cw & 4 ? GL_TRUE : GL_FALSE,
                  cw & 8 ? GL_TRUE : GL_FALSE);
    });
  }
  void ArrayBuffer(GLuint name) {
    if (!gl_.buffers) return;
    Send(cache_.arrayBuffer, name, [&] { gl_.BindBuffer(GL_ARRAY_BUFFER, name); });
  }

  // The vertex buffer's GL copy brought up to date: what locks changed since it was last sent.
  struct VbState {
    GLuint name = 0;
    uint32_t size = 0;  // bytes the GL buffer holds
    uint32_t dirtyLo = 0, dirtyHi = ~0u;
  };
  GLuint SendBuffer(VertexBufferImpl* vb) {
    VbState& st = vbs_[vb];
    if (!st.name) gl_.GenBuffers(1, &st.name);
    ArrayBuffer(st.name);
    const uint32_t have = static_cast<uint32_t>(vb->bits_.size());
    if (have > st.size) {
      // Grown (a draw reached past what was locked, or a first draw): sent whole.
      gl_.BufferData(GL_ARRAY_BUFFER, static_cast<std::ptrdiff_t>(have), vb->bits_.data(), GL_STREAM_DRAW);
      st.size = have;
    } else if (st.dirtyLo < st.dirtyHi) {
      const uint32_t hi = std::min(st.dirtyHi, have);
      if (st.dirtyLo < hi)
        gl_.BufferSubData(GL_ARRAY_BUFFER, static_cast<std::ptrdiff_t>(st.dirtyLo),
                          static_cast<std::ptrdiff_t>(hi - st.dirtyLo), vb->bits_.data() + st.dirtyLo);
    }
    st.dirtyLo = ~0u;
    st.dirtyHi = 0;
    return st.name;
  }

  // Stage states decide which units sample; a stage without a texture passes the colour on.
  void BindStageTextures() {
    bool enabled = true;
    for (uint32_t s = 0; s < kStageCount; ++s) {
      enabled = enabled && tss_[s][TSS_COLOROP] != TOP_DISABLE && textures_[s] != nullptr;
      if (enabled) {
        ActiveUnit(s);
        Enable(kTexture0 + static_cast<int>(s), true);
        PrepareTexture(textures_[s], s);
      } else if (cache_.caps[kTexture0 + s] != 0) {
        ActiveUnit(s);
        Enable(kTexture0 + static_cast<int>(s), false);
      }
    }
    ActiveUnit(0);
  }

  void ApplyCombiner(uint32_t stage) {
    const uint32_t* s = tss_[stage];
    const uint32_t key[7] = {s[TSS_COLOROP],   s[TSS_ALPHAOP],   s[TSS_COLORARG1],        s[TSS_COLORARG2],
                             s[TSS_ALPHAARG1], s[TSS_ALPHAARG2], rs_[RS_TEXTUREFACTOR]};
    if (cache_.combinerKnown[stage] && std::memcmp(key, cache_.combiner[stage], sizeof key) == 0) return;
    std::memcpy(cache_.combiner[stage], key, sizeof key);
    cache_.combinerKnown[stage] = true;
    ActiveUnit(stage);
    uint32_t tf = rs_[RS_TEXTUREFACTOR];
    GLfloat tfc[4] = {((tf >> 16) & 0xFF) / 255.0f, ((tf >> 8) & 0xFF) / 255.0f, (tf & 0xFF) / 255.0f,
                      (tf >> 24) / 255.0f};
    gl_.TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, tfc);
    gl_.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    for (int pass = 0; pass < 2; ++pass) {
      bool alpha = pass == 1;
      uint32_t op = s[alpha ? TSS_ALPHAOP : TSS_COLOROP];
      uint32_t a1 = s[alpha ? TSS_ALPHAARG1 : TSS_COLORARG1], a2 = s[alpha ? TSS_ALPHAARG2 : TSS_COLORARG2];
      GLenum combine = GL_MODULATE;
      GLint scale = 1;
      switch (op) {
        case TOP_DISABLE:
          combine = GL_REPLACE;
          a1 = TA_CURRENT;
          break;
        case TOP_SELECTARG1: combine = GL_REPLACE; break;
        case TOP_SELECTARG2:
          combine = GL_REPLACE;
          a1 = a2;
          break;
        case TOP_MODULATE: combine = GL_MODULATE; break;
        case TOP_MODULATE2X: scale = 2; break;
        case TOP_MODULATE4X: scale = 4; break;
        case TOP_ADD: combine = GL_ADD; break;
        case TOP_ADDSIGNED: combine = GL_ADD_SIGNED; break;
        case TOP_SUBTRACT: combine = GL_SUBTRACT; break;
        default: break;
      }
      GLenum src0, op0, src1, op1;
      GlArg(a1, alpha, src0, op0);
      GlArg(a2, alpha, src1, op1);
      if (alpha) {
        gl_.TexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, static_cast<GLint>(combine));
        gl_.TexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, static_cast<GLint>(src0));
        gl_.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, static_cast<GLint>(op0));
        gl_.TexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, static_cast<GLint>(src1));
        gl_.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, static_cast<GLint>(op1));
        gl_.TexEnvi(GL_TEXTURE_ENV, GL_ALPHA_SCALE, scale);
      } else {
        gl_.TexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, static_cast<GLint>(combine));
        gl_.TexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, static_cast<GLint>(src0));
        gl_.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, static_cast<GLint>(op0));
        gl_.TexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, static_cast<GLint>(src1));
        gl_.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, static_cast<GLint>(op1));
        gl_.TexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE, scale);
      }
    }
  }


  // The device's matrices in row-vector form: GL loads them as they are stored (the transpose is
  // the column-vector matrix). The projection gets the half-pixel shift and depth 0..1 -> -1..1.
  void ApplyTransforms(bool rhw) {
    const float W = static_cast<float>(pp_.BackBufferWidth), H = static_cast<float>(pp_.BackBufferHeight);
    // The picture is drawn upside down (row 0 of the picture is GL's first row; in the window the
    // origin is turned to the top), so GL's fill rule on shared edges and pixel centres gives the
    // rows the device's top-left rule gives.
    const float A[4][4] = {{1, 0, 0, 1.0f / W}, {0, -1, 0, 1.0f / H}, {0, 0, 2, -1}, {0, 0, 0, 1}};
    float P[4][4];  // column-vector projection of the device
    if (rhw) {
      // Screen pixels to clip space: x, y in pixels (centres at integers), z 0..1.
      const float S[4][4] = {{2.0f / W, 0, 0, -1.0f}, {0, -2.0f / H, 0, 1.0f}, {0, 0, 1, 0}, {0, 0, 0, 1}};
      std::memcpy(P, S, sizeof P);
    } else {
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) P[r][c] = projection_.m[c][r];
    }
    GLfloat M[16];  // column major
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        float v = 0;
        for (int k = 0; k < 4; ++k) v += A[r][k] * P[k][c];
        M[c * 4 + r] = v;
      }
    if (!cache_.projectionKnown || std::memcmp(M, cache_.projection, sizeof M) != 0) {  // NOLINT(bugprone-suspicious-memory-comparison): bit-exact against the cached copy; -0 and 0 only cost a repeated call
      gl_.MatrixMode(GL_PROJECTION);
      gl_.LoadMatrixf(M);
      gl_.MatrixMode(GL_MODELVIEW);
      std::memcpy(cache_.projection, M, sizeof M);
      cache_.projectionKnown = true;
    }
    if (rhw) {
      if (cache_.modelRhw != 1) gl_.LoadIdentity();
      cache_.modelRhw = 1;
      return;
    }
    const bool viewKept = cache_.modelRhw == 0 && std::memcmp(&view_, &cache_.view, sizeof view_) == 0;  // NOLINT(bugprone-suspicious-memory-comparison): bit-exact against the cached copy; -0 and 0 only cost a repeated call
    const bool lightsKept = viewKept && cache_.lightSerial == lightSerial_;
    if (lightsKept && std::memcmp(&world_, &cache_.world, sizeof world_) == 0) return;  // NOLINT(bugprone-suspicious-memory-comparison): bit-exact against the cached copy; -0 and 0 only cost a repeated call
    cache_.modelRhw = 0;
    cache_.view = view_;
    cache_.world = world_;
    gl_.LoadMatrixf(&view_.m[0][0]);
    if (!lightsKept) {
      cache_.lightSerial = lightSerial_;
      PlaceLights();
    }
    gl_.MultMatrixf(&world_.m[0][0]);
  }

  // Lights are given in world space: placed while the modelview holds only the view.
  void PlaceLights() {
    int n = 0;
    for (uint32_t idx : lightsOn_) {
      if (n >= 8) break;
      const Light& L = lights_[idx];
      GLenum g = GL_LIGHT0 + n;
      Enable(kLight0 + n++, true);
      GLfloat d[4] = {L.Diffuse.r, L.Diffuse.g, L.Diffuse.b, L.Diffuse.a};
      GLfloat s[4] = {L.Specular.r, L.Specular.g, L.Specular.b, L.Specular.a};
      GLfloat a[4] = {L.Ambient.r, L.Ambient.g, L.Ambient.b, L.Ambient.a};
      gl_.Lightfv(g, GL_DIFFUSE, d);
      gl_.Lightfv(g, GL_SPECULAR, s);
      gl_.Lightfv(g, GL_AMBIENT, a);
      if (L.Type == LIGHT_DIRECTIONAL) {
        GLfloat p[4] = {-L.Direction.x, -L.Direction.y, -L.Direction.z, 0};
        gl_.Lightfv(g, GL_POSITION, p);
        gl_.Lightf(g, GL_SPOT_CUTOFF, 180);
        gl_.Lightf(g, GL_CONSTANT_ATTENUATION, 1);
        gl_.Lightf(g, GL_LINEAR_ATTENUATION, 0);
        gl_.Lightf(g, GL_QUADRATIC_ATTENUATION, 0);
      } else {
        GLfloat p[4] = {L.Position.x, L.Position.y, L.Position.z, 1};
        gl_.Lightfv(g, GL_POSITION, p);
        gl_.Lightf(g, GL_CONSTANT_ATTENUATION, L.Attenuation0);
        gl_.Lightf(g, GL_LINEAR_ATTENUATION, L.Attenuation1);
        gl_.Lightf(g, GL_QUADRATIC_ATTENUATION, L.Attenuation2);
        if (L.Type == LIGHT_SPOT) {
          GLfloat dir[3] = {L.Direction.x, L.Direction.y, L.Direction.z};
          gl_.Lightfv(g, GL_SPOT_DIRECTION, dir);
          gl_.Lightf(g, GL_SPOT_CUTOFF, std::fmin(90.0f, L.Phi * 0.5f * 57.29578f));
          gl_.Lightf(g, GL_SPOT_EXPONENT, std::fmin(128.0f, L.Falloff));
        } else {
          gl_.Lightf(g, GL_SPOT_CUTOFF, 180);
        }
      }
    }
    for (; n < 8; ++n) Enable(kLight0 + n, false);
  }

  // Sends the device's states that differ from what GL holds.
  void ApplyStates(bool rhw) {
    Send(cache_.depthMask, static_cast<int32_t>(rs_[RS_ZWRITEENABLE] ? 1 : 0),
         [&] { gl_.DepthMask(rs_[RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE); });
    const uint32_t fill = rs_[RS_FILLMODE];
    const GLenum poly = fill == FILL_POINT ? GL_POINT : fill == FILL_WIREFRAME ? GL_LINE : GL_FILL;
    Send(cache_.polygonMode, static_cast<int32_t>(poly), [&] { gl_.PolygonMode(GL_FRONT_AND_BACK, poly); });
    const GLenum shade = rs_[RS_SHADEMODE] == SHADE_FLAT ? GL_FLAT : GL_SMOOTH;
    Send(cache_.shadeModel, static_cast<int32_t>(shade), [&] { gl_.ShadeModel(shade); });
    if (rs_[RS_ALPHATESTENABLE]) {
      const GLenum func = GlCmp(rs_[RS_ALPHAFUNC]);
      const float ref = static_cast<float>(rs_[RS_ALPHAREF] & 0xFF) / 255.0f;
      if (cache_.alphaFunc != static_cast<int32_t>(func) || cache_.alphaRef != ref) {
        gl_.AlphaFunc(func, ref);
        cache_.alphaFunc = static_cast<int32_t>(func);
        cache_.alphaRef = ref;
      }
    }
    if (rs_[RS_ALPHABLENDENABLE]) {
      const GLenum src = GlBlend(rs_[RS_SRCBLEND]), dst = GlBlend(rs_[RS_DESTBLEND]);
      if (cache_.blendSrc != static_cast<int32_t>(src) || cache_.blendDst != static_cast<int32_t>(dst)) {
        gl_.BlendFunc(src, dst);
        cache_.blendSrc = static_cast<int32_t>(src);
        cache_.blendDst = static_cast<int32_t>(dst);
      }
      if (gl_.blendEquation) {
        GLenum eq = GL_FUNC_ADD;
        switch (rs_[RS_BLENDOP]) {
          case BLENDOP_SUBTRACT: eq = GL_FUNC_SUBTRACT; break;
          case BLENDOP_REVSUBTRACT: eq = GL_FUNC_REVERSE_SUBTRACT; break;
          case BLENDOP_MIN: eq = GL_MIN; break;
          case BLENDOP_MAX: eq = GL_MAX; break;
          default: break;
        }
        Send(cache_.blendEq, static_cast<int32_t>(eq), [&] { gl_.BlendEquation(eq); });
      }
    }
    // Windings are as seen on the screen in both systems; GL's front faces are counter-clockwise.
    const uint32_t cull = rs_[RS_CULLMODE];
    Enable(kCull, cull == CULL_CW || cull == CULL_CCW);
    if (cull == CULL_CW || cull == CULL_CCW) {
      const GLenum face = cull == CULL_CW ? GL_BACK : GL_FRONT;
      Send(cache_.cullFace, static_cast<int32_t>(face), [&] { gl_.CullFace(face); });
    }
    ColorMask(rs_[RS_COLORWRITEENABLE]);
    float ps;
    std::memcpy(&ps, &rs_[RS_POINTSIZE], 4);
    ps = ps >= 1 && ps <= 64 ? ps : 1.0f;
    if (cache_.pointSize != ps) {
      gl_.PointSize(ps);
      cache_.pointSize = ps;
    }

    const bool lighting = rs_[RS_LIGHTING] && !rhw;
    Enable(kLighting, lighting);
    if (lighting) {
      uint32_t amb = rs_[RS_AMBIENT];
      GLfloat a[4] = {((amb >> 16) & 0xFF) / 255.0f, ((amb >> 8) & 0xFF) / 255.0f, (amb & 0xFF) / 255.0f,
                      (amb >> 24) / 255.0f};
      if (std::memcmp(a, cache_.ambient, sizeof a) != 0) {  // NOLINT(bugprone-suspicious-memory-comparison): bit-exact against the cached copy; -0 and 0 only cost a repeated call
        gl_.LightModelfv(GL_LIGHT_MODEL_AMBIENT, a);
        std::memcpy(cache_.ambient, a, sizeof a);
      }
      const Material& m = material_;
      if (!cache_.materialKnown || std::memcmp(&m, &cache_.material, sizeof m) != 0) {  // NOLINT(bugprone-suspicious-memory-comparison): bit-exact against the cached copy; -0 and 0 only cost a repeated call
        GLfloat md[4] = {m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, m.Diffuse.a};
        GLfloat ma[4] = {m.Ambient.r, m.Ambient.g, m.Ambient.b, m.Ambient.a};
        GLfloat ms[4] = {m.Specular.r, m.Specular.g, m.Specular.b, m.Specular.a};
        GLfloat me[4] = {m.Emissive.r, m.Emissive.g, m.Emissive.b, m.Emissive.a};
        // The colour-material binding overrides the diffuse material while on: set it off first.
        Enable(kColorMaterial, false);
        gl_.Materialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, md);
        gl_.Materialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ma);
        gl_.Materialfv(GL_FRONT_AND_BACK, GL_SPECULAR, ms);
        gl_.Materialfv(GL_FRONT_AND_BACK, GL_EMISSION, me);
        gl_.Materialf(GL_FRONT_AND_BACK, GL_SHININESS, std::fmin(128.0f, m.Power));
        cache_.material = m;
        cache_.materialKnown = true;
      }
      // The vertex colour stands for the diffuse material when the vertex has one.
      const bool colorMaterial = rs_[RS_COLORVERTEX] && (fvf_ & FVF_DIFFUSE);
      if (colorMaterial && cache_.caps[kColorMaterial] != 1) gl_.ColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
      Enable(kColorMaterial, colorMaterial);
      if (colorMaterial) cache_.materialKnown = false;  // the vertices' colours overwrite the diffuse material
    } else {
      Enable(kColorMaterial, false);
    }
    ApplyTransforms(rhw);
    for (uint32_t s = 0; s < kStageCount; ++s) ApplyCombiner(s);
    ActiveUnit(0);
  }

  SDL_Window* win_;
  SDL_GLContext ctx_;
  GlApi gl_;
  GlCountLog countLog_;
  GLuint fbo_ = 0, fboTex_ = 0;
  uint64_t applied_ = 0;
  bool appliedRhw_ = false;
  uint32_t boundTex_[kStageCount] = {~0u, ~0u};
  Cache cache_{};
  std::map<VertexBufferImpl*, VbState> vbs_;
  bool frameOpen_ = false;    // a clear or draw since the last present
  bool direct_ = false;       // this frame (or the last one) goes to the window itself
  bool swapPending_ = false;  // presented into the window, not yet swapped
  std::vector<float> scratch_;
  std::vector<CoverPoint> coverage_;
  std::vector<Piece> pieces_;  // empty: the draw is issued once
  std::vector<uint8_t> colors_;
  bool pace_ = true;
  Pacer pacer_;
  // Held frames.
  static constexpr size_t kMostBoxes = 12;
  uint64_t frame_ = 1, versions_ = 0;
  bool holding_ = false;         // this frame's commands are held, not yet drawn
  bool kept_ = false;            // the off-screen target holds the picture of last_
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

 public:
  const GlFrameStats& Stats() const { return stats_; }
};

// ---------------------------------------------------------------- object

class GlObject : public ObjectBase {
 public:
  GlObject() = default;
  ~GlObject() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

  HRESULT GetAdapterIdentifier(uint32_t flags, AdapterIdentifier& id) override {
    Desc();
    if (!identified_) Identify();
    return ObjectBase::GetAdapterIdentifier(flags, id);
  }

  HRESULT CreateDevice(void* sdlWindow, PresentParams& pp, Device*& device) override {
    device = nullptr;
    auto* win = static_cast<SDL_Window*>(sdlWindow ? sdlWindow : pp.DeviceWindow);
    if (!win) return ERR_INVALIDCALL;
    HRESULT r = CheckPresentParams(pp);
    if (r < 0) return r;
    PresentParams p = pp;
    if (p.BackBufferFormat == FMT_UNKNOWN) p.BackBufferFormat = Desc().desktop.Format;
    p.DeviceWindow = win;
    SDL_GLContext ctx = MakeContext(win);
    if (!ctx) return ERR_NOTAVAILABLE;
    SDL_GL_MakeCurrent(win, ctx);
    GlApi fns;
    if (!fns.Load()) {
      SDL_GL_DeleteContext(ctx);
      return ERR_NOTAVAILABLE;
    }
    auto* dev = new GlDevice(p, win, ctx, fns);
    if (!dev->Init()) {
      dev->Release();
      return ERR_NOTAVAILABLE;
    }
    device = dev;
    return OK;
  }

 protected:
  AdapterDesc& Desc() override {
    if (filled_) return desc_;
    filled_ = true;
    desc_.caps = StandardCaps();
    SDL_DisplayMode dm;
    if (SDL_GetDesktopDisplayMode(0, &dm) == 0) {
      desc_.desktop = {static_cast<uint32_t>(dm.w), static_cast<uint32_t>(dm.h), static_cast<uint32_t>(dm.refresh_rate),
                       SdlToFormat(dm.format)};
    }
    if (desc_.desktop.Format == FMT_UNKNOWN) desc_.desktop.Format = FMT_X8R8G8B8;
    int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
      if (SDL_GetDisplayMode(0, i, &dm) != 0) continue;
      Format f = SdlToFormat(dm.format);
      if (f == FMT_UNKNOWN) continue;
      desc_.modes.push_back(
          {static_cast<uint32_t>(dm.w), static_cast<uint32_t>(dm.h), static_cast<uint32_t>(dm.refresh_rate), f});
    }
    if (desc_.modes.empty()) desc_.modes.push_back(desc_.desktop);
    desc_.displayFormats.push_back(desc_.desktop.Format);
    for (const DisplayMode& m : desc_.modes) {
      bool seen = false;
      for (Format f : desc_.displayFormats) seen = seen || f == m.Format;
      if (!seen) desc_.displayFormats.push_back(m.Format);
    }
    desc_.textureFormats = {FMT_A8R8G8B8, FMT_X8R8G8B8, FMT_A4R4G4B4, FMT_A1R5G5B5, FMT_X1R5G5B5, FMT_R5G6B5};
    desc_.renderTargetFormats = {FMT_A8R8G8B8, FMT_X8R8G8B8};
    desc_.identifier.Description = "OpenGL";
    desc_.identifier.Driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    return desc_;
  }

 private:
  // The renderer's own names, from a short-lived hidden window.
  void Identify() {
    identified_ = true;
    SDL_Window* w = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!w) return;
    SDL_GLContext prevCtx = SDL_GL_GetCurrentContext();
    SDL_Window* prevWin = SDL_GL_GetCurrentWindow();
    SDL_GLContext ctx = MakeContext(w);
    if (ctx) {
      SDL_GL_MakeCurrent(w, ctx);
      auto str = [](GLenum e) {
        const char* s = reinterpret_cast<const char*>(glGetString(e));
        return std::string(s ? s : "");
      };
      std::string renderer = str(GL_RENDERER), vendor = str(GL_VENDOR), version = str(GL_VERSION);
      if (!renderer.empty()) desc_.identifier.Description = renderer;
      desc_.identifier.Driver = vendor + " OpenGL " + version;
      VersionNumbers(version.c_str(), desc_.identifier.DriverVersionHigh, desc_.identifier.DriverVersionLow);
      SDL_GL_DeleteContext(ctx);
    }
    SDL_DestroyWindow(w);
    if (prevCtx) SDL_GL_MakeCurrent(prevWin, prevCtx);
  }

  AdapterDesc desc_;
  bool filled_ = false, identified_ = false;
};

}  // namespace

GlFrameStats LastFrameStats(Device* device) {
  auto* d = dynamic_cast<GlDevice*>(device);
  return d ? d->Stats() : GlFrameStats{};
}

Object* CreateGlObject() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  return new GlObject();
}

}  // namespace plat::gfx
