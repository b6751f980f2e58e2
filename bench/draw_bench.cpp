// Drawing costs: one whole play frame at heavy load on the test-mode renderer, and the title's reload.
// Run from build/bin so that "../dat/" is the data set: ./game_bench --benchmark_filter=Draw
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "assets/assets.h"
#include "busy_field.h"
#include "core/records.h"
#include "draw/draw.h"
#include "kit.h"
#include "kit_test.h"

namespace {

void start_kit() {
  KitTestConfig config;
  config.record_calls = false;
  kit_test_begin(config);
  StartUpKit();
  SetDrawTarget(DrawTargetBack);
  load_resources();
  fonts[0] = CreateFontToHandle(nullptr, 12, -1, -1, -1, -1, 0, -1, -1);
  fonts[1] = CreateFontToHandle(nullptr, 20, -1, -1, -1, -1, 0, -1, -1);
}

void stop_kit() {
  ShutDownKit();
  kit_test_end();
}

void BM_DrawPlayFrame(benchmark::State &state) {
  start_kit();
  fill_busy_field(int(state.range(0)));
  for (auto _ : state) {
    ClearDrawTarget();
    graph_frame();
    frame_count++;
  }
  stop_kit();
}
// The argument is the number of bullets on the field.
BENCHMARK(BM_DrawPlayFrame)->Arg(0)->Arg(500)->Arg(3000)->Arg(33000)->Unit(benchmark::kMillisecond);

// The process's resident memory in KiB (0 where /proc is missing).
double resident_kib() {
  long pages = 0, resident = 0;
  FILE *f = fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  fclose(f);
  return resident * 4.0;
}

// Each entry to the title reloads everything: neither the kit's live handles nor the resident
// memory may grow over 100 returns to the title.
void BM_DrawReloadResources(benchmark::State &state) {
  start_kit();
  load_resources();  // the first return, so that the kit's one-time allocations are made
  int live_before = kit_test_live_handles();
  double resident_before = resident_kib();
  for (auto _ : state) load_resources();
  state.counters["live_handles_before"] = live_before;
  state.counters["live_handles_after"] = kit_test_live_handles();
  state.counters["resident_growth_kib"] = resident_kib() - resident_before;
  stop_kit();
}
BENCHMARK(BM_DrawReloadResources)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
