// CPU time of one frame that moves and draws 1,000 textured rectangles and recolours and draws 200
// labels, on the memory device and on the OpenGL device (when a display is there).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchWindow.h"
#include "core/D3DApp.h"
#include "core/uOptions.h"
#include "core/uUtils.h"
#include "core/uV.h"
#include "platform/gfx/MemoryDevice.h"
#include "platform/win/Sys.h"
#include "render/uTGA.h"
#include "render/uTex.h"
#include "render/uTexLabels.h"
#include "render/uVisual.h"

using namespace selv;
namespace gfx = plat::gfx;

namespace {

// A data folder with one sprite sheet and one font, as the working directory.
struct BenchData {
  // The steps depend on their order: the folder has to exist and be the working directory before
  // the paths are set up and the files, named relative to it, are written.
  BenchData() {
    // A failure is logged; no message box may wait for an answer here.
    plat::SetMessageBoxHook([](const std::string&, const std::string&, plat::BoxIcon) { return plat::BoxAnswer::Ok; });
    setenv("SELV_VIEWER_SOCKET", "/nonexistent/viewer.sock", 1);
    // mkdtemp writes the chosen name over the six X characters, so it gets the string's own
    // writable buffer.
    std::string tmpl = (std::filesystem::temp_directory_path() / "selv-bench-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    std::filesystem::create_directories(dir + "/Fonts");
    if (chdir(dir.c_str()) != 0) std::abort();
    InitAllPaths();
    TTgaImage pic;
    CreateImage(pic, 64, 64);
    FillImage(pic, 0xFFFFFFFF);
    SaveTga("sheet.tga", pic, 1);
    SaveTga("Fonts/B.tga", pic, 1);
    TItfData d;
    d.Charset = "0123456789 ?abcdefghijklmnopqrstuvwxyz";
    d.LineHeight = 12;
    // The glyphs lie on a grid of eight columns, 8 apart across and 10 down. Index 10, the space,
    // gives column 2 and row 1, so 16 and 10; the last index, 37, gives 40 and 40, still inside
    // the 64x64 sheet.
    for (size_t i = 0; i < d.Charset.size(); ++i)
      d.Glyphs[i] = {static_cast<int32_t>(i % 8) * 8, static_cast<int32_t>(i / 8) * 10, 7, 10, 1, 0};
    std::string itf = WriteItf(d);
    FILE* f = std::fopen("Fonts/B.itf", "wb");
    std::fwrite(itf.data(), 1, itf.size(), f);
    std::fclose(f);
  }
  ~BenchData() {
    // With an error code remove_all reports a failure there and does not throw it out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
};

// The scene of the frame: 1,000 sprites and 200 two-line labels.
struct BenchScene {
  BenchScene() {
    Options.Width = 800;
    Options.Height = 600;
    ScreenMetrics();
    TextureFormat = FMT_A8R8G8B8;
    table = std::make_unique<TTexArr>(0);
    table->CreateTex(5, "sheet.tga");
    font = std::make_unique<TIndexedTextureFont>(FontsDir + "\\B.itf");
    for (int i = 0; i < 1000; ++i) {
      auto r = std::make_unique<TTexRect>();
      r->TexIndex = 5;
      r->StateBlock1 = sbBlend_T_T;
      r->SetupFromTexture(0, 0, false);
      r->SetWidth(40 * UnitsPerPixel);
      r->SetHeight(40 * UnitsPerPixel);
      rects.push_back(std::move(r));
    }
    TTexLabelExParams p;
    p.Font = font.get();
    for (int i = 0; i < 200; ++i) {
      p.Text = "label " + std::to_string(i) + "\nscore 0123456789";
      auto l = std::make_unique<TTexLabelEx>(p);
      // Ten labels to a row: label 57 is in column 7 of row 5, at 566, 160. The last, 199, is at
      // 722, 552, inside the 800x600 picture.
      PixelToWorldCorner(20 + (i % 10) * 78, 20 + (i / 10) * 28, l->CentreX, l->CentreY);
      labels.push_back(std::move(l));
    }
  }
  // Update: every sprite moves, every label changes its colour; then everything is drawn.
  void Frame(int n) {
    for (size_t i = 0; i < rects.size(); ++i) {
      // The factors 37 and 53 scatter the sprites, and n shifts them by one each frame. For i =
      // 100 and n = 3 the sums 3703 and 5303 wrap to 663 and 263.
      rects[i]->MoveTo(static_cast<int32_t>((i * 37 + n) % 760), static_cast<int32_t>((i * 53 + n) % 560));
      rects[i]->UploadVertices();
    }
    // The colour alternates with n, so no frame after the first repeats the colour of the one
    // before.
    for (auto& l : labels) l->SetColor(n % 2 ? 0xFFFFFFFF : 0xFFFFFF00);
    for (auto& r : rects) r->Draw();
    for (auto& l : labels) l->Draw();
  }
  // Members are destroyed from the last to the first. The labels were given a plain pointer to the
  // font, so the font must stay declared before them.
  std::unique_ptr<TTexArr> table;
  std::unique_ptr<TIndexedTextureFont> font;
  std::vector<std::unique_ptr<TTexRect>> rects;
  std::vector<std::unique_ptr<TTexLabelEx>> labels;
};

void BM_FrameMemoryDevice(benchmark::State& state) {
  BenchData data;
  benchdata::BenchMemoryDevice memory;
  gfx::MemoryDevice* dev = memory.Dev();
  {
    // The inner block ends the scene while the device still exists.
    BenchScene scene;
    int n = 0;
    for (auto _ : state) {
      dev->ClearCalls();
      dev->BeginScene();
      scene.Frame(n++);
      dev->EndScene();
    }
  }
}
BENCHMARK(BM_FrameMemoryDevice)->Unit(benchmark::kMillisecond);

void BM_FrameOpenGL(benchmark::State& state) {
  BenchData data;
  benchdata::BenchWindow window;
  if (!window.Open(state, gfx::FMT_A8R8G8B8)) return;
  gfx::Device* dev = window.Dev();
  // BenchWindow leaves the global Device alone, unlike BenchMemoryDevice, so it is set here before
  // the scene is built.
  Device = dev;
  {
    BenchScene scene;
    int n = 0;
    for (auto _ : state) {
      dev->Clear(gfx::CLEAR_TARGET, 0xFF000000u, 0, 0);
      dev->BeginScene();
      scene.Frame(n++);
      dev->EndScene();
      dev->Present();
    }
  }
  // The scene is gone by now, and the window releases the device on return; the global must not
  // point at it after that.
  Device = nullptr;
}

// Process CPU time counts the work of all threads, including those a graphics driver may start in
// the process.
BENCHMARK(BM_FrameOpenGL)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
