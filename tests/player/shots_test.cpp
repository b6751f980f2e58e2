// Shots and options: placement, fire cadence, volley geometry and damage, homing, motion and removal.
#include <cmath>

#include "player/player.h"
#include "player/world_fixture.h"

namespace {

// Headings are in radians with y growing downward, so -HALF_PI points straight up the screen, as
// the motion test below shows.
const double HALF_PI = GAME_PI / 2;

TEST_F(WorldTest, OptionsSitBesideTheShipCloserAndLowerWhenSlow) {
  // With the fixture's ship at (192, 336), normal options sit 45 px to each side and 20 px below
  // it; with slow set they close to 10 px and drop to 40 px below.
  struct {
    int slow;
    double x0, x1, y;
  } cases[] = {{0, 147, 237, 356}, {1, 182, 202, 376}};
  for (auto &c : cases) {
    player.slow = c.slow;
    place_options();
    EXPECT_EQ(player.options[0].x, c.x0);
    EXPECT_EQ(player.options[1].x, c.x1);
    EXPECT_EQ(player.options[0].y, c.y);
    EXPECT_EQ(player.options[1].y, c.y);
    EXPECT_EQ(player.options[0].shown, 1);
    EXPECT_EQ(player.options[1].shown, 1);
  }
}

// Normal fires on every third held frame, Slow every sixth, Fast every frame and Frozen never,
// while shot_counter still counts all twelve frames in each mode.
TEST_F(WorldTest, HeldShotButtonFiresAtTheCadenceOfTheTimeFlow) {
  struct {
    const char *name;
    int mode;
    std::vector<int> want;  // held frames 1..12 that fire
  } cases[] = {
      {"normal", FlowNormal, {3, 6, 9, 12}},
      {"slow", FlowSlow, {6, 12}},
      {"fast", FlowFast, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"frozen", FlowFrozen, {}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    time_flow.mode = c.mode;
    player.shot_counter = 0;
    pad_hold[PadShot] = 0;
    std::vector<int> fired;
    for (int f = 1; f <= 12; f++) {
      pad_hold[PadShot] = f;
      sound_requests[2] = 0;
      // Clearing the pool each frame makes live_shots count only this frame's volley, which is
      // eight shots whenever the shot sound (request slot 2) is raised.
      memset(shots, 0, sizeof shots);
      control_shot();
      if (sound_requests[2]) fired.push_back(f);
      EXPECT_EQ(live_shots(), sound_requests[2] ? 8 : 0);
    }
    EXPECT_EQ(fired, c.want);
    EXPECT_EQ(player.shot_counter, 12);
  }
}

TEST_F(WorldTest, ReleasingTheShotButtonForOneFrameRestartsTheCadence) {
  // The zero at index 2 is a one-frame release; the count then restarts, so only index 5, the
  // third held frame after it, fires, matching the every-third-frame cadence.
  int presses[] = {1, 2, 0, 1, 2, 3};
  std::vector<int> fired;
  for (int f = 0; f < 6; f++) {
    pad_hold[PadShot] = presses[f];
    sound_requests[2] = 0;
    control_shot();
    if (sound_requests[2]) fired.push_back(f);
  }
  EXPECT_EQ(fired, std::vector<int>{5});
}

TEST_F(WorldTest, MainVolleyGeometryAndDamageByPower) {
  // Shot x comes from the options (147 and 237) and y from the ship less 30, so 306. The first
  // four go straight up at option x minus and plus 20; the last four fan out by pi/8 and pi/24
  // from option x -20, +10, -10 and +20. Power 0 and 19 give damage 100, and power 500 gives 125.
  struct {
    double x, angle;
  } want[8] = {
      {127, -HALF_PI}, {167, -HALF_PI}, {217, -HALF_PI}, {257, -HALF_PI},
      {127, -HALF_PI - GAME_PI / 8}, {157, -HALF_PI - GAME_PI / 24},
      {227, -HALF_PI + GAME_PI / 24}, {257, -HALF_PI + GAME_PI / 8},
  };
  struct {
    int power, damage;
  } powers[] = {{0, 100}, {19, 100}, {500, 125}};
  for (auto &p : powers) {
    memset(shots, 0, sizeof shots);
    player.power = p.power;
    // place_options is needed first because every volley x is taken from the options.
    place_options();
    player.options[0].y = 999;  // the volley starts from the ship's y, not the options'
    fire_main_volley();
    for (int i = 0; i < 8; i++) {
      SCOPED_TRACE(i);
      EXPECT_EQ(shots[i].active, 1);
      EXPECT_EQ(shots[i].kind, ShotMain);
      EXPECT_EQ(shots[i].age, 0);
      EXPECT_EQ(shots[i].speed, 20);
      EXPECT_EQ(shots[i].damage, p.damage);
      EXPECT_EQ(shots[i].x, want[i].x);
      EXPECT_EQ(shots[i].y, 306);
      EXPECT_NEAR(shots[i].angle, want[i].angle, 1e-12);
    }
  }
}

TEST_F(WorldTest, HomingVolleyRisesSevenPixelsPerFrameFromBothOptions) {
  player.slow = 1;
  place_options();
  struct {
    int power, damage;
  } powers[] = {{0, 15}, {99, 15}, {500, 20}};
  // Damage is 15 at power 0 and 99 and 20 at power 500.
  for (auto &p : powers) {
    memset(shots, 0, sizeof shots);
    player.power = p.power;
    fire_homing_volley();
    EXPECT_EQ(live_shots(), 12);
    // k runs -6..-1 for option 0's six shots at x 182, skips zero, then runs 1..6 for option 1's
    // at x 202. Each shot climbs 7 px a step and drifts 1.575 times k sideways, so for k = -6 the
    // speed is sqrt(49 + 9.45^2), about 11.7602.
    int k = -6;
    for (int i = 0; i < 12; i++, k++) {
      if (k == 0) k++;
      SCOPED_TRACE(k);
      const Shot &s = shots[i];
      EXPECT_EQ(s.kind, ShotHoming);
      EXPECT_EQ(s.damage, p.damage);
      EXPECT_EQ(s.x, k < 0 ? 182 : 202);
      EXPECT_EQ(s.y, 376);
      EXPECT_NEAR(std::sin(s.angle) * s.speed, -7, 1e-12);
      EXPECT_NEAR(std::cos(s.angle) * s.speed, 1.575 * k, 1e-12);
    }
  }
  EXPECT_NEAR(shots[0].speed, 11.7602, 1e-4);  // the outermost pair
  EXPECT_NEAR(shots[5].speed, 7.175, 1e-3);    // the innermost pair
}

TEST_F(WorldTest, BombShotsSprayFourMirroredStreamsEveryBombFrame) {
  place_options();
  bomb.active = 1;
  bomb.counter = 5;
  control_shot();  // no button held: only bomb shots
  ASSERT_EQ(live_shots(), 4);
  // The angle step is bomb.counter times pi/30, here pi/6. Option 0 (x 147) sends the two leftward
  // streams at pi plus and minus a, and option 1 (x 237) sends the rightward ones at plus and
  // minus a, all at speed 7 from the options' y of 356.
  double a = 5 * GAME_PI / 30;
  double want[4] = {GAME_PI + a, GAME_PI - a, a, -a};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(shots[i].kind, ShotBomb);
    EXPECT_EQ(shots[i].damage, 100);
    EXPECT_EQ(shots[i].speed, 7);
    EXPECT_EQ(shots[i].x, i < 2 ? 147 : 237);
    EXPECT_EQ(shots[i].y, 356);
    EXPECT_NEAR(shots[i].angle, want[i], 1e-12);
  }
  time_flow.mode = FlowFrozen;  // still created while time stands
  control_shot();
  // Four more, so bomb shots ignore the Frozen flow that stops the held-button cadence.
  EXPECT_EQ(live_shots(), 8);
}

TEST_F(WorldTest, FullShotPoolDropsTheShotsThatDoNotFit) {
  place_options();
  // Every slot but 17 is taken, so only the volley's first shot finds room and the other seven are
  // dropped; live_shots then equals the pool size, 200.
  for (int i = 0; i < SHOT_COUNT; i++) shots[i].active = 1;
  shots[17].active = 0;
  fire_main_volley();
  EXPECT_EQ(live_shots(), 200);
  EXPECT_EQ(shots[17].x, 127);  // shot 0 of the volley: option 0, x - 20
  EXPECT_EQ(sound_requests[2], 1);
  sound_requests[2] = 0;
  fire_homing_volley();  // nothing fits, the sound is still asked for
  EXPECT_EQ(sound_requests[2], 1);
}

// Offsets from the shot at (200, 200); a nonzero state marks an enemy as alive for aiming.
struct Target {
  int state;
  double x, y;
};

TEST_F(WorldTest, HomingShotTurnsToTheNearestEligibleTarget) {
  const double KEEP = 1.0;  // the shot's heading before aiming
  // The cases give the rules. The nearest live enemy wins, and ties go to the lower index even
  // when the distances differ only in hundredths (10.02 against 10.01). The boss needs hp above
  // zero and BossPresent, and must be strictly nearer. A target exactly on the shot leaves the
  // heading alone.
  struct {
    const char *name;
    std::vector<Target> enemies;
    int presence, hp;
    double bx, by;
    double want;
  } cases[] = {
      {"nothing_alive_keeps_heading", {{0, 100, 0}}, BossAbsent, 100, 0, 0, KEEP},
      {"nearest_enemy", {{1, 100, 50}, {1, 0, 30}}, BossAbsent, 0, 0, 0, HALF_PI},
      {"tie_goes_to_lower_index", {{1, 0, 30}, {1, 30, 0}}, BossAbsent, 0, 0, 0, HALF_PI},
      {"truncated_tie_lower_index", {{1, 10.02, 0}, {1, 0, 10.01}}, BossAbsent, 0, 0, 0, 0},
      {"boss_strictly_nearer", {{1, 0, 40}}, BossPresent, 1, -30, 0, GAME_PI},
      {"boss_at_same_distance_loses", {{1, 0, 30}}, BossPresent, 1, -30, 0, HALF_PI},
      {"boss_alone", {}, BossPresent, 1, 0, -10, -HALF_PI},
      {"boss_without_hp_ignored", {}, BossPresent, 0, 0, -10, KEEP},
      {"boss_after_spell_end_ignored", {}, BossSpellEnded, 100, 0, -10, KEEP},
      {"target_on_the_shot_keeps_heading", {{1, 0, 0}, {1, 50, 50}}, BossAbsent, 0, 0, 0, KEEP},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    memset(enemies, 0, sizeof enemies);
    for (size_t e = 0; e < c.enemies.size(); e++) {
      enemies[e].state = c.enemies[e].state;
      enemies[e].x = 200 + c.enemies[e].x;
      enemies[e].y = 200 + c.enemies[e].y;
    }
    boss.presence = c.presence;
    boss.hp = c.hp;
    boss.x = 200 + c.bx;
    boss.y = 200 + c.by;
    // Field order here is active, kind, damage, age, x, y, angle, speed; aiming must change only
    // the angle, so speed stays 7.
    shots[3] = Shot{1, ShotHoming, 15, 20, 200, 200, KEEP, 7};
    aim_homing_shot(3);
    EXPECT_NEAR(shots[3].angle, c.want, 1e-12);
    EXPECT_EQ(shots[3].speed, 7);
  }
}

TEST_F(WorldTest, HomingShotsSteerFromTheirTwelfthFrame) {
  enemies[0].state = 1;
  enemies[0].x = 300;
  enemies[0].y = 100;
  // Heading straight up at speed 7: the first call, at age 10, leaves it straight and steps it to
  // (100, 93).
  shots[0] = Shot{1, ShotHoming, 15, 10, 100, 100, -HALF_PI, 7};
  move_shots();
  EXPECT_EQ(shots[0].angle, -HALF_PI);  // age 10: still straight
  move_shots();
  // The new heading is aimed from (100, 93), the point before this call's step, so the turn comes
  // first.
  EXPECT_NEAR(shots[0].angle, std::atan2(100 - 93.0, 300 - 100.0), 1e-12);
  // Main shots are never steered.
  shots[1] = Shot{1, ShotMain, 100, 20, 100, 100, -HALF_PI, 20};
  move_shots();
  EXPECT_EQ(shots[1].angle, -HALF_PI);
}

TEST_F(WorldTest, ShotsStepByTheTimeFlowAndAgeInEveryMode) {
  // A speed-20 shot heading up moves 20 px in Normal, 10 in Slow, 30 in Fast and none in Frozen,
  // yet its age goes from 4 to 5 in every mode.
  struct {
    int mode;
    double want_y;
  } cases[] = {{FlowNormal, 280}, {FlowSlow, 290}, {FlowFast, 270}, {FlowFrozen, 300}};
  for (auto &c : cases) {
    time_flow.mode = c.mode;
    shots[0] = Shot{1, ShotMain, 100, 4, 100, 300, -HALF_PI, 20};
    move_shots();
    EXPECT_NEAR(shots[0].y, c.want_y, 1e-9);
    EXPECT_NEAR(shots[0].x, 100, 1e-9);
    EXPECT_EQ(shots[0].age, 5);
  }
}

// Frozen time keeps the shots where they are, so the box test sees the given points.
TEST_F(WorldTest, ShotsLeaveOnlyOutsideTheBoxAndOlderThan30) {
  time_flow.mode = FlowFrozen;
  // Ages are given before the call's increment: 29 becomes 30 and is kept, while 30 becomes 31 and
  // is freed. Main shots still count as inside at x -25 and at y 495; bomb shots keep a 12 px
  // margin past the right edge at 384.
  struct {
    const char *name;
    int kind;
    double speed, x, y;
    int age;
    bool want_alive;
  } cases[] = {
      {"outside_at_age_30_survives", ShotMain, 20, 100, -100, 29, true},
      {"outside_at_age_31_freed", ShotMain, 20, 100, -100, 30, false},
      {"inside_old_stays", ShotMain, 20, 100, 100, 500, true},
      {"on_left_edge_inside", ShotMain, 20, -25, 100, 40, true},
      {"past_left_edge", ShotMain, 20, -25.001, 100, 40, false},
      {"on_bottom_edge_inside", ShotMain, 20, 100, 448 + 47, 40, true},
      {"bomb_shot_margin_12", ShotBomb, 7, 384 + 12, 100, 40, true},
      {"bomb_shot_margin_12_past", ShotBomb, 7, 384 + 12.5, 100, 40, false},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    shots[0] = Shot{1, (i8)c.kind, 100, c.age, c.x, c.y, -HALF_PI, c.speed};
    move_shots();
    EXPECT_EQ(shots[0].active, c.want_alive ? 1 : 0);
  }
}

TEST_F(WorldTest, ShotFiredThisFrameKeepsAgeZeroAndItsStartPoint) {
  // Hold 3 with the counter at 2 lands on a firing frame; update_shots must not move or age the
  // shots it has just made, so shot 0 keeps age 0 and y 306.
  pad_hold[PadShot] = 3;
  player.shot_counter = 2;
  update_shots();
  ASSERT_EQ(live_shots(), 8);
  EXPECT_EQ(shots[0].age, 0);
  EXPECT_EQ(shots[0].y, 306);
}

}  // namespace
