/*
 * Opens a window with an OpenGL device, makes it the global device that drawables use, and reads
 * finished frames back for comparison. Open must succeed before any method that talks to the
 * device. A frame then goes through Clear, Begin, the drawing, End and Read, and At, Covered and
 * SaveShot work on the pixels Read returned, using the W and H stored by Open.
 */
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/D3DApp.h"
#include "core/uUtils.h"
#include "core/uV.h"
#include "platform/gfx/Device.h"
#include "platform/win/Window.h"
#include "render/uDebug.h"
#include "render/uDevCalls.h"
#include "render/uTGA.h"

// The OpenGL device on a window of the screen's size as the current Device, with the root's camera.
namespace rendertest {

namespace gfx = plat::gfx;

// Owns the window, Obj and Dev through raw pointers, so it must not be copied. Use one at a time,
// because Open takes over the global device and texture cache.
class GlScreen {
 public:
  // False when no window or device could be made (the reason in Error).
  bool Open(int32_t w, int32_t h) {
    W = w, H = h;
    if (!plat::InitVideo()) return Fail("no video");
    if (!Win.Create("render", plat::WindowStyle::Windowed, 0, 0, w, h, [](const plat::Msg&) { return intptr_t(0); }))
      return Fail("no window");
    Obj = gfx::CreateObject();
    if (!Obj) return Fail("no device object");
    gfx::PresentParams pp;
    pp.BackBufferWidth = w;
    pp.BackBufferHeight = h;
    pp.BackBufferFormat = gfx::FMT_A8R8G8B8;
    pp.Windowed = true;
    if (Obj->CreateDevice(Win.SdlWindow(), pp, Dev) != gfx::OK) return Fail("no device");
    selv::Device = Dev;
    // The cache is global and may hold textures of an earlier device, which must not be used with
    // this one.
    selv::ClearTextureCache();
    SetCamera();
    return true;
  }
  ~GlScreen() {
    // Cached textures go first, while their device still exists. The global pointer is cleared
    // only if it still names this device, and the window goes last because the device draws to it.
    selv::ClearTextureCache();
    if (selv::Device == Dev) selv::Device = nullptr;
    gfx::SafeRelease(Dev);
    gfx::SafeRelease(Obj);
    Win.Destroy();
  }

  // The root's camera: a quarter-turn field of view from z = -1 onto the world plane.
  void SetCamera() {
    selv::TMatrix proj, view;
    // The eye is 1 unit from the plane z = 0 and half the angle is 45 degrees, so the view reaches
    // tan(45) = 1 unit either side of the centre along the axis the angle governs.
    selv::MatrixPerspectiveFovLH(proj, 1.5707964f, selv::WorldHeight / selv::WorldWidth, 0, 1000);
    selv::MatrixLookAtLH(view, selv::MakeVector(0, 0, -1), selv::MakeVector(0, 0, 0), selv::MakeVector(0, 1, 0));
    Dev->SetTransform(gfx::TS_PROJECTION, ToGfx(proj));
    Dev->SetTransform(gfx::TS_VIEW, ToGfx(view));
  }

  // The fixed-function set-up the drawables' state blocks stand for.
  enum class Look { Texture, TextureBlend, Diffuse, DiffuseFlat };
  // Sets each of these states outright, so looks can follow one another in any order.
  void SetLook(Look look) {
    Dev->SetRenderState(gfx::RS_LIGHTING, gfx::FALSE_);
    Dev->SetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    Dev->SetRenderState(gfx::RS_ZENABLE, gfx::FALSE_);
    Dev->SetRenderState(gfx::RS_SRCBLEND, gfx::BLEND_SRCALPHA);
    Dev->SetRenderState(gfx::RS_DESTBLEND, gfx::BLEND_INVSRCALPHA);
    // Point sampling without mip levels takes each pixel from a single texel, so frames can be
    // compared for equality.
    Dev->SetTextureStageState(0, gfx::TSS_MINFILTER, gfx::TEXF_POINT);
    Dev->SetTextureStageState(0, gfx::TSS_MAGFILTER, gfx::TEXF_POINT);
    Dev->SetTextureStageState(0, gfx::TSS_MIPFILTER, gfx::TEXF_NONE);
    Dev->SetTextureStageState(0, gfx::TSS_ADDRESSU, gfx::TADDRESS_MIRROR);
    Dev->SetTextureStageState(0, gfx::TSS_ADDRESSV, gfx::TADDRESS_MIRROR);
    Dev->SetTextureStageState(1, gfx::TSS_COLOROP, gfx::TOP_DISABLE);
    const bool tex = look == Look::Texture || look == Look::TextureBlend;
    Dev->SetRenderState(gfx::RS_ALPHABLENDENABLE, look == Look::TextureBlend ? gfx::TRUE_ : gfx::FALSE_);
    // Only Diffuse blends the corner colours across a triangle; flat shading gives the whole
    // triangle one vertex's colour.
    Dev->SetRenderState(gfx::RS_SHADEMODE, look == Look::Diffuse ? gfx::SHADE_GOURAUD : gfx::SHADE_FLAT);
    // SELECTARG1 passes its first argument through unchanged, so the texture looks ignore the
    // vertex colour and the diffuse looks ignore a bound texture.
    Dev->SetTextureStageState(0, gfx::TSS_COLOROP, gfx::TOP_SELECTARG1);
    Dev->SetTextureStageState(0, gfx::TSS_COLORARG1, tex ? gfx::TA_TEXTURE : gfx::TA_DIFFUSE);
    Dev->SetTextureStageState(0, gfx::TSS_ALPHAOP, gfx::TOP_SELECTARG1);
    Dev->SetTextureStageState(0, gfx::TSS_ALPHAARG1, tex ? gfx::TA_TEXTURE : gfx::TA_DIFFUSE);
  }

  void Clear(uint32_t argb) { Dev->Clear(gfx::CLEAR_TARGET, argb, 0, 0); }
  void Begin() { Dev->BeginScene(); }
  void End() { Dev->EndScene(); }

  // The back buffer, ARGB, top row first.
  std::vector<uint32_t> Read() {
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    Dev->ReadBackBuffer(px, w, h);
    return px;
  }
  // Rows lie one after another: with W = 800, pixel (3, 2) is at 2 * 800 + 3 = 1603.
  uint32_t At(const std::vector<uint32_t>& px, int32_t x, int32_t y) const {
    return px[static_cast<size_t>(y) * W + x] | 0xFF000000u;  // the back buffer's alpha is not compared
  }

  // Writes a read-back frame as <build>/screenshots/<name>.tga.
  void SaveShot(const std::vector<uint32_t>& px, const std::string& name) const {
    selv::TTgaImage shot;
    selv::CreateImage(shot, W, H);
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) shot.At(x, y) = px[static_cast<size_t>(y) * W + x] | 0xFF000000u;
    const std::filesystem::path dir = std::filesystem::path(SELV_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    selv::SaveTga((dir / (name + ".tga")).string(), shot, 1);
  }

  // Bounding box and count of the pixels that differ from the background.
  struct Box {
    // The box starts inside out, so the first differing pixel sets all four edges. x1 and y1 are
    // inclusive, and with count 0 the edges mean nothing.
    int32_t x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, count = 0;
  };
  // Alpha is forced to FF on both sides, so 0x00405060 and 0xFF405060 name the same background.
  Box Covered(const std::vector<uint32_t>& px, uint32_t background) const {
    Box b;
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x)
        if (At(px, x, y) != (background | 0xFF000000u)) {
          b.x0 = b.x0 < x ? b.x0 : x;
          b.y0 = b.y0 < y ? b.y0 : y;
          b.x1 = b.x1 > x ? b.x1 : x;
          b.y1 = b.y1 > y ? b.y1 : y;
          ++b.count;
        }
    return b;
  }

  static gfx::Matrix ToGfx(const selv::TMatrix& m) {
    gfx::Matrix g;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) g.m[i][j] = m.m[i][j];
    return g;
  }

  int32_t W = 0, H = 0;
  plat::Window Win;
  gfx::Object* Obj = nullptr;
  gfx::Device* Dev = nullptr;
  // Points at the string literal given to Fail, so there is nothing to free.
  const char* Error = "";

 private:
  bool Fail(const char* why) {
    Error = why;
    return false;
  }
};

}  // namespace rendertest
