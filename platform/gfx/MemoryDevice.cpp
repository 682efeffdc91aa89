/*
 * A device in memory for tests, which records calls and answers them as scripted. Trace writes
 * each call it is given to Calls and takes the answer from what FailCall stored, while the Do
 * methods work on a plain pixel array. MemoryObject checks the parameters and makes the devices.
 */
#include "platform/gfx/MemoryDevice.h"

namespace plat::gfx {

MemoryDevice* MemoryDevice::Last = nullptr;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the memory device made last, for tests that reach it through the shell

MemoryDevice::MemoryDevice(const PresentParams& pp) : DeviceBase(pp) {
  tracing_ = true;
  pixels_.assign(static_cast<size_t>(pp.BackBufferWidth) * pp.BackBufferHeight, 0);
  Last = this;
}

MemoryDevice::~MemoryDevice() {
  // Destroying an older device leaves Last pointing at the newer one.
  if (Last == this) Last = nullptr;
}

void MemoryDevice::FailCall(const std::string& name, HRESULT code, int times) { fails_[name] = {code, times}; }

int MemoryDevice::CountCalls(const std::string& name) const {
  int n = 0;
  for (const std::string& c : Calls)
    if (c.compare(0, name.size() + 1, name + "(") == 0) ++n;
  return n;
}

HRESULT MemoryDevice::Trace(const char* call, const std::string& args) {
  // Recorded before the answer is looked up, so failed calls are in Calls too.
  Calls.push_back(std::string(call) + "(" + args + ")");
  auto it = fails_.find(call);
  if (it == fails_.end()) return OK;
  HRESULT code = it->second.first;
  // With times 2, the first call leaves 1, the second reaches 0 and removes the entry, and the
  // third answers OK. The code is copied out first because erase destroys it.
  if (it->second.second > 0 && --it->second.second == 0) fails_.erase(it);
  return code;
}

HRESULT MemoryDevice::TestCooperativeLevel() {
  HRESULT r = DeviceBase::TestCooperativeLevel();
  // A failure from the base uses up no scripted answer.
  if (r < 0) return r;
  if (CooperativeAnswers.empty()) return OK;
  r = CooperativeAnswers.front();
  CooperativeAnswers.pop_front();
  return r;
}

HRESULT MemoryDevice::DoClear(uint32_t flags, uint32_t color) {
  if (flags & CLEAR_TARGET)
    for (uint32_t& p : pixels_) p = color;
  return OK;
}

HRESULT MemoryDevice::DoReadBack(std::vector<uint32_t>& pixels) {
  // The caller must size the vector to the back buffer; at another size it is left as it was.
  if (pixels.size() == pixels_.size()) pixels = pixels_;
  return OK;
}

HRESULT MemoryDevice::DoReset(const PresentParams& pp) {
  // The picture starts again at zero in the new size; recorded calls and pending failures stay.
  pixels_.assign(static_cast<size_t>(pp.BackBufferWidth) * pp.BackBufferHeight, 0);
  return OK;
}

MemoryObject::MemoryObject() : Adapter(DefaultAdapter()) {}

AdapterDesc MemoryObject::DefaultAdapter() {
  AdapterDesc d;
  d.caps = StandardCaps();
  d.desktop = {1024, 768, 60, FMT_X8R8G8B8};
  d.identifier.Description = "Memory adapter";
  d.identifier.Driver = "memory";
  d.identifier.DriverVersionHigh = (1u << 16) | 2u;
  d.identifier.DriverVersionLow = (3u << 16) | 4u;
  for (uint32_t hz : {60u, 75u}) {
    d.modes.push_back({640, 480, hz, FMT_X8R8G8B8});
    d.modes.push_back({800, 600, hz, FMT_X8R8G8B8});
    d.modes.push_back({1024, 768, hz, FMT_X8R8G8B8});
  }
  d.displayFormats = {FMT_X8R8G8B8};
  d.textureFormats = {FMT_A8R8G8B8, FMT_X8R8G8B8, FMT_A4R4G4B4, FMT_A1R5G5B5, FMT_X1R5G5B5, FMT_R5G6B5};
  d.renderTargetFormats = {FMT_A8R8G8B8, FMT_X8R8G8B8};
  return d;
}

HRESULT MemoryObject::CreateDevice(void*, PresentParams& pp, Device*& device) {
  // Cleared first, so every failure below leaves the caller with null.
  device = nullptr;
  if (CreateDeviceResult < 0) return CreateDeviceResult;
  HRESULT r = CheckPresentParams(pp);
  if (r < 0) return r;
  PresentParams p = pp;
  // The desktop's format is filled in on the copy, so the caller's pp does not show it.
  if (p.BackBufferFormat == FMT_UNKNOWN) p.BackBufferFormat = Adapter.desktop.Format;
  device = new MemoryDevice(p);
  return OK;
}

}  // namespace plat::gfx
