// A boss fight ready to test: a zeroed world, a seeded test-mode kit, the player at its start and
// the boss standing in a chosen stage and spell with an empty bullet pool.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boss/boss.h"
#include "core/records.h"
#include "core/world.h"
#include "kit.h"
#include "kit_test.h"
#include "support/shift_jis.h"
#include "player/world_fixture.h"

// Builds on the play world of the player and field tests (zeroed records, defaults, seeded kit,
// the ship at its start, start_kit and upcoming_draws), with stage 0's boss values loaded.
struct BossTest : WorldTest {
  static constexpr double BOSS_HOME_X = 192, BOSS_HOME_Y = 112;

  void SetUp() override {
    WorldTest::SetUp();
    frame_count = 1;
    load_stage_params(0);
  }

  // roll_signed(r) for a draw d of DrawRandomUpTo(10000).
  static double rolled(double r, int d) { return -r + d * (2 * r) * 0.0001; }

  // The boss of `stage` at (x, y) in the first Running frame of `spell`: the state that
  // begin_boss_spell leaves (empty pool, counter 0, full HP) with the slot's whole timer.
  static void put_boss_in_spell(int stage, int spell, double x = BOSS_HOME_X, double y = BOSS_HOME_Y) {
    stage_index = stage;
    load_stage_params(stage);
    boss.presence = BossPresent;
    boss.spell = spell;
    boss.spell_state = SpellRunning;
    boss.stage = stage;
    boss.x = x;
    boss.y = y;
    boss.hp = boss.hp_max = boss.spell_hp[spell];
    boss.time_left = spell_seconds[stage][spell] * 60;
    boss_shots.state = 1;
  }

  // One Running frame as the controller runs it: the spell's handler, then the bullet update.
  static void run_spell_frame() {
    spell_table[stage_index][boss.spell]();
    update_boss_bullets();
  }
  static void run_spell_frames(int n) {
    for (int i = 0; i < n; i++) run_spell_frame();
  }

  // A live bullet at (x, y) with the given heading and speed, in slot i.
  static Bullet &place_bullet(int i, double x, double y, double angle = 0, double speed = 0) {
    Bullet &b = boss_shots.bullets[i];
    b.active = 1;
    b.x = x;
    b.y = y;
    b.angle = angle;
    b.speed = speed;
    return b;
  }

  // A spell slot of the stage table holding another handler for one test, restored after it.
  struct SpellSlotSwap {
    int stage, spell;
    SpellHandler saved;
    SpellSlotSwap(int stage_, int spell_, SpellHandler handler)
        : stage(stage_), spell(spell_), saved(spell_table[stage_][spell_]) {
      spell_table[stage][spell] = handler;
    }
    ~SpellSlotSwap() { spell_table[stage][spell] = saved; }
  };

  // A UTF-8 text as the Shift-JIS bytes the game holds in memory.
  static std::string sjis(const std::string &utf8) { return sjis_from_utf8(utf8); }

  static int live_boss_bullets() {
    int n = 0;
    for (const Bullet &b : boss_shots.bullets) n += b.active > 0;
    return n;
  }
};
