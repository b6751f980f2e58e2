// Effects: screen shake, death bursts and puffs, hit flashes, the effect types, the stage board,
// the flash and the time-flow timer, and the order of the two per-frame dispatchers.
#include <cmath>

#include "field/field.h"
#include "player/world_fixture.h"

namespace {

// ---- screen shake ----

TEST_F(WorldTest, ShakeOfDuration40Shows41FramesOfOffsetsAndEndsIn42ndUpdate) {
  start_shake(10, 40);
  // Amplitude 10 and duration 40. Each shaking frame uses two draws below 10000, x then y, so 41
  // frames need 82 draws.
  std::vector<int> n = upcoming_draws(82, 10000);
  for (int f = 1; f <= 41; f++) {
    update_shake();
    ASSERT_EQ(screen_shake.active, 1) << f;
    // A draw maps to -10 + n * 20 * 0.0001, truncated toward zero. For example, 5000 gives 0 and
    // 9999 gives (int)9.998 = 9, so offsets stay within ±10.
    EXPECT_EQ(screen_shake.offset_x, (int)(-10 + n[2 * f - 2] * 20 * 0.0001)) << f;
    EXPECT_EQ(screen_shake.offset_y, (int)(-10 + n[2 * f - 1] * 20 * 0.0001)) << f;
    EXPECT_LE(std::abs(screen_shake.offset_x), 10);
  }
  // The 42nd update finds the counter past the duration, ends the shake and zeroes both offsets.
  update_shake();
  EXPECT_EQ(screen_shake.active, 0);
  EXPECT_EQ(screen_shake.offset_x, 0);
  EXPECT_EQ(screen_shake.offset_y, 0);
}

// Duration 5. The single running update sets offsets that freezing then keeps untouched.
TEST_F(WorldTest, FrozenShakeHoldsItsOffsetsAndEndsAtTheFirstRunningFramePastItsDuration) {
  start_shake(10, 5);
  update_shake();
  int ox = screen_shake.offset_x, oy = screen_shake.offset_y;
  time_flow.mode = FlowFrozen;
  for (int f = 0; f < 20; f++) update_shake();
  EXPECT_EQ(screen_shake.active, 1);
  EXPECT_EQ(screen_shake.offset_x, ox);
  EXPECT_EQ(screen_shake.offset_y, oy);
  // The counter still advances while frozen: one running update plus 20 frozen ones gives 21, well
  // past 5, yet the shake stays active.
  EXPECT_EQ(screen_shake.counter, 21);
  time_flow.mode = FlowNormal;
  // The first running update after the freeze is the one that sees the overrun and ends it.
  update_shake();
  EXPECT_EQ(screen_shake.active, 0);
}

TEST_F(WorldTest, SlowTimeShakeChangesOffsetsOnceInFiveFrames) {
  time_flow.mode = FlowSlow;
  start_shake(10, 1000);
  std::vector<int> counters_that_draw;
  for (int f = 0; f < 10; f++) {
    // The counter is taken before the update, so a draw is credited to the counter value it
    // happened at.
    int before = screen_shake.counter;
    std::vector<int> n = upcoming_draws(1, 10000);
    update_shake();
    // The first draw is peeked before the update. If update_shake consumed a draw, the next draw
    // no longer equals n[0].
    if (DrawRandomUpTo(10000) != n[0]) counters_that_draw.push_back(before);
    // Reseeding makes every frame start from the same stream, so n[0] is again the next draw.
    start_kit(SEED);
  }
  // In slow time the counter goes up by 2 per update (20 after 10 updates). New offsets are drawn
  // only at counters 0 and 10, that is once in five updates.
  EXPECT_EQ(counters_that_draw, (std::vector<int>{0, 10}));
  EXPECT_EQ(screen_shake.counter, 20);
}

// ---- bursts and puffs ----

TEST_F(WorldTest, DyingEnemyBurstsIntoFiveShrinkingPuffsAtItsPlace) {
  enemies[6].x = 80;
  enemies[6].y = 90;
  enemies[6].colour = 3;
  // A slot left by an earlier effect: the puff clears it whole.
  effects[0] = Effect{0, 50, 3, 2, 7, 2, 9, 1, 1, 4.5, 2.5, 0, 1.0};
  // The burst takes the dying enemy's colour and place.
  start_burst(6);
  EXPECT_EQ(bursts[0].colour, 3);
  int updates = 0;
  // Each frame runs the burst step before the effects step, the same order the frame dispatcher
  // uses.
  while (bursts[0].active) {
    update_bursts();
    update_effects();
    updates++;
  }
  EXPECT_EQ(updates, 10);
  // Puffs made at counters 0, 2, 4, 6, 8 start at that age and are updated in their own frame,
  // so all five are 10 frames old now, the later ones smaller.
  for (int k = 0; k < 5; k++) {
    SCOPED_TRACE(k);
    const Effect &e = effects[k];
    EXPECT_EQ(e.active, 1);
    EXPECT_EQ(e.type, EffectPuff);
    EXPECT_EQ(e.blend, 1);
    EXPECT_EQ(e.image, hit_effect_cells[0]);
    EXPECT_EQ(e.x, 80);
    EXPECT_EQ(e.y, 90);
    EXPECT_EQ(e.age, 10);
    EXPECT_EQ(e.cell, 0);
    EXPECT_EQ(e.speed, 0);
    // Puff k is made at counter 2k, so its scale is 0.08 * (10 - 2k): 0.8 for the first and 0.16
    // for the last.
    EXPECT_NEAR(e.scale, 0.08 * (10 - 2 * k), 1e-9);
    EXPECT_EQ(e.alpha, 255);
    EXPECT_LE(std::fabs(e.rotation), GAME_PI);
  }
  // They fade together from age 11 and are gone together when past age 20.
  std::vector<int> alpha;
  // The last alpha pushed is read from the slot after it went inactive, hence 11 entries.
  while (effects[0].active) {
    update_effects();
    alpha.push_back(effects[0].alpha);
    EXPECT_EQ(effects[4].active, effects[0].active);
  }
  EXPECT_EQ(alpha.size(), 11u);
  // Alpha drops 25 per update from 255: 230 at age 11 and 5 at age 20. The update reaching age 21
  // ends the puff.
  EXPECT_EQ(alpha[0], 230);
  EXPECT_EQ(alpha[9], 5);
}

TEST_F(WorldTest, BurstPoolAndEffectPoolLimits) {
  // The burst pool holds 30, and start_burst drops a request when no slot is free.
  for (int i = 0; i < 31; i++) start_burst(0);
  int live = 0;
  for (const Burst &b : bursts) live += b.active;
  EXPECT_EQ(live, 30);  // the 31st is lost

  memset(bursts, 0, sizeof bursts);
  // Type 5 never ends on its own, so every effect slot stays taken.
  for (Effect &e : effects) e.active = 1, e.type = 5;
  start_burst(0);
  int updates = 0;
  // The cap of 50 stops the loop should a burst without puffs never end.
  while (bursts[0].active && updates < 50) {
    update_bursts();
    updates++;
  }
  EXPECT_EQ(updates, 10);  // no room for puffs, the burst still ends
}

// ---- hit flashes ----

TEST_F(WorldTest, DyingShipFlashesOnEvenFramesAndFlashesEndWhenItStopsDying) {
  player.state = PlayerDying;
  player.x = 30;
  player.y = 40;
  std::vector<int> n = upcoming_draws(1, 10000);
  // These mirror emit_hit_flash's two draws: the rotation draw first, then a cell index from 0 to
  // 3.
  int cell = [] {
    DrawRandomUpTo(10000);
    return DrawRandomUpTo(4);
  }();
  // Reseeding rewinds the stream so emit_hit_flash gets the same two draws.
  start_kit(SEED);
  // An odd state counter makes no flash.
  player.state_counter = 1;
  emit_hit_flash();
  EXPECT_EQ(effects[0].active, 0);
  player.state_counter = 2;
  emit_hit_flash();
  const Effect &e = effects[0];
  EXPECT_EQ(e.active, 1);
  EXPECT_EQ(e.type, EffectHitFlash);
  EXPECT_EQ(e.blend, 2);
  EXPECT_EQ(e.alpha, 255);
  EXPECT_EQ(e.scale, 0);
  EXPECT_EQ(e.x, 30);
  // The rotation maps a draw to -π + n * 2π * 0.0001, so a draw of 5000 gives 0.
  EXPECT_DOUBLE_EQ(e.rotation, -GAME_PI + n[0] * (2 * GAME_PI) * 0.0001);  // rotation drawn first
  EXPECT_EQ(e.image, hit_effect_cells[cell]);                              // then the cell

  update_effects();
  EXPECT_EQ(e.age, 1);
  // The scale grows 0.12 per update from 0.
  EXPECT_DOUBLE_EQ(e.scale, 0.12);
  player.state = PlayerNormal;
  // Once the ship is no longer dying, the next effects update removes the flash.
  update_effects();
  EXPECT_EQ(e.active, 0);
}

TEST_F(WorldTest, HitFlashGrowsForTwelveFramesFadingFromItsSixth) {
  player.state = PlayerDying;
  effects[0] = Effect{};
  effects[0].active = 1, effects[0].type = EffectHitFlash, effects[0].alpha = 255;
  std::vector<int> alpha;
  while (effects[0].active) {
    update_effects();
    alpha.push_back(effects[0].alpha);
  }
  // Six updates at full alpha, then 42 less per update (255 - 42 = 213, down to 3). The 12th
  // update ends the flash at scale 1.44.
  EXPECT_EQ(alpha, (std::vector<int>{255, 255, 255, 255, 255, 255, 213, 171, 129, 87, 45, 3}));
  EXPECT_DOUBLE_EQ(effects[0].scale, 12 * 0.12);
}

// ---- the other effect types ----

TEST_F(WorldTest, EffectTypesAgeAndEndByTheirOwnRules) {
  struct {
    const char *name;
    int type;
    int age;
    int want_age;
    bool want_active;
  } cases[] = {
      {"puff_ends_past_20", 0, 20, 21, false},
      {"drift_ages_twice", 2, 10, 12, true},
      {"drift_ends_at_130", 2, 128, 130, false},
      {"faint_drift", 3, 128, 129, true},
      {"throw_ends_at_90", 1, 89, 90, false},
      {"fade_in_never_ends", 5, 5000, 5001, true},
      {"spell_mark_needs_spell_end", 6, 3, 4, false},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    effects[0] = Effect{};
    // Every other field is zeroed, so only type and age steer the update.
    effects[0].active = 1, effects[0].type = (i8)c.type, effects[0].age = c.age;
    update_effects();
    EXPECT_EQ(effects[0].age, c.want_age);
    EXPECT_EQ(effects[0].active == 1, c.want_active);
  }
}

TEST_F(WorldTest, ThrownEffectStopsAtFrame60WithAShakeAndFliesBack) {
  effects[0] = Effect{};
  // Speed 3 at age 60 hits the stop frame on this update.
  effects[0].active = 1, effects[0].type = 1, effects[0].age = 60, effects[0].speed = 3;
  update_effects();
  EXPECT_EQ(effects[0].speed, 0);
  EXPECT_EQ(sound_requests[15], 1);
  EXPECT_EQ(screen_shake.active, 1);
  // The stop starts a shake of amplitude 11 for 20 frames and requests sound 15.
  EXPECT_EQ(screen_shake.amplitude, 11);
  EXPECT_EQ(screen_shake.duration, 20);
  update_effects();  // t = 61
  // From age 61 the speed turns negative and grows with age squared: -(0.2 + 3721 / 3000) =
  // -1.4403.
  EXPECT_DOUBLE_EQ(effects[0].speed, -(0.2 + 61.0 * 61 / 3000));
}

TEST_F(WorldTest, UnknownEffectTypeComplainsEveryFrameAndStays) {
  effects[2].active = 1;
  effects[2].type = 9;
  // Each update prints the console message again and leaves the unknown effect active.
  update_effects();
  update_effects();
  EXPECT_EQ(effects[2].active, 1);
  auto lines = kit_test_console();
  int complaints = 0;
  for (auto &l : lines) complaints += l.find("effect設定エラー") != std::string::npos;
  EXPECT_EQ(complaints, 2);
}

// ---- the stage board ----

TEST_F(WorldTest, StageBoardFadesInHoldsFadesOutAndReleasesItsPicture) {
  // Stage index 1 picks the picture subject1.png.
  stage_index = 1;
  stage_board.appear_frame = 200;
  stage_frame = 199;
  // Before appear_frame the board does not start.
  update_stage_board();
  EXPECT_EQ(stage_board.active, 0);
  stage_frame = 200;
  std::vector<int> alpha;
  // The loop continues while the board is active, always pushing the first update, with 400 as a
  // cap.
  for (int f = 1; f <= 400 && (f == 1 || stage_board.active); f++) {
    update_stage_board();
    alpha.push_back(stage_board.alpha);
    stage_frame++;
  }
  auto loads = kit_test_calls_named("LoadImageFile");
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].text, "../dat/img/board/subject1.png");
  ASSERT_EQ(alpha.size(), 386u);  // the update that finds count 385 ends it
  struct {
    int frame, want;
  } curve[] = {{1, 2}, {2, 4}, {128, 256}, {129, 256}, {257, 256}, {258, 254}, {385, 0}, {386, 0}};
  for (auto &c : curve) EXPECT_EQ(alpha[c.frame - 1], c.want) << "frame " << c.frame;
  EXPECT_EQ(stage_board.count, 0);
  auto releases = kit_test_calls_named("ReleaseImage");
  ASSERT_EQ(releases.size(), 1u);
  // The handle stays in stage_board.image after the board ends, so it can be compared with the one
  // released.
  EXPECT_EQ(releases[0].args[0], stage_board.image);
}

TEST_F(WorldTest, NewGameWhileTheBoardShowsReleasesItsPicture) {
  struct {
    int active;
    size_t want_releases;
  } cases[] = {{1, 1}, {0, 0}};
  for (auto &c : cases) {
    kit_test_clear_calls();
    // Only the active flag differs between the two cases. The picture handle is 4242.
    stage_board = StageBoard{(i8)c.active, 4242, 100, 200, 200};
    // reset_game releases the picture only when the board is active, and clears every field either
    // way.
    reset_game();
    auto releases = kit_test_calls_named("ReleaseImage");
    ASSERT_EQ(releases.size(), c.want_releases);
    if (c.want_releases) EXPECT_EQ(releases[0].args[0], 4242);
    EXPECT_EQ(stage_board.active, 0);
    EXPECT_EQ(stage_board.image, 0);
    EXPECT_EQ(stage_board.count, 0);
    EXPECT_EQ(stage_board.alpha, 0);
  }
}

// ---- time flow and flash ----

TEST_F(WorldTest, TimeFlowReturnsToNormalInTheUpdateThatCountsDurationPlusOne) {
  struct {
    int mode, duration;
    int want_normal_at;  // 0: never within 10 updates
  } cases[] = {{FlowSlow, 3, 4}, {FlowFrozen, 1, 2}, {FlowFast, 0, 0}, {FlowSlow, -5, 0}};
  for (auto &c : cases) {
    // The fields are mode, count and duration. The count starts at 0 and goes up once per update.
    time_flow = TimeFlow{(i8)c.mode, 0, c.duration};
    int normal_at = 0;
    for (int f = 1; f <= 10 && !normal_at; f++) {
      update_time_flow();
      if (time_flow.mode == FlowNormal) normal_at = f;
    }
    // The mode returns to normal when the count passes the duration, for example 4 > 3 or 2 > 1. A
    // zero or negative duration never ends it within 10 updates.
    EXPECT_EQ(normal_at, c.want_normal_at) << c.mode << "/" << c.duration;
  }
  time_flow = TimeFlow{FlowNormal, 7, 3};
  // In normal mode the count does not move.
  update_time_flow();
  EXPECT_EQ(time_flow.count, 7);
}

TEST_F(WorldTest, FlashRisesAndFallsWithinBlendRangeAndEndsAtOnceWithoutDuration) {
  struct {
    const char *name;
    int kind, duration;
    std::vector<double> want;  // value after each update until the flash ends
  } cases[] = {
      {"up_and_down", 0, 4, {127.5, 255, 127.5, 0, 0}},
      {"down", 1, 4, {191.25, 127.5, 63.75, 0, 0}},
      {"zero_duration", 0, 0, {}},
      {"negative_duration", 1, -2, {}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The fifth field starts at 99 and is overwritten by the first update.
    flash = FlashEffect{1, 0, (i8)c.kind, c.duration, 99};
    std::vector<double> got;
    for (int f = 0; f < 10 && flash.active; f++) {
      update_flash();
      // With no positive duration the flash ends in its first update, so nothing is recorded.
      if (c.duration > 0) got.push_back(flash.value);
    }
    EXPECT_EQ(flash.active, 0);
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], c.want[i], 1e-9) << i;
  }
}

// ---- dispatcher order ----

TEST_F(WorldTest, ItemsMoveBeforeTheTimeFlowEndsInTheSameFrame) {
  // The item starts 100 px left of the ship with auto_collect set, so it homes 4 px per update in
  // slow time.
  player.x = 200;
  player.y = 300;
  items[0] = Item{1, ItemPoint, 1, 0, 100, 300, 1.0};
  // Count 2 against duration 2 means this frame's timer update makes the count 3 and ends slow
  // time.
  time_flow = TimeFlow{FlowSlow, 2, 2};  // ends in this frame's timer update
  update_extras();
  EXPECT_EQ(time_flow.mode, FlowNormal);
  // x = 104 shows the items moved before the timer update in update_extras.
  EXPECT_DOUBLE_EQ(items[0].x, 104);  // still a slow-time step
}

// Shake, bursts, effects, bomb, hit flash: what each step leaves is seen by the later ones only.
TEST_F(WorldTest, EffectsDispatcherRunsItsStepsInFrameOrder) {
  // A burst's first puff is made before the effects update and so ages in its own frame.
  start_burst(0);
  // The puff made by this frame's burst step is aged by the effects step that follows it.
  update_fx_and_bomb();
  EXPECT_EQ(effects[0].type, EffectPuff);
  EXPECT_EQ(effects[0].age, 1);

  // A shake started by an effect comes after this frame's shake update: offsets from the next.
  memset(effects, 0, sizeof effects);
  memset(bursts, 0, sizeof bursts);
  effects[0] = Effect{};
  // A type 1 effect at age 60 starts a shake from inside the effects step.
  effects[0].active = 1, effects[0].type = 1, effects[0].age = 60;
  update_fx_and_bomb();
  EXPECT_EQ(screen_shake.active, 1);
  // This frame's shake step already ran, so the counter is still 0. It first counts in the next
  // frame.
  EXPECT_EQ(screen_shake.counter, 0);
  update_fx_and_bomb();
  EXPECT_EQ(screen_shake.counter, 1);

  // A bomb in a dying frame saves the ship before the hit flash would be made.
  memset(effects, 0, sizeof effects);
  memset(&screen_shake, 0, sizeof screen_shake);
  player.state = PlayerDying;
  // An even counter would make a hit flash this frame.
  player.state_counter = 2;
  // The bomb step runs before the hit-flash step and puts the ship back to normal, so no effect is
  // made.
  pad_hold[PadBomb] = 1;
  update_fx_and_bomb();
  EXPECT_EQ(player.state, PlayerNormal);
  EXPECT_EQ(bomb.active, 1);
  for (const Effect &e : effects) EXPECT_EQ(e.active, 0);
}

TEST_F(WorldTest, HitFlashMadeAfterTheEffectsUpdateStartsGrowingNextFrame) {
  player.state = PlayerDying;
  // The flash is emitted after this frame's effects update, so it starts at age 0 and scale 0.
  player.state_counter = 4;
  update_fx_and_bomb();
  EXPECT_EQ(effects[0].active, 1);
  EXPECT_EQ(effects[0].age, 0);
  EXPECT_EQ(effects[0].scale, 0);
}

}  // namespace
