// Frame costs in a real window: a play frame drawn and shown with 0 to 10000 bullets, with sprites drawn
// one by one (batched:0) and batched (batched:1); kind_run bullets in a row share an image kind (50: waves
// as barrages fire them; 1: every bullet unlike its neighbours, nothing to batch). The flip does not wait for its 60 Hz deadline here, so a
// frame's whole cost shows. Run under Xvfb with bench/run_window_bench.sh (see the README).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "assets/assets.h"
#include "busy_field.h"
#include "core/records.h"
#include "draw/draw.h"
#include "kit.h"

namespace {

void BM_WindowPlayFrame(benchmark::State &state) {
  const int bullets = int(state.range(0));
  const bool batched = state.range(1) != 0;
  const int kind_run = int(state.range(2));
  setenv("KIT_SPRITE_BATCH", batched ? "1" : "0", 1);
  setenv("KIT_FRAME_PACING", "0", 1);
  ChangeWindowMode(0);
  if (StartUpKit() != 0 || SetDrawTarget(DrawTargetBack) != 0) {
    state.SkipWithError("the kit did not start: no display?");
    return;
  }
  load_resources();
  fonts[0] = CreateFontToHandle(nullptr, 12, -1, -1, -1, -1, 0, -1, -1);
  fonts[1] = CreateFontToHandle(nullptr, 20, -1, -1, -1, -1, 0, -1, -1);
  fill_busy_field(bullets, kind_run);
  for (auto _ : state) {
    ClearDrawTarget();
    graph_frame();
    FlipToScreen();
    frame_count++;
  }
  ShutDownKit();
}
// Real time: the GL driver may draw on threads of its own.
BENCHMARK(BM_WindowPlayFrame)
    ->ArgNames({"bullets", "batched", "kind_run"})
    ->ArgsProduct({{0, 500, 3000, 10000}, {0, 1}, {50, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
