// A clean play world for the player and field tests: zeroed records, default buttons, a seeded kit.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/records.h"
#include "core/world.h"
#include "kit.h"
#include "kit_test.h"
#include "support/zero_world.h"

struct WorldTest : ::testing::Test {
  static constexpr unsigned SEED = 12345;

  void SetUp() override {
    start_kit(SEED);
    zero_world();
    set_defaults();
    for (int i = 0; i < 5; i++) hit_effect_cells[i] = 100 + i;
    game_state = Play;
    stage_index = 0;
    stage_frame = 1;
    field_brightness = 255;
    player.lives = 5;
    player.bombs = 3;
    player.x = 192;
    player.y = 336;
  }
  void TearDown() override { kit_test_end(); }

  static void start_kit(unsigned seed) {
    KitTestConfig cfg;
    cfg.seed = seed;
    kit_test_begin(cfg);
  }

  // The first n draws of DrawRandomUpTo(max) for the fixture's seed; the generator is then
  // re-seeded, so the code under test sees the same numbers.
  static std::vector<int> upcoming_draws(int n, int max) {
    std::vector<int> v;
    for (int i = 0; i < n; i++) v.push_back(DrawRandomUpTo(max));
    start_kit(SEED);
    return v;
  }

  // One input refresh: the listed pad slots are held one frame longer, all others released.
  static void hold(std::initializer_list<int> slots) {
    for (int s = 0; s < PAD_SLOT_COUNT; s++) {
      bool held = false;
      for (int h : slots) held = held || h == s;
      pad_hold[s] = held ? pad_hold[s] + 1 : 0;
    }
  }

  static int live_items() {
    int n = 0;
    for (const Item &it : items) n += it.active != 0;
    return n;
  }
  static int live_shots() {
    int n = 0;
    for (const Shot &s : shots) n += s.active != 0;
    return n;
  }
};
