// A busy play field for drawing benchmarks and checks: the given number of bullets and every other pool full.
#pragma once

#include "core/records.h"

// The given number of bullets (boss bullets first, then the barrages'), every item, enemy and shot alive.
// kind_run bullets in a row share an image kind, as a barrage's wave does (1: every bullet differs from
// its neighbours, the worst case for the kit's sprite batching). Bullets beyond the number are cleared.
inline void fill_busy_field(int bullets, int kind_run = 1) {
  for (Bullet &b : boss_shots.bullets) b.active = 0;
  for (Barrage &barrage : barrages)
    for (Bullet &b : barrage.bullets) b.active = 0;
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
    b.image_kind = (i / kind_run) % BULLET_KIND_COUNT;
    b.colour = (i / kind_run) % 3;
    b.x = (i * 37) % 384;
    b.y = (i * 53) % 448;
    b.angle = i;
  }
  for (int k = 0; k < BARRAGE_COUNT; k++) {
    barrages[k].state = BarrageActive;
    for (int i = 0; i < barrage_bullets; i++) {
      Bullet &b = barrages[k].bullets[i];
      b.active = 1;
      b.image_kind = (i / kind_run + k) % BULLET_KIND_COUNT;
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
