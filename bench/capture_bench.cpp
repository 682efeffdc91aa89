// The window capture of a screen change: the 800x600 back buffer read from the OpenGL device and
// written as the capture file. Run under a display (xvfb-run build/bench/capture_bench).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/BenchWindow.h"
#include "core/D3DApp.h"
#include "core/uOptions.h"
#include "platform/gfx/Device.h"
#include "render/uWindowCapture.h"

namespace gfx = plat::gfx;

namespace {

void BM_CaptureWindow(benchmark::State& state) {
  benchdata::BenchWindow window;
  if (!window.Open(state)) return;
  gfx::Device* dev = window.Dev();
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
  if (chdir(old) != 0) {
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CaptureWindow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
