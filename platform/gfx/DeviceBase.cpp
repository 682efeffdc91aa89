/*
 * Validates device calls, keeps the resulting state in memory and passes the real work to back-end
 * hooks such as DoReset, DoDraw and DoPresent. Setters change state_ and call StatesChanged; a
 * draw then checks the bound stream and vertex format before DoDraw runs. Resources are listed in
 * live sets that hold no count: Forget drops a resource from the device, and the device's
 * destructor clears the link from the other side. Draws must lie between BeginScene and EndScene,
 * while Reset and Present must lie outside. The adapter queries at the end answer from the
 * description that Desc() supplies.
 */
#include "platform/gfx/DeviceBase.h"

#include <cstring>
#include <initializer_list>

namespace plat::gfx {

namespace {
// Joins the values for a trace line, so {4, 0} becomes "4, 0". The int64_t elements take both
// signed values and full 32-bit unsigned ones without a change of value.
std::string Args(std::initializer_list<int64_t> v) {
  std::string s;
  for (int64_t x : v) {
    if (!s.empty()) s += ", ";
    s += std::to_string(x);
  }
  return s;
}
// A null texture is written as "0", others as "T" and their serial. The cast needs t to be a
// TextureImpl, and SetTexture calls this before its own checks.
std::string TexName(const Texture* t) {
  return t ? "T" + std::to_string(static_cast<const TextureImpl*>(t)->serial_) : std::string("0");
}
// Render states are 32-bit words, so a float state is stored by its bit pattern: 1.0f becomes
// 0x3F800000. The memcpy avoids reading a float through an integer pointer, which the language
// does not allow.
uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
}  // namespace

// A negative result from Trace ends the calling method before it does its work, so methods with an
// output pointer or handle clear it first. The arguments are built only while tracing_ is set. The
// macro fits only methods that return HRESULT.
#define TRACE(name, args)                 \
  do {                                    \
    if (tracing_) {                       \
      HRESULT r_ = Trace(name, args);     \
      if (r_ < 0) return r_;              \
    }                                     \
  } while (0)

// 0 means a format without a pixel size here; CreateRenderTarget and CheckPresentParams use that
// to refuse it.
int32_t FormatPixelBytes(Format f) {
  switch (f) {
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8: return 4;
    case FMT_R8G8B8: return 3;
    case FMT_R5G6B5:
    case FMT_X1R5G5B5:
    case FMT_A1R5G5B5:
    case FMT_A4R4G4B4:
    case FMT_X4R4G4B4: return 2;
    default: return 0;
  }
}

// out must have room for sizeof(Caps) bytes.
void CapsWords(const Caps& c, uint32_t out[kCapsWords]) { std::memcpy(out, &c, sizeof(Caps)); }

// Sets the diagonal only; the other elements keep what Matrix gives them by default.
Matrix IdentityMatrix() {
  Matrix m;
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1;
  return m;
}

// A power of two has one bit set, so v - 1 clears it: 8 & 7 is 0, but 6 & 5 is 4. Zero would pass
// that test and is excluded first.
bool IsPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Two triangles need 6 vertices as a list but 4 as a strip or fan, which share edges. Zero
// primitives must give 0, not the 1 or 2 leading vertices, because DrawPrimitive refuses a count
// of 0.
uint32_t VertexCountOf(PrimitiveType type, uint32_t n) {
  switch (type) {
    case PT_POINTLIST: return n;
    case PT_LINELIST: return 2 * n;
    case PT_LINESTRIP: return n ? n + 1 : 0;
    case PT_TRIANGLELIST: return 3 * n;
    case PT_TRIANGLESTRIP:
    case PT_TRIANGLEFAN: return n ? n + 2 : 0;
    default: return 0;
  }
}

// Several limits repeat checks made by the device below and have to change with them: 4096 for
// texture sides in CreateTexture, 8 active lights in LightEnable and the single stream in
// SetStreamSource.
Caps StandardCaps() {
  Caps c;
  c.DeviceType = DEVTYPE_HAL;
  c.Caps2 = CAPS2_CANRENDERWINDOWED;
  c.PresentationIntervals = 0x80000001u;  // immediate and one
  c.PrimitiveMiscCaps = PMISCCAPS_CULLNONE | 0x20 | 0x40 | 0x80;  // cull none/cw/ccw, colour write enable
  c.ZCmpCaps = 0xFF;
  c.SrcBlendCaps = 0x1FFF;
  c.DestBlendCaps = 0x1FFF;
  c.AlphaCmpCaps = 0xFF;
  c.ShadeCaps = PSHADECAPS_COLORFLATRGB | PSHADECAPS_COLORGOURAUDRGB | 0x200 | 0x4000;
  c.TextureCaps = PTEXTURECAPS_PERSPECTIVE | PTEXTURECAPS_POW2 | PTEXTURECAPS_ALPHA | PTEXTURECAPS_MIPMAP;
  c.TextureFilterCaps = PTFILTERCAPS_MINFPOINT | PTFILTERCAPS_MINFLINEAR | PTFILTERCAPS_MIPFPOINT |
                        PTFILTERCAPS_MIPFLINEAR | PTFILTERCAPS_MAGFPOINT | PTFILTERCAPS_MAGFLINEAR;
  c.TextureAddressCaps = PTADDRESSCAPS_WRAP | PTADDRESSCAPS_MIRROR | PTADDRESSCAPS_CLAMP;
  c.MaxTextureWidth = c.MaxTextureHeight = 4096;
  c.MaxTextureRepeat = 8192;
  c.MaxTextureAspectRatio = 4096;
  c.MaxAnisotropy = 1;
  c.MaxVertexW = 1e10f;
  c.GuardBandLeft = c.GuardBandTop = -8192;
  c.GuardBandRight = c.GuardBandBottom = 8192;
  c.FVFCaps = 0x80008;  // one texture coordinate set, do-not-strip
  c.TextureOpCaps = 0x7FF;
  c.MaxTextureBlendStages = 2;
  c.MaxSimultaneousTextures = 2;
  c.MaxActiveLights = 8;
  c.MaxPointSize = 64;
  c.MaxPrimitiveCount = 0xFFFFF;
  c.MaxVertexIndex = 0xFFFFFF;
  c.MaxStreams = 1;
  c.MaxStreamStride = 255;
  return c;
}

// ---------------------------------------------------------------- device

DeviceBase::DeviceBase(const PresentParams& pp) : pp_(pp) {
  backBuffer_ = new SurfaceImpl(this, pp.BackBufferWidth, pp.BackBufferHeight, pp.BackBufferFormat,
                                (pp.Flags & PRESENTFLAG_LOCKABLE_BACKBUFFER) != 0, true);
  liveSurfaces_.insert(backBuffer_);
  currentTarget_ = backBuffer_;
  // The back buffer now carries two counts, one for backBuffer_ and one for currentTarget_, so
  // either pointer can be released without regard to the other.
  backBuffer_->AddRef();
  ResetStates();
}

DeviceBase::~DeviceBase() {
  // Gives back the device's two counts. A surface that a caller still holds survives this, and the
  // loops below clear its dev_.
  SafeRelease(currentTarget_);
  SafeRelease(backBuffer_);
  // Resources that outlive the device stay usable as memory but forget it.
  for (TextureImpl* t : liveTextures_) t->dev_ = nullptr;
  for (VertexBufferImpl* v : liveBuffers_) v->dev_ = nullptr;
  for (SurfaceImpl* s : liveSurfaces_) s->dev_ = nullptr;
}

// Must run while the texture is still intact, since Bytes() is read here and has to equal what
// CreateTexture added. Binds are not counted, so each stage that holds the texture is cleared;
// otherwise a later draw could follow a dangling pointer.
void DeviceBase::Forget(TextureImpl* t) {
  TextureDestroyed(t);
  liveTextures_.erase(t);
  textureBytes_ -= t->Bytes();
  for (TextureImpl*& b : state_.textures)
    if (b == t) b = nullptr;
  StatesChanged();
}
void DeviceBase::Forget(VertexBufferImpl* vb) {
  VertexBufferDestroyed(vb);
  liveBuffers_.erase(vb);
  // The stream is bound without a count too. Once it is null, DrawPrimitive refuses to draw until
  // another buffer is set.
  if (state_.stream == vb) state_.stream = nullptr;
}
void DeviceBase::Forget(SurfaceImpl* s) {
  liveSurfaces_.erase(s);
  // With no back buffer, GetRenderTarget fails and Reset skips the resize.
  if (backBuffer_ == s) backBuffer_ = nullptr;
}

void DeviceBase::ResetStates() {
  DeviceState& st = state_;
  // The light serial is carried across the wipe so that it does not fall back to its starting
  // value and repeat numbers already used.
  const uint64_t lightSerial = st.lights.serial;
  st = DeviceState{};
  st.lights.serial = lightSerial;
  RenderStates& rs = st.rs;
  // Depth testing starts on only when the device has a depth buffer, so pp_ must already hold the
  // new parameters when this runs.
  rs[RS_ZENABLE] = pp_.EnableAutoDepthStencil ? TRUE_ : FALSE_;
  rs[RS_FILLMODE] = FILL_SOLID;
  rs[RS_SHADEMODE] = SHADE_GOURAUD;
  rs[RS_ZWRITEENABLE] = TRUE_;
  rs[RS_LASTPIXEL] = TRUE_;
  rs[RS_SRCBLEND] = BLEND_ONE;
  rs[RS_DESTBLEND] = BLEND_ZERO;
  rs[RS_CULLMODE] = CULL_CCW;
  rs[RS_ZFUNC] = CMP_LESSEQUAL;
  rs[RS_ALPHAFUNC] = CMP_ALWAYS;
  rs[RS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  rs[RS_CLIPPING] = TRUE_;
  rs[RS_LIGHTING] = TRUE_;
  rs[RS_COLORVERTEX] = TRUE_;
  rs[RS_POINTSIZE] = FloatBits(1.0f);
  rs[RS_COLORWRITEENABLE] = 0xF;
  rs[RS_BLENDOP] = BLENDOP_ADD;
  // Only stage 0 starts active; the others are disabled until their operations are set. Each stage
  // starts with the texture coordinate set of its own number.
  for (uint32_t s = 0; s < kStageCount; ++s) {
    StageStates& t = st.tss[s];
    t[TSS_COLOROP] = s == 0 ? TOP_MODULATE : TOP_DISABLE;
    t[TSS_ALPHAOP] = s == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
    t[TSS_COLORARG1] = TA_TEXTURE;
    t[TSS_COLORARG2] = TA_CURRENT;
    t[TSS_ALPHAARG1] = TA_TEXTURE;
    t[TSS_ALPHAARG2] = TA_CURRENT;
    t[TSS_TEXCOORDINDEX] = s;
    t[TSS_ADDRESSU] = t[TSS_ADDRESSV] = t[TSS_ADDRESSW] = TADDRESS_WRAP;
    t[TSS_MAGFILTER] = t[TSS_MINFILTER] = TEXF_POINT;
    t[TSS_MIPFILTER] = TEXF_NONE;
    t[TSS_MAXANISOTROPY] = 1;
    t[TSS_RESULTARG] = TA_CURRENT;
  }
  st.world = st.view = st.projection = IdentityMatrix();
  recording_ = false;
  recordBuf_.clear();
  // nextBlock_ is not reset with the blocks, so a handle from before a Reset is not handed out
  // again: if 3 was the last, the next block gets 4.
  blocks_.clear();
  StatesChanged(true);
}

HRESULT DeviceBase::TestCooperativeLevel() {
  TRACE("TestCooperativeLevel", "");
  return OK;
}

HRESULT DeviceBase::Reset(PresentParams& pp) {
  TRACE("Reset", Args({pp.BackBufferWidth, pp.BackBufferHeight, pp.BackBufferFormat, pp.Windowed ? 1 : 0}));
  // Refused before the back-end is touched, so an open scene or a zero size leaves the device as
  // it was.
  if (pp.BackBufferWidth == 0 || pp.BackBufferHeight == 0 || inScene_) return ERR_INVALIDCALL;
  // The back-end goes first: if it fails, the parameters, targets and states here are still the
  // old ones.
  HRESULT r = DoReset(pp);
  if (r < 0) return r;
  void* window = pp_.DeviceWindow;
  pp_ = pp;
  if (!pp_.DeviceWindow) pp_.DeviceWindow = window;  // 0 keeps the device's window
  SafeRelease(currentTarget_);
  if (backBuffer_) {
    // The surface object is kept and only its description changes, so pointers to the back buffer
    // stay valid over a Reset and report the new size.
    backBuffer_->width_ = pp.BackBufferWidth;
    backBuffer_->height_ = pp.BackBufferHeight;
    backBuffer_->format_ = pp.BackBufferFormat;
    currentTarget_ = backBuffer_;
    backBuffer_->AddRef();
  }
  // Comes after pp_ is replaced because the depth default is read from it.
  ResetStates();
  return OK;
}

HRESULT DeviceBase::BeginScene() {
  TRACE("BeginScene", "");
  if (inScene_) return ERR_INVALIDCALL;
  inScene_ = true;
  return OK;
}

HRESULT DeviceBase::EndScene() {
  TRACE("EndScene", "");
  if (!inScene_) return ERR_INVALIDCALL;
  inScene_ = false;
  return OK;
}

HRESULT DeviceBase::Present() {
  TRACE("Present", "");
  if (inScene_) return ERR_INVALIDCALL;
  return DoPresent();
}

HRESULT DeviceBase::Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) {
  TRACE("Clear", Args({flags, color, static_cast<int64_t>(z), stencil}));
  // One depth or stencil flag without a depth buffer fails the whole call, so the colour is not
  // cleared either.
  if ((flags & (CLEAR_ZBUFFER | CLEAR_STENCIL)) && !pp_.EnableAutoDepthStencil) return ERR_INVALIDCALL;
  return DoClear(flags, color);
}

// The default for a back-end that has nothing to clear.
HRESULT DeviceBase::DoClear(uint32_t, uint32_t) { return OK; }

HRESULT DeviceBase::GetRenderTarget(Surface*& target) {
  target = nullptr;
  TRACE("GetRenderTarget", "");
  if (!backBuffer_) return ERR_INVALIDCALL;
  target = backBuffer_;
  // The caller owns this count and must release it.
  target->AddRef();
  return OK;
}

HRESULT DeviceBase::CreateRenderTarget(uint32_t width, uint32_t height, Format format, bool lockable,
                                       Surface*& target) {
  target = nullptr;
  TRACE("CreateRenderTarget", Args({width, height, format, lockable ? 1 : 0}));
  if (width == 0 || height == 0 || FormatPixelBytes(format) == 0) return ERR_INVALIDCALL;
  // The object starts with a count of 1, which goes to the caller; liveSurfaces_ holds only a
  // plain pointer.
  auto* s = new SurfaceImpl(this, width, height, format, lockable, false);
  liveSurfaces_.insert(s);
  target = s;
  return OK;
}

HRESULT DeviceBase::SetRenderTarget(Surface* target) {
  TRACE("SetRenderTarget", target == backBuffer_ ? "BackBuffer" : target ? "Surface" : "0");
  if (!target) return ERR_INVALIDCALL;
  // The new target is counted before the old one is released. If both are the same surface with a
  // single count left, the other order would free it.
  target->AddRef();
  SafeRelease(currentTarget_);
  currentTarget_ = target;
  return OK;
}

// Shared by SetRenderState and ApplyStateBlock. The range check comes before recording, so a block
// holds only valid pairs. While recording, state_ stays untouched and GetRenderState still returns
// the earlier value.
HRESULT DeviceBase::ApplyRenderState(uint32_t state, uint32_t value) {
  if (state >= kRenderStateCount) return ERR_INVALIDCALL;
  if (recording_) {
    recordBuf_.push_back({false, 0, state, value});
    return OK;
  }
  // Setting a value that is already there does not mark the states as changed, so repeated calls
  // cost the back-end nothing.
  if (state_.rs[state] != value) {
    state_.rs[state] = value;
    StatesChanged();
  }
  return OK;
}

// The stage counterpart of ApplyRenderState, with the same rules; its entries carry true and the
// stage number so that ApplyStateBlock can tell them apart.
HRESULT DeviceBase::ApplyStageState(uint32_t stage, uint32_t type, uint32_t value) {
  if (stage >= kStageCount || type >= kStageStateCount) return ERR_INVALIDCALL;
  if (recording_) {
    recordBuf_.push_back({true, stage, type, value});
    return OK;
  }
  if (state_.tss[stage][type] != value) {
    state_.tss[stage][type] = value;
    StatesChanged();
  }
  return OK;
}

HRESULT DeviceBase::SetRenderState(RenderState state, uint32_t value) {
  TRACE("SetRenderState", Args({state, value}));
  return ApplyRenderState(state, value);
}

HRESULT DeviceBase::GetRenderState(RenderState state, uint32_t& value) {
  if (state >= kRenderStateCount) return ERR_INVALIDCALL;
  value = state_.rs[state];
  return OK;
}

HRESULT DeviceBase::SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value) {
  TRACE("SetTextureStageState", Args({stage, type, value}));
  return ApplyStageState(stage, type, value);
}

HRESULT DeviceBase::GetTextureStageState(uint32_t stage, TextureStageState type, uint32_t& value) {
  if (stage >= kStageCount || type >= kStageStateCount) return ERR_INVALIDCALL;
  value = state_.tss[stage][type];
  return OK;
}

HRESULT DeviceBase::SetTexture(uint32_t stage, Texture* texture) {
  TRACE("SetTexture", std::to_string(stage) + ", " + TexName(texture));
  if (stage >= kStageCount) return ERR_INVALIDCALL;
  auto* t = static_cast<TextureImpl*>(texture);
  // Refuses a texture of another device, or one whose device is gone and whose dev_ is null. A
  // null texture is allowed and unbinds the stage.
  if (t && t->dev_ != this) return ERR_INVALIDCALL;
  state_.textures[stage] = t;  // binds are not state of the serial: a back-end checks them at every draw
  return OK;
}

HRESULT DeviceBase::GetTexture(uint32_t stage, Texture*& texture) {
  texture = nullptr;
  if (stage >= kStageCount) return ERR_INVALIDCALL;
  texture = state_.textures[stage];
  return OK;
}

HRESULT DeviceBase::BeginStateBlock() {
  TRACE("BeginStateBlock", "");
  // Recordings do not nest; a second Begin fails and leaves the first one running.
  if (recording_) return ERR_INVALIDCALL;
  recording_ = true;
  recordBuf_.clear();
  return OK;
}

HRESULT DeviceBase::EndStateBlock(uint32_t& handle) {
  handle = 0;
  TRACE("EndStateBlock", "");
  if (!recording_) return ERR_INVALIDCALL;
  recording_ = false;
  handle = nextBlock_++;
  blocks_[handle] = std::move(recordBuf_);
  // A moved-from vector has no promised content, so it is cleared to a known empty state. An empty
  // recording still gets a valid handle.
  recordBuf_.clear();
  return OK;
}

HRESULT DeviceBase::ApplyStateBlock(uint32_t handle) {
  TRACE("ApplyStateBlock", std::to_string(handle));
  auto it = blocks_.find(handle);
  // Applying during a recording would append the block's entries to recordBuf_ instead of setting
  // them, so it is refused.
  if (it == blocks_.end() || recording_) return ERR_INVALIDCALL;
  for (const BlockEntry& e : it->second) {
    if (e.stage)
      ApplyStageState(e.index, e.type, e.value);
    else
      ApplyRenderState(e.type, e.value);
  }
  return OK;
}

HRESULT DeviceBase::DeleteStateBlock(uint32_t handle) {
  TRACE("DeleteStateBlock", std::to_string(handle));
  // erase returns the number removed, so an unknown or already deleted handle gives an error.
  return blocks_.erase(handle) ? OK : ERR_INVALIDCALL;
}

HRESULT DeviceBase::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                                  uint32_t pool, Texture*& texture) {
  texture = nullptr;
  TRACE("CreateTexture", Args({width, height, levels, usage, format, pool}));
  if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || width > 4096 || height > 4096) return ERR_INVALIDCALL;
  switch (format) {
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8:
    case FMT_A4R4G4B4:
    case FMT_A1R5G5B5:
    case FMT_X1R5G5B5:
    case FMT_R5G6B5: break;
    default: return ERR_INVALIDCALL;
  }
  if (usage & ~USAGE_WRITEONLY) return ERR_INVALIDCALL;
  auto* t = new TextureImpl(this, width, height, levels, usage, format, pool);
  // The size is known only once the object exists, so the budget is checked after creation. On
  // refusal dev_ is cleared before the delete, because this texture was never listed or counted
  // and Forget would subtract bytes that were not added.
  if (textureBytes_ + t->Bytes() > kTextureMemory) {
    t->dev_ = nullptr;
    delete t;
    return ERR_OUTOFVIDEOMEMORY;
  }
  liveTextures_.insert(t);
  textureBytes_ += t->Bytes();
  texture = t;
  return OK;
}

HRESULT DeviceBase::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                       VertexBuffer*& vb) {
  vb = nullptr;
  TRACE("CreateVertexBuffer", Args({length, usage, fvf, pool}));
  if (length == 0) return ERR_INVALIDCALL;
  auto* v = new VertexBufferImpl(this, length, usage, fvf, pool);
  liveBuffers_.insert(v);
  vb = v;
  return OK;
}

HRESULT DeviceBase::SetStreamSource(uint32_t stream, VertexBuffer* vb, uint32_t stride) {
  TRACE("SetStreamSource", Args({stream, vb ? 1 : 0, stride}));
  if (stream != 0) return ERR_INVALIDCALL;
  auto* v = static_cast<VertexBufferImpl*>(vb);
  if (v && v->dev_ != this) return ERR_INVALIDCALL;
  // Kept without a count, so the caller must hold the buffer; Forget clears the pointer when the
  // buffer goes. A stride of 0 is accepted and resolved in DrawPrimitive.
  state_.stream = v;
  state_.stride = stride;
  return OK;
}

HRESULT DeviceBase::SetVertexShader(uint32_t fvf) {
  TRACE("SetVertexShader", Args({fvf}));
  // A format with no known vertex size is refused here, so DrawPrimitive can rely on a stride
  // above 0.
  if (FvfStride(fvf) == 0) return ERR_INVALIDCALL;
  if (state_.fvf != fvf) StatesChanged();  // lighting follows the vertex's colour
  state_.fvf = fvf;
  return OK;
}

HRESULT DeviceBase::SetTransform(TransformType type, const Matrix& m) {
  TRACE("SetTransform", Args({type}));
  switch (type) {
    case TS_WORLD: state_.world = m; break;
    case TS_VIEW: state_.view = m; break;
    case TS_PROJECTION: state_.projection = m; break;
    default: return ERR_INVALIDCALL;
  }
  StatesChanged();
  return OK;
}

HRESULT DeviceBase::SetLight(uint32_t index, const Light& light) {
  TRACE("SetLight", Args({index, light.Type}));
  if (light.Type < LIGHT_POINT || light.Type > LIGHT_DIRECTIONAL) return ERR_INVALIDCALL;
  // Stores the light without turning it on; that takes LightEnable. An index that is already on
  // uses the new values.
  state_.lights.given[index] = light;
  StatesChanged(true);
  return OK;
}

HRESULT DeviceBase::LightEnable(uint32_t index, bool enable) {
  TRACE("LightEnable", Args({index, enable ? 1 : 0}));
  if (enable) {
    LightState& l = state_.lights;
    // The limit counts lights that are on, not indices. With 8 on, enabling one of those again
    // still succeeds, while a ninth fails.
    if (l.on.size() >= 8 && !l.on.count(index)) return ERR_INVALIDCALL;
    if (!l.given.count(index)) l.given[index] = Light{};  // the default light is directional, white
    l.on.insert(index);
  } else {
    state_.lights.on.erase(index);
  }
  StatesChanged(true);
  return OK;
}

HRESULT DeviceBase::SetMaterial(const Material& m) {
  TRACE("SetMaterial", "");
  state_.material = m;
  StatesChanged();
  return OK;
}

HRESULT DeviceBase::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
  TRACE("DrawPrimitive", Args({type, startVertex, primitiveCount}));
  uint32_t n = VertexCountOf(type, primitiveCount);
  const DeviceState& st = state_;
  if (n == 0 || !inScene_ || !st.stream || st.stream->locked_ || st.fvf == 0) return ERR_INVALIDCALL;
  // A stride of 0 means tightly packed vertices. A larger stride than the format needs is fine and
  // skips the extra bytes; a smaller one would make vertices overlap and is refused.
  uint32_t stride = st.stride ? st.stride : static_cast<uint32_t>(FvfStride(st.fvf));
  if (stride < static_cast<uint32_t>(FvfStride(st.fvf))) return ERR_INVALIDCALL;
  // Byte just past the last vertex read. With start 10, two listed triangles and a stride of 24,
  // it is (10 + 6) * 24 = 384, so the buffer needs at least 384 bytes. The 64-bit sum keeps a huge
  // start from wrapping round to a small value.
  uint64_t end = (static_cast<uint64_t>(startVertex) + n) * stride;
  if (end > st.stream->length_) return ERR_INVALIDCALL;
  st.stream->Reach(end);
  // The back-end receives the vertex count n, not the primitive count.
  return DoDraw(type, startVertex, n);
}

uint32_t DeviceBase::GetAvailableTextureMem() {
  // TRACE cannot be used because this returns a byte count, so the result of Trace is dropped.
  if (tracing_) Trace("GetAvailableTextureMem", "");
  // CreateTexture refuses to go over the budget, which keeps this difference from going below
  // zero.
  return static_cast<uint32_t>(kTextureMemory - textureBytes_);
}

HRESULT DeviceBase::ReadBackBuffer(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) {
  width = pp_.BackBufferWidth;
  height = pp_.BackBufferHeight;
  // Filled with zeros at full size first, so a back-end that keeps the default DoReadBack still
  // yields a complete image. The cast makes the product size_t.
  pixels.assign(static_cast<size_t>(width) * height, 0);
  return DoReadBack(pixels);
}

HRESULT DeviceBase::DoReadBack(std::vector<uint32_t>&) { return OK; }

}  // namespace plat::gfx

namespace plat::gfx {

namespace {
bool Contains(const std::vector<Format>& v, Format f) {
  for (Format x : v)
    if (x == f) return true;
  return false;
}
}  // namespace

HRESULT ObjectBase::GetDeviceCaps(Caps& caps) {
  caps = Desc().caps;
  return OK;
}
DisplayMode ObjectBase::GetAdapterDisplayMode() { return Desc().desktop; }
HRESULT ObjectBase::GetAdapterIdentifier(uint32_t, AdapterIdentifier& id) {
  id = Desc().identifier;
  return OK;
}
uint32_t ObjectBase::GetAdapterModeCount() { return static_cast<uint32_t>(Desc().modes.size()); }
HRESULT ObjectBase::EnumAdapterModes(uint32_t index, DisplayMode& mode) {
  if (index >= Desc().modes.size()) return ERR_INVALIDCALL;
  mode = Desc().modes[index];
  return OK;
}
// The back buffer must have the display's own format, as no conversion is offered, and a window
// can only use the format the desktop has now.
HRESULT ObjectBase::CheckDeviceType(Format displayFormat, Format backBufferFormat, bool windowed) {
  const AdapterDesc& d = Desc();
  if (!Contains(d.displayFormats, displayFormat)) return ERR_NOTAVAILABLE;
  if (windowed && displayFormat != d.desktop.Format) return ERR_NOTAVAILABLE;
  return backBufferFormat == displayFormat ? OK : ERR_NOTAVAILABLE;
}
// Two combinations can succeed: textures with no usage flags and surfaces used as render targets.
// Others are reported as not available.
HRESULT ObjectBase::CheckDeviceFormat(Format adapterFormat, ResourceType type, uint32_t usage, Format checkFormat) {
  const AdapterDesc& d = Desc();
  if (!Contains(d.displayFormats, adapterFormat)) return ERR_NOTAVAILABLE;
  if (type == RTYPE_TEXTURE && usage == 0) return Contains(d.textureFormats, checkFormat) ? OK : ERR_NOTAVAILABLE;
  if (type == RTYPE_SURFACE && usage == USAGE_RENDERTARGET)
    return Contains(d.renderTargetFormats, checkFormat) ? OK : ERR_NOTAVAILABLE;
  return ERR_NOTAVAILABLE;
}
HRESULT ObjectBase::CheckPresentParams(const PresentParams& pp) {
  if (pp.BackBufferWidth == 0 || pp.BackBufferHeight == 0 || pp.BackBufferWidth > 8192 || pp.BackBufferHeight > 8192)
    return ERR_INVALIDCALL;
  Format f = pp.BackBufferFormat;
  // An unknown format is accepted only in a window, where the desktop decides; full screen has to
  // name one.
  if (f == FMT_UNKNOWN && pp.Windowed) return OK;  // the desktop's format
  return FormatPixelBytes(f) >= 2 ? OK : ERR_INVALIDCALL;
}

}  // namespace plat::gfx
