// Draw-list build and render of 10,000 quads a frame on the headless device,
// reported as frames per second ("fps"). Run: build/<dir>/bench/gfx/gfx_bench
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "gfx/draw_list.h"
#include "gfx/dx_device.h"
#include "gfx/dx_lost_res.h"
#include "gfx/prim_list.h"
#include "gfx/screen_compose.h"
#include "platform/gl_window.h"

namespace {

struct HeadlessDevice {
  vrk::NativeWindow* window = nullptr;
  bool ok = false;
  HeadlessDevice() {
    // The final 0 keeps a value the caller already exported. This has to come before the window is
    // created, since SDL reads the variable when its video starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    window = vrk::CreateGlWindow("bench", 1280, 720, true);
    gfx::DxDisplaySettings s;
    s.window = window;
    // The chain stops at the first failure and leaves ok false, yet the two calls below still run,
    // so the destructor releases without looking at ok.
    ok = window && gfx::CreateDirect3D() && gfx::CreateD3DDevice(s) && gfx::CreatePrimList();
    gfx::CDrawList::Create(gfx::GetDefaultDrawList(), 1600, 12000);
    gfx::CreateScreenTargetSet();
  }
  // Runs on the skipped path too; the window goes last because the device was created on it.
  ~HeadlessDevice() {
    gfx::CDrawList::Release(gfx::GetDefaultDrawList());
    gfx::ReleaseScreenTargetSet();
    gfx::ReleaseDirect3D();
    gfx::GetDxLostResManager().Clear();
    vrk::DestroyGlWindow(window);
  }
};

void QueueQuads(gfx::DxTexHandle tex, int count, int textures_every) {
  for (int i = 0; i < count; ++i) {
    // Keeps the quads on the 1280 x 720 screen: x is at most 1239 and y at most 679, so a 32-pixel
    // quad ends by 1271 and 711.
    const int32_t x = (i * 37) % 1240, y = (i * 53) % 680;
    // Zero means textured quads only, and testing it first avoids a modulo by zero. With 8, quads
    // 0, 8, 16 and so on are coloured, 1,250 of 10,000.
    if (textures_every && i % textures_every == 0)
      gfx::DrawColorQuad(nullptr, x, y, 24, 24, 0x80FF0000u, 0x8000FF00u, 0x800000FFu, 0x80FFFFFFu, 1 + i % 100, 0);
    else
      gfx::DrawTexQuad(nullptr, tex, x, y, 32, 32, 0, 0, 16, 16, 0xFFFFFFFFu, 0, 1 + i % 100, 0);
  }
}

void RunFrames(benchmark::State& state, int textures_every) {
  HeadlessDevice device;
  if (!device.ok) {
    state.SkipWithError("no headless device");
    return;
  }
  gfx::DxTexHandle tex = gfx::CreateManagedTexture(16, 16, vrk::kFmtA8R8G8B8);
  const int quads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    QueueQuads(tex, quads, textures_every);
    gfx::RenderMainScene();
  }
  // Empties the list before the texture is deleted, so no queued quad still holds its handle.
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  gfx::DeleteDxTexture(tex);
  // kIsRate divides by elapsed time, which UseRealTime makes wall time: 100 iterations in 2 s give
  // 50.
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["quads"] = quads;
}

// One texture and state: the renderer merges runs into few draws.
void BM_DrawListFrameOneTexture(benchmark::State& state) { RunFrames(state, 0); }
// Every eighth quad untextured: a batch break at each change.
void BM_DrawListFrameMixed(benchmark::State& state) { RunFrames(state, 8); }

BENCHMARK(BM_DrawListFrameOneTexture)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawListFrameMixed)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
