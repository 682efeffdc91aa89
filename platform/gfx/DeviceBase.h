#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/DeviceState.h"

// What both back-ends share: resources kept in memory, the state the device keeps between draws,
// software state blocks and the call trace hook.
namespace plat::gfx {

class DeviceBase;

// What a back-end keeps with a resource (its own names and bookkeeping); the resource owns it.
struct BackEndData {
  virtual ~BackEndData() = default;
};

class SurfaceImpl : public Surface {
 public:
  SurfaceImpl(DeviceBase* dev, uint32_t w, uint32_t h, Format f, bool lockable, bool backBuffer);
  ~SurfaceImpl() override;
  HRESULT GetDesc(SurfaceDesc& desc) override;
  HRESULT LockRect(LockedRect& locked) override;
  HRESULT UnlockRect() override;

  DeviceBase* dev_;
  uint32_t width_, height_;
  Format format_;
  bool lockable_, backBuffer_, locked_ = false;
  std::vector<uint8_t> bits_;
};

class TextureImpl : public Texture {
 public:
  TextureImpl(DeviceBase* dev, uint32_t w, uint32_t h, uint32_t levels, uint32_t usage, Format f, uint32_t pool);
  ~TextureImpl() override;
  uint32_t GetLevelCount() override { return static_cast<uint32_t>(levels_.size()); }
  HRESULT GetLevelDesc(uint32_t level, SurfaceDesc& desc) override;
  HRESULT LockRect(uint32_t level, LockedRect& locked) override;
  HRESULT UnlockRect(uint32_t level) override;

  struct Level {
    uint32_t width, height;
    int32_t pitch;
    std::vector<uint8_t> bits;  // pitch x height bytes; allocated at the first lock
    bool filled = false;  // unlocked at least once
    bool locked = false;
  };
  DeviceBase* dev_;
  uint32_t usage_, pool_;
  Format format_;
  std::vector<Level> levels_;
  uint64_t serial_;  // never reused, unlike addresses
  std::unique_ptr<BackEndData> backEnd;
  uint64_t Bytes() const;
};

class VertexBufferImpl : public VertexBuffer {
 public:
  VertexBufferImpl(DeviceBase* dev, uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool);
  ~VertexBufferImpl() override;
  HRESULT Lock(uint32_t offset, uint32_t size, uint8_t*& data) override;
  HRESULT Unlock() override;
  uint32_t Length() const override { return length_; }
  // The first `end` bytes in memory; bytes never locked read as zeros.
  uint8_t* Reach(uint64_t end);

  DeviceBase* dev_;
  uint32_t length_, usage_, fvf_, pool_;
  // Grows to the furthest byte locked or drawn: a buffer made for the most vertices a list can
  // hold (the particles') takes memory only for those it has held.
  std::vector<uint8_t> bits_;
  bool locked_ = false;
  std::unique_ptr<BackEndData> backEnd;
};

// One recorded pair of a state block.
struct BlockEntry {
  bool stage;        // false: render state
  uint32_t index;    // stage number for stage states
  uint32_t type;     // render state or stage state
  uint32_t value;
};

class DeviceBase : public Device {
 public:
  explicit DeviceBase(const PresentParams& pp);
  ~DeviceBase() override;

  HRESULT TestCooperativeLevel() override;
  HRESULT Reset(PresentParams& pp) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Present() override;
  HRESULT Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) override;
  HRESULT GetRenderTarget(Surface*& target) override;
  HRESULT CreateRenderTarget(uint32_t width, uint32_t height, Format format, bool lockable, Surface*& target) override;
  HRESULT SetRenderTarget(Surface* target) override;
  HRESULT SetRenderState(RenderState state, uint32_t value) override;
  HRESULT GetRenderState(RenderState state, uint32_t& value) override;
  HRESULT SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value) override;
  HRESULT GetTextureStageState(uint32_t stage, TextureStageState type, uint32_t& value) override;
  HRESULT SetTexture(uint32_t stage, Texture* texture) override;
  HRESULT GetTexture(uint32_t stage, Texture*& texture) override;
  HRESULT BeginStateBlock() override;
  HRESULT EndStateBlock(uint32_t& handle) override;
  HRESULT ApplyStateBlock(uint32_t handle) override;
  HRESULT DeleteStateBlock(uint32_t handle) override;
  HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, uint32_t pool,
                        Texture*& texture) override;
  HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool, VertexBuffer*& vb) override;
  HRESULT SetStreamSource(uint32_t stream, VertexBuffer* vb, uint32_t stride) override;
  HRESULT SetVertexShader(uint32_t fvf) override;
  HRESULT SetTransform(TransformType type, const Matrix& m) override;
  HRESULT SetLight(uint32_t index, const Light& light) override;
  HRESULT LightEnable(uint32_t index, bool enable) override;
  HRESULT SetMaterial(const Material& material) override;
  HRESULT DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
  uint32_t GetAvailableTextureMem() override;
  HRESULT ReadBackBuffer(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) override;

  // Resource bookkeeping (called by the resources).
  void Forget(TextureImpl* t);
  void Forget(VertexBufferImpl* vb);
  void Forget(SurfaceImpl* s);
  // Before a lock hands out the level's memory: a back-end that released it fills it again.
  virtual void TextureLocking(TextureImpl*, uint32_t /*level*/) {}
  virtual void TextureUnlocked(TextureImpl*, uint32_t /*level*/) {}
  virtual void TextureDestroyed(TextureImpl*) {}
  // A lock of bytes [offset, end) of a vertex buffer, and its end.
  virtual void VertexBufferLocked(VertexBufferImpl*, uint32_t /*offset*/, uint32_t /*end*/) {}
  virtual void VertexBufferUnlocked(VertexBufferImpl*) {}
  virtual void VertexBufferDestroyed(VertexBufferImpl*) {}

  const PresentParams& Params() const { return pp_; }
  static constexpr uint64_t kTextureMemory = 512ull << 20;

 protected:
  // Called first by every public call when tracing_ is set; a negative answer fails the call.
  virtual HRESULT Trace(const char* /*call*/, const std::string& /*args*/) { return OK; }
  bool tracing_ = false;

  // Back-end work; the base has done the bookkeeping and validation.
  virtual HRESULT DoReset(const PresentParams&) { return OK; }
  virtual HRESULT DoPresent() { return OK; }
  virtual HRESULT DoClear(uint32_t flags, uint32_t color);
  virtual HRESULT DoDraw(PrimitiveType type, uint32_t startVertex, uint32_t vertexCount) = 0;
  virtual HRESULT DoReadBack(std::vector<uint32_t>& pixels);

  void ResetStates();
  DeviceState state_;
  uint64_t stateSerial_ = 1;  // grows with every state change (lets a back-end skip unchanged work)
  // Every change of the state goes through here, so that nothing keyed on the serials misses one;
  // lights: a light or the set of lights on changed too (its own serial moves). The bindings
  // (textures, stream) are not of the serial: a back-end checks them at every draw.
  void StatesChanged(bool lights = false) {
    ++stateSerial_;
    if (lights) ++state_.lights.serial;
  }

  PresentParams pp_;
  SurfaceImpl* backBuffer_ = nullptr;  // owned (one reference)
  Surface* currentTarget_ = nullptr;   // counted
  bool inScene_ = false;

  bool recording_ = false;
  std::vector<BlockEntry> recordBuf_;
  std::map<uint32_t, std::vector<BlockEntry>> blocks_;
  uint32_t nextBlock_ = 1;

  std::set<TextureImpl*> liveTextures_;
  std::set<VertexBufferImpl*> liveBuffers_;
  std::set<SurfaceImpl*> liveSurfaces_;
  uint64_t textureBytes_ = 0;
  uint64_t nextSerial_ = 1;
  uint32_t pitchPadding_ = 0;  // bytes added to every texture row (memory device tests)
  friend class TextureImpl;
  friend class VertexBufferImpl;

 private:
  HRESULT ApplyRenderState(uint32_t state, uint32_t value);
  HRESULT ApplyStageState(uint32_t stage, uint32_t type, uint32_t value);
};

// What an adapter offers; both device objects answer their queries from one of these.
struct AdapterDesc {
  Caps caps;
  DisplayMode desktop;
  AdapterIdentifier identifier;
  std::vector<DisplayMode> modes;            // in enumeration order
  std::vector<Format> displayFormats;        // a device can show a back buffer of the same format
  std::vector<Format> textureFormats;        // textures, with usage 0
  std::vector<Format> renderTargetFormats;   // render-target surfaces
};

class ObjectBase : public Object {
 public:
  HRESULT GetDeviceCaps(Caps& caps) override;
  DisplayMode GetAdapterDisplayMode() override;
  HRESULT GetAdapterIdentifier(uint32_t flags, AdapterIdentifier& id) override;
  uint32_t GetAdapterModeCount() override;
  HRESULT EnumAdapterModes(uint32_t index, DisplayMode& mode) override;
  HRESULT CheckDeviceType(Format displayFormat, Format backBufferFormat, bool windowed) override;
  HRESULT CheckDeviceFormat(Format adapterFormat, ResourceType type, uint32_t usage, Format checkFormat) override;

 protected:
  virtual AdapterDesc& Desc() = 0;
  // Validates present parameters against the adapter.
  HRESULT CheckPresentParams(const PresentParams& pp);
};

// Primitive type and count to a vertex count; 0 for an unknown type.
uint32_t VertexCountOf(PrimitiveType type, uint32_t primitiveCount);
// The capabilities both back-ends report: square-only off, mirror addressing on, can render windowed.
Caps StandardCaps();
bool IsPowerOfTwo(uint32_t v);

}  // namespace plat::gfx
