// The new-game reset, the per-stage parameters, the stage tables and roll_signed.
#include <cmath>

#include "boss/boss.h"
#include "core_fixture.h"

namespace {

// Adds nothing to KitTest; the RollSigned test below uses a plain TEST because it starts and stops
// the kit itself with its own seed.
class WorldSetupTest : public KitTest {};

const unsigned char JUNK = 0x5A;
// Four JUNK bytes, so an i32 field filled by memset with JUNK reads back as JUNK_I32, and an i8
// field reads back as (i8)JUNK.
const i32 JUNK_I32 = 0x5A5A5A5A;

// Fills with junk every record the reset must clear or keep, so both show afterwards.
void fill_world_with_junk() {
  memset(talk_lines, JUNK, sizeof talk_lines);
  memset(&player, JUNK, sizeof player);
  memset(enemies, JUNK, sizeof enemies);
  memset(spawn_table, JUNK, sizeof spawn_table);
  memset(barrages, JUNK, sizeof barrages);
  memset(shots, JUNK, sizeof shots);
  memset(&bomb, JUNK, sizeof bomb);
  memset(&screen_shake, JUNK, sizeof screen_shake);
  memset(effects, JUNK, sizeof effects);
  memset(bursts, JUNK, sizeof bursts);
  memset(items, JUNK, sizeof items);
  memset(&time_flow, JUNK, sizeof time_flow);
  memset(&stage_music, JUNK, sizeof stage_music);
  memset(&boss, JUNK, sizeof boss);
  memset(&boss_shots, JUNK, sizeof boss_shots);
  memset(&stage_board, 0, sizeof stage_board);  // no board picture to release
  // A nonzero count, so the check that reset_game leaves it at 0 shows that the reset actually
  // cleared it.
  stage_board.count = 33;
  memset(lasers, JUNK, sizeof lasers);
  memset(bullet_glides, JUNK, sizeof bullet_glides);
  memset(&flash, JUNK, sizeof flash);
  memset(&talk_scene, JUNK, sizeof talk_scene);
  memset(key_hold, JUNK, sizeof key_hold);
  memset(sound_requests, JUNK, sizeof sound_requests);
  memset(&frame_pacer, JUNK, sizeof frame_pacer);
  // These differ from what reset_game must give (stage 0, frame 1, brightness 255), so each value
  // has to change for its check to pass.
  stage_index = 3;
  stage_frame = frame_count = 4000;
  field_brightness = 40;
}

TEST_F(WorldSetupTest, ResetAfterAGameGivesTheStartOfStageZero) {
  fill_world_with_junk();
  // A marker value: both options must come out of the reset holding 4321, which shows their image
  // is copied from this slot.
  shot_images[2] = 4321;
  reset_game();

  // What a new game starts with.
  EXPECT_EQ(stage_index, 0);
  EXPECT_EQ(stage_frame, 1);
  EXPECT_EQ(frame_count, 1);
  EXPECT_EQ(player.lives, 5);
  EXPECT_EQ(player.bombs, 3);
  EXPECT_EQ(player.x, 192);
  EXPECT_EQ(player.y, 336);
  EXPECT_EQ(player.options[0].image, 4321);
  EXPECT_EQ(player.options[1].image, 4321);
  EXPECT_EQ(player.state, PlayerNormal);
  EXPECT_EQ(player.power + player.score + player.graze + player.invulnerable + player.shot_counter, 0);
  EXPECT_EQ(player.options[0].shown, 0);
  EXPECT_EQ(field_brightness, 255);
  EXPECT_EQ(boss.spell, -1);
  EXPECT_EQ(boss.presence, BossAbsent);
  EXPECT_EQ(boss.hp, 0);
  // These four values match the stage-0 row of the stage-parameter cases below, so the reset loads
  // stage 0's parameters.
  EXPECT_EQ(boss.hp_max, 100000);
  EXPECT_EQ(boss.final_spell, 4);
  EXPECT_EQ(boss.appear_frame, 2000);
  EXPECT_EQ(stage_board.appear_frame, 200);
  EXPECT_EQ(stage_board.count, 0);

  // Cleared pools and records (the last slot of each shows the whole block went).
  EXPECT_EQ(talk_lines[49][127], 0);
  EXPECT_EQ(enemies[29].state, 0);
  EXPECT_EQ(spawn_table[499].frame, 0);
  EXPECT_EQ(barrages[29].state, 0);
  EXPECT_EQ(barrages[29].bullets[999].active, 0);
  EXPECT_EQ(shots[199].active, 0);
  EXPECT_EQ(bomb.active, 0);
  EXPECT_EQ(screen_shake.active, 0);
  EXPECT_EQ(effects[99].active, 0);
  EXPECT_EQ(bursts[29].active, 0);
  EXPECT_EQ(items[99].active, 0);
  EXPECT_EQ(time_flow.mode, FlowNormal);
  EXPECT_EQ(stage_music.state, MusicLoadOpening);
  EXPECT_EQ(stage_music.handle, 0);
  EXPECT_STREQ(stage_music.title, "");
  EXPECT_EQ(boss_shots.state, 0);
  EXPECT_EQ(boss_shots.bullets[2999].active, 0);
  EXPECT_EQ(boss_shots.emitters[9].active, 0);

  // Left as they were.
  EXPECT_EQ(lasers[49].active, (i8)JUNK);
  EXPECT_EQ(bullet_glides[2999].active, (i8)JUNK);
  EXPECT_EQ(flash.count, JUNK_I32);
  EXPECT_EQ(talk_scene.line, JUNK_I32);
  EXPECT_EQ(key_hold[255], JUNK_I32);
  EXPECT_EQ(sound_requests[99], JUNK_I32);
  EXPECT_EQ(frame_pacer.index, JUNK_I32);
}

TEST_F(WorldSetupTest, FontsAreMadeOnceAndStayValidThroughManyNewGames) {
  // 45 resets but only two font creations: the fonts are made on the first reset and reused after
  // that.
  for (int game = 0; game < 45; game++) reset_game();
  std::vector<KitCall> made = kit_test_calls_named("CreateFontToHandle");
  ASSERT_EQ(made.size(), 2u);
  // The kit's default face (no name) at 12 and 20 px, every other parameter the kit's default.
  EXPECT_EQ(made[0].args, (std::vector<double>{12, -1}));
  EXPECT_EQ(made[1].args, (std::vector<double>{20, -1}));
  EXPECT_EQ(made[0].text, "");
  // Measuring text through both handles after all the resets shows they still work, and the 20 px
  // font must measure wider than the 12 px one.
  int small = MeasureTextFormatWithFont(fonts[0], "%s", "SCORE 0123");
  int large = MeasureTextFormatWithFont(fonts[1], "%s", "SCORE 0123");
  EXPECT_GT(small, 0);
  EXPECT_GT(large, small);
}

TEST_F(WorldSetupTest, StageParamsSetOnlyTheBoardTimeAndBossValues) {
  struct {
    int stage;
    // hp7 is the expected spell_hp[7]. For stage 0 it is 300000 while hp_max is 100000, so slot 0
    // and slot 7 of the row are each checked on their own.
    int board_frame, boss_frame, final_spell, hp_max, hp7;
  } cases[] = {
      {0, 200, 2000, 4, 100000, 300000},
      {1, 200, 1000, 5, 300000, 300000},
      {5, 1, 60, 2, 300000, 300000},
  };
  for (const auto &c : cases) {
    // The record is junked again for every case, so each checked field must have been written by
    // this call and not left over from an earlier case.
    memset(&boss, JUNK, sizeof boss);
    load_stage_params(c.stage);
    EXPECT_EQ(stage_board.appear_frame, c.board_frame) << c.stage;
    EXPECT_EQ(boss.appear_frame, c.boss_frame) << c.stage;
    EXPECT_EQ(boss.final_spell, c.final_spell) << c.stage;
    EXPECT_EQ(boss.hp_max, c.hp_max) << c.stage;
    EXPECT_EQ(boss.spell_hp[0], c.hp_max) << c.stage;
    EXPECT_EQ(boss.spell_hp[7], c.hp7) << c.stage;
    // Spell hit points end after slot 7 (slots 8 to 49 are 0), while bar_flags is set to 1 in
    // every slot from 0 to 49.
    EXPECT_EQ(boss.spell_hp[8], 0) << c.stage;
    EXPECT_EQ(boss.spell_hp[49], 0) << c.stage;
    EXPECT_EQ(boss.bar_flags[0], 1) << c.stage;
    EXPECT_EQ(boss.bar_flags[49], 1) << c.stage;
    EXPECT_EQ(boss.spell, -1) << c.stage;
    // Untouched: presence, state, hp and position carry over from the last fight.
    EXPECT_EQ(boss.presence, (i8)JUNK) << c.stage;
    EXPECT_EQ(boss.spell_state, (i8)JUNK) << c.stage;
    EXPECT_EQ(boss.hp, JUNK_I32) << c.stage;
  }
}

TEST_F(WorldSetupTest, StageOutsideTheTablesChangesNothing) {
  memset(&boss, JUNK, sizeof boss);
  stage_board.appear_frame = 77;
  // Stages 0 to 5 have tables; one stage just past the end, one below zero and one far past the
  // end each leave the boss and the board untouched.
  for (int stage : {6, -1, 1000}) load_stage_params(stage);
  EXPECT_EQ(boss.spell, (i8)JUNK);
  EXPECT_EQ(boss.hp_max, JUNK_I32);
  EXPECT_EQ(stage_board.appear_frame, 77);
}

TEST(StageTables, SpellSlotsTimersAndHitPoints) {
  // Each stage's handlers in slot order; every later slot holds none.
  std::vector<SpellHandler> rows[STAGE_COUNT] = {
      {run_spell_gap_ring_slow, run_spell_ring_remove, run_spell_double_ring, run_spell_gap_ring_fast,
       run_spell_flame_ice_fusion},
      {run_spell_spread_contract, run_spell_slash_rain_1, run_spell_slash_rain_2, run_spell_slash_rain_3,
       run_spell_shooting_star_slash, run_spell_storm_raining},
      std::vector<SpellHandler>(6, run_spell_ex_ilim_erion),
      std::vector<SpellHandler>(7, run_spell_counter_spin_rings),
      std::vector<SpellHandler>(8, run_spell_wall_walkers),
      std::vector<SpellHandler>(9, run_spell_freeze_scatter),
  };
  const i32 stage0_hp[8] = {100000, 300000, 200000, 100000, 500000, 300000, 300000, 300000};
  for (int stage = 0; stage < STAGE_COUNT; stage++) {
    for (int i = 0; i < SPELL_SLOT_COUNT; i++) {
      SpellHandler expected = i < (int)rows[stage].size() ? rows[stage][i] : nullptr;
      EXPECT_EQ(spell_table[stage][i], expected) << stage << ":" << i;
      // Every stage gives its first six slots 30 seconds, even the stages that have seven to nine
      // handlers.
      EXPECT_EQ(spell_seconds[stage][i], i < 6 ? 30 : 0) << stage << ":" << i;
      // For example, stage 3 slot 2 expects 300000, stage 0 slot 4 expects 500000, and any stage's
      // slot 8 expects 0.
      i32 hp = i >= 8 ? 0 : stage == 0 ? stage0_hp[i] : 300000;
      EXPECT_EQ(boss_hp_table[stage][i], hp) << stage << ":" << i;
    }
  }
}

TEST_F(WorldSetupTest, RollSignedGivesStepsOfEightThousandthsWithBothEnds) {
  bool low = false, high = false;
  // Stops early once both ends have been drawn; 300000 draws is only an upper bound.
  for (int i = 0; i < 300000 && !(low && high); i++) {
    double v = roll_signed(40);
    ASSERT_GE(v, -40.0);
    ASSERT_LE(v, 40.0);
    // Each step is 2 × range × 0.0001, which is 0.008 for range 40. A draw of 5000 gives -40 +
    // 5000 × 0.008 = 0, and a draw of 10000 gives +40.
    double steps = v / 0.008;
    ASSERT_NEAR(steps, std::round(steps), 1e-6) << v;
    low = low || v == -40.0;
    high = high || v == 40.0;
  }
  EXPECT_TRUE(low);
  EXPECT_TRUE(high);
  // A range of 0 gives a step of 0, so the result is exactly 0.
  EXPECT_EQ(roll_signed(0), 0.0);
}

TEST(RollSigned, DrawsOneNumberPerCall) {
  KitTestConfig cfg;
  cfg.seed = 77;
  // The first run records two raw draws. Restarting the kit with the same seed 77 replays the same
  // sequence, so each roll_signed call below must use exactly one draw, in order.
  kit_test_begin(cfg);
  ASSERT_EQ(StartUpKit(), 0);
  int n1 = DrawRandomUpTo(10000), n2 = DrawRandomUpTo(10000);
  ShutDownKit();
  kit_test_begin(cfg);
  ASSERT_EQ(StartUpKit(), 0);
  // For example, n1 = 2000 gives -2.5 + 2000 × 5 × 0.0001 = -1.5.
  EXPECT_DOUBLE_EQ(roll_signed(2.5), -2.5 + n1 * 5 * 0.0001);
  EXPECT_DOUBLE_EQ(roll_signed(40), -40 + n2 * 80 * 0.0001);
  ShutDownKit();
  kit_test_end();
}

}  // namespace
