// A busy frame through the OpenGL device: 2,000 textured, blended quads in 200 draw calls at
// 800x600, cleared and presented. Run under a display (xvfb-run build/bench/gfx_bench).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/support/BenchWindow.h"
#include "platform/gfx/Device.h"

namespace gfx = plat::gfx;

namespace {

// Copied raw into the vertex buffers, with sizeof(V) as the stride, so the order and size of the
// members must agree with the 0x142 passed to CreateVertexBuffer and SetVertexShader.
struct V {
  float x, y, z;
  uint32_t c;
  float u, v;
};

void BM_BusyFrame(benchmark::State& state) {
  benchdata::BenchWindow window;
  if (!window.Open(state)) return;
  gfx::Device* dev = window.Dev();
  // Four 64x64 textures with a soft alpha edge.
  std::vector<gfx::Texture*> textures;
  for (int k = 0; k < 4; ++k) {
    gfx::Texture* t = nullptr;
    dev->CreateTexture(64, 64, 1, 0, gfx::FMT_A8R8G8B8, gfx::POOL_MANAGED, t);
    gfx::LockedRect lr;
    t->LockRect(0, lr);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        // Alpha falls with the squared distance from the centre: 255 at dx = dy = 0, 192 at dx =
        // 16, dy = 0, and 0 at 32 texels. The corners go negative (-255 at x = y = 0) and are
        // clamped below before the shift.
        int dx = x - 32, dy = y - 32, a = 255 - (dx * dx + dy * dy) * 255 / 1024;
        uint32_t px = (static_cast<uint32_t>(a < 0 ? 0 : a) << 24) | (0x40u * k << 16) | (x * 4 << 8) | (y * 4);
        // Rows are stepped by the locked Pitch, which need not equal 64 * 4 bytes.
        std::memcpy(static_cast<uint8_t*>(lr.Bits) + y * lr.Pitch + x * 4, &px, 4);
      }
    t->UnlockRect(0);
    textures.push_back(t);
  }
  // 200 buffers of 10 quads each as triangle lists, in world units of a 800x600 screen.
  std::vector<gfx::VertexBuffer*> buffers;
  for (int b = 0; b < 200; ++b) {
    std::vector<V> vs;
    for (int q = 0; q < 10; ++q) {
      int i = b * 10 + q;
      // The remainders scatter the quads yet keep them inside -1..1: x starts at 0.8975 at most,
      // and 0.08 of width still fits.
      float x = -1.0f + static_cast<float>((i * 37) % 760) / 400.0f, y = 1.0f - static_cast<float>((i * 53) % 560) / 300.0f;
      float s = 0.08f;
      uint32_t c = 0x80FFFFFFu;
      V tl{x, y, 0, c, 0, 0}, tr{x + s, y, 0, c, 1, 0}, bl{x, y - s, 0, c, 0, 1}, br{x + s, y - s, 0, c, 1, 1};
      // Two triangles share the tr-bl edge, so a buffer holds 60 vertices, the 20 triangles each
      // DrawPrimitive asks for.
      for (const V& v : {tl, tr, bl, tr, br, bl}) vs.push_back(v);
    }
    gfx::VertexBuffer* vb = nullptr;
    dev->CreateVertexBuffer(static_cast<uint32_t>(vs.size() * sizeof(V)), gfx::USAGE_WRITEONLY, 0x142,
                            gfx::POOL_MANAGED, vb);
    uint8_t* p = nullptr;
    vb->Lock(0, 0, p);
    std::memcpy(p, vs.data(), vs.size() * sizeof(V));
    vb->Unlock();
    buffers.push_back(vb);
  }
  dev->SetRenderState(gfx::RS_LIGHTING, gfx::FALSE_);
  dev->SetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
  dev->SetRenderState(gfx::RS_ALPHABLENDENABLE, gfx::TRUE_);
  dev->SetRenderState(gfx::RS_SRCBLEND, gfx::BLEND_SRCALPHA);
  dev->SetRenderState(gfx::RS_DESTBLEND, gfx::BLEND_INVSRCALPHA);
  dev->SetTextureStageState(0, gfx::TSS_COLOROP, gfx::TOP_MODULATE);
  dev->SetTextureStageState(0, gfx::TSS_COLORARG1, gfx::TA_TEXTURE);
  dev->SetTextureStageState(0, gfx::TSS_COLORARG2, gfx::TA_DIFFUSE);
  dev->SetTextureStageState(0, gfx::TSS_ALPHAOP, gfx::TOP_MODULATE);
  dev->SetVertexShader(0x142);
  for (auto _ : state) {
    dev->Clear(gfx::CLEAR_TARGET, 0xFF203040u, 0, 0);
    dev->BeginScene();
    for (int b = 0; b < 200; ++b) {
      // Neighbouring draws never use the same texture, so each one pays for a texture change.
      dev->SetTexture(0, textures[b % 4]);
      dev->SetStreamSource(0, buffers[b], sizeof(V));
      dev->DrawPrimitive(gfx::PT_TRIANGLELIST, 0, 20);
    }
    dev->EndScene();
    dev->Present();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Released while window is still in scope, since its device made them.
  for (auto* b : buffers) b->Release();
  for (auto* t : textures) t->Release();
}
// Wall time also counts waits in Present, which CPU time would miss, and the fps rate is taken
// from it.
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
