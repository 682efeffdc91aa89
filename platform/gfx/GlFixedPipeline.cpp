#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx/GlPipeline.h"

// The device's states as fixed-function GL: render states as capabilities and their functions,
// the transforms as the projection and modelview matrices (with the lights placed under the
// view), the material, the stages' operations as the combine texture environment and the
// vertices as client arrays.
namespace plat::gfx {

namespace {

constexpr int kEnvValues = 13;  // a unit's texture-environment values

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
constexpr GLenum kEnvNames[kEnvValues] = {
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

class FixedPipeline final : public GlPipeline {
 public:
  FixedPipeline(GlApi& gl, GlStateCache& cache) : gl_(gl), cache_(cache) { Sync(); }

  void ApplyStates(const DeviceState& st, uint32_t width, uint32_t height, uint64_t serial, bool rhw) override;
  void SampleStage(uint32_t stage, bool on) override;
  void ApplyCombiner(const uint32_t* stageStates, uint32_t textureFactor, uint32_t stage) override;
  void Blending(bool blend, bool alphaTest) override;
  void PointArrays(const VertexLayout& layout, const VertexArrays& at) override;
  void SetUpContext() override;
  void BeginPicture(GLuint texture, GLint filter) override;
  void DrawPicture() override;
  void EndPicture() override;

 private:
  // Forgets what was sent when the cache has forgotten what GL holds.
  void Sync();
  void ApplyTransforms(const DeviceState& st, uint32_t width, uint32_t height, bool rhw);
  void PlaceLights(const LightState& lights);

  GlApi& gl_;
  GlStateCache& cache_;
  uint64_t generation_ = 0;  // of the cache, when the record below was last known
  uint64_t applied_ = 0;     // the device's state serial last sent; 0: none
  bool appliedRhw_ = false;
  // ~0 or -1 stands for "not known".
  int32_t depthMask_, polygonMode_, shadeModel_, alphaFunc_, blendSrc_, blendDst_, blendEq_, cullFace_;
  float alphaRef_, pointSize_, ambient_[4];
  Material material_;
  bool materialKnown_;
  uint32_t combiner_[kStageCount][7];  // colour op, alpha op, their arguments, texture factor
  bool combinerKnown_[kStageCount];
  GLint texEnv_[kStageCount][kEnvValues];  // per unit, in the order of the names sent
  uint64_t envColor_[kStageCount];         // the texture factor given as the unit's colour
  float projection_[16];
  bool projectionKnown_;
  // The modelview: screen space, or the view (with the lights placed under it) times the world.
  int32_t modelRhw_;
  Matrix view_, world_;
  uint64_t lightSerial_;
  std::vector<float> scratch_;   // screen-space positions as GL takes them
  std::vector<uint8_t> colors_;  // colours in GL's byte order where it cannot read the device's
};

void FixedPipeline::Sync() {
  if (generation_ == cache_.Generation()) return;
  generation_ = cache_.Generation();
  applied_ = 0;
  depthMask_ = polygonMode_ = shadeModel_ = alphaFunc_ = blendSrc_ = blendDst_ = blendEq_ = cullFace_ = -1;
  alphaRef_ = pointSize_ = -1;
  ambient_[0] = ambient_[1] = ambient_[2] = ambient_[3] = -1;
  materialKnown_ = projectionKnown_ = false;
  for (bool& k : combinerKnown_) k = false;
  std::memset(texEnv_, 0xFF, sizeof texEnv_);
  for (uint64_t& c : envColor_) c = ~0ull;
  modelRhw_ = -1;
  lightSerial_ = ~0ull;
}

void FixedPipeline::SampleStage(uint32_t stage, bool on) {
  const int cap = GlStateCache::kTexture0 + static_cast<int>(stage);
  if (!on && cache_.Known(cap, false)) return;
  cache_.ActiveUnit(stage);
  cache_.Enable(cap, on);
}

void FixedPipeline::Blending(bool blend, bool alphaTest) {
  cache_.Enable(GlStateCache::kBlend, blend);
  cache_.Enable(GlStateCache::kAlphaTest, alphaTest);
}

void FixedPipeline::ApplyCombiner(const uint32_t* s, uint32_t tf, uint32_t stage) {
  Sync();
  const uint32_t key[7] = {s[TSS_COLOROP], s[TSS_ALPHAOP], s[TSS_COLORARG1], s[TSS_COLORARG2],
                           s[TSS_ALPHAARG1], s[TSS_ALPHAARG2], tf};
  if (combinerKnown_[stage] && std::memcmp(key, combiner_[stage], sizeof key) == 0) return;
  std::memcpy(combiner_[stage], key, sizeof key);
  combinerKnown_[stage] = true;
  if (envColor_[stage] != tf) {
    cache_.ActiveUnit(stage);
    GLfloat c[4];
    ArgbToFloats(tf, c);
    gl_.TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c);
    envColor_[stage] = tf;
  }
  GLint env[kEnvValues];
  CombinerEnv(s, env);
  for (int i = 0; i < kEnvValues; ++i) {
    if (texEnv_[stage][i] == env[i]) continue;
    cache_.ActiveUnit(stage);
    gl_.TexEnvi(GL_TEXTURE_ENV, kEnvNames[i], env[i]);
    texEnv_[stage][i] = env[i];
  }
}

// The device's matrices in row-vector form: GL loads them as they are stored (the transpose is
// the column-vector matrix). The projection gets the half-pixel shift and depth 0..1 -> -1..1.
void FixedPipeline::ApplyTransforms(const DeviceState& st, uint32_t width, uint32_t height, bool rhw) {
  const float W = static_cast<float>(width), H = static_cast<float>(height);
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
      for (int c = 0; c < 4; ++c) P[r][c] = st.projection.m[c][r];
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
  const Matrix& view = st.view;
  const Matrix& world = st.world;
  const bool viewKept = modelRhw_ == 0 && std::memcmp(&view, &view_, sizeof view) == 0;  // NOLINT(bugprone-suspicious-memory-comparison): bit-exact against the cached copy; -0 and 0 only cost a repeated call
  const bool lightsKept = viewKept && lightSerial_ == st.lights.serial;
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
    lightSerial_ = st.lights.serial;
    PlaceLights(st.lights);
  }
  gl_.LoadMatrixf(mv);
}

// Lights are given in world space: placed while the modelview holds only the view.
void FixedPipeline::PlaceLights(const LightState& lights) {
  int n = 0;
  for (uint32_t idx : lights.on) {
    if (n >= 8) break;
    static const Light kDefault;  // what LightEnable gives a light turned on before it was set
    const auto given = lights.given.find(idx);
    const Light& L = given != lights.given.end() ? given->second : kDefault;
    GLenum g = GL_LIGHT0 + n;
    cache_.Enable(GlStateCache::kLight0 + n++, true);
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
  for (; n < 8; ++n) cache_.Enable(GlStateCache::kLight0 + n, false);
}

void FixedPipeline::ApplyStates(const DeviceState& st, uint32_t width, uint32_t height, uint64_t serial, bool rhw) {
  Sync();
  if (applied_ == serial && appliedRhw_ == rhw) return;
  applied_ = serial;
  appliedRhw_ = rhw;
  const RenderStates& rs = st.rs;
  SendChanged(depthMask_, static_cast<int32_t>(rs[RS_ZWRITEENABLE] ? 1 : 0),
              [&] { gl_.DepthMask(rs[RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE); });
  const uint32_t fill = rs[RS_FILLMODE];
  const GLenum poly = fill == FILL_POINT ? GL_POINT : fill == FILL_WIREFRAME ? GL_LINE : GL_FILL;
  SendChanged(polygonMode_, static_cast<int32_t>(poly), [&] { gl_.PolygonMode(GL_FRONT_AND_BACK, poly); });
  const GLenum shade = rs[RS_SHADEMODE] == SHADE_FLAT ? GL_FLAT : GL_SMOOTH;
  SendChanged(shadeModel_, static_cast<int32_t>(shade), [&] { gl_.ShadeModel(shade); });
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
      SendChanged(blendEq_, static_cast<int32_t>(eq), [&] { gl_.BlendEquation(eq); });
    }
  }
  // Windings are as seen on the screen in both systems; GL's front faces are counter-clockwise.
  const uint32_t cull = rs[RS_CULLMODE];
  cache_.Enable(GlStateCache::kCull, cull == CULL_CW || cull == CULL_CCW);
  if (cull == CULL_CW || cull == CULL_CCW) {
    const GLenum face = cull == CULL_CW ? GL_BACK : GL_FRONT;
    SendChanged(cullFace_, static_cast<int32_t>(face), [&] { gl_.CullFace(face); });
  }
  cache_.ColorMask(rs[RS_COLORWRITEENABLE]);
  float ps;
  std::memcpy(&ps, &rs[RS_POINTSIZE], 4);
  ps = ps >= 1 && ps <= 64 ? ps : 1.0f;
  if (pointSize_ != ps) {
    gl_.PointSize(ps);
    pointSize_ = ps;
  }

  const bool lighting = rs[RS_LIGHTING] && !rhw;
  cache_.Enable(GlStateCache::kLighting, lighting);
  if (lighting) {
    GLfloat a[4];
    ArgbToFloats(rs[RS_AMBIENT], a);
    if (std::memcmp(a, ambient_, sizeof a) != 0) {  // NOLINT(bugprone-suspicious-memory-comparison): bit-exact against the cached copy; -0 and 0 only cost a repeated call
      gl_.LightModelfv(GL_LIGHT_MODEL_AMBIENT, a);
      std::memcpy(ambient_, a, sizeof a);
    }
    const Material& m = st.material;
    if (!materialKnown_ || std::memcmp(&m, &material_, sizeof m) != 0) {  // NOLINT(bugprone-suspicious-memory-comparison): bit-exact against the cached copy; -0 and 0 only cost a repeated call
      GLfloat md[4] = {m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, m.Diffuse.a};
      GLfloat ma[4] = {m.Ambient.r, m.Ambient.g, m.Ambient.b, m.Ambient.a};
      GLfloat ms[4] = {m.Specular.r, m.Specular.g, m.Specular.b, m.Specular.a};
      GLfloat me[4] = {m.Emissive.r, m.Emissive.g, m.Emissive.b, m.Emissive.a};
      // The colour-material binding overrides the diffuse material while on: set it off first.
      cache_.Enable(GlStateCache::kColorMaterial, false);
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
    if (colorMaterial && !cache_.Known(GlStateCache::kColorMaterial, true)) gl_.ColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    cache_.Enable(GlStateCache::kColorMaterial, colorMaterial);
    if (colorMaterial) materialKnown_ = false;  // the vertices' colours overwrite the diffuse material
  } else {
    cache_.Enable(GlStateCache::kColorMaterial, false);
  }
  ApplyTransforms(st, width, height, rhw);
}

void FixedPipeline::PointArrays(const VertexLayout& l, const VertexArrays& v) {
  const GLsizei stride = static_cast<GLsizei>(v.stride);
  auto at = [&](uint32_t o) -> const void* {
    return v.inBuffer ? reinterpret_cast<const void*>(static_cast<uintptr_t>(v.offset + o))
                      : static_cast<const void*>(v.memory + o);
  };
  if (l.rhw) {
    // Screen-space vertices: (x, y, z) scaled by w = 1/rhw so that the divide restores them.
    scratch_.resize(static_cast<size_t>(v.count) * 4);
    for (uint32_t i = 0; i < v.count; ++i) {
      float q[4];
      std::memcpy(q, v.memory + static_cast<size_t>(i) * v.stride, 16);
      float w = q[3] != 0 ? 1.0f / q[3] : 1.0f;
      scratch_[4 * i] = q[0] * w;
      scratch_[4 * i + 1] = q[1] * w;
      scratch_[4 * i + 2] = q[2] * w;
      scratch_[4 * i + 3] = w;
    }
    gl_.VertexPointer(4, GL_FLOAT, 0, scratch_.data());
  } else {
    gl_.VertexPointer(3, GL_FLOAT, stride, at(0));
  }
  cache_.ClientState(GlStateCache::kVertexArray, true);
  if (l.normal) {
    gl_.NormalPointer(GL_FLOAT, stride, at(l.normalAt));
  } else if (!cache_.ClientOff(GlStateCache::kNormalArray)) {
    gl_.Normal3f(0, 0, 0);
  }
  cache_.ClientState(GlStateCache::kNormalArray, l.normal);
  if (l.diffuse) {
    if (gl_.bgraColors) {
      gl_.ColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, at(l.diffuseAt));
    } else {
      colors_.resize(static_cast<size_t>(v.count) * 4);
      for (uint32_t i = 0; i < v.count; ++i) {
        const uint8_t* c = v.memory + static_cast<size_t>(i) * v.stride + l.diffuseAt;
        colors_[4 * i] = c[2];
        colors_[4 * i + 1] = c[1];
        colors_[4 * i + 2] = c[0];
        colors_[4 * i + 3] = c[3];
      }
      gl_.ColorPointer(4, GL_UNSIGNED_BYTE, 0, colors_.data());
    }
  } else if (!cache_.ClientOff(GlStateCache::kColorArray)) {
    gl_.Color4f(1, 1, 1, 1);  // no diffuse in the vertex: opaque white
  }
  cache_.ClientState(GlStateCache::kColorArray, l.diffuse);
  cache_.ClientActiveUnit(0);
  if (l.texCoords) gl_.TexCoordPointer(2, GL_FLOAT, stride, at(l.texCoordAt));
  cache_.ClientState(GlStateCache::kTexArray, l.texCoords);
}

void FixedPipeline::SetUpContext() {
  for (int u = 1; u >= 0; --u) {
    gl_.ActiveTexture(GL_TEXTURE0 + u);
    gl_.MatrixMode(GL_TEXTURE);
    gl_.LoadIdentity();
    gl_.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  }
  gl_.MatrixMode(GL_MODELVIEW);
  gl_.LightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
  gl_.Disable(GL_FOG);
}

void FixedPipeline::BeginPicture(GLuint texture, GLint filter) {
  gl_.Disable(GL_BLEND);
  gl_.Disable(GL_ALPHA_TEST);
  gl_.Disable(GL_LIGHTING);
  gl_.Disable(GL_CULL_FACE);
  gl_.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  gl_.ActiveTexture(GL_TEXTURE1);
  gl_.Disable(GL_TEXTURE_2D);
  gl_.ActiveTexture(GL_TEXTURE0);
  gl_.Enable(GL_TEXTURE_2D);
  gl_.BindTexture(GL_TEXTURE_2D, texture);
  if (gl_.samplers) gl_.BindSampler(0, 0);  // the texture's own filter, not a stage's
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
}

void FixedPipeline::DrawPicture() {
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
}

void FixedPipeline::EndPicture() { gl_.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE); }

}  // namespace

std::unique_ptr<GlPipeline> MakeFixedPipeline(GlApi& gl, GlStateCache& cache) {
  return std::make_unique<FixedPipeline>(gl, cache);
}

}  // namespace plat::gfx
