#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/DeviceBase.h"

// The memory back-end for tests: textures and buffers in RAM, every call recorded as a line
// "Name(arg, arg)", any call can be made to fail, and the cooperative level can be scripted.
// Clear fills the back buffer; draws change no pixels.
namespace plat::gfx {

class MemoryDevice : public DeviceBase {
 public:
  explicit MemoryDevice(const PresentParams& pp);
  ~MemoryDevice() override;

  // The calls made so far, in order ("SetRenderState(27, 1)", "SetTexture(0, T3)", "DrawPrimitive(5, 0, 2)").
  std::vector<std::string> Calls;
  // The next `times` calls of that name answer code (times < 0: every call).
  void FailCall(const std::string& name, HRESULT code, int times = 1);
  // TestCooperativeLevel answers these in order, then OK.
  std::deque<HRESULT> CooperativeAnswers;
  // Calls of one name among Calls.
  int CountCalls(const std::string& name) const;
  // Clears Calls.
  void ClearCalls() { Calls.clear(); }
  // Textures created from now on have rows this many bytes longer than their pixels, so code that
  // ignores the pitch shows.
  void SetPitchPadding(uint32_t bytes) { pitchPadding_ = bytes; }

  // The most recently created memory device that is still alive, or none.
  static MemoryDevice* Last;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the memory device made last, for tests that reach it through the shell

 protected:
  HRESULT Trace(const char* call, const std::string& args) override;
  HRESULT DoClear(uint32_t flags, uint32_t color) override;
  HRESULT DoDraw(PrimitiveType, uint32_t, uint32_t) override { return OK; }
  HRESULT DoReadBack(std::vector<uint32_t>& pixels) override;
  HRESULT DoReset(const PresentParams& pp) override;

 public:
  HRESULT TestCooperativeLevel() override;

 private:
  std::map<std::string, std::pair<HRESULT, int>> fails_;
  std::vector<uint32_t> pixels_;
};

// A fake adapter with a configurable description.
class MemoryObject : public ObjectBase {
 public:
  MemoryObject();
  // A plain adapter: desktop 1024x768 X8R8G8B8, a few modes, the device's standard caps.
  static AdapterDesc DefaultAdapter();
  AdapterDesc Adapter;
  // CreateDevice answers this when negative.
  HRESULT CreateDeviceResult = OK;
  HRESULT CreateDevice(void* sdlWindow, PresentParams& pp, Device*& device) override;

 protected:
  AdapterDesc& Desc() override { return Adapter; }
};

}  // namespace plat::gfx
