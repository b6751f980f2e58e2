// Whole games from the title in test mode: the ship shoots the stage-0 boss down spell by spell
// and the game moves on to stage 1; and a boss bullet kills the ship and its death runs.
// Drawing is off except around the frames saved as PNG when SAVE_FRAMES=<dir> is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "core/records.h"
#include "kit.h"
#include "kit_test.h"
#include "support/zero_world.h"

namespace {

enum { KeyEnter = 28, KeyZ = 44, KeyUp = 200, KeyLeft = 203, KeyRight = 205, KeyDown = 208 };

// Steers the ship toward (x, y) with the arrows, at most one step off on each axis.
void steer(KitInput &in, double x, double y) {
  if (player.x < x - 2) in.keys[KeyRight] = 1;
  if (player.x > x + 2) in.keys[KeyLeft] = 1;
  if (player.y < y - 2) in.keys[KeyDown] = 1;
  if (player.y > y + 2) in.keys[KeyUp] = 1;
}

// Saves chosen play frames: drawing goes on one pass before a named stage frame and the picture
// of that frame is written at the start of the pass after it.
struct FrameSaver {
  const char *dir = std::getenv("SAVE_FRAMES");
  std::map<int, std::string> wanted;  // by a frame key the script chooses
  int saving_key = -1;
  std::string saving_name;

  void before_pass(int key) {
    if (!dir) return;
    if (saving_key >= 0 && key > saving_key) {
      kit_test_save_png(kit_test_last_frame(), 640, 480, std::string(dir) + "/" + saving_name + ".png");
      kit_test_set_drawing(false);
      saving_key = -1;
    }
    auto it = wanted.find(key + 1);
    if (saving_key < 0 && it != wanted.end()) {
      kit_test_set_drawing(true);
      saving_key = it->first;
      saving_name = it->second;
    }
  }
};

// A fresh process's world and a kit that draws nothing until asked.
KitTestConfig scripted_game(unsigned seed) {
  zero_world();
  KitTestConfig cfg;
  cfg.seed = seed;
  cfg.close_after_flips = 0;
  cfg.record_calls = false;
  cfg.draw = false;
  return cfg;
}

// Outside play the script starts a game from the title menu and steps through talk scenes with
// a fresh press of Enter every other pass; true when the pass is a Play pass for the script.
bool in_play(int refresh, KitInput &in) {
  if (game_state == Title) in.keys[KeyZ] = 1;
  if (game_state == TalkOpen || game_state == Talk) in.keys[KeyEnter] = refresh % 2;
  return game_state == Play;
}

struct SpellEnd {
  int spell;
  int hp;         // 0 or below: shot down
  int time_left;  // above 0: before its timer ran out
};

// The ship fires all the way and keeps 20 px right of the boss and 90 px below it, where most of
// a main volley and the left option's beam reach the boss (straight below, the beams just miss).
// It is kept alive between frames so the fight runs to its end.
TEST(BossFight, ShotsAndBeamsBringDownAllFiveSpellsAndTheGameMovesToStage1) {
  std::vector<SpellEnd> ends;
  int stage1_frames = 0, score_at_stage1 = -1, power_at_stage1 = -1;
  FrameSaver saver;
  saver.wanted = {{100, "fight_spell0"}, {20300, "fight_spell2"}, {40300, "fight_spell4"}};
  KitTestConfig cfg = scripted_game(7);
  cfg.input = [&](int refresh, KitInput &in) {
    if (!in_play(refresh, in)) return;
    if (stage_index == 1) {
      if (stage1_frames++ == 0) score_at_stage1 = player.score, power_at_stage1 = player.power;
      if (stage1_frames > 30) kit_test_close_window();
      return;
    }
    // Frames are picked by spell x 10000 + the spell's frame counter.
    if (boss.spell_state == SpellRunning) saver.before_pass(boss.spell * 10000 + boss_shots.counter);
    if (boss.spell_state == SpellRunning && (boss.hp <= 0 || boss.time_left <= 0))
      ends.push_back(SpellEnd{boss.spell, boss.hp, boss.time_left});
    player.invulnerable = 1;
    in.keys[KeyZ] = 1;
    if (boss.presence == BossPresent)
      steer(in, boss.x + 20, boss.y + 90);
    else
      steer(in, 192, 380);
  };
  kit_test_begin(cfg);
  EXPECT_EQ(run_game(), 0);
  kit_test_end();

  ASSERT_EQ(ends.size(), 5u);
  for (int s = 0; s < 5; s++) {
    SCOPED_TRACE(s);
    EXPECT_EQ(ends[s].spell, s);
    EXPECT_LE(ends[s].hp, 0);
    EXPECT_GT(ends[s].time_left, 0);
  }
  EXPECT_GT(stage1_frames, 30);
  EXPECT_GE(score_at_stage1, 6 * 20000000);  // five spell ends and the defeat
  EXPECT_EQ(power_at_stage1, 0);
}

// The ship waits below the boss, kept alive until the first spell runs (enemies and barrages are
// gone by then), and then stands in the rings until a boss bullet hits it.
TEST(BossFight, BossBulletKillsTheShipAndItsDeathRuns) {
  struct Seen {
    int state, lives, power, bombs, brightness, invulnerable;
    double x, y;
  };
  std::map<int, Seen> after_hit;  // by frames since the hit frame
  int hit_frame = -1, live_enemies_at_hit = -1, live_barrages_at_hit = -1, boss_bullets_at_hit = 0;
  int big_power_items = 0;
  FrameSaver saver;
  saver.wanted = {{10, "death_dying"}, {40, "death_reentering"}};
  KitTestConfig cfg = scripted_game(11);
  cfg.input = [&](int refresh, KitInput &in) {
    if (!in_play(refresh, in)) return;
    bool running = boss.spell_state == SpellRunning;
    if (hit_frame < 0) {
      if (player.state == PlayerDying) {
        hit_frame = stage_frame - 1;
        live_enemies_at_hit = live_barrages_at_hit = 0;
        for (const Enemy &e : enemies) live_enemies_at_hit += e.state != 0;
        for (const Barrage &b : barrages) live_barrages_at_hit += b.state != BarrageFree;
        boss_bullets_at_hit = boss_shots.state;
      } else {
        player.invulnerable = running ? 0 : 1;
        steer(in, 192, running ? 250 : 380);
        return;
      }
    }
    int since = stage_frame - hit_frame;
    saver.before_pass(since);
    after_hit[since] = Seen{player.state, player.lives, player.power, player.bombs, field_brightness,
                            player.invulnerable, player.x, player.y};
    if (since == 23)
      for (const Item &it : items) big_power_items += it.active && it.kind == ItemBigPower;
    if (since > 45) kit_test_close_window();
  };
  kit_test_begin(cfg);
  EXPECT_EQ(run_game(), 0);
  kit_test_end();

  ASSERT_GE(hit_frame, 0);
  EXPECT_EQ(live_enemies_at_hit, 0);
  EXPECT_EQ(live_barrages_at_hit, 0);
  EXPECT_EQ(boss_bullets_at_hit, 1);
  ASSERT_TRUE(after_hit.count(45));
  // after_hit[k]: the records after the pass k - 1 frames after the hit frame.
  EXPECT_EQ(after_hit[1].state, PlayerDying);
  EXPECT_EQ(after_hit[1].lives, 5);
  EXPECT_EQ(after_hit[2].brightness, 80);
  EXPECT_EQ(after_hit[22].state, PlayerDying);       // 21 dying frames after the hit frame
  EXPECT_EQ(after_hit[22].brightness, 80);
  EXPECT_EQ(after_hit[23].state, PlayerReentering);  // the respawn came in the 22nd
  EXPECT_EQ(after_hit[23].lives, 4);
  EXPECT_EQ(after_hit[23].power, 0);
  EXPECT_EQ(after_hit[23].bombs, 3);
  EXPECT_EQ(after_hit[23].brightness, 255);
  EXPECT_EQ(after_hit[23].x, 192);
  EXPECT_EQ(after_hit[23].y, 476.5);
  EXPECT_GT(after_hit[23].invulnerable, 0);
  EXPECT_EQ(after_hit[45].y, 476.5 - 22 * 1.5);
  EXPECT_GT(big_power_items, 0);
}

}  // namespace
