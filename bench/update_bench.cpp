// Update costs of one play frame at heavy load: the ship, its shots and options, effects and items
// with every pool full, and the bomb's frame that turns every live bullet into items.
// Run from build/bin: ./game_bench --benchmark_filter=Update
#include <benchmark/benchmark.h>

#include "core/records.h"
#include "core/world.h"
#include "field/field.h"
#include "kit.h"
#include "kit_test.h"
#include "player/player.h"

namespace {

void start_world() {
  KitTestConfig config;
  config.record_calls = false;
  kit_test_begin(config);
  StartUpKit();
  fonts[0] = fonts[1] = 0;
  reset_game();
}

void stop_world() {
  ShutDownKit();
  kit_test_end();
}

// Every enemy, shot, item, effect and burst slot live; the shot button held so volleys fire and
// homing shots look for targets among all 30 enemies.
void fill_pools() {
  for (int i = 0; i < ENEMY_COUNT; i++) {
    enemies[i].state = 1;
    enemies[i].x = 12 * i;
    enemies[i].y = 40 + 3 * i;
  }
  for (int i = 0; i < SHOT_COUNT; i++) shots[i] = Shot{1, ShotHoming, 10, 20, double(i % 384), double(i * 2 % 448), -1.57, 12};
  for (int i = 0; i < ITEM_COUNT; i++) items[i] = Item{1, ItemPoint, 0, -1.0, double(i * 3), double(i * 4), 1.0};
  for (int i = 0; i < BURST_COUNT; i++) bursts[i] = Burst{1, i % 20, 0, double(i * 10), 100};
  pad_hold[buttons.shot] = 1;
}

// The given number of live bullets, boss bullets first, then the barrages'.
void fill_bullets(int count) {
  boss.spell_state = SpellRunning;
  for (int i = 0; i < BOSS_BULLET_COUNT && count > 0; i++, count--) {
    Bullet &b = boss_shots.bullets[i];
    b.active = 1;
    b.x = i % 384;
    b.y = i % 448;
  }
  for (int k = 0; k < BARRAGE_COUNT; k++) {
    barrages[k].state = BarrageActive;
    for (int i = 0; i < BARRAGE_BULLET_COUNT && count > 0; i++, count--) {
      Bullet &b = barrages[k].bullets[i];
      b.active = 1;
      b.x = (i + k) % 384;
      b.y = (i * 3) % 448;
    }
  }
}

void BM_UpdatePlayFrame(benchmark::State &state) {
  start_world();
  for (auto _ : state) {
    state.PauseTiming();
    fill_pools();
    state.ResumeTiming();
    update_player_state();
    move_player();
    update_shots();
    update_fx_and_bomb();
    update_extras();
    pad_hold[buttons.shot]++;
  }
  stop_world();
}
BENCHMARK(BM_UpdatePlayFrame)->Unit(benchmark::kMicrosecond);

// The bomb's first frame with the argument's number of live bullets to turn into items.
void BM_UpdateBombFrame(benchmark::State &state) {
  start_world();
  for (auto _ : state) {
    state.PauseTiming();
    fill_bullets(int(state.range(0)));
    for (Item &item : items) item.active = 0;
    bomb = BombState{};
    pad_hold[buttons.bomb] = 1;
    player.state = PlayerNormal;
    player.bombs = 3;
    state.ResumeTiming();
    update_bomb();
  }
  stop_world();
}
BENCHMARK(BM_UpdateBombFrame)->Arg(3000)->Arg(33000)->Unit(benchmark::kMicrosecond);

}  // namespace
