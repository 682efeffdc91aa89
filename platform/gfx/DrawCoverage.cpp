#include "platform/gfx/DrawCoverage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace plat::gfx {

uint32_t DrawInput::DiffuseOffset() const { return VertexLayoutOf(Fvf()).diffuseAt; }
uint32_t DrawInput::TexCoordOffset() const { return VertexLayoutOf(Fvf()).texCoordAt; }

Matrix WorldViewProjection(const Matrix& world, const Matrix& view, const Matrix& projection) {
  Matrix m;
  const Matrix* ms[3] = {&world, &view, &projection};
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

namespace {
Matrix WorldViewProjection(const DrawInput& d) {
  return d.Rhw() ? Matrix{} : WorldViewProjection(d.state->world, d.state->view, d.state->projection);
}
}  // namespace

bool PicturePoint(bool rhw, const Matrix& m, const uint8_t* v, uint32_t texOff, uint32_t width, uint32_t height,
                  CoverPoint& p) {
  const float W = static_cast<float>(width), H = static_cast<float>(height);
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

bool PassesAlphaOne(const RenderStates& rs) {
  if (!rs[RS_ALPHATESTENABLE]) return true;
  const uint32_t ref = rs[RS_ALPHAREF] & 0xFF;
  switch (rs[RS_ALPHAFUNC]) {
    case CMP_ALWAYS:
    case CMP_GREATEREQUAL: return true;
    case CMP_GREATER:
    case CMP_NOTEQUAL: return ref < 0xFF;
    case CMP_EQUAL:
    case CMP_LESSEQUAL: return ref == 0xFF;
    default: return false;
  }
}

bool BlendAdds(const RenderStates& rs, bool blendEquation) {
  return rs[RS_BLENDOP] == BLENDOP_ADD || !blendEquation;
}

bool AlphaZeroKeepsTarget(const RenderStates& rs, bool blendEquation) {
  if (rs[RS_ALPHATESTENABLE]) {
    const uint32_t ref = rs[RS_ALPHAREF] & 0xFF;
    switch (rs[RS_ALPHAFUNC]) {
      case CMP_NEVER:
      case CMP_GREATER:
      case CMP_LESS: return true;
      case CMP_EQUAL:
      case CMP_GREATEREQUAL: if (ref > 0) return true; break;
      case CMP_NOTEQUAL: if (ref == 0) return true; break;
      default: break;
    }
  }
  if (!rs[RS_ALPHABLENDENABLE]) return false;
  return BlendAdds(rs, blendEquation) && rs[RS_SRCBLEND] == BLEND_SRCALPHA &&
         (rs[RS_DESTBLEND] == BLEND_INVSRCALPHA || rs[RS_DESTBLEND] == BLEND_ONE);
}

namespace {

// Whether every texel the stage can sample has alpha 255 (border texels included).
bool TextureOpaque(const DrawInput& d, uint32_t stage) {
  if (!d.textures[stage]->opaque) return false;
  const StageStates& s = d.Tss(stage);
  const bool border = s[TSS_ADDRESSU] == TADDRESS_BORDER || s[TSS_ADDRESSV] == TADDRESS_BORDER;
  return !border || (s[TSS_BORDERCOLOR] >> 24) == 0xFF;
}

}  // namespace

// Lighting off, one stage at most, its alpha the texture's, the vertices' or the texture factor's
// (or their product), each of them 255 throughout.
bool FragmentAlphaOne(const DrawInput& d, bool solidTexture) {
  const bool rhw = d.Rhw();
  if (d.Rs()[RS_LIGHTING] && !rhw) return false;
  const bool stage0 = d.Tss(0)[TSS_COLOROP] != TOP_DISABLE && d.textures[0];
  if (stage0 && d.Tss(1)[TSS_COLOROP] != TOP_DISABLE && d.textures[1]) return false;
  auto diffuseOne = [&] {
    if (!(d.Fvf() & FVF_DIFFUSE)) return true;
    const uint8_t* p = d.vertices + d.DiffuseOffset() + 3;
    for (uint32_t i = 0; i < d.count; ++i, p += d.stride)
      if (*p != 0xFF) return false;
    return true;
  };
  if (!stage0) return diffuseOne();
  auto argOne = [&](uint32_t arg) {
    switch (arg) {
      case TA_DIFFUSE:
      case TA_CURRENT: return diffuseOne();
      case TA_TEXTURE: return solidTexture || TextureOpaque(d, 0);
      case TA_TFACTOR: return (d.Rs()[RS_TEXTUREFACTOR] >> 24) == 0xFF;
      default: return false;
    }
  };
  const StageStates& s = d.Tss(0);
  switch (s[TSS_ALPHAOP]) {
    case TOP_SELECTARG1: return argOne(s[TSS_ALPHAARG1]);
    case TOP_SELECTARG2: return argOne(s[TSS_ALPHAARG2]);
    case TOP_MODULATE: return argOne(s[TSS_ALPHAARG1]) && argOne(s[TSS_ALPHAARG2]);
    default: return false;
  }
}

BlendChoice ChooseBlend(const DrawInput& d) {
  const RenderStates& rs = d.Rs();
  bool blend = rs[RS_ALPHABLENDENABLE] != 0;
  bool test = rs[RS_ALPHATESTENABLE] != 0;
  const bool add = BlendAdds(rs, d.blendEquation);
  if (blend && add && rs[RS_SRCBLEND] == BLEND_ONE && rs[RS_DESTBLEND] == BLEND_ZERO) blend = false;
  const bool over = blend && add && rs[RS_SRCBLEND] == BLEND_SRCALPHA && rs[RS_DESTBLEND] == BLEND_INVSRCALPHA;
  if ((over || test) && (!blend || over) && PassesAlphaOne(rs) && FragmentAlphaOne(d)) {
    blend = false;
    test = false;
  }
  return {blend, test, blend && over && PassesAlphaOne(rs)};
}

namespace {

// ChangedPixels, where `made` says that pts already hold every vertex at its picture position with
// its texture coordinates (PicturePoint with the draw's texture offset), all of them in front.
// NOLINTNEXTLINE(readability-function-size): one chain of checks read top to bottom, each falling back to a full draw
Reach Reaches(const DrawInput& d, std::vector<CoverPoint>& pts, PixelBox& box, bool made) {
  using P = CoverPoint;
  const RenderStates& rs = d.Rs();
  if (!AlphaZeroKeepsTarget(rs, d.blendEquation)) return Reach::kAll;
  const bool rhw = d.Rhw();
  const uint8_t* mem = d.vertices;
  const uint32_t stride = d.stride, count = d.count, diffuseOff = d.DiffuseOffset();
  const bool hasDiffuse = (d.Fvf() & FVF_DIFFUSE) != 0;
  auto diffuseZero = [&] {
    if (!hasDiffuse || (rs[RS_LIGHTING] && !rhw)) return false;
    for (uint32_t i = 0; i < count; ++i)
      if (mem[static_cast<size_t>(i) * stride + diffuseOff + 3] != 0) return false;
    return true;
  };
  const bool stage0 = d.Tss(0)[TSS_COLOROP] != TOP_DISABLE && d.textures[0];
  if (stage0 && d.Tss(1)[TSS_COLOROP] != TOP_DISABLE && d.textures[1]) return Reach::kAll;
  if (!stage0) return diffuseZero() ? Reach::kNone : Reach::kAll;
  const StageStates& s = d.Tss(0);
  if (s[TSS_RESULTARG] != TA_CURRENT) return Reach::kAll;
  // Whether an argument is 0 everywhere (1), only where the texture's alpha is (2), or neither (0).
  auto zeroOf = [&](uint32_t arg) {
    switch (arg) {
      case TA_DIFFUSE:
      case TA_CURRENT: return diffuseZero() ? 1 : 0;
      case TA_TFACTOR: return (rs[RS_TEXTUREFACTOR] >> 24) == 0 ? 1 : 0;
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
  const CoverTexture& lv = *d.textures[0];
  if (!lv.inGl || !(d.Fvf() & FVF_TEXCOUNT_MASK) || s[TSS_TEXCOORDINDEX] != 0 || s[TSS_TEXTURETRANSFORMFLAGS] != 0)
    return Reach::kAll;
  if (lv.mips && s[TSS_MIPFILTER] != TEXF_NONE) return Reach::kAll;
  if (lv.seen.x0 > lv.seen.x1) return Reach::kNone;
  constexpr float kInf = 1e30f;
  float lo[2], hi[2];
  const uint32_t size[2] = {lv.width, lv.height}, seen0[2] = {lv.seen.x0, lv.seen.y0},
                 seen1[2] = {lv.seen.x1, lv.seen.y1};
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
  const PrimitiveType type = d.type;
  if (type != PT_TRIANGLELIST && type != PT_TRIANGLESTRIP && type != PT_TRIANGLEFAN) return Reach::kAll;
  if (count < 3 || count > 1024) return Reach::kAll;

  const float W = static_cast<float>(d.width), H = static_cast<float>(d.height);
  if (!made) pts.resize(count);
  const Matrix m = made ? Matrix{} : WorldViewProjection(d);
  const uint32_t texOff = d.TexCoordOffset();
  for (uint32_t i = 0; i < count; ++i) {
    P& p = pts[i];
    if (!made && !PicturePoint(rhw, m, mem + static_cast<size_t>(i) * stride, texOff, d.width, d.height, p))
      return Reach::kAll;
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
    // Half-planes holding the whole triangle cut nothing; the first that holds none of it leaves
    // nothing. Only a triangle that one crosses is cut below.
    bool crossed = false, none = false;
    for (int plane = 0; plane < 4 && !crossed && !none; ++plane) {
      const int a = plane / 2;
      const float bound = plane % 2 ? hi[a] : lo[a];
      if (bound == kInf || bound == -kInf) continue;
      int in = 0;
      for (const P& p : tri) in += plane % 2 ? (a ? p.v : p.u) <= bound : (a ? p.v : p.u) >= bound;
      none = in == 0;
      crossed = in == 1 || in == 2;
    }
    if (none) continue;
    if (!crossed) {
      for (const P& p : tri) {
        bx0 = std::min(bx0, p.x);
        bx1 = std::max(bx1, p.x);
        by0 = std::min(by0, p.y);
        by1 = std::max(by1, p.y);
      }
      continue;
    }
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

}  // namespace

Reach ChangedPixels(const DrawInput& d, std::vector<CoverPoint>& pts, PixelBox& box) {
  return Reaches(d, pts, box, false);
}

// Every factor of the stage's alpha but the texture's is 1, and the pixel's centre samples only
// texels of the level's solid rectangle, with the filter's reach. Only triangles whose texture
// coordinates follow the picture's axes by one affine map over the whole draw (one w at every
// vertex) are looked at.
namespace {
bool FindSolidPixels(const DrawInput& d, std::vector<CoverPoint>& pts, PixelBox& box, PixelBox& outer, bool made) {
  const PrimitiveType type = d.type;
  const uint32_t count = d.count, stride = d.stride;
  if (!(d.Fvf() & FVF_TEXCOUNT_MASK) || !d.textures[0] || d.Tss(0)[TSS_COLOROP] == TOP_DISABLE) return false;
  if (type != PT_TRIANGLELIST && type != PT_TRIANGLESTRIP && type != PT_TRIANGLEFAN) return false;
  if (count < 3 || count > 1024) return false;
  const StageStates& s = d.Tss(0);
  const CoverTexture& lv = *d.textures[0];
  if (!lv.inGl || lv.solid.x0 > lv.solid.x1 || s[TSS_TEXCOORDINDEX] != 0 || s[TSS_TEXTURETRANSFORMFLAGS] != 0)
    return false;
  if (lv.mips && s[TSS_MIPFILTER] != TEXF_NONE) return false;
  if (!FragmentAlphaOne(d, true)) return false;

  if (!made) {
    pts.resize(count);
    const bool rhw = d.Rhw();
    const uint32_t texOff = d.TexCoordOffset();
    const Matrix m = WorldViewProjection(d);
    for (uint32_t i = 0; i < count; ++i)
      if (!PicturePoint(rhw, m, d.vertices + static_cast<size_t>(i) * stride, texOff, d.width, d.height, pts[i]))
        return false;
  }
  for (const CoverPoint& p : pts)
    if (std::fabs(p.w - pts[0].w) > 1e-5f * std::fabs(pts[0].w)) return false;

  // u = au * x + cu and v = av * y + cv, from the first triangle that spans both axes.
  double au = 0, cu = 0, av = 0, cv = 0;
  bool fitted = false;
  for (uint32_t k = 0; k + 2 < count && !fitted; ++k) {
    const CoverPoint &A = pts[k], &B = pts[k + 1], &C = pts[k + 2];
    const double det = (double(B.x) - A.x) * (double(C.y) - A.y) - (double(C.x) - A.x) * (double(B.y) - A.y);
    if (std::fabs(det) < 1e-3) continue;
    auto solve = [&](double fa, double fb, double fc, double& gx, double& gy) {
      gx = ((fb - fa) * (double(C.y) - A.y) - (fc - fa) * (double(B.y) - A.y)) / det;
      gy = ((fc - fa) * (double(B.x) - A.x) - (fb - fa) * (double(C.x) - A.x)) / det;
    };
    double uy = 0, vx = 0;
    solve(A.u, B.u, C.u, au, uy);
    solve(A.v, B.v, C.v, vx, av);
    const double W = d.width, H = d.height;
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
  const uint32_t size[2] = {lv.width, lv.height}, solid0[2] = {lv.solid.x0, lv.solid.y0},
                 solid1[2] = {lv.solid.x1, lv.solid.y1}, address[2] = {s[TSS_ADDRESSU], s[TSS_ADDRESSV]};
  const double pictureSize[2] = {double(d.width), double(d.height)};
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
           std::min(static_cast<int>(d.width) - 1, static_cast<int>(std::floor(x1)) + 1),
           std::min(static_cast<int>(d.height) - 1, static_cast<int>(std::floor(y1)) + 1)};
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
  return !outer.Empty();
}
}  // namespace

SolidFound SolidPixels(const DrawInput& d, std::vector<CoverPoint>& pts, bool made) {
  SolidFound found;
  found.found = FindSolidPixels(d, pts, found.box, found.outer, made);
  return found;
}

void SplitAtSolidPixels(const SolidFound& found, const PixelBox& reach, std::vector<Piece>& pieces) {
  pieces.clear();
  if (!found.found) return;
  const PixelBox outer = found.outer.Intersect(reach);
  const PixelBox solid = found.box.Intersect(outer);
  if (solid.Empty()) return;
  const std::array<PixelBox, 4> rest = outer.Around(solid);  // the rest of the reach
  int extra = 0;
  for (const PixelBox& b : rest) extra += !b.Empty();
  const int64_t area = solid.Area();
  if (area < 1024 || area < kExtraDrawPixels * extra) return;
  pieces.push_back({solid, false});
  for (const PixelBox& b : rest)
    if (!b.Empty()) pieces.push_back({b, true});
}

namespace {

// Each gate with what lets every fragment of alpha 1 through and take its colour whole. The
// fragments' alpha is SolidPixels' to find.
bool GatePasses(WriteGate gate, const DrawInput& d) {
  const RenderStates& rs = d.Rs();
  switch (gate) {
    case WriteGate::kNone: return true;
    case WriteGate::kStencil: return rs[RS_STENCILENABLE] == FALSE_;
    case WriteGate::kDepth: return rs[RS_ZENABLE] == FALSE_ || rs[RS_ZFUNC] == CMP_ALWAYS;
    case WriteGate::kClipPlanes: return rs[RS_CLIPPLANEENABLE] == 0;
    case WriteGate::kAlphaTest: return PassesAlphaOne(rs);
    case WriteGate::kColorMask: return (rs[RS_COLORWRITEENABLE] & 0xF) == 0xF;
    case WriteGate::kFill: return rs[RS_FILLMODE] == FILL_SOLID;
    case WriteGate::kCull: return rs[RS_CULLMODE] == CULL_NONE;
    case WriteGate::kBlend: {
      // Blending off, replacing, or source alpha over its inverse.
      if (!rs[RS_ALPHABLENDENABLE]) return true;
      const bool replace = rs[RS_SRCBLEND] == BLEND_ONE && rs[RS_DESTBLEND] == BLEND_ZERO;
      const bool over = rs[RS_SRCBLEND] == BLEND_SRCALPHA && rs[RS_DESTBLEND] == BLEND_INVSRCALPHA;
      return BlendAdds(rs, d.blendEquation) && (replace || over);
    }
    case WriteGate::kStages:
      // The first stage's result is the fragment's, and no later stage samples.
      return d.Tss(0)[TSS_RESULTARG] == TA_CURRENT && !(d.Tss(1)[TSS_COLOROP] != TOP_DISABLE && d.textures[1]);
  }
  return false;
}

// The gates the tables name, each once, and the states they do not name.
struct Classified {
  bool gates[kWriteGates] = {};
  bool renderState[kRenderStateCount] = {};
  bool stageState[kStageStateCount] = {};
};
constexpr Classified kClassified = [] {
  Classified c;
  for (const StateClass& s : kRenderStates) {
    c.gates[static_cast<int>(s.gate)] = true;
    c.renderState[s.state] = true;
  }
  for (const StateClass& s : kStageStates) {
    c.gates[static_cast<int>(s.gate)] = true;
    c.stageState[s.state] = true;
  }
  return c;
}();

bool StatesLetEveryFragmentThrough(const DrawInput& d) {
  for (int g = 0; g < kWriteGates; ++g)
    if (kClassified.gates[g] && !GatePasses(static_cast<WriteGate>(g), d)) return false;
  const DeviceState& st = *d.state;
  for (uint32_t i = 0; i < kRenderStateCount; ++i)
    if (!kClassified.renderState[i] && st.rs[i] != 0) return false;
  for (const StageStates& stage : st.tss)
    for (uint32_t i = 0; i < kStageStateCount; ++i)
      if (!kClassified.stageState[i] && stage[i] != 0) return false;
  return true;
}

}  // namespace

PixelBox OpaqueQuadPixels(const DrawInput& d, const std::vector<CoverPoint>& pts, const SolidFound& solid) {
  if (!StatesLetEveryFragmentThrough(d)) return {};
  const bool list = d.type == PT_TRIANGLELIST && d.count == 6;
  if (!list && !((d.type == PT_TRIANGLESTRIP || d.type == PT_TRIANGLEFAN) && d.count == 4)) return {};
  if (!solid.found) return {};
  float x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
  for (uint32_t i = 0; i < d.count; ++i) {
    x0 = std::min(x0, pts[i].x), x1 = std::max(x1, pts[i].x);
    y0 = std::min(y0, pts[i].y), y1 = std::max(y1, pts[i].y);
  }
  // Every vertex a corner; the two triangles three corners each, left without different opposite
  // corners, so that they meet along a diagonal and cover the quad.
  auto corner = [&](uint32_t i) {
    const CoverPoint& p = pts[i];
    const bool left = p.x == x0, right = p.x == x1, top = p.y == y0, bottom = p.y == y1;
    if (!(left || right) || !(top || bottom)) return -1;
    return int(right) + 2 * int(bottom);
  };
  int corners[2][3];
  for (int t = 0; t < 2; ++t)
    for (int k = 0; k < 3; ++k) {
      // Lists: 0 1 2, 3 4 5; strips: 0 1 2, 1 2 3; fans: 0 1 2, 0 2 3.
      uint32_t i = list ? static_cast<uint32_t>(3 * t + k) : static_cast<uint32_t>(k + t);
      if (d.type == PT_TRIANGLEFAN && t == 1) i = k == 0 ? 0 : static_cast<uint32_t>(k + 1);
      corners[t][k] = corner(i);
      if (corners[t][k] < 0) return {};
    }
  int missing[2];
  for (int t = 0; t < 2; ++t) {
    const int* c = corners[t];
    if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) return {};
    missing[t] = 6 - c[0] - c[1] - c[2];
  }
  if ((missing[0] ^ missing[1]) != 3) return {};
  // Pixel centres strictly inside, a 64th of a pixel in for the rasterizer's rounding.
  const PixelBox inside{static_cast<int>(std::floor(x0 + 1.0f / 64)) + 1, static_cast<int>(std::floor(y0 + 1.0f / 64)) + 1,
                        static_cast<int>(std::ceil(x1 - 1.0f / 64)) - 1, static_cast<int>(std::ceil(y1 - 1.0f / 64)) - 1};
  return solid.box.Intersect(inside);
}

PixelBox DrawBox(const DrawInput& d, std::vector<CoverPoint>& pts, DrawReach& known) {
  known = {};
  const PixelBox all{0, 0, static_cast<int>(d.width) - 1, static_cast<int>(d.height) - 1};
  const bool rhw = d.Rhw();
  const Matrix m = WorldViewProjection(d);
  // The points as coverage reads them, texture coordinates and all, so that it need not make them again.
  const uint32_t texOff = (d.Fvf() & FVF_TEXCOUNT_MASK) ? d.TexCoordOffset() : 0;
  pts.resize(d.count);
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (uint32_t i = 0; i < d.count; ++i) {
    CoverPoint& p = pts[i];
    if (!PicturePoint(rhw, m, d.vertices + static_cast<size_t>(i) * d.stride, texOff, d.width, d.height, p))
      return all;
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  int margin = 1;
  const RenderStates& rs = d.Rs();
  const bool points = d.type == PT_POINTLIST || rs[RS_FILLMODE] == FILL_POINT;
  if (points || d.type == PT_LINELIST || d.type == PT_LINESTRIP || rs[RS_FILLMODE] == FILL_WIREFRAME) margin = 2;
  if (points) {
    float size = 1;
    std::memcpy(&size, &rs[RS_POINTSIZE], 4);
    if (!(size >= 0 && size < 4096)) return all;
    margin += static_cast<int>(std::ceil(size / 2));
  }
  PixelBox box{std::max(all.x0, static_cast<int>(std::ceil(x0)) - margin),
                std::max(all.y0, static_cast<int>(std::ceil(y0)) - margin),
                std::min(all.x1, static_cast<int>(std::floor(x1)) + margin),
                std::min(all.y1, static_cast<int>(std::floor(y1)) + margin)};
  if (box.Empty()) return {};
  PixelBox reach;
  const Reach r = Reaches(d, pts, reach, true);
  known.known = true, known.reach = r, known.box = reach;
  // A texture not yet in GL shows its pixels only once it goes there.
  known.solidKnown = !(d.textures[0] && !d.textures[0]->inGl);
  if (known.solidKnown) known.solid = SolidPixels(d, pts, true);
  switch (r) {
    case Reach::kNone: return {};
    case Reach::kBox: return box.Intersect(reach);
    case Reach::kAll: break;
  }
  return box;
}

}  // namespace plat::gfx
