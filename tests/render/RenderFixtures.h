#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/D3DApp.h"
#include "core/uDeviceCaps.h"
#include "core/uOptions.h"
#include "core/uV.h"
#include "platform/gfx/MemoryDevice.h"
#include "platform/win/Sys.h"
#include "render/uDebug.h"
#include "tests/support/TestSupport.h"

// Small helpers shared by the rendering tests.
namespace rendertest {

// The bytes of a 32-bit TGA file (bottom row first) of top-down ARGB pixels.
inline std::string TgaBytes(int32_t w, int32_t h, const std::vector<uint32_t>& topDown, uint8_t depth = 32) {
  std::string b(18, '\0');
  b[2] = 2;
  b[12] = static_cast<char>(w & 0xFF), b[13] = static_cast<char>(w >> 8);
  b[14] = static_cast<char>(h & 0xFF), b[15] = static_cast<char>(h >> 8);
  b[16] = static_cast<char>(depth);
  for (int32_t r = h - 1; r >= 0; --r)
    for (int32_t c = 0; c < w; ++c) {
      uint32_t p = topDown[static_cast<size_t>(r) * w + c];
      for (int k = 0; k < 4; ++k) b.push_back(static_cast<char>((p >> (8 * k)) & 0xFF));
    }
  return b;
}

// A picture whose pixel (x, y) is 0xFF000000 | x << 12 | y: every pixel tells where it came from.
inline std::vector<uint32_t> CoordPixels(int32_t w, int32_t h) {
  std::vector<uint32_t> p(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) p[static_cast<size_t>(y) * w + x] = 0xFF000000u | (x << 12) | y;
  return p;
}

// A memory device of the screen's size as the current Device.
inline plat::gfx::MemoryDevice* CreateMemoryDevice(int32_t w, int32_t h, plat::gfx::Object*& obj) {
  obj = new plat::gfx::MemoryObject();
  plat::gfx::PresentParams pp;
  pp.BackBufferWidth = w;
  pp.BackBufferHeight = h;
  pp.BackBufferFormat = plat::gfx::FMT_X8R8G8B8;
  plat::gfx::Device* d = nullptr;
  obj->CreateDevice(nullptr, pp, d);
  return static_cast<plat::gfx::MemoryDevice*>(d);
}

// 800 x 600 screen metrics, 32-bit textures and a memory device; message boxes answered and
// recorded; no viewer.
class RenderEnv {
 public:
  explicit RenderEnv(int32_t w = 800, int32_t h = 600, bool memoryDevice = true) {
    selv::ClearTextureCache();
    if (memoryDevice) {
      Mem = CreateMemoryDevice(w, h, Obj);
      selv::Device = Mem;
    }
    selv::Options.Width = w;
    selv::Options.Height = h;
    selv::ScreenMetrics();
    selv::TextureFormat = selv::FMT_A8R8G8B8;
    selv::CapsSquareOnly = 0;
    plat::SetMessageBoxHook([this](const std::string&, const std::string& t, plat::BoxIcon) {
      Boxes.push_back(t);
      return plat::BoxAnswer::Ok;
    });
    setenv("SELV_VIEWER_SOCKET", (Dir.Path() + "/none.sock").c_str(), 1);
  }
  ~RenderEnv() {
    selv::ClearTextureCache();  // the bind cache holds a texture of this device
    if (Mem && selv::Device == Mem) selv::Device = nullptr;
    plat::gfx::SafeRelease(Mem);
    plat::gfx::SafeRelease(Obj);
    plat::SetMessageBoxHook(nullptr);
    testsupport::RestoreEnv("SELV_VIEWER_SOCKET");
  }
  std::string Log() const { return Dir.Read("Error.log"); }
  void ClearLog() const { Dir.Write("Error.log", ""); }

  testsupport::TempDataDir Dir;
  std::vector<std::string> Boxes;
  plat::gfx::Object* Obj = nullptr;
  plat::gfx::MemoryDevice* Mem = nullptr;
};

}  // namespace rendertest
