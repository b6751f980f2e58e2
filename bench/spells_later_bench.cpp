// Costs of the later stages' spell attacks and the three beside the table over a whole 30-second
// spell (their boss steps: glide, handler, bullet update, time flow), and of a full laser pool.
// Run from build/bin: ./game_bench --benchmark_filter='LaterSpell|Lasers'
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

#include "boss/boss.h"
#include "core/records.h"
#include "core/world.h"
#include "field/field.h"
#include "kit_test.h"

namespace {

const int SPELL_FRAMES = 1739;  // handler calls of a 30-second spell that is not shot down

const SpellHandler HANDLERS[] = {run_spell_ex_ilim_erion,   run_spell_counter_spin_rings, run_spell_wall_walkers,
                                 run_spell_freeze_scatter,  run_spell_thorn_tentacles,    run_spell_homing_shots,
                                 run_spell_world_madness};
const char *const NAMES[] = {"ex_ilim_erion",   "counter_spin_rings", "wall_walkers", "freeze_scatter",
                             "thorn_tentacles", "homing_shots",       "world_madness"};

void begin_spell() {
  memset(&boss_shots, 0, sizeof boss_shots);
  memset(bullet_glides, 0, sizeof bullet_glides);
  memset(&time_flow, 0, sizeof time_flow);
  boss_shots.state = 1;
  boss.x = 192;
  boss.y = 112;
  boss.glide = GlideMove{};
  boss.hp = boss.hp_max = 300000;
  boss.time_left = 1800;
  player.x = 192;
  player.y = 336;
}

void BM_LaterSpellWholeRun(benchmark::State &state) {
  const SpellHandler handler = HANDLERS[state.range(0)];
  KitTestConfig config;
  config.record_calls = false;
  kit_test_begin(config);
  int most_bullets = 0;
  for (auto _ : state) {
    state.PauseTiming();
    begin_spell();
    state.ResumeTiming();
    for (int f = 0; f < SPELL_FRAMES; f++) {
      if (boss.glide.active == 1) step_boss_glide();
      handler();
      update_boss_bullets();
      update_time_flow();
    }
    state.PauseTiming();
    int live = 0;
    for (const Bullet &b : boss_shots.bullets) live += b.active > 0;
    most_bullets = std::max(most_bullets, live);
    state.ResumeTiming();
  }
  state.SetLabel(NAMES[state.range(0)]);
  state.counters["us_per_frame"] = benchmark::Counter(double(state.iterations()) * SPELL_FRAMES,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                      benchmark::Counter::kIs1000);
  state.counters["bullets_at_end"] = most_bullets;
  kit_test_end();
}
BENCHMARK(BM_LaterSpellWholeRun)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// Every laser in use and the player near none: the update and the test each do their most.
void BM_LasersFullPoolUpdateAndTest(benchmark::State &state) {
  for (int i = 0; i < LASER_COUNT; i++) {
    Laser &l = lasers[i];
    l = Laser{};
    l.active = 1;
    l.x = 7.0 * i;
    l.y = 10;
    l.angle = 1.2;
    l.half_width = 8;
    l.scale = 0.5;
    l.length = 300;
  }
  player.x = 380;
  player.y = 440;
  int hits = 0;
  for (auto _ : state) {
    update_lasers();
    hits += test_lasers_vs_player();
  }
  benchmark::DoNotOptimize(hits);
  memset(lasers, 0, sizeof lasers);
}
BENCHMARK(BM_LasersFullPoolUpdateAndTest)->Unit(benchmark::kMicrosecond);

}  // namespace
