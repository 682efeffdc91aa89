#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/Types.h"

// The graphics device: one interface, two back-ends (OpenGL 2.1 on an SDL window, and a memory
// device for tests). Objects are reference counted; Release frees at zero.
namespace plat::gfx {

class Unknown {
 public:
  virtual ~Unknown() = default;
  uint32_t AddRef() { return ++refs_; }
  uint32_t Release() {
    uint32_t n = --refs_;
    if (n == 0) delete this;
    return n;
  }

 private:
  uint32_t refs_ = 1;
};

// Releases p when it holds an object and clears it (the device's own bookkeeping; holders use Handle).
template <class T>
void SafeRelease(T*& p) {
  if (p) {
    p->Release();
    p = nullptr;
  }
}

// The owning form of a device object: released once, when the handle goes or takes another.
// A raw pointer to a device object is always borrowed.
struct Releaser {
  void operator()(Unknown* p) const noexcept { p->Release(); }
};
template <class T>
using Handle = std::unique_ptr<T, Releaser>;

// The T*& slot of a call that creates an object into a handle: dev->CreateTexture(..., Out(tex)).
// The handle takes the result at the end of the full expression, releasing what it held before.
template <class T>
class OutSlot {
 public:
  explicit OutSlot(Handle<T>& h) : h_(h) {}
  ~OutSlot() { h_.reset(raw_); }
  OutSlot(const OutSlot&) = delete;
  OutSlot& operator=(const OutSlot&) = delete;
  operator T*&() { return raw_; }

 private:
  Handle<T>& h_;
  T* raw_ = nullptr;
};
template <class T>
OutSlot<T> Out(Handle<T>& h) {
  return OutSlot<T>(h);
}

class Surface : public Unknown {
 public:
  virtual HRESULT GetDesc(SurfaceDesc& desc) = 0;
  // Lockable surfaces only; the whole surface.
  [[nodiscard]] virtual HRESULT LockRect(LockedRect& locked) = 0;
  virtual HRESULT UnlockRect() = 0;
};

// Managed textures: the pixels live in memory at the format's own precision and survive Reset.
class Texture : public Unknown {
 public:
  virtual uint32_t GetLevelCount() = 0;
  virtual HRESULT GetLevelDesc(uint32_t level, SurfaceDesc& desc) = 0;
  // The whole level; Pitch is the byte distance between rows.
  [[nodiscard]] virtual HRESULT LockRect(uint32_t level, LockedRect& locked) = 0;
  virtual HRESULT UnlockRect(uint32_t level) = 0;
};

class VertexBuffer : public Unknown {
 public:
  // size 0 locks from offset to the end.
  [[nodiscard]] virtual HRESULT Lock(uint32_t offset, uint32_t size, uint8_t*& data) = 0;
  virtual HRESULT Unlock() = 0;
  virtual uint32_t Length() const = 0;
};

class Device : public Unknown {
 public:
  // OK, ERR_DEVICELOST or ERR_DEVICENOTRESET.
  [[nodiscard]] virtual HRESULT TestCooperativeLevel() = 0;
  // Resource objects and textures stay; state blocks, render targets other than the default and all
  // states are dropped (states go back to the device defaults).
  [[nodiscard]] virtual HRESULT Reset(PresentParams& pp) = 0;
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  // Shows the back buffer, scaled into the window with its aspect kept.
  virtual HRESULT Present() = 0;
  // The whole render target; color is ARGB.
  virtual HRESULT Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) = 0;

  // The default render target (the back buffer), a counted reference.
  [[nodiscard]] virtual HRESULT GetRenderTarget(Surface*& target) = 0;
  [[nodiscard]] virtual HRESULT CreateRenderTarget(uint32_t width, uint32_t height, Format format, bool lockable,
                                     Surface*& target) = 0;
  // Drawing always goes to the back buffer; other targets are accepted and kept as the current one.
  virtual HRESULT SetRenderTarget(Surface* target) = 0;

  virtual HRESULT SetRenderState(RenderState state, uint32_t value) = 0;
  virtual HRESULT GetRenderState(RenderState state, uint32_t& value) = 0;
  virtual HRESULT SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value) = 0;
  virtual HRESULT GetTextureStageState(uint32_t stage, TextureStageState type, uint32_t& value) = 0;
  virtual HRESULT SetTexture(uint32_t stage, Texture* texture) = 0;
  virtual HRESULT GetTexture(uint32_t stage, Texture*& texture) = 0;  // not counted

  // Software blocks: between Begin and End, render and stage states are recorded and not applied;
  // Apply re-applies exactly those pairs, in order. Texture binds, transforms and lights are
  // applied at once and never recorded. Handles are never 0 and die with Reset.
  virtual HRESULT BeginStateBlock() = 0;
  [[nodiscard]] virtual HRESULT EndStateBlock(uint32_t& handle) = 0;
  virtual HRESULT ApplyStateBlock(uint32_t handle) = 0;
  virtual HRESULT DeleteStateBlock(uint32_t handle) = 0;

  // width and height powers of two; levels 0 = the full chain.
  [[nodiscard]] virtual HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                                uint32_t pool, Texture*& texture) = 0;
  [[nodiscard]] virtual HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                     VertexBuffer*& vb) = 0;
  virtual HRESULT SetStreamSource(uint32_t stream, VertexBuffer* vb, uint32_t stride) = 0;
  virtual HRESULT SetVertexShader(uint32_t fvf) = 0;
  virtual HRESULT SetTransform(TransformType type, const Matrix& m) = 0;
  virtual HRESULT SetLight(uint32_t index, const Light& light) = 0;
  virtual HRESULT LightEnable(uint32_t index, bool enable) = 0;
  virtual HRESULT SetMaterial(const Material& material) = 0;
  virtual HRESULT DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) = 0;
  virtual uint32_t GetAvailableTextureMem() = 0;

  // The back buffer as ARGB pixels, top row first (window capture and tests).
  [[nodiscard]] virtual HRESULT ReadBackBuffer(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) = 0;
};

// The device object: adapter queries and device creation (adapter 0, hardware type).
class Object : public Unknown {
 public:
  [[nodiscard]] virtual HRESULT GetDeviceCaps(Caps& caps) = 0;
  virtual DisplayMode GetAdapterDisplayMode() = 0;
  virtual HRESULT GetAdapterIdentifier(uint32_t flags, AdapterIdentifier& id) = 0;
  virtual uint32_t GetAdapterModeCount() = 0;
  [[nodiscard]] virtual HRESULT EnumAdapterModes(uint32_t index, DisplayMode& mode) = 0;
  // OK when a device can show backBuffer on a display in displayFormat.
  virtual HRESULT CheckDeviceType(Format displayFormat, Format backBufferFormat, bool windowed) = 0;
  // OK when a resource of the type and usage can have checkFormat on a display in adapterFormat.
  virtual HRESULT CheckDeviceFormat(Format adapterFormat, ResourceType type, uint32_t usage, Format checkFormat) = 0;
  // sdlWindow is the SDL_Window* to draw into (opaque here).
  [[nodiscard]] virtual HRESULT CreateDevice(void* sdlWindow, PresentParams& pp, Device*& device) = 0;
};

// The device object of the current back-end: OpenGL unless a test installed a factory.
// None when the video system cannot start (a missing graphics runtime).
Object* CreateObject();
using ObjectFactory = std::function<Object*()>;
// Tests: replaces the back-end; an empty factory restores OpenGL.
void SetObjectFactory(ObjectFactory factory);

}  // namespace plat::gfx
