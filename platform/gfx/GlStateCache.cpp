#include "platform/gfx/GlStateCache.h"

#include <cmath>
#include <cstring>

namespace plat::gfx {

namespace {

template <class T, class F>
void Send(T& slot, T value, F send) {
  if (slot == value) return;
  slot = value;
  send();
}

GLenum CapName(int cap) {
  switch (cap) {
    case GlStateCache::kAlphaTest: return GL_ALPHA_TEST;
    case GlStateCache::kBlend: return GL_BLEND;
    case GlStateCache::kCull: return GL_CULL_FACE;
    case GlStateCache::kLighting: return GL_LIGHTING;
    case GlStateCache::kColorMaterial: return GL_COLOR_MATERIAL;
    default: return cap >= GlStateCache::kTexture0 ? GL_TEXTURE_2D : GL_LIGHT0 + (cap - GlStateCache::kLight0);
  }
}

GLenum ClientArrayName(GlStateCache::ClientArray a) {
  switch (a) {
    case GlStateCache::kVertexArray: return GL_VERTEX_ARRAY;
    case GlStateCache::kNormalArray: return GL_NORMAL_ARRAY;
    case GlStateCache::kColorArray: return GL_COLOR_ARRAY;
    default: return GL_TEXTURE_COORD_ARRAY;
  }
}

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

// A unit's texture-environment values, in the order of kEnvNames.
constexpr GLenum kEnvNames[GlStateCache::kEnvValues] = {
    GL_TEXTURE_ENV_MODE, GL_COMBINE_RGB,    GL_SRC0_RGB,      GL_OPERAND0_RGB,   GL_SRC1_RGB,
    GL_OPERAND1_RGB,     GL_RGB_SCALE,      GL_COMBINE_ALPHA, GL_SRC0_ALPHA,     GL_OPERAND0_ALPHA,
    GL_SRC1_ALPHA,       GL_OPERAND1_ALPHA, GL_ALPHA_SCALE};

// A stage's colour and alpha operations (stage states) as the values of its unit's combiner.
void CombinerEnv(const uint32_t* s, GLint* env) {
  env[0] = GL_COMBINE;
  for (int pass = 0; pass < 2; ++pass) {
    const bool alpha = pass == 1;
    uint32_t a1 = s[alpha ? TSS_ALPHAARG1 : TSS_COLORARG1], a2 = s[alpha ? TSS_ALPHAARG2 : TSS_COLORARG2];
    GLenum combine = GL_MODULATE;
    GLint scale = 1;
    switch (s[alpha ? TSS_ALPHAOP : TSS_COLOROP]) {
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
    GLint* v = env + 1 + 6 * pass;
    v[0] = static_cast<GLint>(combine);
    v[1] = static_cast<GLint>(src0);
    v[2] = static_cast<GLint>(op0);
    v[3] = static_cast<GLint>(src1);
    v[4] = static_cast<GLint>(op1);
    v[5] = scale;
  }
}

void ColorOf(uint32_t c, GLfloat out[4]) {
  out[0] = ((c >> 16) & 0xFF) / 255.0f;
  out[1] = ((c >> 8) & 0xFF) / 255.0f;
  out[2] = (c & 0xFF) / 255.0f;
  out[3] = (c >> 24) / 255.0f;
}

}  // namespace

void GlStateCache::Invalidate() {
  applied_ = 0;
  // Every field a value GL never holds.
  framebuffer_ = clipOrigin_ = arrayBuffer_ = ~0u;
  viewportW_ = viewportH_ = -1;
  std::memset(caps_, 0xFF, sizeof caps_);
  depthMask_ = polygonMode_ = shadeModel_ = alphaFunc_ = blendSrc_ = blendDst_ = blendEq_ = cullFace_ = colorMask_ = -1;
  alphaRef_ = pointSize_ = -1;
  clearColor_[0] = clearColor_[1] = clearColor_[2] = clearColor_[3] = -1;
  ambient_[0] = ambient_[1] = ambient_[2] = ambient_[3] = -1;
  materialKnown_ = projectionKnown_ = false;
  activeUnit_ = clientUnit_ = -1;
  for (int32_t& c : client_) c = -1;
  pointerPlace_ = kInMemory;
  pointerStride_ = pointerFvf_ = ~0u;
  for (bool& k : combinerKnown_) k = false;
  std::memset(texEnv_, 0xFF, sizeof texEnv_);
  for (uint64_t& c : envColor_) c = ~0ull;
  scissorOn_ = -1;
  std::memset(scissor_, 0xFF, sizeof scissor_);
  modelRhw_ = -1;
  lightSerial_ = ~0ull;
  ForgetBindings();
  sampler_[0] = sampler_[1] = ~0u;
}

void GlStateCache::Enable(int cap, bool on) {
  if (caps_[cap] == (on ? 1 : 0)) return;
  if (on)
    gl_.Enable(CapName(cap));
  else
    gl_.Disable(CapName(cap));
  caps_[cap] = on ? 1 : 0;
}

void GlStateCache::ActiveUnit(uint32_t unit) {
  if (activeUnit_ == static_cast<int32_t>(unit)) return;
  gl_.ActiveTexture(GL_TEXTURE0 + unit);
  activeUnit_ = static_cast<int32_t>(unit);
}

void GlStateCache::ClientActiveUnit(uint32_t unit) {
  if (clientUnit_ == static_cast<int32_t>(unit)) return;
  gl_.ClientActiveTexture(GL_TEXTURE0 + unit);
  clientUnit_ = static_cast<int32_t>(unit);
}

void GlStateCache::ClientState(ClientArray array, bool on) {
  int32_t& slot = client_[array];
  if (slot == (on ? 1 : 0)) return;
  if (on)
    gl_.EnableClientState(ClientArrayName(array));
  else
    gl_.DisableClientState(ClientArrayName(array));
  slot = on ? 1 : 0;
}

void GlStateCache::ColorMask(uint32_t cw) {
  Send(colorMask_, static_cast<int32_t>(cw & 0xF), [&] {
    gl_.ColorMask(cw & 1 ? GL_TRUE : GL_FALSE, cw & 2 ? GL_TRUE : GL_FALSE, cw & 4 ? GL_TRUE : GL_FALSE,
                  cw & 8 ? GL_TRUE : GL_FALSE);
  });
}

void GlStateCache::ArrayBuffer(GLuint name) {
  if (!gl_.buffers) return;
  Send(arrayBuffer_, name, [&] { gl_.BindBuffer(GL_ARRAY_BUFFER, name); });
}

void GlStateCache::ForgetArrayBuffer(GLuint name) {
  if (arrayBuffer_ == name) arrayBuffer_ = ~0u;
}

bool GlStateCache::PointersAt(uint64_t place, uint32_t stride, uint32_t fvf) const {
  return place != kInMemory && pointerPlace_ == place && pointerStride_ == stride && pointerFvf_ == fvf;
}

void GlStateCache::SetPointers(uint64_t place, uint32_t stride, uint32_t fvf) {
  pointerPlace_ = place;
  pointerStride_ = stride;
  pointerFvf_ = fvf;
}

void GlStateCache::BindFramebuffer(GLuint fb, GLenum origin) {
  if (framebuffer_ != fb) {
    gl_.BindFramebuffer(GL_FRAMEBUFFER, fb);
    framebuffer_ = fb;
  }
  if (gl_.clipControl && clipOrigin_ != origin) {
    gl_.ClipControl(origin, GL_NEGATIVE_ONE_TO_ONE);
    clipOrigin_ = origin;
  }
}

void GlStateCache::Viewport(GLsizei w, GLsizei h) {
  if (viewportW_ == w && viewportH_ == h) return;
  gl_.Viewport(0, 0, w, h);
  viewportW_ = w;
  viewportH_ = h;
}

void GlStateCache::Scissor(const GLint* r) {
  const int32_t on = r ? 1 : 0;
  if (scissorOn_ != on) {
    if (on)
      gl_.Enable(GL_SCISSOR_TEST);
    else
      gl_.Disable(GL_SCISSOR_TEST);
    scissorOn_ = on;
  }
  if (!r || std::memcmp(r, scissor_, sizeof scissor_) == 0) return;
  gl_.Scissor(r[0], r[1], r[2], r[3]);
  std::memcpy(scissor_, r, sizeof scissor_);
}

void GlStateCache::ClearColor(uint32_t color) {
  GLfloat c[4];
  ColorOf(color, c);
  if (std::memcmp(c, clearColor_, sizeof c) == 0) return;  // NOLINT(bugprone-suspicious-memory-comparison): bit-exact against the cached copy; -0 and 0 only cost a repeated call
  gl_.ClearColor(c[0], c[1], c[2], c[3]);
  std::memcpy(clearColor_, c, sizeof c);
}

void GlStateCache::BindTexture(uint32_t unit, GLuint name) {
  ActiveUnit(unit);
  if (bound_[unit] == name) return;
  gl_.BindTexture(GL_TEXTURE_2D, name);
  bound_[unit] = name;
}

void GlStateCache::BindSampler(uint32_t unit, GLuint sampler) {
  if (sampler_[unit] == sampler) return;
  gl_.BindSampler(unit, sampler);
  sampler_[unit] = sampler;
}

void GlStateCache::ForgetTexture(GLuint name) {
  for (GLuint& b : bound_)
    if (b == name) b = ~0u;
}

void GlStateCache::ApplyCombiner(const uint32_t* s, uint32_t tf, uint32_t stage) {
  const uint32_t key[7] = {s[TSS_COLOROP], s[TSS_ALPHAOP], s[TSS_COLORARG1], s[TSS_COLORARG2],
                           s[TSS_ALPHAARG1], s[TSS_ALPHAARG2], tf};
  if (combinerKnown_[stage] && std::memcmp(key, combiner_[stage], sizeof key) == 0) return;
  std::memcpy(combiner_[stage], key, sizeof key);
  combinerKnown_[stage] = true;
  if (envColor_[stage] != tf) {
    ActiveUnit(stage);
    GLfloat c[4];
    ColorOf(tf, c);
    gl_.TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c);
    envColor_[stage] = tf;
  }
  GLint env[kEnvValues];
  CombinerEnv(s, env);
  for (int i = 0; i < kEnvValues; ++i) {
    if (texEnv_[stage][i] == env[i]) continue;
    ActiveUnit(stage);
    gl_.TexEnvi(GL_TEXTURE_ENV, kEnvNames[i], env[i]);
    texEnv_[stage][i] = env[i];
  }
}

// The device's matrices in row-vector form: GL loads them as they are stored (the transpose is
// the column-vector matrix). The projection gets the half-pixel shift and depth 0..1 -> -1..1.
void GlStateCache::ApplyTransforms(const DeviceStates& st, bool rhw) {
  const float W = static_cast<float>(st.width), H = static_cast<float>(st.height);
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
      for (int c = 0; c < 4; ++c) P[r][c] = st.projection->m[c][r];
  }
  GLfloat M[16];  // column major
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float v = 0;
      for (int k = 0; k < 4; ++k) v += A[r][k] * P[k][c];
      M[c * 4 + r] = v;
    }
  if (!projectionKnown_ || std::memcmp(M, projection_, sizeof M) != 0) {  // NOLINT(bugprone-suspicious-memory-comparison): bit-exact against the cached copy; -0 and 0 only cost a repeated call
    gl_.MatrixMode(GL_PROJECTION);
    gl_.LoadMatrixf(M);
    gl_.MatrixMode(GL_MODELVIEW);
    std::memcpy(projection_, M, sizeof M);
    projectionKnown_ = true;
  }
  if (rhw) {
    if (modelRhw_ != 1) gl_.LoadIdentity();
    modelRhw_ = 1;
    return;
  }
  const Matrix& view = *st.view;
  const Matrix& world = *st.world;
  const bool viewKept = modelRhw_ == 0 && std::memcmp(&view, &view_, sizeof view) == 0;  // NOLINT(bugprone-suspicious-memory-comparison): bit-exact against the cached copy; -0 and 0 only cost a repeated call
  const bool lightsKept = viewKept && lightSerial_ == st.lightSerial;
  if (lightsKept && std::memcmp(&world, &world_, sizeof world) == 0) return;  // NOLINT(bugprone-suspicious-memory-comparison): bit-exact against the cached copy; -0 and 0 only cost a repeated call
  modelRhw_ = 0;
  view_ = view;
  world_ = world;
  // The modelview (view times world, as GL multiplies them: column-major, each element summed
  // in the same order) is loaded whole, one call a change; lights are placed under the view alone.
  const float* a = &view.m[0][0];
  const float* b = &world.m[0][0];
  GLfloat mv[16];
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row)
      mv[col * 4 + row] = a[row] * b[col * 4] + a[4 + row] * b[col * 4 + 1] + a[8 + row] * b[col * 4 + 2] +
                          a[12 + row] * b[col * 4 + 3];
  if (!lightsKept) {
    gl_.LoadMatrixf(a);
    lightSerial_ = st.lightSerial;
    PlaceLights(st);
  }
  gl_.LoadMatrixf(mv);
}

// Lights are given in world space: placed while the modelview holds only the view.
void GlStateCache::PlaceLights(const DeviceStates& st) {
  int n = 0;
  for (uint32_t idx : *st.lightsOn) {
    if (n >= 8) break;
    const Light& L = (*st.lights)[idx];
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

void GlStateCache::ApplyStates(const DeviceStates& st, uint64_t serial, bool rhw) {
  if (applied_ == serial && appliedRhw_ == rhw) return;
  applied_ = serial;
  appliedRhw_ = rhw;
  const uint32_t* rs = st.rs;
  Send(depthMask_, static_cast<int32_t>(rs[RS_ZWRITEENABLE] ? 1 : 0),
       [&] { gl_.DepthMask(rs[RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE); });
  const uint32_t fill = rs[RS_FILLMODE];
  const GLenum poly = fill == FILL_POINT ? GL_POINT : fill == FILL_WIREFRAME ? GL_LINE : GL_FILL;
  Send(polygonMode_, static_cast<int32_t>(poly), [&] { gl_.PolygonMode(GL_FRONT_AND_BACK, poly); });
  const GLenum shade = rs[RS_SHADEMODE] == SHADE_FLAT ? GL_FLAT : GL_SMOOTH;
  Send(shadeModel_, static_cast<int32_t>(shade), [&] { gl_.ShadeModel(shade); });
  if (rs[RS_ALPHATESTENABLE]) {
    const GLenum func = GlCmp(rs[RS_ALPHAFUNC]);
    const float ref = static_cast<float>(rs[RS_ALPHAREF] & 0xFF) / 255.0f;
    if (alphaFunc_ != static_cast<int32_t>(func) || alphaRef_ != ref) {
      gl_.AlphaFunc(func, ref);
      alphaFunc_ = static_cast<int32_t>(func);
      alphaRef_ = ref;
    }
  }
  if (rs[RS_ALPHABLENDENABLE]) {
    const GLenum src = GlBlend(rs[RS_SRCBLEND]), dst = GlBlend(rs[RS_DESTBLEND]);
    if (blendSrc_ != static_cast<int32_t>(src) || blendDst_ != static_cast<int32_t>(dst)) {
      gl_.BlendFunc(src, dst);
      blendSrc_ = static_cast<int32_t>(src);
      blendDst_ = static_cast<int32_t>(dst);
    }
    if (gl_.blendEquation) {
      GLenum eq = GL_FUNC_ADD;
      switch (rs[RS_BLENDOP]) {
        case BLENDOP_SUBTRACT: eq = GL_FUNC_SUBTRACT; break;
        case BLENDOP_REVSUBTRACT: eq = GL_FUNC_REVERSE_SUBTRACT; break;
        case BLENDOP_MIN: eq = GL_MIN; break;
        case BLENDOP_MAX: eq = GL_MAX; break;
        default: break;
      }
      Send(blendEq_, static_cast<int32_t>(eq), [&] { gl_.BlendEquation(eq); });
    }
  }
  // Windings are as seen on the screen in both systems; GL's front faces are counter-clockwise.
  const uint32_t cull = rs[RS_CULLMODE];
  Enable(kCull, cull == CULL_CW || cull == CULL_CCW);
  if (cull == CULL_CW || cull == CULL_CCW) {
    const GLenum face = cull == CULL_CW ? GL_BACK : GL_FRONT;
    Send(cullFace_, static_cast<int32_t>(face), [&] { gl_.CullFace(face); });
  }
  ColorMask(rs[RS_COLORWRITEENABLE]);
  float ps;
  std::memcpy(&ps, &rs[RS_POINTSIZE], 4);
  ps = ps >= 1 && ps <= 64 ? ps : 1.0f;
  if (pointSize_ != ps) {
    gl_.PointSize(ps);
    pointSize_ = ps;
  }

  const bool lighting = rs[RS_LIGHTING] && !rhw;
  Enable(kLighting, lighting);
  if (lighting) {
    GLfloat a[4];
    ColorOf(rs[RS_AMBIENT], a);
    if (std::memcmp(a, ambient_, sizeof a) != 0) {  // NOLINT(bugprone-suspicious-memory-comparison): bit-exact against the cached copy; -0 and 0 only cost a repeated call
      gl_.LightModelfv(GL_LIGHT_MODEL_AMBIENT, a);
      std::memcpy(ambient_, a, sizeof a);
    }
    const Material& m = *st.material;
    if (!materialKnown_ || std::memcmp(&m, &material_, sizeof m) != 0) {  // NOLINT(bugprone-suspicious-memory-comparison): bit-exact against the cached copy; -0 and 0 only cost a repeated call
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
      material_ = m;
      materialKnown_ = true;
    }
    // The vertex colour stands for the diffuse material when the vertex has one.
    const bool colorMaterial = rs[RS_COLORVERTEX] && (st.fvf & FVF_DIFFUSE);
    if (colorMaterial && caps_[kColorMaterial] != 1) gl_.ColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    Enable(kColorMaterial, colorMaterial);
    if (colorMaterial) materialKnown_ = false;  // the vertices' colours overwrite the diffuse material
  } else {
    Enable(kColorMaterial, false);
  }
  ApplyTransforms(st, rhw);
}

}  // namespace plat::gfx
