// The collision pass with every pool full: 200 shots against 30 enemies and the boss, both option
// beams, 30 000 barrage bullets and 3 000 boss bullets against the ship, 100 items to pick up.
// Run from build/bin: ./game_bench --benchmark_filter=Collision
#include <benchmark/benchmark.h>

#include "core/records.h"
#include "core/world.h"
#include "field/field.h"
#include "kit.h"
#include "kit_test.h"
#include "player/player.h"

namespace {

const double SHIP_X = 192, SHIP_Y = 400;

// A point of the field spread by index, kept out of the ship's graze ring and pickup range so
// the pools stay full from one pass to the next.
void spread(int i, double &x, double &y) {
  x = (i * 37) % 384;
  y = (i * 53) % 448;
  double dx = x - SHIP_X, dy = y - SHIP_Y;
  if (dx * dx + dy * dy < 60 * 60) y -= 120;
}

void fill_bullet(Bullet &b, int i) {
  b = Bullet{};
  b.active = 1;
  b.age = 10 + i % 50;
  b.image_kind = (i8)(i % BULLET_KIND_COUNT);
  b.speed = 1 + i % 6;  // the faster small bullets are also sampled along their step
  b.angle = (i % 628) * 0.01;
  spread(i, b.x, b.y);
}

// Enemies and the boss are hit by the beams every pass; their HP is far beyond what a run drains.
void fill_every_pool() {
  KitTestConfig config;
  config.record_calls = false;
  kit_test_begin(config);
  set_defaults();
  player = Player{};
  player.x = SHIP_X;
  player.y = SHIP_Y;
  player.power = 300;
  place_options();
  pad_hold[buttons.shot] = 1;
  for (int e = 0; e < ENEMY_COUNT; e++) {
    Enemy &en = enemies[e];
    en = Enemy{};
    en.state = 1;
    en.kind = (i8)(e % 4);
    en.counter = 100;
    en.hp = 2000000000;
    en.x = 13 * e;
    en.y = 40 + 5 * e;
    en.speed = 2;
    en.angle = GAME_PI / 2;
  }
  boss.presence = BossPresent;
  boss.spell_state = SpellRunning;
  boss.phase_frames = 100;
  boss.hp = 2000000000;
  boss.x = 192;
  boss.y = 112;
  boss_shots.state = 1;
  for (int s = 0; s < SHOT_COUNT; s++) shots[s] = Shot{1, (i8)(s % 2), 110, 5, double(s * 7 % 384), double(260 + s % 150), -GAME_PI / 2, 20};
  for (int b = 0; b < BARRAGE_COUNT; b++) {
    barrages[b].state = BarrageActive;
    barrages[b].owner = b;
    for (int i = 0; i < BARRAGE_BULLET_COUNT; i++) fill_bullet(barrages[b].bullets[i], b * BARRAGE_BULLET_COUNT + i);
  }
  for (int i = 0; i < BOSS_BULLET_COUNT; i++) fill_bullet(boss_shots.bullets[i], i);
  for (int i = 0; i < ITEM_COUNT; i++) {
    items[i] = Item{1, ItemPoint, 0, 1.0, 0, 0, 1.0};
    spread(i * 7 + 3, items[i].x, items[i].y);
  }
}

void BM_CollisionPassEveryPoolFull(benchmark::State &state) {
  fill_every_pool();
  for (auto _ : state) run_collisions();
  if (player.graze != 0 || player.state != PlayerNormal || find_free_item() != -1 || find_free_shot() != -1)
    state.SkipWithError("a pass changed the pools; the figure would not be of full pools");
  state.counters["bullets"] = BARRAGE_COUNT * BARRAGE_BULLET_COUNT + BOSS_BULLET_COUNT;
  kit_test_end();
}
BENCHMARK(BM_CollisionPassEveryPoolFull)->Unit(benchmark::kMicrosecond);

}  // namespace
