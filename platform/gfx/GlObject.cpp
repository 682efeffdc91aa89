#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>
#include <string>
#include <utility>

#include "platform/gfx/DeviceBase.h"
#include "platform/gfx/GlApi.h"
#include "platform/gfx/GlDevice.h"
#include "platform/gfx/GlDeviceMake.h"

// The adapter behind GL devices: SDL's display modes and the renderer's own names.
namespace plat::gfx {

namespace {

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

// The attributes of every context and of the windows made for one: a context can be made current
// on any window of the same attributes.
void SetContextAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

SDL_GLContext MakeContext(SDL_Window* w) {
  SetContextAttributes();
  return SDL_GL_CreateContext(w);
}

class GlObject : public ObjectBase {
 public:
  explicit GlObject(const GlDeviceOptions& options) : options_(options) {}
  ~GlObject() override {
    DropSpare();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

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
    // The context the renderer's names were read from serves the first device when the window
    // takes it; making a context is a large part of the start.
    SDL_GLContext ctx = nullptr;
    if (spare_ && SDL_GL_MakeCurrent(win, spare_) == 0) std::swap(ctx, spare_);
    DropSpare();
    if (!ctx) {
      ctx = MakeContext(win);
      if (!ctx) return ERR_NOTAVAILABLE;
      SDL_GL_MakeCurrent(win, ctx);
    }
    GlApi api;
    if (!api.Load()) {
      SDL_GL_DeleteContext(ctx);
      return ERR_NOTAVAILABLE;
    }
    device = MakeGlDevice(p, win, ctx, api, options_);
    return device ? OK : ERR_NOTAVAILABLE;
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
  // The renderer's own names, from a context on a hidden window. The context is kept for the first
  // device (the window made with the same attributes), so the start makes one context, not two.
  void Identify() {
    identified_ = true;
    SetContextAttributes();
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
    }
    if (prevCtx)
      SDL_GL_MakeCurrent(prevWin, prevCtx);
    else if (ctx)
      SDL_GL_MakeCurrent(w, nullptr);
    spare_ = ctx;
    spareWin_ = w;
    if (!ctx) DropSpare();
  }

  void DropSpare() {
    if (spare_) SDL_GL_DeleteContext(spare_);
    if (spareWin_) SDL_DestroyWindow(spareWin_);
    spare_ = nullptr;
    spareWin_ = nullptr;
  }

  GlDeviceOptions options_;
  AdapterDesc desc_;
  bool filled_ = false, identified_ = false;
  SDL_GLContext spare_ = nullptr;  // the names' context, until the first device takes it
  SDL_Window* spareWin_ = nullptr;
};

}  // namespace

Object* CreateGlObject() { return CreateGlObject(GlDeviceOptions::FromEnvironment()); }

Object* CreateGlObject(const GlDeviceOptions& options) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  return new GlObject(options);
}

}  // namespace plat::gfx
