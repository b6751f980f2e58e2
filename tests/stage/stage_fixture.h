// Shared set-up of the stage tests: a clean play world (the player tests' fixture) and small
// helpers to place enemies, barrages and bullets by hand.
#pragma once

#include <cmath>

#include "player/world_fixture.h"
#include "stage/stage.h"

struct StageTest : WorldTest {
  // A live enemy in slot i at (x, y) with steering pattern `pattern`; nothing else set.
  static Enemy &place_enemy(int i, double x, double y, int pattern = 15) {
    Enemy &e = enemies[i];
    e = Enemy{};
    e.state = 1;
    e.facing = 1;
    e.pattern = (i8)pattern;
    e.x = x;
    e.y = y;
    return e;
  }

  // An Active barrage in entry b with `pattern`, owned by enemy slot `owner`.
  static Barrage &place_barrage(int b, int pattern, int owner) {
    Barrage &barrage = barrages[b];
    memset(&barrage, 0, sizeof barrage);
    barrage.state = BarrageActive;
    barrage.pattern = (i8)pattern;
    barrage.owner = owner;
    return barrage;
  }

  static int live_bullets(int b) {
    int n = 0;
    for (const Bullet &bullet : barrages[b].bullets) n += bullet.active == 1;
    return n;
  }

  static void run_passes(int n) {
    for (int k = 0; k < n; k++) run_barrages();
  }

  // roll_signed(r) for the draw n, as the game computes it.
  static double roll_of(int n, double r) { return -r + n * (2 * r) * 0.0001; }
};
