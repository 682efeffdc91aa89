/*
 * Opens and gives back the devices the benchmarks draw on. Open stops at the first step that
 * fails, and the destructor then releases only what was reached.
 */
#include "bench/support/BenchWindow.h"

#include "core/D3DApp.h"

namespace gfx = plat::gfx;

namespace benchdata {

BenchWindow::~BenchWindow() {
  // The device goes before the object that made it, and both before the window they draw in.
  gfx::SafeRelease(dev_);
  gfx::SafeRelease(obj_);
  if (made_) win_.Destroy();
}

bool BenchWindow::Open(benchmark::State& state, gfx::Format format) {
  if (!plat::InitVideo()) {
    state.SkipWithError("no video");
    return false;
  }
  made_ =
      win_.Create("bench", plat::WindowStyle::Windowed, 0, 0, 800, 600, [](const plat::Msg&) { return intptr_t(0); });
  if (!made_) {
    state.SkipWithError("no window");
    return false;
  }
  obj_ = gfx::CreateObject();
  gfx::PresentParams pp;
  pp.BackBufferWidth = 800;
  pp.BackBufferHeight = 600;
  pp.BackBufferFormat = format;
  if (!obj_ || obj_->CreateDevice(win_.SdlWindow(), pp, dev_) < 0) {
    state.SkipWithError("no device");
    return false;
  }
  return true;
}

BenchMemoryDevice::BenchMemoryDevice() {
  gfx::PresentParams pp;
  pp.BackBufferWidth = 800;
  pp.BackBufferHeight = 600;
  obj_.CreateDevice(nullptr, pp, dev_);
  selv::Device = dev_;
}

BenchMemoryDevice::~BenchMemoryDevice() {
  // Cleared before the release, so the global never points at a released device.
  selv::Device = nullptr;
  gfx::SafeRelease(dev_);
}

}  // namespace benchdata
