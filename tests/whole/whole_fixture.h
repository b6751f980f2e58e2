// Shared by the whole-game tests: a fresh program per run, pool checks, and the kit's and the
// process's footprint at each entry to the title.
#pragma once

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "core/main_loop.h"
#include "core/records.h"
#include "kit.h"
#include "kit_test.h"
#include "support/zero_world.h"

namespace whole {

enum Key { KeyEsc = 1, KeyEnter = 28, KeyShift = 42, KeyZ = 44, KeyX = 45, KeyUp = 200, KeyLeft = 203, KeyRight = 205, KeyDown = 208 };

// Bytes the program holds from the allocator now (heap and mapped blocks), in KiB: unlike the
// resident size, blind to memory the allocator keeps in reserve after a large block is freed.
inline long allocated_kib() {
  struct mallinfo2 m = mallinfo2();
  return long((m.uordblks + m.hblkhd) / 1024);
}

// Resident memory of this process in KiB.
inline long resident_kib() {
  long pages_total = 0, pages_resident = 0;
  FILE *f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%ld %ld", &pages_total, &pages_resident) != 2) pages_resident = 0;
  std::fclose(f);
  return pages_resident * (sysconf(_SC_PAGESIZE) / 1024);
}

inline bool finite_point(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

inline bool known_state(int s) {
  switch (s) {
    case Title: case Quit: case LoadStage: case Play: case TalkOpen: case Talk: case NextStage: case EndScreen:
      return true;
    default:
      return false;
  }
}

inline bool bullet_sane(const Bullet &b) { return !b.active || finite_point(b.x, b.y); }

// What must hold after every pass, whatever the input: the main-loop words inside their ranges,
// every live object at a finite position and every index into a table inside it. An empty string
// means all is well; otherwise the first broken rule.
inline std::string check_world() {
  char why[160];
  auto fail = [&](const char *what, int index) {
    std::snprintf(why, sizeof why, "%s (index %d, stage %d, stage frame %d)", what, index, stage_index, stage_frame);
    return std::string(why);
  };
  if (!known_state(game_state)) return fail("unknown game state", game_state);
  if (stage_index < 0 || stage_index >= STAGE_COUNT) return fail("stage index outside the tables", stage_index);
  if (boss.spell < -1 || boss.spell >= SPELL_SLOT_COUNT) return fail("boss spell outside the table", boss.spell);
  if (time_flow.mode < FlowNormal || time_flow.mode > FlowFast) return fail("unknown time-flow mode", time_flow.mode);
  if (talk_scene.line < 0 || talk_scene.line >= TALK_LINE_COUNT) return fail("talk line outside the table", talk_scene.line);
  if (!finite_point(player.x, player.y)) return fail("player position not finite", 0);
  if (player.power < 0) return fail("negative power", player.power);
  for (int i = 0; i < ENEMY_COUNT; i++)
    if (enemies[i].state && !finite_point(enemies[i].x, enemies[i].y)) return fail("enemy position not finite", i);
  for (int i = 0; i < BARRAGE_COUNT; i++) {
    if (barrages[i].state < BarrageFree || barrages[i].state > BarrageOrphaned) return fail("barrage state", i);
    for (const Bullet &b : barrages[i].bullets)
      if (!bullet_sane(b)) return fail("barrage bullet position not finite", i);
  }
  for (int i = 0; i < BOSS_BULLET_COUNT; i++)
    if (!bullet_sane(boss_shots.bullets[i])) return fail("boss bullet position not finite", i);
  for (int i = 0; i < SHOT_COUNT; i++)
    if (shots[i].active && !finite_point(shots[i].x, shots[i].y)) return fail("shot position not finite", i);
  for (int i = 0; i < ITEM_COUNT; i++) {
    if (!items[i].active) continue;
    if (items[i].kind < 0 || items[i].kind >= ITEM_KIND_COUNT) return fail("item kind outside the table", i);
    if (!finite_point(items[i].x, items[i].y)) return fail("item position not finite", i);
  }
  for (int i = 0; i < EFFECT_COUNT; i++)
    if (effects[i].active && !finite_point(effects[i].x, effects[i].y)) return fail("effect position not finite", i);
  for (int i = 0; i < LASER_COUNT; i++)
    if (lasers[i].active && !finite_point(lasers[i].x, lasers[i].y)) return fail("laser position not finite", i);
  return std::string();
}

// One program run in test mode, from a zeroed world as at process start; returns run_game's result.
inline int run_fresh_program(KitTestConfig cfg) {
  zero_world();
  kit_test_begin(cfg);
  int rc = run_game();
  return rc;
}

// A scripted player that takes a game from the title through both stages to the end screen and back
// to the title as fast as the game allows: it starts at once, fires all the way, keeps its lives, steps
// through every talk with new presses of Enter, ends each running spell by emptying the boss's HP,
// and leaves the end screen with Z, closing the window as it does (or after `max_refreshes`, so a
// stuck game cannot hang the test). After the run, game_state tells whether it went back to the title.
struct WholeGameRun {
  int max_refreshes = 40000;
  bool reached_stage1 = false;
  bool reached_end_screen = false;
  int end_screen_refreshes = 0;
  int spells_ended = 0;
  long play_passes = 0;
  std::string first_fault;

  std::function<void(int, KitInput &)> input() {
    return [this](int refresh, KitInput &in) {
      if (first_fault.empty()) first_fault = check_world();
      if (refresh >= max_refreshes) kit_test_close_window();
      switch (game_state) {
        case Title:
          in.keys[KeyZ] = 1;
          break;
        case TalkOpen:
        case Talk:
          in.keys[KeyEnter] = refresh % 2;
          break;
        case EndScreen:
          // Z is still held from play: let it go, then press it; the press is taken at its third held
          // refresh, and the window closes with it, so the game leaves for the title and ends there
          // before the title loads its pictures again.
          reached_end_screen = true;
          end_screen_refreshes++;
          in.keys[KeyZ] = end_screen_refreshes > 2;
          if (end_screen_refreshes == 5) kit_test_close_window();
          break;
        default:
          play_passes++;
          if (stage_index == 1) reached_stage1 = true;
          player.lives = 5;
          in.keys[KeyZ] = 1;
          if (boss.presence == BossPresent && boss.spell_state == SpellRunning && boss.hp > 0) {
            boss.hp = 0;
            spells_ended++;
          }
          break;
      }
    };
  }
};

}  // namespace whole
