// Enemies and their barrages at full load: 30 barrages of 1000 live bullets each in flight, a
// curling-ring volley of every barrage into full pools, and a frame of spawning and steering.
// Run from build/bin: ./game_bench --benchmark_filter=Stage
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/records.h"
#include "core/world.h"
#include "kit.h"
#include "kit_test.h"
#include "stage/stage.h"

namespace {

const int SILENT_PATTERN = 10;  // fires nothing
const int DENSE_CURL_PATTERN = 9;

// Every barrage Active with all 1000 bullets live and standing still (speed 0, inside the
// field), each owned by a live enemy, so the pools stay full from pass to pass.
void fill_barrages(int pattern) {
  KitTestConfig config;
  config.record_calls = false;
  kit_test_begin(config);
  set_defaults();
  player = Player{};
  player.x = 192;
  player.y = 400;
  time_flow.mode = FlowNormal;
  for (int b = 0; b < BARRAGE_COUNT; b++) {
    Enemy &e = enemies[b];
    e = Enemy{};
    e.state = 1;
    e.x = 12 * b;
    e.y = 100;
    Barrage &barrage = barrages[b];
    barrage.state = BarrageActive;
    barrage.pattern = (i8)pattern;
    barrage.owner = b;
    barrage.counter = 0;
    for (int i = 0; i < BARRAGE_BULLET_COUNT; i++) {
      Bullet &bullet = barrage.bullets[i];
      bullet = Bullet{};
      bullet.active = 1;
      bullet.age = 40 + i % 60;  // in the curling window
      bullet.x = (i * 37) % 384;
      bullet.y = (i * 53) % 448;
      bullet.angle = (i % 628) * 0.01;
    }
  }
}

void BM_StageBarrageFlightFullPools(benchmark::State &state) {
  fill_barrages(SILENT_PATTERN);
  for (auto _ : state) {
    run_barrages();
    benchmark::DoNotOptimize(barrages[0].bullets[0].x);
  }
  kit_test_end();
}
BENCHMARK(BM_StageBarrageFlightFullPools)->Unit(benchmark::kMillisecond);

// The worst pass: each of the 30 barrages fires a 140-bullet volley with no free slot (every
// creation searches all 1000) and curls its 1000 bullets.
void BM_StageCurlingVolleyIntoFullPools(benchmark::State &state) {
  fill_barrages(DENSE_CURL_PATTERN);
  for (auto _ : state) {
    for (Barrage &b : barrages) b.counter = 0;  // a volley frame every pass
    run_barrages();
    benchmark::DoNotOptimize(barrages[0].bullets[0].angle);
  }
  kit_test_end();
}
BENCHMARK(BM_StageCurlingVolleyIntoFullPools)->Unit(benchmark::kMillisecond);

// All 500 script rows scanned every frame, 30 zigzagging enemies steered and moved.
void BM_StageSpawnAndSteer(benchmark::State &state) {
  KitTestConfig config;
  config.record_calls = false;
  kit_test_begin(config);
  set_defaults();
  boss.presence = BossAbsent;
  memset(barrages, 0, sizeof barrages);
  for (int r = 0; r < SPAWN_ROW_COUNT; r++) {
    spawn_table[r] = SpawnEntry{};
    spawn_table[r].frame = 1 + r % 60;
    spawn_table[r].pattern = 10 + r % 2;
    spawn_table[r].x = 192;
    spawn_table[r].y = 10;
    spawn_table[r].wait = 100000;
  }
  for (Enemy &e : enemies) e = Enemy{};
  stage_frame = 1;
  for (auto _ : state) {
    update_enemies();
    stage_frame = 1 + stage_frame % 60;
    benchmark::DoNotOptimize(enemies[0].x);
  }
  kit_test_end();
}
BENCHMARK(BM_StageSpawnAndSteer)->Unit(benchmark::kMicrosecond);

}  // namespace
