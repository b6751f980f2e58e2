// A whole stage 0 in test mode, from the title: the boss enters at stage frame 2000, runs its five
// spells (each ended by lowering its HP once it has shown its pattern) and the game goes on to stage 1.
// With SAVE_FRAMES=<dir> set, a frame of each spell is written there as PNG to look at.
#include <cstdlib>
#include <string>

#include "boss_fixture.h"
#include "core/main_loop.h"

namespace {

enum { KeyZ = 44 };

// The spell counter at which each spell is pictured and then ended.
const int PICTURE_AT[5] = {150, 300, 200, 150, 640};
const char *const PICTURE_NAMES[5] = {"gap_ring_slow", "ring_remove", "double_ring", "gap_ring_fast",
                                      "flame_ice_fusion"};

// What the script saw of one spell at its picture.
struct SpellSeen {
  int spell = -1;
  int live_bullets = 0;
  std::string line1;
  double boss_x = 0, boss_y = 0;
};

TEST(BossRun, StageZeroBossRunsAllFiveSpellsAndHandsOverToStageOne) {
  const char *save_dir = std::getenv("SAVE_FRAMES");
  int entry_frame = -1, stage_one_frame = -1;
  int score_before_boss = 0;
  std::vector<SpellSeen> seen;

  zero_world();  // as a fresh process starts
  KitTestConfig cfg;
  cfg.seed = 11;
  cfg.close_after_flips = 0;
  cfg.close_after_refreshes = 20000;
  cfg.draw = false;  // only the pictured frames are drawn
  cfg.record_calls = false;
  cfg.input = [&](int refresh, KitInput &in) {
    if (game_state == Title) {
      in.keys[KeyZ] = 1;
      return;
    }
    if (game_state == TalkOpen || game_state == Talk) {
      in.keys[KeyZ] = refresh % 2;  // a fresh press every other refresh steps the talk on
      return;
    }
    if (stage_index == 1) {
      if (stage_one_frame < 0) stage_one_frame = stage_frame;
      kit_test_close_window();
      return;
    }
    player.invulnerable = 1;  // the ship stands still, never hit and never firing
    if (entry_frame < 0 && boss.presence != BossAbsent) entry_frame = stage_frame - 1;
    if (entry_frame < 0) score_before_boss = player.score;
    if (boss.spell_state != SpellRunning || boss.spell < 0 || boss.spell > 4) return;

    const int picture_at = PICTURE_AT[boss.spell];
    if (boss_shots.counter == picture_at - 1) kit_test_set_drawing(true);
    if (boss_shots.counter == picture_at) {
      // The frame just shown is the one whose handler ran with counter picture_at - 1.
      SpellSeen s;
      s.spell = boss.spell;
      for (const Bullet &b : boss_shots.bullets) s.live_bullets += b.active > 0;
      s.line1 = boss.name_line1;
      s.boss_x = boss.x;
      s.boss_y = boss.y;
      seen.push_back(s);
      if (save_dir)
        kit_test_save_png(kit_test_last_frame(), 640, 480,
                          std::string(save_dir) + "/boss0_" + PICTURE_NAMES[boss.spell] + ".png");
      kit_test_set_drawing(false);
      boss.hp = 0;  // ended at this frame's boss update
    }
  };
  kit_test_begin(cfg);
  EXPECT_EQ(run_game(), 0);
  kit_test_end();

  EXPECT_EQ(entry_frame, 2000);
  ASSERT_EQ(seen.size(), 5u);
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(seen[i].spell, i);
    EXPECT_GT(seen[i].live_bullets, 0) << i;
  }
  EXPECT_EQ(seen[1].line1, BossTest::sjis("リング・リムーブ"));
  EXPECT_EQ(seen[4].line1, "Flame-ice Fusion");
  EXPECT_EQ(seen[0].line1, "");
  EXPECT_NEAR(seen[4].boss_y, 224, 0.01);  // glided to the field's centre
  EXPECT_EQ(seen[4].live_bullets, 32);
  EXPECT_GE(stage_one_frame, 1);
  EXPECT_EQ(stage_index, 1);
  EXPECT_GE(player.score - score_before_boss, 5 * 20000000 + 20000000);
}

}  // namespace
