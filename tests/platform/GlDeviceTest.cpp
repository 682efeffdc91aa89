// Pixel read-back tests of the OpenGL back-end (run under Xvfb with Mesa).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/DeviceBase.h"
#include "platform/gfx/FrameNotes.h"
#include "platform/gfx/GlDevice.h"
#include "platform/gfx/GlTargets.h"
#include "platform/gfx/GlTextures.h"
#include "platform/gfx/Pacer.h"
#include "platform/win/Window.h"
#include "tests/platform/WindowImage.h"

using namespace plat::gfx;

namespace {

constexpr int W = 64, H = 48;

struct Vtx {
  float x, y, z;
  uint32_t color;
  float u, v;
  float rhw = 1;
};

// Packs vertices in the layout of an FVF code.
std::vector<uint8_t> Pack(uint32_t fvf, const std::vector<Vtx>& vs) {
  std::vector<uint8_t> out;
  auto put = [&](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  };
  for (const Vtx& v : vs) {
    put(&v.x, 12);
    if ((fvf & FVF_POSITION_MASK) == FVF_XYZRHW) put(&v.rhw, 4);
    if (fvf & FVF_NORMAL) {
      float n[3] = {0, 0, -1};
      put(n, 12);
    }
    if (fvf & FVF_DIFFUSE) put(&v.color, 4);
    if (fvf & FVF_TEX1) {
      put(&v.u, 4);
      put(&v.v, 4);
    }
  }
  return out;
}

// A quad over the pixels [x0, x1) x [y0, y1) by the pixel-corner convention, as a strip
// (top-left, top-right, bottom-left, bottom-right). Screen space, or world space under identity
// transforms when ndc is set.
std::vector<Vtx> Quad(float x0, float y0, float x1, float y1, bool ndc, uint32_t c = 0xFFFFFFFFu, float u0 = 0,
                      float v0 = 0, float u1 = 1, float v1 = 1) {
  auto X = [&](float px) { return ndc ? 2 * (px - 0.5f) / W - 1 : px - 0.5f; };
  auto Y = [&](float py) { return ndc ? 1 - 2 * (py - 0.5f) / H : py - 0.5f; };
  return {{X(x0), Y(y0), 0.5f, c, u0, v0},
          {X(x1), Y(y0), 0.5f, c, u1, v0},
          {X(x0), Y(y1), 0.5f, c, u0, v1},
          {X(x1), Y(y1), 0.5f, c, u1, v1}};
}

class GlDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::InitVideo());
    ASSERT_TRUE(win.Create("gl", plat::WindowStyle::Windowed, 0, 0, 2 * W, H, [](const plat::Msg&) { return intptr_t(0); }));
    obj = CreateObject();
    ASSERT_NE(obj, nullptr);
    PresentParams pp;
    pp.BackBufferWidth = W;
    pp.BackBufferHeight = H;
    pp.BackBufferFormat = FMT_A8R8G8B8;
    pp.Windowed = true;
    ASSERT_EQ(obj->CreateDevice(win.SdlWindow(), pp, dev), OK);
    // The states every drawable starts from.
    dev->SetRenderState(RS_LIGHTING, FALSE_);
    dev->SetRenderState(RS_CULLMODE, CULL_NONE);
    dev->SetRenderState(RS_SHADEMODE, SHADE_FLAT);
    dev->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    dev->SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
    dev->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    dev->SetTextureStageState(0, TSS_ALPHAARG1, TA_DIFFUSE);
  }
  void TearDown() override {
    SafeRelease(vb);
    SafeRelease(dev);
    SafeRelease(obj);
    win.Destroy();
  }

  void Draw(uint32_t fvf, const std::vector<Vtx>& vs, PrimitiveType pt = PT_TRIANGLESTRIP) {
    std::vector<uint8_t> bytes = Pack(fvf, vs);
    SafeRelease(vb);
    ASSERT_EQ(dev->CreateVertexBuffer(static_cast<uint32_t>(bytes.size()), USAGE_WRITEONLY, fvf, POOL_MANAGED, vb), OK);
    uint8_t* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, p), OK);
    std::memcpy(p, bytes.data(), bytes.size());
    vb->Unlock();
    uint32_t stride = static_cast<uint32_t>(bytes.size() / vs.size());
    ASSERT_EQ(dev->SetStreamSource(0, vb, stride), OK);
    ASSERT_EQ(dev->SetVertexShader(fvf), OK);
    uint32_t n = static_cast<uint32_t>(vs.size());
    uint32_t prims = n;
    if (pt == PT_TRIANGLESTRIP || pt == PT_TRIANGLEFAN) prims = n - 2;
    if (pt == PT_TRIANGLELIST) prims = n / 3;
    if (pt == PT_LINELIST) prims = n / 2;
    ASSERT_EQ(dev->BeginScene(), OK);
    ASSERT_EQ(dev->DrawPrimitive(pt, 0, prims), OK);
    ASSERT_EQ(dev->EndScene(), OK);
  }

  std::vector<uint32_t> Read() {
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    EXPECT_EQ(dev->ReadBackBuffer(px, w, h), OK);
    EXPECT_EQ(w, static_cast<uint32_t>(W));
    EXPECT_EQ(h, static_cast<uint32_t>(H));
    return px;
  }

  // The pixels that differ from the background, as a bounding box and a count.
  struct Box {
    int x0 = W, y0 = H, x1 = -1, y1 = -1, count = 0;
  };
  Box Covered(const std::vector<uint32_t>& px, uint32_t background) {
    Box b;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (px[y * W + x] != background) {
          b.x0 = std::min(b.x0, x);
          b.y0 = std::min(b.y0, y);
          b.x1 = std::max(b.x1, x);
          b.y1 = std::max(b.y1, y);
          ++b.count;
        }
    return b;
  }

  Texture* MakeTexture(uint32_t w, uint32_t h, Format f, const std::vector<uint32_t>& texels) {
    Texture* t = nullptr;
    EXPECT_EQ(dev->CreateTexture(w, h, 0, 0, f, POOL_MANAGED, t), OK);
    LockedRect lr;
    EXPECT_EQ(t->LockRect(0, lr), OK);
    int bpp = FormatPixelBytes(f);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        uint8_t* p = static_cast<uint8_t*>(lr.Bits) + y * lr.Pitch + x * bpp;
        uint32_t v = texels[y * w + x];
        std::memcpy(p, &v, bpp);
      }
    t->UnlockRect(0);
    return t;
  }

  void UseTexture(Texture* t, uint32_t colorOp = TOP_SELECTARG1, uint32_t alphaOp = TOP_SELECTARG1) {
    dev->SetTexture(0, t);
    dev->SetTextureStageState(0, TSS_COLOROP, colorOp);
    dev->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    dev->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    dev->SetTextureStageState(0, TSS_ALPHAOP, alphaOp);
    dev->SetTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
    dev->SetTextureStageState(0, TSS_ALPHAARG2, TA_DIFFUSE);
  }

  plat::Window win;
  Object* obj = nullptr;
  Device* dev = nullptr;
  VertexBuffer* vb = nullptr;
};

TEST_F(GlDeviceTest, QuadsByThePixelCornerConventionCoverExactlyTheirPixels) {
  struct Case {
    const char* what;
    uint32_t fvf;
    float x0, y0, x1, y1;
  } cases[] = {
      {"world, diffuse", 0x042, 10, 5, 20, 9},
      {"world, normal and diffuse", 0x052, 0, 0, 1, 1},
      {"world, diffuse, texture", 0x142, 63, 47, 64, 48},
      {"world, texture", 0x102, 30, 20, 33, 40},
      {"screen, texture", 0x104, 7, 3, 57, 4},
  };
  for (const Case& c : cases) {
    dev->Clear(CLEAR_TARGET, 0xFF000000u, 0, 0);
    Draw(c.fvf, Quad(c.x0, c.y0, c.x1, c.y1, (c.fvf & FVF_XYZRHW) == 0, 0xFFFFFFFFu));
    Box b = Covered(Read(), 0xFF000000u);
    EXPECT_EQ(b.x0, c.x0) << c.what;
    EXPECT_EQ(b.y0, c.y0) << c.what;
    EXPECT_EQ(b.x1, c.x1 - 1) << c.what;
    EXPECT_EQ(b.y1, c.y1 - 1) << c.what;
    EXPECT_EQ(b.count, (c.x1 - c.x0) * (c.y1 - c.y0)) << c.what;
  }
  // A quad shifted by half a pixel moves by one pixel on the rounding rule, never smears.
  dev->Clear(CLEAR_TARGET, 0xFF000000u, 0, 0);
  Draw(0x042, Quad(10.5f, 5, 20.5f, 9, true));
  Box b = Covered(Read(), 0xFF000000u);
  EXPECT_EQ(b.count, 40);
}

TEST_F(GlDeviceTest, VertexColoursAreBgraAndFlatShadingTakesTheFirstVertex) {
  dev->Clear(CLEAR_TARGET, 0xFF000000u, 0, 0);
  std::vector<Vtx> q = Quad(0, 0, 32, 32, true);
  q[0].color = 0x80102030u;  // first vertex of the first triangle
  q[1].color = 0xFF405060u;  // first vertex of the second triangle
  q[2].color = 0xFF0000FFu;
  q[3].color = 0xFF00FF00u;
  Draw(0x042, q);
  std::vector<uint32_t> px = Read();
  EXPECT_EQ(px[2 * W + 2], 0x80102030u);    // upper-left triangle
  EXPECT_EQ(px[29 * W + 29], 0xFF405060u);  // lower-right triangle

  dev->SetRenderState(RS_SHADEMODE, SHADE_GOURAUD);
  dev->Clear(CLEAR_TARGET, 0xFF000000u, 0, 0);
  for (Vtx& v : q) v.color = 0xFF000000u;
  q[1].color = q[3].color = 0xFFFF0000u;  // red grows to the right
  Draw(0x042, q);
  px = Read();
  uint32_t left = (px[16 * W + 1] >> 16) & 0xFF, mid = (px[16 * W + 16] >> 16) & 0xFF,
           right = (px[16 * W + 30] >> 16) & 0xFF;
  EXPECT_LT(left, 16u);
  EXPECT_NEAR(static_cast<int>(mid), 131, 6);
  EXPECT_GT(right, 235u);
}

TEST_F(GlDeviceTest, TexelsMapOneToOneAndSixteenBitFormatsKeepTheirValues) {
  // Even with linear filtering a 1:1 quad shows each texel unmixed.
  std::vector<uint32_t> texels;
  for (uint32_t i = 0; i < 16; ++i) texels.push_back(0xFF000000u | (i * 16) << 16 | (255 - i * 16) << 8 | i);
  Texture* t = MakeTexture(4, 4, FMT_A8R8G8B8, texels);
  UseTexture(t);
  dev->SetTextureStageState(0, TSS_MINFILTER, TEXF_LINEAR);
  dev->SetTextureStageState(0, TSS_MAGFILTER, TEXF_LINEAR);
  dev->SetTextureStageState(0, TSS_MIPFILTER, TEXF_LINEAR);  // only level 0 filled: stays complete
  dev->Clear(CLEAR_TARGET, 0xFF000000u, 0, 0);
  Draw(0x142, Quad(10, 8, 14, 12, true));
  std::vector<uint32_t> px = Read();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(px[(8 + y) * W + 10 + x], texels[y * 4 + x]) << x << "," << y;
  // The same through screen-space vertices.
  dev->Clear(CLEAR_TARGET, 0xFF000000u, 0, 0);
  Draw(0x104, Quad(40, 30, 44, 34, false));
  px = Read();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(px[(30 + y) * W + 40 + x], texels[y * 4 + x]) << x << "," << y;
  t->Release();

  struct Case {
    Format f;
    uint32_t texel, expect;
  } cases[] = {
      {FMT_A4R4G4B4, 0x1234u, 0x11223344u},  {FMT_A4R4G4B4, 0xF0A5u, 0xFF00AA55u},
      {FMT_A1R5G5B5, 0x7C1Fu, 0x00FF00FFu},  {FMT_A1R5G5B5, 0xC210u, 0xFF848484u},
      {FMT_R5G6B5, 0x8410u, 0xFF848284u},    {FMT_R5G6B5, 0x07E0u, 0xFF00FF00u},
      {FMT_X8R8G8B8, 0x00336699u, 0xFF336699u},
  };
  for (const Case& c : cases) {
    Texture* t16 = MakeTexture(2, 2, c.f, std::vector<uint32_t>(4, c.texel));
    UseTexture(t16);
    dev->Clear(CLEAR_TARGET, 0xFF000000u, 0, 0);
    Draw(0x142, Quad(0, 0, 2, 2, true));
    uint32_t got = Read()[W + 1];
    for (int s = 0; s < 32; s += 8)
      EXPECT_NEAR(static_cast<int>((got >> s) & 0xFF), static_cast<int>((c.expect >> s) & 0xFF), 1)
          << c.f << std::hex << " texel " << c.texel << " got " << got;
    t16->Release();
  }
}

TEST_F(GlDeviceTest, AlphaAndAdditiveBlending) {
  struct Case {
    uint32_t src, dst, srcBlend, destBlend, expect;
  } cases[] = {
      {0x80FF0000u, 0xFF0000FFu, BLEND_SRCALPHA, BLEND_INVSRCALPHA, 0x80800080u},
      {0x00FFFFFFu, 0xFF204060u, BLEND_SRCALPHA, BLEND_INVSRCALPHA, 0x00204060u},
      {0x80406080u, 0xFF204060u, BLEND_SRCALPHA, BLEND_ONE, 0x804070A0u},
      {0xFFC0C0C0u, 0xFF808080u, BLEND_SRCALPHA, BLEND_ONE, 0xFFFFFFFFu},  // saturates
  };
  dev->SetRenderState(RS_ALPHABLENDENABLE, TRUE_);
  for (const Case& c : cases) {
    dev->SetRenderState(RS_SRCBLEND, c.srcBlend);
    dev->SetRenderState(RS_DESTBLEND, c.destBlend);
    dev->Clear(CLEAR_TARGET, c.dst, 0, 0);
    Draw(0x042, Quad(0, 0, 4, 4, true, c.src));
    uint32_t got = Read()[W + 1];
    // Colour channels only: the target's alpha follows the same factors.
    for (int s = 0; s < 24; s += 8)
      EXPECT_NEAR(static_cast<int>((got >> s) & 0xFF), static_cast<int>((c.expect >> s) & 0xFF), 1)
          << std::hex << c.src << " over " << c.dst << " got " << got;
  }
}

// Blending source alpha over its inverse, or an alpha test, is left off where every fragment's
// alpha is 1; the pixels are those of the same draws with a texture that keeps them on.
TEST_F(GlDeviceTest, DrawsWhoseAlphaIsOneEverywhereGiveTheBlendedPixels) {
  std::vector<uint32_t> texels(16 * 16);
  for (uint32_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | ((i * 0x0B1D3Fu + 0x51u) & 0xFFFFFFu);
  std::vector<uint32_t> translucent = texels;
  translucent[12 * 16 + 12] = 0x40FFFFFFu;  // a texel no draw below reaches, even through a wrap
  Texture* opaque = MakeTexture(16, 16, FMT_A8R8G8B8, texels);
  Texture* general = MakeTexture(16, 16, FMT_A8R8G8B8, translucent);
  struct Case {
    const char* name;
    uint32_t alphaOp, alphaArg1, vertexColor;
    bool blend, test;
    uint32_t alphaFunc, alphaRef, filter;
    float size;  // pixels the quad's 8 x 8 texels cover on a side
  } cases[] = {
      {"texture alpha, texel to pixel", TOP_SELECTARG1, TA_TEXTURE, 0xFF80C0E0u, true, false, CMP_ALWAYS, 0, TEXF_POINT, 8},
      {"texture by vertex alpha, linear", TOP_MODULATE, TA_TEXTURE, 0xFFFFFFFFu, true, false, CMP_ALWAYS, 0, TEXF_LINEAR, 20},
      {"texture factor", TOP_SELECTARG1, TA_TFACTOR, 0xFF808080u, true, false, CMP_ALWAYS, 0, TEXF_LINEAR, 13},
      {"blend and a test alpha 1 passes", TOP_SELECTARG1, TA_TEXTURE, 0xFFFFFFFFu, true, true, CMP_GREATER, 0x80, TEXF_POINT, 8},
      {"a test alone", TOP_MODULATE, TA_TEXTURE, 0xFFFFFFFFu, false, true, CMP_GREATEREQUAL, 0xFF, TEXF_POINT, 16},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> pictures[2];
    for (int pass = 0; pass < 2; ++pass) {
      // A translucent layer first, so that what lies below varies.
      dev->SetTexture(0, nullptr);
      dev->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
      dev->SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
      dev->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
      dev->SetTextureStageState(0, TSS_ALPHAARG1, TA_DIFFUSE);
      dev->SetRenderState(RS_ALPHABLENDENABLE, TRUE_);
      dev->SetRenderState(RS_ALPHATESTENABLE, FALSE_);
      dev->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
      dev->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
      dev->Clear(CLEAR_TARGET, 0xFF204060u, 0, 0);
      Draw(0x042, Quad(4, 4, 40, 30, true, 0x80C08040u));
      UseTexture(pass ? general : opaque, TOP_MODULATE, c.alphaOp);
      dev->SetTextureStageState(0, TSS_ALPHAARG1, c.alphaArg1);
      dev->SetTextureStageState(0, TSS_MINFILTER, c.filter);
      dev->SetTextureStageState(0, TSS_MAGFILTER, c.filter);
      dev->SetRenderState(RS_TEXTUREFACTOR, 0xFF336699u);
      dev->SetRenderState(RS_ALPHABLENDENABLE, c.blend ? TRUE_ : FALSE_);
      dev->SetRenderState(RS_ALPHATESTENABLE, c.test ? TRUE_ : FALSE_);
      dev->SetRenderState(RS_ALPHAFUNC, c.alphaFunc);
      dev->SetRenderState(RS_ALPHAREF, c.alphaRef);
      Draw(0x142, Quad(10, 7, 10 + c.size, 7 + c.size, true, c.vertexColor, 0, 0, 0.5f, 0.5f));
      pictures[pass] = Read();
    }
    int differing = 0;
    for (size_t i = 0; i < pictures[0].size(); ++i) differing += pictures[0][i] != pictures[1][i];
    EXPECT_EQ(differing, 0) << c.name;
    EXPECT_NE(pictures[0][(8 + 3) * W + 12], pictures[0][2 * W + 2]) << c.name << ": the quad was drawn";
  }
  opaque->Release();
  general->Release();
}

TEST_F(GlDeviceTest, AddressModesAreStageStateForWhicheverTextureIsBound) {
  const uint32_t A = 0xFFFF0000u, B = 0xFF0000FFu;
  Texture* t1 = MakeTexture(2, 1, FMT_A8R8G8B8, {A, B});
  Texture* t2 = MakeTexture(2, 1, FMT_A8R8G8B8, {A, B});
  struct Case {
    Texture* tex;
    uint32_t address;
    std::vector<uint32_t> row;
  } cases[] = {
      {t1, TADDRESS_WRAP, {A, B, A, B}},
      {t1, TADDRESS_MIRROR, {A, B, B, A}},
      {t2, TADDRESS_MIRROR, {A, B, B, A}},
      {t1, TADDRESS_WRAP, {A, B, A, B}},  // t1 takes the stage's mode again
      {t2, TADDRESS_CLAMP, {A, B, B, B}},
  };
  for (const Case& c : cases) {
    UseTexture(c.tex);
    dev->SetTextureStageState(0, TSS_ADDRESSU, c.address);
    dev->Clear(CLEAR_TARGET, 0xFF000000u, 0, 0);
    Draw(0x142, Quad(0, 0, 4, 1, true, 0xFFFFFFFFu, 0, 0, 2, 1));
    std::vector<uint32_t> px = Read();
    EXPECT_EQ(std::vector<uint32_t>(px.begin(), px.begin() + 4), c.row) << c.address;
  }
  t1->Release();
  t2->Release();
}

TEST_F(GlDeviceTest, StateBlocksAndStateLeftByTheLastDraw) {
  uint32_t blend = 0, additive = 0;
  dev->BeginStateBlock();
  dev->SetRenderState(RS_ALPHABLENDENABLE, TRUE_);
  dev->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
  dev->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
  dev->EndStateBlock(blend);
  dev->BeginStateBlock();
  dev->SetRenderState(RS_DESTBLEND, BLEND_ONE);
  dev->EndStateBlock(additive);

  struct Step {
    uint32_t block;  // 0: none applied before this draw
    uint32_t expect;
  } steps[] = {
      {0, 0x40},         // recording changed nothing: no blending yet
      {blend, 0x60},     // half over the grey background
      {additive, 0xA0},  // only the destination factor changes
      {0, 0xA0},         // nothing applied: the last draw's state holds
      {blend, 0x60},
  };
  for (const Step& s : steps) {
    if (s.block) {
      ASSERT_EQ(dev->ApplyStateBlock(s.block), OK);
    }
    dev->Clear(CLEAR_TARGET, 0xFF808080u, 0, 0);
    Draw(0x042, Quad(0, 0, 2, 2, true, 0x80404040u));
    uint32_t got = Read()[0] & 0x00FFFFFFu;
    EXPECT_NEAR(static_cast<int>(got & 0xFF), static_cast<int>(s.expect & 0xFF), 1) << std::hex << got;
  }
}

TEST_F(GlDeviceTest, TexturesSurviveResetAndANearPlaneOfZeroDraws) {
  Texture* t = MakeTexture(2, 2, FMT_A8R8G8B8, {0xFF112233u, 0xFF445566u, 0xFF778899u, 0xFFAABBCCu});
  PresentParams pp;
  pp.BackBufferWidth = W;
  pp.BackBufferHeight = H;
  pp.BackBufferFormat = FMT_A8R8G8B8;
  ASSERT_EQ(dev->Reset(pp), OK);
  dev->SetRenderState(RS_LIGHTING, FALSE_);
  UseTexture(t);
  dev->Clear(CLEAR_TARGET, 0xFF000000u, 0, 0);
  Draw(0x142, Quad(4, 4, 6, 6, true));
  std::vector<uint32_t> px = Read();
  EXPECT_EQ(px[4 * W + 4], 0xFF112233u);
  EXPECT_EQ(px[5 * W + 5], 0xFFAABBCCu);

  // A left-handed perspective with near plane 0 puts every point on the far plane: still drawn.
  Matrix proj;
  proj.m[0][0] = 1;
  proj.m[1][1] = 1;
  proj.m[2][2] = 1;  // zf / (zf - zn) with zn = 0
  proj.m[2][3] = 1;
  proj.m[3][2] = 0;  // -zn * zf / (zf - zn)
  Matrix view = IdentityMatrix();
  view.m[3][2] = 1;  // the camera one unit in front of the plane z = 0
  dev->SetTransform(TS_PROJECTION, proj);
  dev->SetTransform(TS_VIEW, view);
  dev->SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
  dev->SetTextureStageState(0, TSS_ALPHAARG1, TA_DIFFUSE);
  dev->Clear(CLEAR_TARGET, 0xFF000000u, 0, 0);
  std::vector<Vtx> plane = Quad(8, 8, 16, 16, true, 0xFF00FF00u);
  for (Vtx& v : plane) v.z = 0;  // on the world plane
  Draw(0x042, plane);
  Box b = Covered(Read(), 0xFF000000u);
  EXPECT_EQ(b.count, 64);
  EXPECT_EQ(b.x0, 8);
  EXPECT_EQ(b.y0, 8);

  // Present keeps the back buffer; the window shows it letterboxed.
  EXPECT_EQ(dev->Present(), OK);
  EXPECT_EQ(Covered(Read(), 0xFF000000u).count, 64);
  t->Release();
}

TEST_F(GlDeviceTest, ManagedTexturesLiveInGlAloneAndReadBackOnLock) {
  struct Case {
    Format f;
    uint32_t texel;
  } cases[] = {{FMT_A8R8G8B8, 0x80112233u}, {FMT_A4R4G4B4, 0x1234u}, {FMT_A1R5G5B5, 0xC210u}, {FMT_R5G6B5, 0x8410u}};
  for (const Case& c : cases) {
    std::vector<uint32_t> texels(16);
    for (uint32_t i = 0; i < 16; ++i) texels[i] = c.texel + i;
    Texture* t = MakeTexture(4, 4, c.f, texels);
    auto* impl = static_cast<TextureImpl*>(t);
    // After the unlock no level keeps a copy in memory, written or not.
    for (const TextureImpl::Level& lv : impl->levels_) EXPECT_TRUE(lv.bits.empty()) << c.f;
    // A lock shows what was written; changing one texel keeps the others.
    LockedRect lr;
    ASSERT_EQ(t->LockRect(0, lr), OK);
    int bpp = FormatPixelBytes(c.f);
    for (uint32_t i = 0; i < 16; ++i) {
      uint32_t v = 0;
      std::memcpy(&v, static_cast<uint8_t*>(lr.Bits) + (i / 4) * lr.Pitch + (i % 4) * bpp, bpp);
      EXPECT_EQ(v, texels[i]) << c.f << " texel " << i;
    }
    uint32_t changed = c.f == FMT_A8R8G8B8 ? 0xFF00FF00u : 0x07E0u;
    std::memcpy(static_cast<uint8_t*>(lr.Bits) + lr.Pitch + bpp, &changed, bpp);
    ASSERT_EQ(t->UnlockRect(0), OK);
    EXPECT_TRUE(impl->levels_[0].bits.empty());
    if (c.f == FMT_A8R8G8B8) {
      UseTexture(t);
      dev->Clear(CLEAR_TARGET, 0xFF000000u, 0, 0);
      Draw(0x142, Quad(10, 8, 14, 12, true));
      std::vector<uint32_t> px = Read();
      EXPECT_EQ(px[8 * W + 10], texels[0]);
      EXPECT_EQ(px[9 * W + 11], changed);
      EXPECT_EQ(px[11 * W + 13], texels[15]);
    }
    t->Release();
  }
  // A texture drawn before anything was written shows zeros.
  Texture* blank = nullptr;
  ASSERT_EQ(dev->CreateTexture(4, 4, 0, 0, FMT_A8R8G8B8, POOL_MANAGED, blank), OK);
  UseTexture(blank);
  dev->Clear(CLEAR_TARGET, 0xFFFFFFFFu, 0, 0);
  Draw(0x142, Quad(10, 8, 14, 12, true));
  EXPECT_EQ(Read()[9 * W + 11], 0u);
  blank->Release();
}

// A 32-bit picture whose pixels fit a smaller format is held in it: the same pixels drawn (through
// a modulating stage and alpha blending) and read back on a lock, as an unpacked texture gives.
TEST_F(GlDeviceTest, ThirtyTwoBitPicturesHeldInASmallerFormatDrawAndReadBackTheSamePixels) {
  struct Case {
    const char* what;
    Format f;
    uint32_t first, step;  // texel i = first + i * step
    GLint internal;        // what GL holds
  } cases[] = {
      {"white, alpha varies", FMT_A8R8G8B8, 0x00FFFFFFu, 0x11000000u, GL_ALPHA8},
      {"grey, alpha varies", FMT_A8R8G8B8, 0x10101010u, 0x0C0B0B0Bu, GL_LUMINANCE8_ALPHA8},
      {"grey, opaque", FMT_A8R8G8B8, 0xFF000000u, 0x00111111u, GL_LUMINANCE8},
      {"grey, no alpha", FMT_X8R8G8B8, 0x12000000u, 0x01101010u, GL_LUMINANCE8},
      {"4 bits a channel", FMT_A8R8G8B8, 0x00002200u, 0x11110011u, GL_RGBA4},
      {"colours", FMT_A8R8G8B8, 0x80112233u, 0x01020304u, GL_RGBA8},
  };
  dev->SetRenderState(RS_ALPHABLENDENABLE, TRUE_);
  dev->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
  dev->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
  dev->SetTextureStageState(0, TSS_MINFILTER, TEXF_LINEAR);
  dev->SetTextureStageState(0, TSS_MAGFILTER, TEXF_LINEAR);
  // A 1:1 quad and one stretched across (filtered between texels); v runs over the top half of
  // the texture's height.
  auto drawn = [&](Texture* t, float vScale) {
    UseTexture(t, TOP_MODULATE, TOP_MODULATE);
    dev->Clear(CLEAR_TARGET, 0xFF405060u, 0, 0);
    std::vector<Vtx> q1 = Quad(0, 0, 4, 4, true, 0xE0C0A080u), q2 = Quad(8, 0, 19, 4, true, 0xE0C0A080u);
    for (Vtx& v : q1) v.v *= vScale;
    for (Vtx& v : q2) v.v *= vScale;
    Draw(0x142, q1);
    Draw(0x142, q2);
    return Read();
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> texels(16);
    for (uint32_t i = 0; i < 16; ++i) texels[i] = c.first + i * c.step;
    Texture* t = MakeTexture(4, 4, c.f, texels);
    auto* impl = static_cast<TextureImpl*>(t);
    glBindTexture(GL_TEXTURE_2D, GlOf(impl).name);
    GLint internal = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    EXPECT_EQ(internal, c.f == FMT_X8R8G8B8 && c.internal == GL_RGBA8 ? GL_RGB8 : c.internal) << c.what;
    std::vector<uint32_t> got = drawn(t, 1);
    // The reference: the same texels above four rows of a colour nothing smaller holds.
    std::vector<uint32_t> tall(32, 0xFF123456u);
    std::copy(texels.begin(), texels.end(), tall.begin());
    Texture* whole = MakeTexture(4, 8, c.f, tall);
    std::vector<uint32_t> want = drawn(whole, 0.5f);
    whole->Release();
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 20; ++x) EXPECT_EQ(got[y * W + x], want[y * W + x]) << c.what << " at " << x << "," << y;

    // A lock reads back every texel as written, alpha included.
    LockedRect lr;
    ASSERT_EQ(t->LockRect(0, lr), OK);
    for (uint32_t i = 0; i < 16; ++i) {
      uint32_t v = 0;
      std::memcpy(&v, static_cast<uint8_t*>(lr.Bits) + (i / 4) * lr.Pitch + (i % 4) * 4, 4);
      EXPECT_EQ(v, c.f == FMT_X8R8G8B8 ? texels[i] | 0xFF000000u : texels[i]) << c.what << " texel " << i;
    }
    // A colour written on a lock goes back to the full format; a lock shows it.
    const uint32_t red = 0xFFFF0000u;
    std::memcpy(static_cast<uint8_t*>(lr.Bits) + lr.Pitch + 4, &red, 4);
    ASSERT_EQ(t->UnlockRect(0), OK);
    ASSERT_EQ(t->LockRect(0, lr), OK);
    uint32_t v = 0;
    std::memcpy(&v, static_cast<uint8_t*>(lr.Bits) + lr.Pitch + 4, 4);
    EXPECT_EQ(v, red) << c.what;
    std::memcpy(&v, static_cast<uint8_t*>(lr.Bits), 4);
    EXPECT_EQ(v, c.f == FMT_X8R8G8B8 ? texels[0] | 0xFF000000u : texels[0]) << c.what;
    ASSERT_EQ(t->UnlockRect(0), OK);
    t->Release();
  }
  // A second level written to a packed texture brings the first back to the full format unchanged.
  std::vector<uint32_t> white(16);
  for (uint32_t i = 0; i < 16; ++i) white[i] = 0x00FFFFFFu + i * 0x11000000u;
  Texture* t = MakeTexture(4, 4, FMT_A8R8G8B8, white);
  LockedRect lr;
  ASSERT_EQ(t->LockRect(1, lr), OK);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      const uint32_t c = 0xFF00FF00u;
      std::memcpy(static_cast<uint8_t*>(lr.Bits) + y * lr.Pitch + x * 4, &c, 4);
    }
  ASSERT_EQ(t->UnlockRect(1), OK);
  ASSERT_EQ(t->LockRect(0, lr), OK);
  for (uint32_t i = 0; i < 16; ++i) {
    uint32_t v = 0;
    std::memcpy(&v, static_cast<uint8_t*>(lr.Bits) + (i / 4) * lr.Pitch + (i % 4) * 4, 4);
    EXPECT_EQ(v, white[i]) << "texel " << i;
  }
  ASSERT_EQ(t->UnlockRect(0), OK);
  t->Release();
}

TEST_F(GlDeviceTest, PresentsWaitForTheDisplaysRefresh) {
  if (!Pacer::Enabled()) GTEST_SKIP() << "pacing turned off";
  // Under Xvfb the swap does not wait: the device sleeps, so presents cannot come faster than
  // the display refreshes (a lower bound only: a busy machine makes them slower, never faster).
  double hz = plat::DesktopMode().RefreshRate > 0 ? plat::DesktopMode().RefreshRate : 60.0;
  const int n = 40;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) {
    dev->Clear(CLEAR_TARGET, 0xFF000000u, 0, 0);
    ASSERT_EQ(dev->Present(), OK);
  }
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_GE(s, 0.9 * (n - Pacer::kFastSwapsToPace - 2) / hz);
}

TEST_F(GlDeviceTest, ListsFansLinesAndPoints) {
  struct Case {
    PrimitiveType pt;
    std::vector<Vtx> vs;
    int count;
  } cases[] = {
      {PT_TRIANGLELIST, [] {
         auto q = Quad(0, 0, 4, 4, true);
         return std::vector<Vtx>{q[0], q[1], q[2], q[1], q[3], q[2]};
       }(), 16},
      {PT_TRIANGLEFAN, [] {
         auto q = Quad(0, 0, 4, 4, true);
         return std::vector<Vtx>{q[0], q[1], q[3], q[2]};
       }(), 16},
      {PT_POINTLIST, [] {
         auto q = Quad(3, 3, 4, 4, true);
         Vtx p = q[0];
         p.x += 1.0f / W;  // the pixel's centre
         p.y -= 1.0f / H;
         return std::vector<Vtx>{p};
       }(), 1},
      {PT_LINELIST, [] {
         auto q = Quad(2.5f, 10.5f, 10.5f, 11.5f, true);  // pixel centres (2, 10) to (10, 10)
         return std::vector<Vtx>{q[0], q[1]};
       }(), 8},
  };
  for (const Case& c : cases) {
    dev->Clear(CLEAR_TARGET, 0xFF000000u, 0, 0);
    Draw(0x042, c.vs, c.pt);
    EXPECT_EQ(Covered(Read(), 0xFF000000u).count, c.count) << c.pt;
  }
}

TEST_F(GlDeviceTest, CullingFollowsTheWindingSeenOnScreen) {
  std::vector<Vtx> cw = Quad(0, 0, 4, 4, true);  // top-left, top-right, bottom-left: clockwise
  std::vector<Vtx> ccw = {cw[1], cw[0], cw[3], cw[2]};
  struct Case {
    uint32_t mode;
    int cwCount, ccwCount;
  } cases[] = {{CULL_NONE, 16, 16}, {CULL_CCW, 16, 0}, {CULL_CW, 0, 16}};
  for (const Case& c : cases) {
    dev->SetRenderState(RS_CULLMODE, c.mode);
    dev->Clear(CLEAR_TARGET, 0xFF000000u, 0, 0);
    Draw(0x042, cw);
    EXPECT_EQ(Covered(Read(), 0xFF000000u).count, c.cwCount) << c.mode;
    dev->Clear(CLEAR_TARGET, 0xFF000000u, 0, 0);
    Draw(0x042, ccw);
    EXPECT_EQ(Covered(Read(), 0xFF000000u).count, c.ccwCount) << c.mode;
  }
}

TEST(GlObjectTest, AdapterQueriesComeFromSdl) {
  ASSERT_TRUE(plat::InitVideo());
  Object* o = CreateObject();
  ASSERT_NE(o, nullptr);
  DisplayMode desk = o->GetAdapterDisplayMode();
  EXPECT_EQ(desk.Format, FMT_X8R8G8B8);  // Xvfb's 24-bit screen
  EXPECT_GT(desk.Width, 0u);
  ASSERT_GT(o->GetAdapterModeCount(), 0u);
  EXPECT_EQ(o->CheckDeviceType(FMT_X8R8G8B8, FMT_X8R8G8B8, true), OK);
  EXPECT_EQ(o->CheckDeviceFormat(FMT_X8R8G8B8, RTYPE_TEXTURE, 0, FMT_A4R4G4B4), OK);
  AdapterIdentifier id;
  ASSERT_EQ(o->GetAdapterIdentifier(2, id), OK);
  EXPECT_FALSE(id.Description.empty());
  EXPECT_NE(id.DriverVersionHigh, 0u);
  Caps c;
  o->GetDeviceCaps(c);
  EXPECT_TRUE(c.TextureAddressCaps & PTADDRESSCAPS_MIRROR);
  Device* d = nullptr;
  PresentParams pp;
  pp.BackBufferWidth = 16;
  pp.BackBufferHeight = 16;
  EXPECT_EQ(o->CreateDevice(nullptr, pp, d), ERR_INVALIDCALL);  // no window
  o->Release();
}

}  // namespace

namespace {

// One device of an X8R8G8B8 back buffer of W x H (or bw x bh) in a window of its own size.
struct Target {
  plat::Window win;
  Object* obj = nullptr;
  Device* dev = nullptr;
  AdapterIdentifier id;
  std::vector<VertexBuffer*> vbs;
  // identify: the adapter's names are read first, as the start's adapter report does.
  Target(int winW, int winH, int bw = W, int bh = H, const GlDeviceOptions& options = {}, bool identify = false) {
    EXPECT_TRUE(plat::InitVideo());
    obj = CreateGlObject(options);
    if (identify) {
      EXPECT_EQ(obj->GetAdapterIdentifier(2, id), OK);
    }
    EXPECT_TRUE(win.Create("target", plat::WindowStyle::Windowed, 0, 0, winW, winH, [](const plat::Msg&) { return intptr_t(0); }));
    PresentParams pp;
    pp.BackBufferWidth = static_cast<uint32_t>(bw);
    pp.BackBufferHeight = static_cast<uint32_t>(bh);
    pp.BackBufferFormat = FMT_X8R8G8B8;
    pp.Windowed = true;
    EXPECT_EQ(obj->CreateDevice(win.SdlWindow(), pp, dev), OK);
  }
  ~Target() {
    for (VertexBuffer*& v : vbs) SafeRelease(v);
    SafeRelease(dev);
    SafeRelease(obj);
    win.Destroy();
  }
  void Draw(uint32_t fvf, const std::vector<Vtx>& vs, PrimitiveType pt, uint32_t prims) {
    std::vector<uint8_t> bytes = Pack(fvf, vs);
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(static_cast<uint32_t>(bytes.size()), 0, fvf, POOL_MANAGED, vb), OK);
    vbs.push_back(vb);
    uint8_t* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, p), OK);
    std::memcpy(p, bytes.data(), bytes.size());
    vb->Unlock();
    dev->SetStreamSource(0, vb, static_cast<uint32_t>(bytes.size() / vs.size()));
    dev->SetVertexShader(fvf);
    dev->DrawPrimitive(pt, 0, prims);
  }
  // Edges on pixel centres and half pixels, both windings under culling, blending, flat and
  // smooth shading, screen-space and world-space vertices, lines and points.
  void Scene() {
    dev->SetRenderState(RS_LIGHTING, FALSE_);
    dev->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    dev->SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
    dev->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    dev->SetTextureStageState(0, TSS_ALPHAARG1, TA_DIFFUSE);
    dev->Clear(CLEAR_TARGET, 0xFF102030u, 0, 0);
    dev->BeginScene();
    dev->SetRenderState(RS_CULLMODE, CULL_CCW);
    dev->SetRenderState(RS_SHADEMODE, SHADE_FLAT);
    Draw(0x042, Quad(3.5f, 2.25f, 20.5f, 9.75f, true, 0xFFFF0000u), PT_TRIANGLESTRIP, 2);
    std::vector<Vtx> ccw = Quad(30, 2, 40, 12, true, 0xFF00FF00u);
    Draw(0x042, {ccw[1], ccw[0], ccw[3], ccw[2]}, PT_TRIANGLESTRIP, 2);  // culled
    dev->SetRenderState(RS_CULLMODE, CULL_NONE);
    dev->SetRenderState(RS_SHADEMODE, SHADE_GOURAUD);
    std::vector<Vtx> tri = {{-0.9f, -0.1f, 0.5f, 0xFF0000FFu, 0, 0}, {0.37f, -0.93f, 0.5f, 0xFFFFFF00u, 0, 0},
                            {-0.2f, 0.61f, 0.5f, 0xFF00FFFFu, 0, 0}};
    Draw(0x042, tri, PT_TRIANGLELIST, 1);
    dev->SetRenderState(RS_ALPHABLENDENABLE, TRUE_);
    dev->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    dev->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    Draw(0x044, Quad(12.5f, 20, 50.5f, 41.5f, false, 0x80FFFFFFu), PT_TRIANGLESTRIP, 2);
    dev->SetRenderState(RS_ALPHABLENDENABLE, FALSE_);
    Draw(0x042, {{-0.8f, 0.9f, 0.5f, 0xFFFF00FFu, 0, 0}, {0.7f, 0.2f, 0.5f, 0xFFFF00FFu, 0, 0}}, PT_LINELIST, 1);
    Draw(0x044, {{60, 44, 0.5f, 0xFFFFFFFFu, 0, 0}, {61, 3, 0.5f, 0xFFFFFFFFu, 0, 0}}, PT_POINTLIST, 2);
    dev->EndScene();
  }
  std::vector<uint32_t> Read() {
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    EXPECT_EQ(dev->ReadBackBuffer(px, w, h), OK);
    return px;
  }
};

int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n + static_cast<int>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

}  // namespace

// A window of the back buffer's size is drawn into directly; any other size through the
// off-screen target that Present scales. Both give the same picture, and a read-back after Present
// (the window capture between frames) still holds the frame presented.
// The context the adapter's names come from, made on a 16x16 hidden window, goes on to serve the
// first device: its names are the device's, and it draws the same pictures in a window of any size
// as a context made for the window. A later device gets a context of its own.
TEST(GlObjectTest, TheNamesContextServesTheFirstDeviceAsAFreshOneWould) {
  std::vector<uint32_t> fresh;
  {
    Target t(2 * W + 7, 3 * H);
    t.Scene();
    fresh = t.Read();
  }
  ASSERT_EQ(fresh.size(), static_cast<size_t>(W * H));
  for (int winW : {W, 2 * W + 7}) {
    Target t(winW, winW == W ? H : 3 * H, W, H, {}, true);
    ASSERT_NE(t.dev, nullptr);
    EXPECT_EQ(reinterpret_cast<const char*>(glGetString(GL_RENDERER)), t.id.Description);
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    EXPECT_EQ(reinterpret_cast<const char*>(glGetString(GL_VENDOR)) + (" OpenGL " + version), t.id.Driver);
    t.Scene();
    EXPECT_EQ(Differing(t.Read(), fresh), 0) << winW;
    ASSERT_EQ(t.dev->Present(), OK);
    EXPECT_EQ(Differing(t.Read(), fresh), 0) << winW << " after Present";
    SafeRelease(t.dev);
    PresentParams pp;
    pp.BackBufferWidth = W;
    pp.BackBufferHeight = H;
    pp.BackBufferFormat = FMT_X8R8G8B8;
    pp.Windowed = true;
    ASSERT_EQ(t.obj->CreateDevice(t.win.SdlWindow(), pp, t.dev), OK);
    t.Scene();
    EXPECT_EQ(Differing(t.Read(), fresh), 0) << winW << " second device";
  }
}

TEST(GlTargetTest, TheWindowAndTheScaledTargetHoldTheSamePictureBeforeAndAfterPresent) {
  std::vector<uint32_t> scaled, direct;
  {
    Target t(2 * W + 7, 3 * H);
    t.Scene();
    scaled = t.Read();
    t.dev->Present();
    EXPECT_EQ(Differing(t.Read(), scaled), 0) << "after Present, scaled";
  }
  {
    Target t(W, H);
    t.Scene();
    direct = t.Read();
    t.dev->Present();
    EXPECT_EQ(Differing(t.Read(), direct), 0) << "after Present, direct";
    // The next frame starts from a clear and replaces the picture.
    t.dev->Clear(CLEAR_TARGET, 0xFF0000FFu, 0, 0);
    EXPECT_EQ(t.Read()[0], 0xFF0000FFu);
    t.dev->Present();
    EXPECT_EQ(t.Read()[W * H - 1], 0xFF0000FFu);
  }
  ASSERT_EQ(scaled.size(), static_cast<size_t>(W * H));
  EXPECT_EQ(Differing(scaled, direct), 0);
  EXPECT_NE(scaled[0], scaled[W * H / 2 + W / 2]);  // the scene drew something
}

// Resizing the window between frames, down to 1x1 and back, switches the target each frame and
// never loses a frame's picture; neither does a Reset.
TEST(GlTargetTest, ResizesAndResetsKeepEveryFramesPicture) {
  Target ref(W, H);
  ref.Scene();
  const std::vector<uint32_t> want = ref.Read();
  Target t(W, H);
  for (const std::pair<int, int>& size : {std::pair{1, 1}, std::pair{W, H}, std::pair{3 * W, H}, std::pair{W, H}}) {
    t.win.SetBounds({0, 0, size.first, size.second});
    for (plat::Msg m; plat::PeekMessage(m, true);) {
    }
    t.Scene();
    EXPECT_EQ(Differing(t.Read(), want), 0) << size.first << "x" << size.second;
    EXPECT_EQ(t.dev->Present(), OK);
    EXPECT_EQ(Differing(t.Read(), want), 0) << size.first << "x" << size.second << " after Present";
  }
  PresentParams pp;
  pp.BackBufferWidth = W;
  pp.BackBufferHeight = H;
  pp.BackBufferFormat = FMT_X8R8G8B8;
  pp.Windowed = true;
  ASSERT_EQ(t.dev->Reset(pp), OK);
  t.Scene();
  EXPECT_EQ(Differing(t.Read(), want), 0) << "after Reset";
}

// Frames in the window give the off-screen target's storage back; a reset to a window the picture
// does not fit then presents and reads the target's first black until a frame is drawn, and the
// next frame there has the whole picture.
TEST(GlTargetTest, TheTargetGivenBackIsMadeAgainBlackForAScaledPresentAndTheNextFrame) {
  Target ref(W, H);
  ref.Scene();
  const std::vector<uint32_t> want = ref.Read();
  Target t(W, H);
  t.Scene();
  ASSERT_EQ(t.dev->Present(), OK);
  t.Scene();
  ASSERT_EQ(t.dev->Present(), OK);
  t.win.SetBounds({0, 0, 2 * W + 7, 3 * H});
  for (plat::Msg m; plat::PeekMessage(m, true);) {
  }
  PresentParams pp;
  pp.BackBufferWidth = W;
  pp.BackBufferHeight = H;
  pp.BackBufferFormat = FMT_X8R8G8B8;
  pp.Windowed = true;
  ASSERT_EQ(t.dev->Reset(pp), OK);
  EXPECT_EQ(Differing(t.Read(), std::vector<uint32_t>(W * H, 0xFF000000u)), 0) << "after the reset";
  EXPECT_EQ(t.dev->Present(), OK);
  EXPECT_EQ(Differing(t.Read(), std::vector<uint32_t>(W * H, 0xFF000000u)), 0) << "a present with nothing drawn";
  t.Scene();
  EXPECT_EQ(Differing(t.Read(), want), 0) << "the next frame";
  EXPECT_EQ(t.dev->Present(), OK);
  EXPECT_EQ(Differing(t.Read(), want), 0) << "the next frame after Present";
}

namespace {

Texture* MakeTargetTexture(Device* dev, uint32_t w, uint32_t h, const std::vector<uint32_t>& texels) {
  Texture* t = nullptr;
  EXPECT_EQ(dev->CreateTexture(w, h, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, t), OK);
  LockedRect lr;
  EXPECT_EQ(t->LockRect(0, lr), OK);
  for (uint32_t y = 0; y < h; ++y)
    std::memcpy(static_cast<uint8_t*>(lr.Bits) + y * lr.Pitch, &texels[y * w], 4 * w);
  t->UnlockRect(0);
  return t;
}

Matrix Rotation(float radians, float dx, float dy) {
  Matrix m = IdentityMatrix();
  m.m[0][0] = std::cos(radians);
  m.m[0][1] = std::sin(radians);
  m.m[1][0] = -std::sin(radians);
  m.m[1][1] = std::cos(radians);
  m.m[3][0] = dx;
  m.m[3][1] = dy;
  return m;
}

}  // namespace

// A draw whose fragments of alpha 0 change nothing is cut to the pixels that can sample a texel of
// alpha above 0. Its pixels are those of the same draw with a texture whose corners (never
// sampled) are seen as well, which reaches every pixel, in the window and in the scaled target;
// a clear afterwards still clears the whole picture.
TEST(GlTargetTest, DrawsCutToTheirTexelsAboveAlphaZeroGiveTheSamePixels) {
  constexpr uint32_t N = 16;
  std::vector<uint32_t> sparse(N * N);
  for (uint32_t y = 0; y < N; ++y)
    for (uint32_t x = 0; x < N; ++x) {
      const uint32_t rgb = (x * 0x0B1D3Fu + y * 0x2E0517u + 0x51u) & 0xFFFFFFu;
      // Seen texels in columns 6..9 and rows 5..10, their alphas varied; elsewhere alpha 0 over colour.
      const bool seen = x >= 6 && x <= 9 && y >= 5 && y <= 10;
      sparse[y * N + x] = (seen ? (0x30u + 0x1Bu * ((x + 2 * y) % 8)) << 24 : 0u) | rgb;
    }
  std::vector<uint32_t> reaching = sparse;
  reaching[0] |= 0x80000000u;
  reaching[N * N - 1] |= 0x80000000u;
  struct Case {
    const char* name;
    bool rhw;
    float x0, y0, x1, y1;  // pixels (screen space) or the quad's corners before the world's turn
    float u0, v0, u1, v1;
    float turn;  // world rotation, radians (world-space quads)
    uint32_t filter, address, alphaOp, vertexColor;
    uint32_t srcBlend, destBlend;
    bool blend, test;
    bool changes;  // the draw changes some pixel
  } cases[] = {
      {"texel to pixel, point", true, 10, 8, 26, 24, 0.25f, 0.25f, 0.75f, 0.75f, 0, TEXF_POINT, TADDRESS_CLAMP,
       TOP_SELECTARG1, 0xFFFFFFFFu, BLEND_SRCALPHA, BLEND_INVSRCALPHA, true, false, true},
      {"scaled, linear, off pixel edges", true, 3.3f, 2.7f, 41.9f, 37.2f, 0.25f, 0.25f, 0.75f, 0.75f, 0, TEXF_LINEAR,
       TADDRESS_CLAMP, TOP_MODULATE, 0xC0FFFFFFu, BLEND_SRCALPHA, BLEND_INVSRCALPHA, true, false, true},
      {"repeating address, linear, mirrored", true, 40, 30, 12, 5, 0.25f, 0.25f, 0.75f, 0.75f, 0, TEXF_LINEAR,
       TADDRESS_WRAP, TOP_SELECTARG1, 0xFFFFFFFFu, BLEND_SRCALPHA, BLEND_INVSRCALPHA, true, false, true},
      {"added onto the target", true, 6, 4, 56, 44, 0.25f, 0.25f, 0.75f, 0.75f, 0, TEXF_LINEAR, TADDRESS_CLAMP,
       TOP_SELECTARG1, 0xFFFFFFFFu, BLEND_SRCALPHA, BLEND_ONE, true, false, true},
      {"alpha test alone", true, 6, 4, 54, 44, 0.25f, 0.25f, 0.75f, 0.75f, 0, TEXF_POINT, TADDRESS_CLAMP,
       TOP_SELECTARG1, 0xFFFFFFFFu, BLEND_ONE, BLEND_ZERO, false, true, true},
      {"turned in world space, linear", false, -0.5f, -0.6f, 0.4f, 0.5f, 0.25f, 0.25f, 0.75f, 0.75f, 0.5f,
       TEXF_LINEAR, TADDRESS_CLAMP, TOP_MODULATE, 0xFFFFFFFFu, BLEND_SRCALPHA, BLEND_INVSRCALPHA, true, false, true},
      {"half outside the picture", true, 40, -20, 90, 30, 0.25f, 0.25f, 0.75f, 0.75f, 0, TEXF_LINEAR, TADDRESS_CLAMP,
       TOP_SELECTARG1, 0xFFFFFFFFu, BLEND_SRCALPHA, BLEND_INVSRCALPHA, true, false, true},
      {"only texels of alpha 0", true, 6, 4, 56, 44, 0.2f, 0.2f, 0.3f, 0.9f, 0, TEXF_LINEAR, TADDRESS_CLAMP,
       TOP_SELECTARG1, 0xFFFFFFFFu, BLEND_SRCALPHA, BLEND_INVSRCALPHA, true, false, false},
      {"vertex alpha 0", true, 6, 4, 56, 44, 0.25f, 0.25f, 0.75f, 0.75f, 0, TEXF_LINEAR, TADDRESS_CLAMP,
       TOP_MODULATE, 0x00FFFFFFu, BLEND_SRCALPHA, BLEND_INVSRCALPHA, true, false, false},
  };
  auto scene = [&](Target& t, Texture* tex, const Case& c) {
    Device* d = t.dev;
    d->SetRenderState(RS_LIGHTING, FALSE_);
    d->SetRenderState(RS_CULLMODE, CULL_NONE);
    d->SetTexture(0, nullptr);
    d->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    d->SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
    d->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    d->SetTextureStageState(0, TSS_ALPHAARG1, TA_DIFFUSE);
    d->SetRenderState(RS_ALPHABLENDENABLE, FALSE_);
    d->SetRenderState(RS_ALPHATESTENABLE, FALSE_);
    d->SetTransform(TS_WORLD, IdentityMatrix());
    d->Clear(CLEAR_TARGET, 0xFF204060u, 0, 0);
    d->BeginScene();
    // Something below that varies, so that a pixel left out or drawn twice shows.
    t.Draw(0x042, Quad(4, 4, 40, 30, true, 0xFF80C040u), PT_TRIANGLESTRIP, 2);
    t.Draw(0x042, Quad(30, 20, 60, 46, true, 0xFFC04080u), PT_TRIANGLESTRIP, 2);
    d->SetTexture(0, tex);
    d->SetTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
    d->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    d->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    d->SetTextureStageState(0, TSS_ALPHAOP, c.alphaOp);
    d->SetTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
    d->SetTextureStageState(0, TSS_ALPHAARG2, TA_DIFFUSE);
    d->SetTextureStageState(0, TSS_MINFILTER, c.filter);
    d->SetTextureStageState(0, TSS_MAGFILTER, c.filter);
    d->SetTextureStageState(0, TSS_ADDRESSU, c.address);
    d->SetTextureStageState(0, TSS_ADDRESSV, c.address);
    d->SetRenderState(RS_ALPHABLENDENABLE, c.blend ? TRUE_ : FALSE_);
    d->SetRenderState(RS_SRCBLEND, c.srcBlend);
    d->SetRenderState(RS_DESTBLEND, c.destBlend);
    d->SetRenderState(RS_ALPHATESTENABLE, c.test ? TRUE_ : FALSE_);
    d->SetRenderState(RS_ALPHAFUNC, CMP_GREATER);
    d->SetRenderState(RS_ALPHAREF, 0);
    if (c.rhw) {
      t.Draw(0x144, Quad(c.x0, c.y0, c.x1, c.y1, false, c.vertexColor, c.u0, c.v0, c.u1, c.v1), PT_TRIANGLESTRIP, 2);
    } else {
      d->SetTransform(TS_WORLD, Rotation(c.turn, 0.1f, -0.05f));
      std::vector<Vtx> q = {{c.x0, c.y1, 0.5f, c.vertexColor, c.u0, c.v0}, {c.x1, c.y1, 0.5f, c.vertexColor, c.u1, c.v0},
                            {c.x0, c.y0, 0.5f, c.vertexColor, c.u0, c.v1}, {c.x1, c.y0, 0.5f, c.vertexColor, c.u1, c.v1}};
      // As a list, so that the cut looks at each triangle.
      t.Draw(0x142, {q[0], q[1], q[2], q[1], q[3], q[2]}, PT_TRIANGLELIST, 2);
    }
    d->EndScene();
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> first;
    for (const std::pair<int, int>& size : {std::pair{W, H}, std::pair{2 * W + 7, 3 * H}}) {
      Target t(size.first, size.second);
      Texture* cut = MakeTargetTexture(t.dev, N, N, sparse);
      Texture* whole = MakeTargetTexture(t.dev, N, N, reaching);
      std::vector<uint32_t> below;
      if (!c.changes) {
        scene(t, nullptr, Case{c.name, true, 0, 0, 0, 0, 0, 0, 0, 0, 0, TEXF_POINT, TADDRESS_CLAMP, TOP_SELECTARG1, 0,
                                BLEND_SRCALPHA, BLEND_INVSRCALPHA, true, false, false});
        below = t.Read();
      }
      scene(t, cut, c);
      const std::vector<uint32_t> got = t.Read();
      scene(t, whole, c);
      const std::vector<uint32_t> want = t.Read();
      ASSERT_EQ(got.size(), static_cast<size_t>(W * H)) << c.name;
      EXPECT_EQ(Differing(got, want), 0) << c.name << ", window " << size.first << "x" << size.second;
      if (c.changes) {
        scene(t, nullptr, Case{c.name, true, 0, 0, 0, 0, 0, 0, 0, 0, 0, TEXF_POINT, TADDRESS_CLAMP, TOP_SELECTARG1, 0,
                                BLEND_SRCALPHA, BLEND_INVSRCALPHA, true, false, false});
        EXPECT_NE(Differing(got, t.Read()), 0) << c.name << ": the draw shows";
      } else {
        EXPECT_EQ(Differing(got, below), 0) << c.name << ": nothing drawn";
      }
      if (first.empty())
        first = got;
      else
        EXPECT_EQ(Differing(got, first), 0) << c.name << ": the window and the scaled target";
      // The cut never reaches a clear.
      scene(t, cut, c);
      t.dev->Clear(CLEAR_TARGET, 0xFF0000FFu, 0, 0);
      const std::vector<uint32_t> cleared = t.Read();
      EXPECT_EQ(std::count(cleared.begin(), cleared.end(), 0xFF0000FFu), W * H) << c.name;
      cut->Release();
      whole->Release();
    }
  }
}

// A draw blending source alpha over its inverse is drawn without blending where every fragment
// samples only texels of alpha 255 (the picture of an edge tile, whose texels beyond the picture
// are 0), and blended around that. Its pixels are those of the same draw through a second stage
// that passes the colour on, which keeps blending on everywhere, in the window and in the scaled
// target.
TEST(GlTargetTest, DrawsSplitAtTheirSolidTexelsGiveTheBlendedPixels) {
  constexpr int BW = 256, BH = 192;
  constexpr uint32_t N = 128;
  // Alpha 255 in columns 0..99 and rows 0..91, a fringe of 0x80 in column 100 and row 92, 0 beyond.
  std::vector<uint32_t> tile(N * N);
  for (uint32_t y = 0; y < N; ++y)
    for (uint32_t x = 0; x < N; ++x) {
      const uint32_t rgb = (x * 0x0B1D3Fu + y * 0x2E0517u + 0x51u) & 0xFFFFFFu;
      const uint32_t a = x <= 99 && y <= 91 ? 0xFFu : x <= 100 && y <= 92 ? 0x80u : 0u;
      tile[y * N + x] = a << 24 | rgb;
    }
  auto quad = [](float x0, float y0, float x1, float y1, uint32_t c, float u0, float v0, float u1, float v1) {
    std::vector<Vtx> q = {{x0 - 0.5f, y0 - 0.5f, 0.5f, c, u0, v0},
                          {x1 - 0.5f, y0 - 0.5f, 0.5f, c, u1, v0},
                          {x0 - 0.5f, y1 - 0.5f, 0.5f, c, u0, v1},
                          {x1 - 0.5f, y1 - 0.5f, 0.5f, c, u1, v1}};
    return q;
  };
  constexpr float kPictureU = 101.0f / N, kPictureV = 93.0f / N, kSolidU = 100.0f / N, kSolidV = 92.0f / N;
  struct Case {
    const char* name;
    bool rhw;
    float x0, y0, x1, y1;  // pixels; world-space quads are placed by the world matrix
    float u0, v0, u1, v1;
    float turn;  // world rotation, radians
    uint32_t filter, address, alphaOp, vertexColor;
    bool test;  // an alpha test that alpha 1 passes as well
  } cases[] = {
      {"an edge tile's picture texel to pixel, point", true, 20, 10, 121, 103, 0, 0, kPictureU, kPictureV, 0,
       TEXF_POINT, TADDRESS_CLAMP, TOP_SELECTARG1, 0xFFFFFFFFu, false},
      {"an edge tile's picture texel to pixel, linear", true, 20, 10, 121, 103, 0, 0, kPictureU, kPictureV, 0,
       TEXF_LINEAR, TADDRESS_CLAMP, TOP_SELECTARG1, 0xFFFFFFFFu, false},
      {"only its solid texels, texel to pixel, point", true, 20, 10, 120, 102, 0, 0, kSolidU, kSolidV, 0, TEXF_POINT,
       TADDRESS_CLAMP, TOP_SELECTARG1, 0xFFFFFFFFu, false},
      {"the whole tile scaled up, linear, off pixel edges", true, 3.3f, 2.7f, 250.6f, 188.2f, 0.02f, 0.03f, 0.9f,
       0.85f, 0, TEXF_LINEAR, TADDRESS_CLAMP, TOP_MODULATE, 0xFFC0E0FFu, false},
      {"mirrored, repeating address, linear", true, 230, 4, 30, 180, 0, 0, 1, 1, 0, TEXF_LINEAR, TADDRESS_WRAP,
       TOP_SELECTARG1, 0xFFFFFFFFu, false},
      {"moved in world space", false, -0.7f, -0.8f, 0.6f, 0.9f, 0, 0, 1, 1, 0, TEXF_LINEAR, TADDRESS_CLAMP,
       TOP_MODULATE, 0xFF80C0FFu, false},
      {"turned in world space", false, -0.7f, -0.8f, 0.6f, 0.9f, 0, 0, 1, 1, 0.5f, TEXF_LINEAR, TADDRESS_CLAMP,
       TOP_MODULATE, 0xFFFFFFFFu, false},
      {"with an alpha test", true, 20, 10, 121, 103, 0, 0, kPictureU, kPictureV, 0, TEXF_POINT, TADDRESS_CLAMP,
       TOP_SELECTARG1, 0xFFFFFFFFu, true},
      {"vertex alpha below 1", true, 20, 10, 121, 103, 0, 0, kPictureU, kPictureV, 0, TEXF_POINT, TADDRESS_CLAMP,
       TOP_MODULATE, 0xFEFFFFFFu, false},
      {"half outside the picture", true, 120, -60, 320, 140, 0, 0, 1, 1, 0, TEXF_LINEAR, TADDRESS_CLAMP,
       TOP_SELECTARG1, 0xFFFFFFFFu, false},
  };
  auto scene = [&](Target& t, Texture* tex, Texture* pass, const Case* c) {
    Device* d = t.dev;
    d->SetRenderState(RS_LIGHTING, FALSE_);
    d->SetRenderState(RS_CULLMODE, CULL_NONE);
    for (uint32_t st = 0; st < 2; ++st) d->SetTexture(st, nullptr);
    d->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    d->SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
    d->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    d->SetTextureStageState(0, TSS_ALPHAARG1, TA_DIFFUSE);
    d->SetTextureStageState(1, TSS_COLOROP, TOP_DISABLE);
    d->SetTextureStageState(1, TSS_ALPHAOP, TOP_DISABLE);
    d->SetRenderState(RS_ALPHABLENDENABLE, FALSE_);
    d->SetRenderState(RS_ALPHATESTENABLE, FALSE_);
    d->SetTransform(TS_WORLD, IdentityMatrix());
    d->Clear(CLEAR_TARGET, 0xFF204060u, 0, 0);
    d->BeginScene();
    // Something below that varies, so that a pixel blended where it should not be shows.
    t.Draw(0x044, quad(0, 0, 140, 120, 0xFF80C040u, 0, 0, 0, 0), PT_TRIANGLESTRIP, 2);
    t.Draw(0x044, quad(100, 60, 256, 192, 0xFFC04080u, 0, 0, 0, 0), PT_TRIANGLESTRIP, 2);
    if (c) {
      d->SetTexture(0, tex);
      d->SetTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
      d->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
      d->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
      d->SetTextureStageState(0, TSS_ALPHAOP, c->alphaOp);
      d->SetTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
      d->SetTextureStageState(0, TSS_ALPHAARG2, TA_DIFFUSE);
      d->SetTextureStageState(0, TSS_MINFILTER, c->filter);
      d->SetTextureStageState(0, TSS_MAGFILTER, c->filter);
      d->SetTextureStageState(0, TSS_ADDRESSU, c->address);
      d->SetTextureStageState(0, TSS_ADDRESSV, c->address);
      if (pass) {
        d->SetTexture(1, pass);
        d->SetTextureStageState(1, TSS_COLOROP, TOP_SELECTARG1);
        d->SetTextureStageState(1, TSS_COLORARG1, TA_CURRENT);
        d->SetTextureStageState(1, TSS_ALPHAOP, TOP_SELECTARG1);
        d->SetTextureStageState(1, TSS_ALPHAARG1, TA_CURRENT);
      }
      d->SetRenderState(RS_ALPHABLENDENABLE, TRUE_);
      d->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
      d->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
      d->SetRenderState(RS_ALPHATESTENABLE, c->test ? TRUE_ : FALSE_);
      d->SetRenderState(RS_ALPHAFUNC, CMP_GREATER);
      d->SetRenderState(RS_ALPHAREF, 0x40);
      if (c->rhw) {
        t.Draw(0x144, quad(c->x0, c->y0, c->x1, c->y1, c->vertexColor, c->u0, c->v0, c->u1, c->v1), PT_TRIANGLESTRIP, 2);
      } else {
        d->SetTransform(TS_WORLD, Rotation(c->turn, 0.1f, -0.05f));
        std::vector<Vtx> q = {{c->x0, c->y1, 0.5f, c->vertexColor, c->u0, c->v0}, {c->x1, c->y1, 0.5f, c->vertexColor, c->u1, c->v0},
                              {c->x0, c->y0, 0.5f, c->vertexColor, c->u0, c->v1}, {c->x1, c->y0, 0.5f, c->vertexColor, c->u1, c->v1}};
        t.Draw(0x142, q, PT_TRIANGLESTRIP, 2);
      }
    }
    d->EndScene();
  };
  for (const Case& c : cases) {
    for (const std::pair<int, int>& size : {std::pair{BW, BH}, std::pair{2 * BW + 7, 3 * BH}}) {
      Target t(size.first, size.second, BW, BH);
      Texture* tex = MakeTargetTexture(t.dev, N, N, tile);
      Texture* pass = MakeTargetTexture(t.dev, 4, 4, std::vector<uint32_t>(16, 0x80FFFFFFu));
      scene(t, tex, nullptr, &c);
      const std::vector<uint32_t> got = t.Read();
      scene(t, tex, pass, &c);
      const std::vector<uint32_t> want = t.Read();
      scene(t, nullptr, nullptr, nullptr);
      const std::vector<uint32_t> below = t.Read();
      ASSERT_EQ(got.size(), static_cast<size_t>(BW * BH)) << c.name;
      EXPECT_EQ(Differing(got, want), 0) << c.name << ", window " << size.first << "x" << size.second;
      EXPECT_GT(Differing(got, below), BW * BH / 8) << c.name << ": the draw shows";
      // Each target is compared with itself only: off the pixel grid, a turned edge or a scaled
      // linear sample may round otherwise in the window, whose rows run the other way, with or
      // without the split.
      tex->Release();
      pass->Release();
    }
  }
}

// Frames are held until Present and drawn only where they differ from the last one. Frame after
// frame they show what whole frames show: a sprite that moves, a turned quad that turns every
// other frame, a texture whose pixels change under the same draw (before its draw in the frame,
// and after it), a vertex buffer written again after a draw of the frame, a read-back in the middle
// of a frame, a frame like the last; in a window of the picture's size and in a larger one.
TEST(GlTargetTest, FramesDrawnOnlyWhereTheyChangedShowWhatWholeFramesShow) {
  constexpr int kFrames = 8;
  auto frame = [](Target& t, Texture* back, Texture* sprite, VertexBuffer* shared, int k,
                  std::vector<uint32_t>* midway) {
    Device* d = t.dev;
    d->SetRenderState(RS_LIGHTING, FALSE_);
    d->SetRenderState(RS_CULLMODE, CULL_NONE);
    d->SetRenderState(RS_ALPHABLENDENABLE, FALSE_);
    d->SetTransform(TS_WORLD, IdentityMatrix());
    d->Clear(CLEAR_TARGET, 0xFF102030u, 0, 0);
    d->BeginScene();
    d->SetTexture(0, back);
    d->SetTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
    d->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    d->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    d->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    d->SetTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
    t.Draw(0x144, Quad(0, 0, W, H, false, 0xFFFFFFFFu), PT_TRIANGLESTRIP, 2);
    // The sprite's texture changes at frames 2 and 5, before it is drawn.
    if (k == 2 || k == 5) {
      LockedRect lr;
      sprite->LockRect(0, lr);
      for (int i = 0; i < 16; ++i) static_cast<uint32_t*>(lr.Bits)[i] = 0x80000000u | (0x3050F0u * (k + i));
      sprite->UnlockRect(0);
    }
    d->SetTexture(0, sprite);
    d->SetRenderState(RS_ALPHABLENDENABLE, TRUE_);
    d->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    d->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    const float x = 3.0f + 5.0f * static_cast<float>(std::min(k, 5));  // still from frame 5 on
    t.Draw(0x144, Quad(x, 30, x + 8, 38, false, 0xFFFFFFFFu), PT_TRIANGLESTRIP, 2);
    t.Draw(0x144, Quad(40, 4, 48, 12, false, 0xFFFFFFFFu), PT_TRIANGLESTRIP, 2);
    // ... and at frame 4 after it was drawn: the draw of this frame shows it as it was.
    if (k == 4) {
      LockedRect lr;
      sprite->LockRect(0, lr);
      for (int i = 0; i < 16; ++i) static_cast<uint32_t*>(lr.Bits)[i] = 0xC0FF2000u + static_cast<uint32_t>(i);
      sprite->UnlockRect(0);
    }
    if (midway && k == 5) *midway = t.Read();
    d->SetTexture(0, nullptr);
    d->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    d->SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
    d->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    d->SetTextureStageState(0, TSS_ALPHAARG1, TA_DIFFUSE);
    d->SetTransform(TS_WORLD, Rotation(0.3f * static_cast<float>(k / 2), 0.5f, 0.4f));
    std::vector<Vtx> turned = Quad(24, 20, 34, 28, true, 0xC000FF80u);
    t.Draw(0x042, turned, PT_TRIANGLESTRIP, 2);
    d->SetTransform(TS_WORLD, IdentityMatrix());
    // One buffer drawn from twice in frame 3, written again between; once in every other frame.
    for (int pass = k == 3 ? 0 : 1; pass < 2; ++pass) {
      const float y = pass ? 14.0f : 2.0f;
      const std::vector<uint8_t> bytes = Pack(0x044, Quad(2, y, 12, y + 6, false, pass ? 0xFF00FF00u : 0xFFFF00FFu));
      uint8_t* p = nullptr;
      ASSERT_EQ(shared->Lock(0, 0, p), OK);
      std::memcpy(p, bytes.data(), bytes.size());
      shared->Unlock();
      d->SetStreamSource(0, shared, static_cast<uint32_t>(bytes.size() / 4));
      d->SetVertexShader(0x044);
      d->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2);
    }
    d->EndScene();
  };
  std::vector<uint32_t> backTexels(64 * 64);
  for (uint32_t i = 0; i < backTexels.size(); ++i) backTexels[i] = 0xFF000000u | (i * 0x010305u);
  for (const std::pair<int, int>& size : {std::pair{W, H}, std::pair{2 * W + 7, 3 * H}}) {
    std::vector<std::vector<uint32_t>> shown[2], midway(2);
    std::vector<GlFrameStats> stats;
    for (int whole = 1; whole >= 0; --whole) {
      GlDeviceOptions options;
      options.wholeFrames = whole == 1;
      Target t(size.first, size.second, W, H, options);
      Texture* back = MakeTargetTexture(t.dev, 64, 64, backTexels);
      Texture* sprite = MakeTargetTexture(t.dev, 4, 4, std::vector<uint32_t>(16, 0x80FFC040u));
      VertexBuffer* shared = nullptr;
      ASSERT_EQ(t.dev->CreateVertexBuffer(4 * 28, 0, 0x044, POOL_MANAGED, shared), OK);
      for (int k = 0; k < kFrames; ++k) {
        frame(t, back, sprite, shared, k, &midway[whole]);
        ASSERT_EQ(t.dev->Present(), OK);
        shown[whole].push_back(t.Read());
        if (!whole) stats.push_back(LastFrameStats(t.dev));
      }
      shared->Release();
      back->Release();
      sprite->Release();
    }
    const std::string where = std::to_string(size.first) + "x" + std::to_string(size.second);
    EXPECT_EQ(Differing(midway[0], midway[1]), 0) << where << ", read in the middle of frame 5";
    // Frame 3's first draw from the shared buffer shows what the buffer held then.
    EXPECT_EQ(shown[0][3][4 * W + 5], 0xFFFF00FFu) << where;
    for (int k = 0; k < kFrames; ++k) {
      EXPECT_EQ(Differing(shown[0][k], shown[1][k]), 0) << where << ", frame " << k;
      if (k > 0 && k < 6) {
        EXPECT_GT(Differing(shown[1][k], shown[1][k - 1]), 0) << where << ", frame " << k;
      }
    }
    // The frames that changed a few sprites were drawn only about them (frame 1 differs from the
    // first in the state the first left behind); frame 7 is frame 6 again.
    EXPECT_EQ(stats[1].window, size.first == W) << where;
    for (int k : {2, 6, 7}) {
      EXPECT_FALSE(stats[static_cast<size_t>(k)].whole) << where << ", frame " << k;
      EXPECT_LT(stats[static_cast<size_t>(k)].pixels, static_cast<uint64_t>(W * H / 2)) << where << ", frame " << k;
    }
    EXPECT_EQ(stats[7].pixels, 0u) << where;
  }
}

namespace {

// Options that take a swap to keep the window's back buffer, or to lose it.
GlDeviceOptions SwapKeeps(bool kept) {
  GlDeviceOptions o;
  o.holding = kept ? FrameHolding::kAlways : FrameHolding::kScaledOnly;
  return o;
}

}  // namespace

// Frames are held (recorded, matched, drawn at Present) only where the picture they are drawn over
// is kept: in the window where a swap keeps its back buffer, and in the off-screen target of a
// scaled window. In a window of the picture's size whose swap does not keep it, a draw goes to GL
// as it comes and every frame is drawn whole. The pictures are the same in every case.
TEST(GlTargetTest, FramesAreHeldOnlyWhereTheSwapKeepsThePicture) {
  struct Case {
    int kept;
    int winW, winH;
    bool window, held;
  } cases[] = {
      {1, W, H, true, true},
      {1, 2 * W + 7, 3 * H, false, true},
      {0, W, H, true, false},
      {0, 2 * W + 7, 3 * H, false, true},
  };
  std::vector<uint32_t> reference;
  for (const Case& c : cases) {
    Target t(c.winW, c.winH, W, H, SwapKeeps(c.kept == 1));
    const std::string what = "kept " + std::to_string(c.kept) + ", window " + std::to_string(c.winW);
    std::vector<GlFrameStats> stats;
    std::vector<uint32_t> drawnBeforePresent;
    for (int k = 0; k < 3; ++k) {
      const uint64_t before = GlCallCounts(t.dev).draws;
      t.Scene();
      drawnBeforePresent.push_back(static_cast<uint32_t>(GlCallCounts(t.dev).draws - before));
      ASSERT_EQ(t.dev->Present(), OK);
      stats.push_back(LastFrameStats(t.dev));
      const std::vector<uint32_t> px = t.Read();
      if (reference.empty()) reference = px;
      EXPECT_EQ(Differing(px, reference), 0) << what << ", frame " << k;
    }
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(stats[k].held, c.held) << what << ", frame " << k;
      EXPECT_EQ(stats[k].window, c.window) << what << ", frame " << k;
      EXPECT_EQ(drawnBeforePresent[k] > 0, !c.held) << what << ", frame " << k;
    }
    // A frame like the last draws nothing where it is held, everything where it is not.
    EXPECT_EQ(stats[2].whole, !c.held) << what;
    EXPECT_EQ(stats[2].pixels, c.held ? 0u : static_cast<uint64_t>(W * H)) << what;
  }
}

// The probe of what a swap does with the window's back buffer, with the window resized in the
// middle of it, as a window manager's late resize does: the back buffer made again at the new size
// reads black, which says nothing, and the probe goes on and finds it kept. It is probed again at
// the new size, and frames are then held in the window. Then the same with a colour-write state
// of red alone set before the window is resized again: the probe at the next frame still sees its
// own colours.
TEST(GlTargetTest, AResizeInTheMiddleOfTheSwapProbeIsNotTakenForALostBackBuffer) {
  plat::gfx::TakeFrameFindings();
  std::vector<int> steps;  // of each probe
  int resizeAfter = 1;     // the step of the next probe after which the window is resized; 0: none
  GlDeviceOptions options;
  options.afterProbeStep = [&](int step) {
    if (step == 1) steps.push_back(0);
    ++steps.back();
    if (step != resizeAfter) return;
    resizeAfter = 0;
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), W, H);
  };
  Target t(W + 16, H + 8, W, H, options);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_GT(steps[0], 2) << "the resize spoilt a read";
  // The window's new size reaches the device through SDL's events.
  auto frames = [&](int n) {
    for (int k = 0; k < n; ++k) {
      SDL_PumpEvents();
      t.Scene();
      ASSERT_EQ(t.dev->Present(), OK);
    }
  };
  frames(3);
  std::vector<std::string> found = plat::gfx::TakeFrameFindings();
  EXPECT_EQ(found, (std::vector<std::string>{"probe kept " + std::to_string(W + 16) + "x" + std::to_string(H + 8),
                                             "probe kept " + std::to_string(W) + "x" + std::to_string(H)}));
  GlFrameStats s = LastFrameStats(t.dev);
  EXPECT_TRUE(s.window);
  EXPECT_TRUE(s.held);
  EXPECT_FALSE(s.whole);
  const std::vector<uint32_t> before = t.Read();

  t.dev->SetRenderState(RS_COLORWRITEENABLE, 0x1);
  frames(1);
  t.dev->SetRenderState(RS_COLORWRITEENABLE, 0xF);
  SDL_SetWindowSize(static_cast<SDL_Window*>(t.win.SdlWindow()), W + 32, H + 32);
  frames(3);
  found = plat::gfx::TakeFrameFindings();
  EXPECT_EQ(found, (std::vector<std::string>{"probe kept " + std::to_string(W + 32) + "x" + std::to_string(H + 32)}));
  s = LastFrameStats(t.dev);
  EXPECT_FALSE(s.window);
  EXPECT_TRUE(s.held);
  EXPECT_EQ(Differing(t.Read(), before), 0);
}

// A clear writes every channel. A draw after it whose states did not change since the draw before
// the clear still writes only the channels its colour-write state names, held or not.
TEST(GlTargetTest, DrawsAfterAClearKeepTheirColourWriteMask) {
  for (int kept : {1, 0}) {
    Target t(W, H, W, H, SwapKeeps(kept == 1));
    Device* d = t.dev;
    d->SetRenderState(RS_LIGHTING, FALSE_);
    d->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    d->SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
    d->SetRenderState(RS_COLORWRITEENABLE, 0x1);  // red alone
    d->BeginScene();
    t.Draw(0x044, Quad(4, 4, 20, 20, false, 0xFFFFFFFFu), PT_TRIANGLESTRIP, 2);
    d->Clear(CLEAR_TARGET, 0xFF000000u, 0, 0);
    d->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2);  // the same buffer, no state call in between
    d->EndScene();
    ASSERT_EQ(d->Present(), OK);
    const std::vector<uint32_t> px = t.Read();
    EXPECT_EQ(px[10 * W + 10], 0xFFFF0000u) << "kept " << kept;
    EXPECT_EQ(px[30 * W + 30], 0xFF000000u) << "kept " << kept;
  }
}

// A texture drawn before anything was written to it shows zeros in that frame, also when it is
// written later in the same frame; the next frame shows what was written. Held or not, in the
// window and in the scaled target.
TEST(GlTargetTest, ATextureWrittenAfterItsFirstDrawShowsItsPixelsFromTheNextFrame) {
  for (int kept : {1, 0})
    for (const std::pair<int, int>& size : {std::pair{W, H}, std::pair{2 * W + 7, 3 * H}}) {
      Target t(size.first, size.second, W, H, SwapKeeps(kept == 1));
      Device* d = t.dev;
      Texture* tex = nullptr;
      ASSERT_EQ(d->CreateTexture(4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, tex), OK);
      d->SetRenderState(RS_LIGHTING, FALSE_);
      d->SetTexture(0, tex);
      d->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
      d->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
      d->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
      d->SetTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
      const std::string what = "kept " + std::to_string(kept) + ", window " + std::to_string(size.first);
      std::vector<uint32_t> shown[2];
      for (int k = 0; k < 2; ++k) {
        d->Clear(CLEAR_TARGET, 0xFF2040FFu, 0, 0);
        d->BeginScene();
        t.Draw(0x144, Quad(8, 8, 24, 24, false, 0xFFFFFFFFu), PT_TRIANGLESTRIP, 2);
        if (k == 0) {
          LockedRect lr;
          ASSERT_EQ(tex->LockRect(0, lr), OK);
          for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) static_cast<uint32_t*>(static_cast<void*>(static_cast<uint8_t*>(lr.Bits) + y * lr.Pitch))[x] = 0xFFFF0000u;
          ASSERT_EQ(tex->UnlockRect(0), OK);
        }
        d->EndScene();
        ASSERT_EQ(d->Present(), OK);
        shown[k] = t.Read();
      }
      EXPECT_EQ(shown[0][16 * W + 16], 0xFF000000u) << what << ": zeros in the frame of the first draw";
      EXPECT_EQ(shown[1][16 * W + 16], 0xFFFF0000u) << what << ": the pixels written in the next";
      d->SetTexture(0, nullptr);
      tex->Release();
    }
}

// The scaled present draws the picture under states of its own. The next frame, drawn whole under
// states set once before the first, shows the first frame's picture: filled and in wireframe, lit,
// through two textured stages, blended over an alpha test, culled and under every transform.
TEST(GlTargetTest, TheFrameAfterAScaledPresentIsDrawnUnderItsOwnStates) {
  std::vector<uint32_t> texels(8 * 8);
  for (uint32_t i = 0; i < texels.size(); ++i) texels[i] = ((i * 37u) % 256u) << 24 | ((i * 0x0A0705u) & 0xFFFFFFu);
  for (uint32_t fill : {FILL_SOLID, FILL_WIREFRAME}) {
    const std::string what = fill == FILL_SOLID ? "filled" : "in wireframe";
    GlDeviceOptions options;
    options.wholeFrames = true;
    Target t(2 * W + 7, 3 * H, W, H, options);
    Device* d = t.dev;
    Texture* tex = MakeTargetTexture(d, 8, 8, texels);
    Texture* tint = MakeTargetTexture(d, 1, 1, {0xFF201008u});
    Matrix proj = IdentityMatrix();
    proj.m[0][0] = 0.8f;
    proj.m[1][1] = 0.9f;
    Matrix view = IdentityMatrix();
    view.m[3][0] = -0.1f;
    d->SetTransform(TS_PROJECTION, proj);
    d->SetTransform(TS_VIEW, view);
    d->SetTransform(TS_WORLD, Rotation(0.3f, 0.1f, -0.05f));
    Light light;
    light.Diffuse = {0.9f, 0.7f, 0.5f, 1};
    light.Direction = {0.3f, -0.2f, 1};
    ASSERT_EQ(d->SetLight(0, light), OK);
    ASSERT_EQ(d->LightEnable(0, true), OK);
    Material m;
    m.Diffuse = {1, 1, 1, 1};
    m.Ambient = {1, 1, 1, 1};
    ASSERT_EQ(d->SetMaterial(m), OK);
    d->SetRenderState(RS_LIGHTING, TRUE_);
    d->SetRenderState(RS_AMBIENT, 0xFF302010u);
    d->SetRenderState(RS_FILLMODE, fill);
    d->SetRenderState(RS_CULLMODE, CULL_CCW);
    d->SetRenderState(RS_ALPHABLENDENABLE, TRUE_);
    d->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    d->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    d->SetRenderState(RS_ALPHATESTENABLE, TRUE_);
    d->SetRenderState(RS_ALPHAFUNC, CMP_GREATER);
    d->SetRenderState(RS_ALPHAREF, 0x40);
    d->SetTexture(0, tex);
    d->SetTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
    d->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    d->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    d->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    d->SetTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
    d->SetTexture(1, tint);
    d->SetTextureStageState(1, TSS_COLOROP, TOP_ADD);
    d->SetTextureStageState(1, TSS_COLORARG1, TA_TEXTURE);
    d->SetTextureStageState(1, TSS_COLORARG2, TA_CURRENT);
    d->SetTextureStageState(1, TSS_ALPHAOP, TOP_SELECTARG1);
    d->SetTextureStageState(1, TSS_ALPHAARG1, TA_CURRENT);
    const std::vector<Vtx> shown = Quad(6, 5, 52, 40, true);
    const std::vector<Vtx> culled = Quad(20, 10, 60, 44, true);
    std::vector<uint32_t> frames[2];
    for (std::vector<uint32_t>& picture : frames) {
      d->Clear(CLEAR_TARGET, 0xFF405060u, 0, 0);
      d->BeginScene();
      t.Draw(0x112, shown, PT_TRIANGLESTRIP, 2);
      t.Draw(0x112, {culled[1], culled[0], culled[3], culled[2]}, PT_TRIANGLESTRIP, 2);
      d->EndScene();
      ASSERT_EQ(d->Present(), OK);
      picture = t.Read();
    }
    EXPECT_GT(Differing(frames[0], std::vector<uint32_t>(W * H, 0xFF405060u)), 0) << what << ": the quad shows";
    EXPECT_EQ(Differing(frames[1], frames[0]), 0) << what;
    d->SetTexture(0, nullptr);
    d->SetTexture(1, nullptr);
    tint->Release();
    tex->Release();
  }
}

// A swap that keeps the back buffer is found by what it does, whatever the renderer calls itself:
// renamed through Mesa's option, a software renderer still has its frames held in the window.
TEST(GlTargetTest, AKeptBackBufferIsFoundWhateverTheRendererIsCalled) {
  setenv("force_gl_renderer", "Some Renderer", 1);
  {
    Target t(W, H);
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const bool renamed = name && std::strcmp(name, "Some Renderer") == 0;
    for (int k = 0; k < 3 && renamed; ++k) {
      t.Scene();
      ASSERT_EQ(t.dev->Present(), OK);
    }
    unsetenv("force_gl_renderer");
    if (!renamed) GTEST_SKIP() << "the renderer cannot be renamed here (" << (name ? name : "none") << ")";
    const GlFrameStats s = LastFrameStats(t.dev);
    EXPECT_TRUE(s.held);
    EXPECT_TRUE(s.window);
    EXPECT_FALSE(s.whole);
    EXPECT_EQ(s.pixels, 0u);
  }
  unsetenv("force_gl_renderer");
}

// Vertex buffers share one GL buffer object; when it grows, or a buffer outgrows its range, they
// are placed again and sent whole. Every draw still shows its own buffer's vertices: a small
// buffer drawn before and after a large one made the object grow, a buffer that grew past its
// range, a buffer freed between.
TEST(GlTargetTest, VertexBuffersPlacedAgainWhenTheirSharedObjectGrowsDrawTheirOwnVertices) {
  Target t(W, H);
  Device* d = t.dev;
  d->SetRenderState(RS_LIGHTING, FALSE_);
  d->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
  d->SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
  auto fill = [&](VertexBuffer* vb, uint32_t at, const std::vector<Vtx>& quad) {
    const std::vector<uint8_t> bytes = Pack(0x044, quad);
    uint8_t* p = nullptr;
    ASSERT_EQ(vb->Lock(at, static_cast<uint32_t>(bytes.size()), p), OK);
    std::memcpy(p, bytes.data(), bytes.size());
    vb->Unlock();
  };
  auto draw = [&](VertexBuffer* vb, uint32_t firstVertex) {
    d->SetStreamSource(0, vb, 20);
    d->SetVertexShader(0x044);
    d->DrawPrimitive(PT_TRIANGLESTRIP, firstVertex, 2);
  };
  VertexBuffer *small = nullptr, *large = nullptr, *gone = nullptr;
  ASSERT_EQ(d->CreateVertexBuffer(20 * 4 * 1000, 0, 0x044, POOL_MANAGED, small), OK);
  ASSERT_EQ(d->CreateVertexBuffer(20 * 4 * 40000, 0, 0x044, POOL_MANAGED, large), OK);  // 3.2 MB
  ASSERT_EQ(d->CreateVertexBuffer(20 * 4, 0, 0x044, POOL_MANAGED, gone), OK);
  fill(small, 0, Quad(2, 2, 10, 10, false, 0xFFFF0000u));
  fill(gone, 0, Quad(40, 2, 50, 10, false, 0xFF0000FFu));
  std::vector<std::pair<int, uint32_t>> want = {{6 * W + 6, 0xFFFF0000u}, {6 * W + 45, 0xFF0000FFu}};
  for (int frame = 0; frame < 4; ++frame) {
    if (frame == 1) {
      // Far into the large buffer, so that its bytes reach past what the shared object holds.
      fill(large, 20 * 4 * 39999, Quad(20, 20, 30, 30, false, 0xFF00FF00u));
      want.push_back({25 * W + 25, 0xFF00FF00u});
    }
    if (frame == 2) {
      // The small buffer grows past its range: a quad at its far end.
      fill(small, 20 * 4 * 999, Quad(2, 30, 10, 40, false, 0xFFFFFF00u));
      want.push_back({35 * W + 6, 0xFFFFFF00u});
      gone->Release();
      gone = nullptr;
      want[1].second = 0xFF000000u;
    }
    d->Clear(CLEAR_TARGET, 0xFF000000u, 0, 0);
    d->BeginScene();
    draw(small, 0);
    if (gone) draw(gone, 0);
    if (frame >= 1) draw(large, 4 * 39999);
    if (frame >= 2) draw(small, 4 * 999);
    draw(small, 0);
    d->EndScene();
    ASSERT_EQ(d->Present(), OK);
    const std::vector<uint32_t> px = t.Read();
    for (const auto& [at, colour] : want) EXPECT_EQ(px[static_cast<size_t>(at)], colour) << "frame " << frame << " at " << at;
  }
  small->Release();
  large->Release();
}

// A vertex buffer written again with the bytes it held is taken as unchanged: a frame drawn as it
// comes sends nothing more than a frame that did not write it. Written with other bytes between
// two draws of one frame, the first draw shows the bytes it was made with and the second the new
// ones, whether the frame is held until Present or drawn as it comes.
TEST(GlTargetTest, ABufferWrittenWithTheBytesItHeldChangesNothingAndOneChangedBetweenDrawsShowsBoth) {
  const std::vector<uint8_t> a = Pack(0x044, Quad(4, 4, 12, 12, false, 0xFFFF0000u)),
                             b = Pack(0x044, Quad(30, 20, 40, 30, false, 0xFF00FF00u));
  for (int kept : {1, 0}) {
    const std::string what = kept ? "held" : "drawn as it comes";
    Target t(W, H, W, H, SwapKeeps(kept == 1));
    Device* d = t.dev;
    d->SetRenderState(RS_LIGHTING, FALSE_);
    d->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    d->SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
    d->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    d->SetTextureStageState(0, TSS_ALPHAARG1, TA_DIFFUSE);
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(d->CreateVertexBuffer(static_cast<uint32_t>(a.size()), 0, 0x044, POOL_MANAGED, vb), OK);
    auto write = [&](const std::vector<uint8_t>& bytes) {
      uint8_t* p = nullptr;
      ASSERT_EQ(vb->Lock(0, static_cast<uint32_t>(bytes.size()), p), OK);
      std::memcpy(p, bytes.data(), bytes.size());
      vb->Unlock();
    };
    // One frame: a draw of the buffer, `between`, and a second draw of it.
    auto frame = [&](const std::vector<uint8_t>* between) {
      d->Clear(CLEAR_TARGET, 0xFF000000u, 0, 0);
      d->BeginScene();
      d->SetStreamSource(0, vb, static_cast<uint32_t>(a.size() / 4));
      d->SetVertexShader(0x044);
      d->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2);
      if (between) write(*between);
      d->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2);
      d->EndScene();
      ASSERT_EQ(d->Present(), OK);
    };
    write(a);
    frame(nullptr);
    frame(nullptr);
    uint64_t before = GlCallCounts(d).calls;
    frame(nullptr);
    const uint64_t plain = GlCallCounts(d).calls - before;
    before = GlCallCounts(d).calls;
    write(a);
    frame(&a);
    EXPECT_EQ(GlCallCounts(d).calls - before, plain) << what << ": the same bytes written";
    std::vector<uint32_t> px = t.Read();
    EXPECT_EQ(px[8 * W + 8], 0xFFFF0000u) << what;
    EXPECT_EQ(px[25 * W + 35], 0xFF000000u) << what;

    frame(&b);
    px = t.Read();
    EXPECT_EQ(px[8 * W + 8], 0xFFFF0000u) << what << ": the draw before the change";
    EXPECT_EQ(px[25 * W + 35], 0xFF00FF00u) << what << ": the draw after it";
    frame(nullptr);
    px = t.Read();
    EXPECT_EQ(px[8 * W + 8], 0xFF000000u) << what << ": the next frame";
    EXPECT_EQ(px[25 * W + 35], 0xFF00FF00u) << what << ": the next frame";
    vb->Release();
  }
}

// The window pixels a changed box of the picture is scaled into hold every pixel whose linear
// filter reads a texel of the box, whatever the scale, and stay within the picture's place in
// the window: checked against the filter's own taps at each window pixel.
TEST(GlTargetTest, AChangedBoxScaledIntoTheWindowHoldsEveryPixelThatReadsIt) {
  struct Case {
    uint32_t w, h;
    PixelBox view;
  } cases[] = {
      {800, 600, {0, 0, 1023, 767}},      // 1.28
      {800, 600, {240, 0, 1679, 1079}},   // 1.8, bars left and right
      {800, 600, {7, 3, 407, 302}},       // 0.5 and a bit
      {64, 48, {0, 20, 127, 115}},        // 2, bars above and below
  };
  const PixelBox boxes[] = {{0, 0, 0, 0}, {10, 20, 30, 25}, {63, 47, 63, 47}, {5, 0, 5, 47}, {0, 0, 63, 47}};
  for (const Case& c : cases)
    for (const PixelBox& b : boxes) {
      const PixelBox r = ScaledBox(b, c.w, c.h, c.view);
      const int vw = c.view.x1 - c.view.x0 + 1, vh = c.view.y1 - c.view.y0 + 1;
      // The texels a window pixel's filter reads along one axis.
      auto reads = [](int px, int window, uint32_t picture, int lo, int hi) {
        const double u = (px + 0.5) * picture / window - 0.5;
        const int t0 = static_cast<int>(std::floor(u));
        for (int t : {t0, t0 + 1}) {
          const int clamped = std::clamp(t, 0, static_cast<int>(picture) - 1);
          if (clamped >= lo && clamped <= hi) return true;
        }
        return false;
      };
      const std::string what = std::to_string(b.x0) + "," + std::to_string(b.y0) + " in " + std::to_string(vw) + "x" +
                               std::to_string(vh);
      EXPECT_EQ(r, r.Intersect(c.view)) << what;
      int missed = 0;
      for (int y = 0; y < vh; ++y) {
        if (!reads(y, vh, c.h, b.y0, b.y1)) continue;
        for (int x = 0; x < vw; ++x) {
          if (!reads(x, vw, c.w, b.x0, b.x1)) continue;
          const int wx = x + c.view.x0, wy = y + c.view.y0;
          missed += wx < r.x0 || wx > r.x1 || wy < r.y0 || wy > r.y1;
        }
      }
      EXPECT_EQ(missed, 0) << what;
      // Not much more than the box's own scaled size.
      EXPECT_LE(r.x1 - r.x0 + 1, static_cast<int>((b.x1 - b.x0 + 3) * double(vw) / c.w) + 4) << what;
    }
}

// A present after a frame that changed nothing swaps nothing, in the window and scaled; after
// the window was exposed it swaps at once, with nothing drawn, and the picture stays the frame's.
// A frame that changes the picture is swapped again.
TEST(GlTargetTest, AFrameThatChangedNothingIsNotSwappedUntilTheWindowIsExposed) {
  if (!Pacer::Enabled()) GTEST_SKIP() << "pacing turned off: every present swaps";
  for (const std::pair<int, int>& size : {std::pair{W, H}, std::pair{2 * W + 7, 3 * H}}) {
    Target t(size.first, size.second, W, H, SwapKeeps(true));
    const std::string where = std::to_string(size.first) + "x" + std::to_string(size.second);
    auto swaps = [&] { return LastFrameStats(t.dev).swaps; };
    for (int k = 0; k < 3; ++k) {
      t.Scene();
      ASSERT_EQ(t.dev->Present(), OK);
    }
    ASSERT_EQ(LastFrameStats(t.dev).pixels, 0u) << where;
    const std::vector<uint32_t> want = t.Read();
    const uint64_t still = swaps();
    t.Scene();
    ASSERT_EQ(t.dev->Present(), OK);
    ASSERT_EQ(t.dev->Present(), OK);  // nothing drawn
    EXPECT_EQ(swaps(), still) << where << ": unchanged frames";
    EXPECT_EQ(Differing(t.Read(), want), 0) << where;

    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(t.win.SdlWindow()));
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&e);
    for (plat::Msg m; plat::PeekMessage(m, true);) {
    }
    ASSERT_EQ(t.dev->Present(), OK);
    EXPECT_EQ(swaps(), still + 1) << where << ": after an expose";
    EXPECT_EQ(Differing(t.Read(), want), 0) << where << ": after an expose";
    ASSERT_EQ(t.dev->Present(), OK);
    EXPECT_EQ(swaps(), still + 1) << where << ": the next present";

    // A changed frame: drawn into the window it is swapped when the next frame starts or presents.
    t.dev->Clear(CLEAR_TARGET, 0xFF0000FFu, 0, 0);
    ASSERT_EQ(t.dev->Present(), OK);
    ASSERT_EQ(t.dev->Present(), OK);
    EXPECT_EQ(swaps(), still + 2) << where << ": a changed frame";
    EXPECT_EQ(t.Read()[0], 0xFF0000FFu) << where;
  }
}

namespace {

// What the window's back buffer holds after a present (where the swap keeps it), bottom row
// first; the device's framebuffer is bound again afterwards.
std::vector<uint32_t> WindowPixels(int ww, int wh) {
  using BindFn = void (*)(GLenum, GLuint);
  static auto bind = reinterpret_cast<BindFn>(SDL_GL_GetProcAddress("glBindFramebuffer"));
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  bind(GL_FRAMEBUFFER, 0);
  std::vector<uint32_t> px(static_cast<size_t>(ww) * wh);
  glReadPixels(0, 0, ww, wh, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
  bind(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
  return px;
}

}  // namespace

// Where a few boxes changed, the present copies them into the window instead of swapping it
// whole, in a window of the picture's size and scaled: what the X server shows is then what the
// window's back buffer holds, frame after frame, as a sprite moves; and once something else has
// drawn over the window and it was exposed, the next present shows it whole again.
TEST(GlTargetTest, CopiedBoxesLeaveTheWindowShowingWhatItsBackBufferHolds) {
  if (!Pacer::Enabled()) GTEST_SKIP() << "pacing turned off: every present swaps";
  for (const std::pair<int, int>& size : {std::pair{W, H}, std::pair{2 * W + 7, 3 * H}}) {
    const int ww = size.first, wh = size.second;
    const std::string where = std::to_string(ww) + "x" + std::to_string(wh);
    Target t(ww, wh, W, H, SwapKeeps(true));
    Device* d = t.dev;
    void* win = t.win.SdlWindow();
    // Away from the corner where the other tests' windows open.
    SDL_Rect desk{};
    SDL_GetDisplayBounds(0, &desk);
    SDL_SetWindowPosition(static_cast<SDL_Window*>(win), desk.w - ww - 16, desk.h - wh - 16);
    d->SetRenderState(RS_LIGHTING, FALSE_);
    d->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    d->SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
    d->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    d->SetTextureStageState(0, TSS_ALPHAARG1, TA_DIFFUSE);
    // The window's back buffer as the X server would show it: rows top down, no alpha.
    auto backBuffer = [&] {
      std::vector<uint32_t> px = WindowPixels(ww, wh), out(px.size());
      for (int y = 0; y < wh; ++y)
        for (int x = 0; x < ww; ++x) out[size_t(y) * ww + x] = px[size_t(wh - 1 - y) * ww + x] & 0xFFFFFFu;
      return out;
    };
    auto frame = [&](float x) {
      d->Clear(CLEAR_TARGET, 0xFF204060u, 0, 0);
      d->BeginScene();
      t.Draw(0x044, Quad(x, 4, x + 5, 11, false, 0xFFFF8000u), PT_TRIANGLESTRIP, 2);  // off the middle row
      d->EndScene();
      ASSERT_EQ(d->Present(), OK);
      // A show left for the next frame's start goes out with a present that draws nothing.
      ASSERT_EQ(d->Present(), OK);
    };
    // Another test's window over this one takes pixels the X server does not keep: from then on
    // the screen says nothing of the copies, and the rest of the checks are left out.
    bool occluded = false;
    auto differing = [&] {
      std::vector<uint32_t> px = testsupport::WindowImage(win, ww, wh);
      if (px.empty()) occluded = true;
      return occluded ? 0 : Differing(px, backBuffer());
    };
    frame(3);
    frame(3);
    if (testsupport::WindowImage(win, ww, wh).empty()) GTEST_SKIP() << "not an X window, or another window lies over it";
    const uint64_t swaps = LastFrameStats(d).swaps, copies = LastFrameStats(d).copies;
    for (float x : {4.0f, 9.0f, 30.0f, 31.0f}) {
      frame(x);
      EXPECT_EQ(differing(), 0) << where << ", sprite at " << x;
    }
    const GlFrameStats s = LastFrameStats(d);
    if (s.copies == copies) GTEST_SKIP() << "the window takes no copies of boxes here (a GPU, or no GLX_MESA_copy_sub_buffer)";
    EXPECT_EQ(s.swaps, swaps) << where << ": every moved sprite was copied";
    EXPECT_EQ(s.copies, copies + 4) << where;

    testsupport::SpoilWindow(win, 0, 0, ww, wh / 2, 0xFF00FF);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(win));
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&e);
    for (plat::Msg m; plat::PeekMessage(m, true);) {
    }
    frame(32);
    EXPECT_EQ(differing(), 0) << where << ", after an expose";
    EXPECT_EQ(LastFrameStats(d).swaps, swaps + 1) << where << ": swapped whole once";
    frame(33);
    EXPECT_EQ(differing(), 0) << where << ", copied again";
    EXPECT_EQ(LastFrameStats(d).copies, copies + 5) << where;

    if (occluded) GTEST_SKIP() << "another window lay over this one";

    // A copy waits for the refresh as a swap does: one present a frame, the sprite moving.
    const double hz = plat::DesktopMode().RefreshRate > 0 ? plat::DesktopMode().RefreshRate : 60.0;
    const uint64_t before = LastFrameStats(d).copies;
    const int n = 20;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
      d->Clear(CLEAR_TARGET, 0xFF204060u, 0, 0);
      d->BeginScene();
      t.Draw(0x044, Quad(float(i % 2), 4, float(i % 2) + 5, 11, false, 0xFFFF8000u), PT_TRIANGLESTRIP, 2);
      d->EndScene();
      ASSERT_EQ(d->Present(), OK);
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GE(LastFrameStats(d).copies, before + n - 1) << where;
    EXPECT_GE(secs, 0.9 * (n - 3) / hz) << where << ": copies came faster than the display refreshes";
  }
}

// Scaled into a larger window, a frame drawn only where it changed is scaled again only about
// those boxes, and the window shows what it shows when every frame is scaled whole: a sprite that
// moves by a pixel and by many, at a scale that blends neighbouring pixels.
TEST(GlTargetTest, AScaledFrameRedrawnOnlyWhereItChangedShowsTheWholeFramesWindow) {
  const int ww = 2 * W + 7, wh = 3 * H;
  std::vector<std::vector<uint32_t>> shown[2];
  std::vector<GlFrameStats> stats;
  for (int whole = 1; whole >= 0; --whole) {
    GlDeviceOptions options = SwapKeeps(true);
    options.wholeFrames = whole == 1;
    Target t(ww, wh, W, H, options);
    Device* d = t.dev;
    d->SetRenderState(RS_LIGHTING, FALSE_);
    d->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    d->SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
    d->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    d->SetTextureStageState(0, TSS_ALPHAARG1, TA_DIFFUSE);
    const float xs[] = {3, 4, 4, 30, 31, 31};
    for (float x : xs) {
      d->Clear(CLEAR_TARGET, 0xFF204060u, 0, 0);
      d->BeginScene();
      t.Draw(0x044, Quad(0, 0, W, 6, false, 0xFFFFFFFFu), PT_TRIANGLESTRIP, 2);
      t.Draw(0x044, Quad(x, 20, x + 5, 27, false, 0xFFFF8000u), PT_TRIANGLESTRIP, 2);
      d->EndScene();
      ASSERT_EQ(d->Present(), OK);
      shown[whole].push_back(WindowPixels(ww, wh));
      if (!whole) stats.push_back(LastFrameStats(d));
    }
  }
  for (size_t k = 0; k < shown[0].size(); ++k) EXPECT_EQ(Differing(shown[0][k], shown[1][k]), 0) << "frame " << k;
  EXPECT_FALSE(stats[1].whole);
  EXPECT_GT(stats[1].pixels, 0u);
  EXPECT_GT(Differing(shown[1][0], shown[1][1]), 0) << "the move shows";
}

// A frame drawn again whole (its one draw covers the picture) that changed only a texel is scaled
// again only about the tiles whose pixels changed: a mark put in the window far from them stays,
// and about the change the window shows what scaling every frame whole shows.
TEST(GlTargetTest, AScaledFrameDrawnWholeIsScaledAgainOnlyWhereItsPixelsChanged) {
  const int ww = 2 * W + 7, wh = 3 * H;
  std::vector<uint32_t> texels(64 * 64);
  for (uint32_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | (i * 0x010305u);
  // The window pixel (bottom row first) of the picture's pixel (56, 40), in the picture's last tile.
  const double scale = std::fmin(double(ww) / W, double(wh) / H);
  const int vy = (wh - static_cast<int>(std::lround(H * scale))) / 2;
  const int mx = static_cast<int>(56 * scale), my = wh - 1 - (vy + static_cast<int>(40 * scale));
  const uint32_t kMark = 0xFFFF00FFu;
  std::vector<uint32_t> shown[2];
  for (int whole = 1; whole >= 0; --whole) {
    GlDeviceOptions options = SwapKeeps(true);
    options.wholeFrames = whole == 1;
    Target t(ww, wh, W, H, options);
    Device* d = t.dev;
    Texture* tex = MakeTargetTexture(d, 64, 64, texels);
    d->SetRenderState(RS_LIGHTING, FALSE_);
    d->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    d->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    d->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    d->SetTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
    d->SetTexture(0, tex);
    for (int k = 0; k < 2; ++k) {
      if (k == 1) {
        LockedRect lr;
        tex->LockRect(0, lr);
        static_cast<uint32_t*>(lr.Bits)[5 * 64 + 5] = 0xFFFFFFFFu;
        tex->UnlockRect(0);
      }
      d->BeginScene();
      t.Draw(0x144, Quad(0, 0, W, H, false, 0xFFFFFFFFu), PT_TRIANGLESTRIP, 2);
      d->EndScene();
      ASSERT_EQ(d->Present(), OK);
      if (k == 0) {
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        using BindFn = void (*)(GLenum, GLuint);
        static auto bind = reinterpret_cast<BindFn>(SDL_GL_GetProcAddress("glBindFramebuffer"));
        bind(GL_FRAMEBUFFER, 0);
        glEnable(GL_SCISSOR_TEST);
        glScissor(mx, my, 1, 1);
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        bind(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
      }
    }
    shown[whole] = WindowPixels(ww, wh);
    if (!whole) {
      EXPECT_TRUE(LastFrameStats(d).whole) << "the change of a texture draws the frame again whole";
    }
    tex->Release();
  }
  const size_t mark = static_cast<size_t>(my) * ww + mx;
  EXPECT_NE(shown[1][mark], kMark) << "scaled whole, the mark is drawn over";
  EXPECT_EQ(shown[0][mark], kMark) << "the mark lies in a tile that did not change";
  shown[0][mark] = shown[1][mark];
  EXPECT_EQ(Differing(shown[0], shown[1]), 0);
}

// Draws behind an opaque panel are drawn only around it, and the picture is what drawing every
// command as it comes gives: a textured background under a light, sprites partly behind the panel
// and in front of it, a panel drawn replacing and one blended with its texture's alpha of 1, frame
// after frame as a sprite behind the panel moves.
TEST(GlTargetTest, DrawsBehindAnOpaquePanelGiveThePictureOfEveryDraw) {
  constexpr int BW = 320, BH = 240;
  std::vector<uint32_t> backTexels(32 * 32), panelTexels(16 * 16);
  for (uint32_t i = 0; i < backTexels.size(); ++i) backTexels[i] = 0xFF000000u | (i * 0x0B0305u);
  for (uint32_t i = 0; i < panelTexels.size(); ++i) panelTexels[i] = 0xFF000000u | (i * 0x030B07u);
  std::vector<std::vector<uint32_t>> shown[2];
  uint64_t drawn[2] = {};
  for (int held = 0; held < 2; ++held) {
    GlDeviceOptions options = SwapKeeps(held == 1);  // not kept: drawn as they come, never held
    Target t(BW, BH, BW, BH, options);
    Device* d = t.dev;
    Texture* back = MakeTargetTexture(d, 32, 32, backTexels);
    Texture* panel = MakeTargetTexture(d, 16, 16, panelTexels);
    d->SetRenderState(RS_LIGHTING, FALSE_);
    d->SetRenderState(RS_CULLMODE, CULL_NONE);
    d->SetTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
    d->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    d->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    d->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    d->SetTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
    for (int k = 0; k < 4; ++k) {
      const uint64_t before = GlCallCounts(d).draws;
      d->Clear(CLEAR_TARGET, 0xFF102030u, 0, 0);
      d->BeginScene();
      d->SetRenderState(RS_ALPHABLENDENABLE, TRUE_);
      d->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
      d->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
      d->SetTexture(0, back);
      t.Draw(0x144, Quad(0, 0, BW, BH, false, 0xFFFFFFFFu), PT_TRIANGLESTRIP, 2);
      d->SetTexture(0, nullptr);
      d->SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
      d->SetTextureStageState(0, TSS_ALPHAARG1, TA_DIFFUSE);
      t.Draw(0x044, Quad(0, 0, BW, BH, false, 0x40FFFFFFu), PT_TRIANGLESTRIP, 2);  // a light over all of it
      const float x = 20.0f + 18.0f * static_cast<float>(k);
      t.Draw(0x044, Quad(x, 80, x + 60, 120, false, 0x80FF4000u), PT_TRIANGLESTRIP, 2);  // behind, part out
      t.Draw(0x044, Quad(20, 10, 300, 50, false, 0xC000FF00u), PT_TRIANGLESTRIP, 2);    // across its top edge
      d->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
      d->SetTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
      d->SetTexture(0, panel);
      if (k % 2) d->SetRenderState(RS_ALPHABLENDENABLE, FALSE_);
      t.Draw(0x144, Quad(60, 40, 260, 200, false, 0xFFFFFFFFu), PT_TRIANGLESTRIP, 2);
      d->SetRenderState(RS_ALPHABLENDENABLE, TRUE_);
      d->SetTexture(0, nullptr);
      d->SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
      d->SetTextureStageState(0, TSS_ALPHAARG1, TA_DIFFUSE);
      t.Draw(0x044, Quad(120, 100, 160, 140, false, 0x80FFFFFFu), PT_TRIANGLESTRIP, 2);  // in front
      d->EndScene();
      ASSERT_EQ(d->Present(), OK);
      shown[held].push_back(t.Read());
      drawn[held] += GlCallCounts(d).draws - before;
      d->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
      d->SetTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
    }
    d->SetTexture(0, nullptr);
    back->Release();
    panel->Release();
  }
  for (size_t k = 0; k < shown[0].size(); ++k) EXPECT_EQ(Differing(shown[0][k], shown[1][k]), 0) << "frame " << k;
  EXPECT_GT(Differing(shown[1][0], shown[1][1]), 0) << "the sprite behind the panel moves";
  EXPECT_NE(drawn[0], drawn[1]);
}

// Every render state and every stage state of both stages, each at a few values, set around an
// opaque panel that a sprite moves behind: the held frames (cut about the panel where it counts as
// opaque) show what frames drawn as they come show. The panel is blended source alpha over its
// inverse under an alpha test that alpha 1 passes, and stage 1 holds a texture of alpha 1/2 that
// its alpha operation takes in once its colour operation turns the stage on, so that a state of
// each gate can keep the panel from setting its pixels whole.
TEST(GlTargetTest, EveryStateAtAnyValueAroundAnOpaquePanelGivesThePictureOfEveryDraw) {
  constexpr int BW = 320, BH = 240;
  struct Setting {
    bool stage;
    uint32_t index, state, value;
    std::string Name() const {
      return (stage ? "stage " + std::to_string(index) + " state " : std::string("render state ")) +
             std::to_string(state) + " at " + std::to_string(value);
    }
  };
  std::vector<Setting> settings;
  for (const uint32_t value : {0u, 1u, 2u, 3u, 5u, 0xFFFFFFFFu}) {
    for (const StateClass& s : kRenderStates) settings.push_back({false, 0, s.state, value});
    for (uint32_t stage = 0; stage < kStageCount; ++stage)
      for (const StateClass& s : kStageStates) settings.push_back({true, stage, s.state, value});
  }
  std::vector<uint32_t> backTexels(32 * 32), panelTexels(16 * 16), halfTexels(4 * 4, 0x80FFFFFFu);
  for (uint32_t i = 0; i < backTexels.size(); ++i) backTexels[i] = 0xFF000000u | (i * 0x0B0305u);
  for (uint32_t i = 0; i < panelTexels.size(); ++i) panelTexels[i] = 0xFF000000u | (i * 0x030B07u);
  std::vector<std::vector<uint32_t>> shown[2];
  int cut = 0;  // frames the held device drew otherwise: cut about the panel
  std::vector<uint64_t> draws[2];
  for (int held = 0; held < 2; ++held) {
    Target t(BW, BH, BW, BH, SwapKeeps(held == 1));  // not kept: drawn as they come, never held
    Device* d = t.dev;
    Texture* back = MakeTargetTexture(d, 32, 32, backTexels);
    Texture* panel = MakeTargetTexture(d, 16, 16, panelTexels);
    Texture* half = MakeTargetTexture(d, 4, 4, halfTexels);
    d->SetRenderState(RS_LIGHTING, FALSE_);
    d->SetRenderState(RS_CULLMODE, CULL_NONE);
    d->SetRenderState(RS_ALPHABLENDENABLE, TRUE_);
    d->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    d->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    d->SetRenderState(RS_ALPHATESTENABLE, TRUE_);
    d->SetRenderState(RS_ALPHAFUNC, CMP_GREATER);
    d->SetTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
    d->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    d->SetTextureStageState(1, TSS_COLORARG1, TA_TEXTURE);
    d->SetTextureStageState(1, TSS_ALPHAOP, TOP_MODULATE);
    d->SetTexture(1, half);
    auto diffuse = [&](bool textured) {
      d->SetTextureStageState(0, TSS_COLORARG1, textured ? TA_TEXTURE : TA_DIFFUSE);
      d->SetTextureStageState(0, TSS_ALPHAARG1, textured ? TA_TEXTURE : TA_DIFFUSE);
    };
    for (size_t k = 0; k <= settings.size(); ++k) {
      const uint64_t before = GlCallCounts(d).draws;
      d->BeginScene();
      d->SetTexture(0, back);
      diffuse(true);
      t.Draw(0x144, Quad(0, 0, BW, BH, false, 0xFFFFFFFFu), PT_TRIANGLESTRIP, 2);
      d->SetTexture(0, nullptr);
      diffuse(false);
      t.Draw(0x044, Quad(0, 0, BW, BH, false, 0x40FFFFFFu), PT_TRIANGLESTRIP, 2);  // a light over all of it
      const float x = 40.0f + static_cast<float>(k % 7) * 20.0f;
      t.Draw(0x044, Quad(x, 80, x + 60, 120, false, 0xC0FF4000u), PT_TRIANGLESTRIP, 2);  // behind it, moving
      d->SetTexture(0, panel);
      diffuse(true);
      uint32_t kept = 0;
      const Setting* s = k < settings.size() ? &settings[k] : nullptr;
      if (s && s->stage) {
        d->GetTextureStageState(s->index, static_cast<TextureStageState>(s->state), kept);
        d->SetTextureStageState(s->index, static_cast<TextureStageState>(s->state), s->value);
      } else if (s) {
        d->GetRenderState(static_cast<RenderState>(s->state), kept);
        d->SetRenderState(static_cast<RenderState>(s->state), s->value);
      }
      t.Draw(0x144, Quad(60, 40, 260, 200, false, 0xFFFFFFFFu), PT_TRIANGLESTRIP, 2);
      if (s && s->stage) {
        d->SetTextureStageState(s->index, static_cast<TextureStageState>(s->state), kept);
      } else if (s) {
        d->SetRenderState(static_cast<RenderState>(s->state), kept);
      }
      d->SetTexture(0, nullptr);
      diffuse(false);
      t.Draw(0x044, Quad(120, 100, 160, 140, false, 0x80FFFFFFu), PT_TRIANGLESTRIP, 2);  // in front
      d->EndScene();
      ASSERT_EQ(d->Present(), OK);
      shown[held].push_back(t.Read());
      draws[held].push_back(GlCallCounts(d).draws - before);
    }
    d->SetTexture(0, nullptr);
    d->SetTexture(1, nullptr);
    back->Release();
    panel->Release();
    half->Release();
  }
  int wrong = 0;
  for (size_t k = 0; k < shown[0].size(); ++k) {
    const int differing = Differing(shown[0][k], shown[1][k]);
    EXPECT_EQ(differing, 0) << (k < settings.size() ? settings[k].Name() : std::string("the last frame"));
    wrong += differing != 0;
    cut += draws[1][k] != draws[0][k];
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(cut, static_cast<int>(settings.size() / 2)) << "the panel hid the draws behind it in most frames";
}
