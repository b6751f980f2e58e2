// Boss costs: each spell's update over its whole 30 seconds, and the update and drawing of its
// busiest frame (the most live bullets) on the test mode's renderer. A benchmark's argument names
// the spell as stage x 10 + slot: 0..4 the first boss, 10..15 the second.
// Run from build/bin: ./game_bench --benchmark_filter=Boss
// The window case needs a display: under Xvfb, see the README's Performance section.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "assets/assets.h"
#include "boss/boss.h"
#include "core/records.h"
#include "core/world.h"
#include "draw/draw.h"
#include "field/field.h"
#include "kit.h"
#include "kit_test.h"

namespace {

const int SPELL_FRAMES = 1739;  // handler calls of a 30-second spell that is not shot down

void start_world(bool with_images) {
  KitTestConfig config;
  config.record_calls = false;
  kit_test_begin(config);
  StartUpKit();
  SetDrawTarget(DrawTargetBack);
  if (with_images) load_resources();
  fonts[0] = fonts[1] = 0;
  reset_game();
}

void stop_world() {
  ShutDownKit();
  kit_test_end();
}

int stage_of(int spell) { return spell / 10; }
int slot_of(int spell) { return spell % 10; }

// The boss at home in the first frame of `spell`, as the spell's begin leaves it.
void begin_spell(int spell) {
  stage_index = stage_of(spell);
  load_stage_params(stage_index);
  memset(&time_flow, 0, sizeof time_flow);
  memset(&boss_shots, 0, sizeof boss_shots);
  memset(bullet_glides, 0, sizeof bullet_glides);
  boss_shots.state = 1;
  boss.presence = BossPresent;
  boss.spell = (i8)slot_of(spell);
  boss.spell_state = SpellRunning;
  boss.x = 192;
  boss.y = 112;
  boss.hp = boss.hp_max = boss.spell_hp[slot_of(spell)];
  boss.time_left = spell_seconds[stage_index][slot_of(spell)] * 60;
  player.x = 192;
  player.y = 336;
}

// The handler, the bullet update, and the timer that ends a spell's Slow windows.
void run_spell_frame(int spell) {
  spell_table[stage_of(spell)][slot_of(spell)]();
  update_boss_bullets();
  update_time_flow();
}

int live_boss_bullets() {
  int n = 0;
  for (const Bullet &b : boss_shots.bullets) n += b.active > 0;
  return n;
}

// The state just before the spell's busiest frame.
BossShotBlock busiest_shots;
Boss busiest_boss;
int busiest_bullets;

void find_busiest_frame(int spell) {
  begin_spell(spell);
  busiest_bullets = -1;
  for (int f = 0; f < SPELL_FRAMES; f++) {
    const BossShotBlock before = boss_shots;
    const Boss boss_before = boss;
    run_spell_frame(spell);
    const int live = live_boss_bullets();
    if (live > busiest_bullets) {
      busiest_bullets = live;
      busiest_shots = before;
      busiest_boss = boss_before;
    }
  }
}

void BM_BossSpellWholeRun(benchmark::State &state) {
  const int spell = int(state.range(0));
  start_world(false);
  for (auto _ : state) {
    state.PauseTiming();
    begin_spell(spell);
    state.ResumeTiming();
    for (int f = 0; f < SPELL_FRAMES; f++) run_spell_frame(spell);
  }
  state.counters["us_per_frame"] = benchmark::Counter(double(state.iterations()) * SPELL_FRAMES,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                      benchmark::Counter::kIs1000);
  stop_world();
}
BENCHMARK(BM_BossSpellWholeRun)->DenseRange(0, 4)->DenseRange(10, 15)->Unit(benchmark::kMillisecond);

void BM_BossSpellBusiestFrameUpdate(benchmark::State &state) {
  const int spell = int(state.range(0));
  start_world(false);
  find_busiest_frame(spell);
  for (auto _ : state) {
    state.PauseTiming();
    boss_shots = busiest_shots;
    boss = busiest_boss;
    state.ResumeTiming();
    run_spell_frame(spell);
  }
  state.counters["bullets"] = busiest_bullets;
  state.counters["counter"] = busiest_shots.counter;
  stop_world();
}
BENCHMARK(BM_BossSpellBusiestFrameUpdate)->DenseRange(0, 4)->DenseRange(10, 15)->Unit(benchmark::kMicrosecond);

void BM_BossSpellBusiestFrameDraw(benchmark::State &state) {
  const int spell = int(state.range(0));
  start_world(true);
  find_busiest_frame(spell);
  boss_shots = busiest_shots;
  boss = busiest_boss;
  run_spell_frame(spell);
  for (auto _ : state) {
    ClearDrawTarget();
    graph_frame();
    frame_count++;
  }
  state.counters["bullets"] = busiest_bullets;
  stop_world();
}
BENCHMARK(BM_BossSpellBusiestFrameDraw)->DenseRange(0, 4)->DenseRange(10, 15)->Unit(benchmark::kMillisecond);

// The busiest frame of a spell drawn and shown in a real 640 x 480 window, paced as in play: a
// frame that fits the budget costs one 60 Hz refresh, 16.7 ms. draw_ms is the drawing calls alone.
void BM_BossSpellBusiestFrameWindow(benchmark::State &state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no display");
    return;
  }
  const int spell = int(state.range(0));
  setenv("KIT_LOCK_PATH", "/tmp/boss_bench_window.lock", 0);  // runs beside a playing copy
  ChangeWindowMode(1);
  if (StartUpKit() != 0 || SetDrawTarget(DrawTargetBack) != 0) {
    ShutDownKit();
    state.SkipWithError("the kit did not start");
    return;
  }
  load_resources();
  fonts[0] = fonts[1] = 0;
  reset_game();
  find_busiest_frame(spell);
  boss_shots = busiest_shots;
  boss = busiest_boss;
  run_spell_frame(spell);
  FlipToScreen();  // the pacer's first deadline
  double draw_seconds = 0;
  for (auto _ : state) {
    PumpWindowMessages();
    const auto start = std::chrono::steady_clock::now();
    ClearDrawTarget();
    graph_frame();
    draw_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    FlipToScreen();
    frame_count++;
  }
  state.counters["bullets"] = busiest_bullets;
  state.counters["draw_ms"] = 1000 * draw_seconds / double(state.iterations());
  ShutDownKit();
}
BENCHMARK(BM_BossSpellBusiestFrameWindow)->Arg(1)->Arg(4)->Arg(10)->Iterations(240)->Unit(benchmark::kMillisecond);

}  // namespace
