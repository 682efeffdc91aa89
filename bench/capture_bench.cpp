// The window capture of a screen change: the 800x600 back buffer read from the OpenGL device and
// written as the capture file. Run under a display (xvfb-run build/bench/capture_bench).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/D3DApp.h"
#include "core/uOptions.h"
#include "platform/gfx/Device.h"
#include "platform/win/Window.h"
#include "render/uWindowCapture.h"

namespace gfx = plat::gfx;

namespace {

void BM_CaptureWindow(benchmark::State& state) {
  if (!plat::InitVideo()) {
    state.SkipWithError("no video");
    return;
  }
  plat::Window win;
  if (!win.Create("bench", plat::WindowStyle::Windowed, 0, 0, 800, 600, [](const plat::Msg&) { return intptr_t(0); })) {
    state.SkipWithError("no window");
    return;
  }
  gfx::Object* obj = gfx::CreateObject();
  gfx::PresentParams pp;
  pp.BackBufferWidth = 800;
  pp.BackBufferHeight = 600;
  pp.BackBufferFormat = gfx::FMT_X8R8G8B8;
  gfx::Device* dev = nullptr;
  if (!obj || obj->CreateDevice(win.SdlWindow(), pp, dev) < 0) {
    state.SkipWithError("no device");
    return;
  }
  std::string tmpl = (std::filesystem::temp_directory_path() / "selv-capture-XXXXXX").string();
  const std::string dir = mkdtemp(tmpl.data());
  std::filesystem::create_directory(dir + "/Textures");
  char old[4096];
  if (!getcwd(old, sizeof old) || chdir(dir.c_str()) != 0) {
    state.SkipWithError("no folder");
    return;
  }
  selv::InitAllPaths();
  selv::Device = dev;
  (void)dev->Clear(gfx::CLEAR_TARGET, 0xFF336699u, 0, 0);
  (void)dev->Present();
  const std::string file = selv::TexturesDir + "\\!!!.tga";
  for (auto _ : state) benchmark::DoNotOptimize(selv::CaptureWindowToTga(file));
  selv::Device = nullptr;
  gfx::SafeRelease(dev);
  gfx::SafeRelease(obj);
  win.Destroy();
  if (chdir(old) != 0) {
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CaptureWindow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
