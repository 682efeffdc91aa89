#pragma once
// The devices the benchmarks draw through: an 800x600 window with the OpenGL device on it, and a
// memory device of the same size.
#include <benchmark/benchmark.h>

#include "platform/gfx/Device.h"
#include "platform/gfx/MemoryDevice.h"
#include "platform/win/Window.h"

namespace benchdata {

class BenchWindow {
 public:
  BenchWindow() = default;
  BenchWindow(const BenchWindow&) = delete;
  BenchWindow& operator=(const BenchWindow&) = delete;
  // Gives back the device, its object and the window, whichever were made.
  ~BenchWindow();

  // Video, the window and a windowed device with a back buffer of the window's size in `format`;
  // false, the benchmark skipped with the reason, where one of them cannot be had.
  bool Open(benchmark::State& state, plat::gfx::Format format = plat::gfx::FMT_X8R8G8B8);
  plat::gfx::Device* Dev() const { return dev_; }

 private:
  plat::Window win_;
  bool made_ = false;
  plat::gfx::Object* obj_ = nullptr;
  plat::gfx::Device* dev_ = nullptr;
};

// An 800x600 memory device, the program's Device while it lives.
class BenchMemoryDevice {
 public:
  BenchMemoryDevice();
  BenchMemoryDevice(const BenchMemoryDevice&) = delete;
  BenchMemoryDevice& operator=(const BenchMemoryDevice&) = delete;
  ~BenchMemoryDevice();

  plat::gfx::MemoryDevice* Dev() const { return static_cast<plat::gfx::MemoryDevice*>(dev_); }

 private:
  plat::gfx::MemoryObject obj_;
  plat::gfx::Device* dev_ = nullptr;
};

}  // namespace benchdata
