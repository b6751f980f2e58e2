// Drawing costs: one whole play frame at heavy load on the test-mode renderer, and the title's reload.
// Run from build/bin so that "../dat/" is the data set: ./game_bench --benchmark_filter=Draw
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "assets/assets.h"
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

// The given number of bullets (boss bullets first, then the barrages'), every item, enemy and shot alive.
void fill_field(int bullets) {
  int boss_bullets = bullets < BOSS_BULLET_COUNT ? bullets : BOSS_BULLET_COUNT;
  int barrage_bullets = (bullets - boss_bullets) / BARRAGE_COUNT;
  field_brightness = 255;
  stage_index = 1;
  boss.presence = BossPresent;
  boss.stage = 1;
  boss.hp = boss.hp_max = 1000;
  boss.x = 192;
  boss.y = 112;
  boss_shots.state = 1;
  for (int i = 0; i < boss_bullets; i++) {
    Bullet &b = boss_shots.bullets[i];
    b.active = 1;
    b.image_kind = i % BULLET_KIND_COUNT;
    b.colour = i % 3;
    b.x = (i * 37) % 384;
    b.y = (i * 53) % 448;
    b.angle = i;
  }
  for (int k = 0; k < BARRAGE_COUNT; k++) {
    barrages[k].state = BarrageActive;
    for (int i = 0; i < barrage_bullets; i++) {
      Bullet &b = barrages[k].bullets[i];
      b.active = 1;
      b.image_kind = (i + k) % BULLET_KIND_COUNT;
      b.colour = k % 3;
      b.x = (i * 29 + k) % 384;
      b.y = (i * 41 + k * 7) % 448;
    }
  }
  for (int i = 0; i < ITEM_COUNT; i++) items[i] = Item{1, (int8_t)(i % 3), 0, 0, double(i * 3), double(i * 4), 0.6};
  for (int i = 0; i < ENEMY_COUNT; i++) {
    enemies[i].state = 1;
    enemies[i].x = i * 12;
    enemies[i].y = 50 + i * 5;
  }
  for (int i = 0; i < SHOT_COUNT; i++) shots[i] = Shot{1, 0, 0, 0, double(i % 384), double((i * 7) % 448), -1.57, 0};
}

void BM_DrawPlayFrame(benchmark::State &state) {
  start_kit();
  fill_field(int(state.range(0)));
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
