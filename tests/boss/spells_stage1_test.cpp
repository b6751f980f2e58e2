// The second boss's six spells: their first frames, children, Slow windows, sheets and storm rings,
// against values worked out by hand from the patterns.
#include <cmath>

#include "boss_fixture.h"
#include "field/field.h"

namespace {

const double PI = GAME_PI;
const double EPS = 1e-9;

// One play frame's share of a spell: the handler, the bullet update, then the time-flow timer.
void run_play_frames(int n) {
  for (int i = 0; i < n; i++) {
    BossTest::run_spell_frame();
    update_time_flow();
  }
}

// ---- slot 0: spread contract ----

TEST_F(BossTest, SpreadContractRingGrowsFromRestAtTheBoss) {
  const std::vector<int> colours = upcoming_draws(16, 4);
  put_boss_in_spell(1, 0);
  run_spell_frame();
  ASSERT_EQ(live_boss_bullets(), 16);
  for (int i = 0; i < 16; i++) {
    const Bullet &b = boss_shots.bullets[i];
    EXPECT_NEAR(b.angle, i * PI / 8, EPS) << i;
    EXPECT_NEAR(b.speed, 0.02, EPS) << i;
    EXPECT_NEAR(b.x, 192 + 0.02 * cos(i * PI / 8), EPS) << i;
    EXPECT_NEAR(b.y, 112 + 0.02 * sin(i * PI / 8), EPS) << i;
    EXPECT_EQ(b.image_kind, 0);
    EXPECT_EQ(b.colour, colours[i]) << i;
    EXPECT_EQ(b.age, 1);
  }
  EXPECT_EQ(sound_requests[0], 1);
}

TEST_F(BossTest, SpreadContractBulletsEachThrowOneAimedBulletAtAge90) {
  put_boss_in_spell(1, 0);
  player.x = 300;
  player.y = 400;
  run_spell_frames(90);  // counters 0..89: rings at 0 and 60
  ASSERT_EQ(live_boss_bullets(), 32);
  memset(sound_requests, 0, sizeof sound_requests);
  run_spell_frame();  // counter 90: the first ring throws
  ASSERT_EQ(live_boss_bullets(), 48);
  EXPECT_EQ(sound_requests[0], 1);
  for (int k = 32; k < 48; k++) {
    const Bullet &child = boss_shots.bullets[k];
    // Thrown from where its parent stood before this frame's move, then steered and moved once.
    const Bullet &parent = boss_shots.bullets[k - 32];
    const double from_x = parent.x - parent.speed * cos(parent.angle);
    const double from_y = parent.y - parent.speed * sin(parent.angle);
    EXPECT_NEAR(child.angle, atan2(400 - from_y, 300 - from_x), EPS) << k;
    EXPECT_NEAR(child.speed, 0.02, EPS) << k;  // a later slot: steered in the same pass
    EXPECT_NEAR(child.x, from_x + 0.02 * cos(child.angle), EPS) << k;
    EXPECT_EQ(child.image_kind, 1);
    EXPECT_EQ(child.age, 92);
    EXPECT_LE(child.colour, 5);
  }
  EXPECT_NEAR(boss_shots.bullets[0].speed, 91 * 0.02, 1e-9);
  run_spell_frames(29);  // counters 91..119: the children, past age 90, never throw
  EXPECT_EQ(live_boss_bullets(), 48);
}

// ---- slots 1 to 3: slash rain ----

struct RainCase {
  int spell;
  int columns;
  double spacing, jitter, speed, side, accel;
  int slow_period, slow_frames;
  int turn_counter;  // the call in which the first row turns
};
const RainCase RAINS[] = {
    {1, 8, 48, 30, 5.5, 0.5, 0.02, 90, 20, 110},
    {2, 12, 32, 12, 5.5, 0.5, 0.005, 90, 20, 110},
    {3, 15, 24, 15, 6, 0.8, 0.005, 50, 15, 120},
};

TEST_F(BossTest, SlashRainRowStartsAtTheTopEdge) {
  for (const RainCase &c : RAINS) {
    SetUp();
    SCOPED_TRACE(c.spell);
    const int r = DrawRandomUpTo(7);  // the volley's colour, then one jitter a column
    std::vector<int> jitters;
    for (int i = 0; i < c.columns; i++) jitters.push_back(DrawRandomUpTo(10000));
    start_kit(SEED);
    put_boss_in_spell(1, c.spell);
    run_spell_frame();
    ASSERT_EQ(live_boss_bullets(), c.columns);
    for (int i = 0; i < c.columns; i++) {
      const Bullet &b = boss_shots.bullets[i];
      EXPECT_NEAR(b.x, c.spacing * i + c.spacing / 2 + rolled(c.jitter, jitters[i]), EPS) << i;
      EXPECT_NEAR(b.y, c.speed - 0.05, EPS) << i;  // slowed in the call that emits it
      EXPECT_NEAR(b.angle, PI / 2, EPS);
      EXPECT_EQ(b.image_kind, 10);
      EXPECT_EQ(b.colour, (r + i) % 8) << i;
      EXPECT_EQ(b.state, 0);
      EXPECT_EQ(b.grace, 120);
    }
    EXPECT_EQ(sound_requests[0], 1);
    EXPECT_EQ(time_flow.mode, FlowNormal);
  }
}

// Slow from the call at counter 30 (mod T); the bullets move at half speed already in that
// frame, and the timer ends the window after D further frames.
TEST_F(BossTest, SlashRainSlowWindows) {
  for (const RainCase &c : RAINS) {
    SetUp();
    SCOPED_TRACE(c.spell);
    put_boss_in_spell(1, c.spell);
    run_play_frames(30);
    EXPECT_EQ(time_flow.mode, FlowNormal);
    const double y_before = boss_shots.bullets[0].y, speed_before = boss_shots.bullets[0].speed;
    run_play_frames(1);  // counter 30
    EXPECT_EQ(time_flow.mode, FlowSlow);
    EXPECT_EQ(time_flow.duration, c.slow_frames);
    EXPECT_NEAR(boss_shots.bullets[0].y, y_before + (speed_before - 0.05) * 0.5, 1e-9);
    run_play_frames(c.slow_frames - 1);
    EXPECT_EQ(time_flow.mode, FlowSlow);
    // The last frame of the window: the bullets still move at half speed, then the timer ends it,
    // so the player (moved before the boss) has one Slow frame fewer.
    const double y_last = boss_shots.bullets[0].y, speed_last = boss_shots.bullets[0].speed;
    run_play_frames(1);
    EXPECT_NEAR(boss_shots.bullets[0].y, y_last + (speed_last - 0.05) * 0.5, 1e-9);
    EXPECT_EQ(time_flow.mode, FlowNormal);
    run_play_frames(c.slow_period - c.slow_frames - 1);  // up to the next window's call
    EXPECT_EQ(time_flow.mode, FlowNormal);
    run_play_frames(1);
    EXPECT_EQ(time_flow.mode, FlowSlow);
  }
}

// The columns of the first row turn at the 111th step from 5.5 (121st from 6) and leave their
// children in later slots, so each child gets its first forward speed in the same pass.
TEST_F(BossTest, SlashRainColumnsTurnAndLeaveDriftingChildren) {
  for (const RainCase &c : RAINS) {
    SetUp();
    SCOPED_TRACE(c.spell);
    put_boss_in_spell(1, c.spell);
    run_play_frames(c.turn_counter);
    const Bullet &column = boss_shots.bullets[0];
    EXPECT_EQ(column.state, 0);
    EXPECT_GT(column.speed, 0);
    EXPECT_LT(column.speed, 1e-12);  // the tiny remainder of double arithmetic
    const int before = live_boss_bullets();
    const double x = column.x, y = column.y;
    run_play_frames(1);
    EXPECT_EQ(column.state, 2);
    EXPECT_NEAR(column.angle, -PI / 2, EPS);
    EXPECT_NEAR(column.speed, -0.05, 1e-9);
    EXPECT_GT(column.y, y);  // its turning frame still carries it a little down
    ASSERT_EQ(live_boss_bullets(), before + c.columns);
    const Bullet &child = boss_shots.bullets[before];
    EXPECT_EQ(child.state, 1);
    EXPECT_EQ(child.image_kind, 4);
    EXPECT_EQ(child.colour, (column.colour + 2) % 8);
    EXPECT_EQ(child.drift_mode, 1);
    EXPECT_NEAR(child.drift_angle, PI / 2, EPS);
    EXPECT_LE(std::fabs(child.drift_side), c.side);
    EXPECT_NEAR(child.drift_forward, c.accel, 1e-12);
    EXPECT_EQ(child.grace, 0);
    EXPECT_NEAR(child.x, x + child.drift_side, 1e-9);  // a Normal frame for every member
    EXPECT_NEAR(child.angle, atan2(c.accel, child.drift_side), 1e-9);
    run_play_frames(1);
    EXPECT_NEAR(column.speed, 0, 1e-9);
    EXPECT_NEAR(child.drift_forward, 2 * c.accel, 1e-12);
  }
}

// ---- slot 4: shooting star slash ----

TEST_F(BossTest, ShootingStarSheetsSlideInFromBothSides) {
  const std::vector<int> draws = upcoming_draws(60, 10000);  // per bullet: y, then forward speed
  put_boss_in_spell(1, 4);
  run_spell_frame();
  ASSERT_EQ(live_boss_bullets(), 30);
  for (int side = 0; side < 2; side++) {
    for (int j = 0; j < 15; j++) {
      const int k = side * 15 + j;
      const Bullet &b = boss_shots.bullets[k];
      const double forward = 0.4 + rolled(0.07, draws[2 * k + 1]);
      const double sideways = side == 0 ? 1 : -1;
      EXPECT_NEAR(b.x, (side == 0 ? -20 : 404) + sideways, 1e-9) << k;
      EXPECT_NEAR(b.y, 50 * j - 120 + rolled(5, draws[2 * k]) + forward, 1e-9) << k;
      EXPECT_NEAR(b.drift_forward, forward, EPS) << k;
      EXPECT_NEAR(b.angle, atan2(forward, sideways), 1e-9) << k;  // drawn along its travel
      EXPECT_EQ(b.image_kind, 17);
      EXPECT_EQ(b.colour, 0);
      EXPECT_EQ(b.grace, 100);
    }
  }
  run_spell_frames(69);
  run_spell_frame();  // counter 70: the second volley's colour
  EXPECT_EQ(boss_shots.bullets[30].colour, 1);
}

// Rows starting near -120, 480, 530 and 580 stay out of bounds and go at age 101.
TEST_F(BossTest, ShootingStarRowsOutsideTheFieldGoWhenTheirGraceEnds) {
  put_boss_in_spell(1, 4);
  run_spell_frames(100);
  EXPECT_EQ(live_boss_bullets(), 60);
  run_spell_frame();
  EXPECT_EQ(live_boss_bullets(), 60 - 8);
  for (int k : {0, 12, 13, 14, 15, 27, 28, 29}) EXPECT_EQ(boss_shots.bullets[k].active, 0) << k;
}

// ---- every slot: a full pool ----

// With no free slot every bullet is dropped: the volleys sound all the same, the storm's rings
// (a sound per bullet placed) stay silent, and a column turns though its child is dropped.
TEST_F(BossTest, FullPoolDropsEveryBulletAndSoundsOnlyWhereUnconditional) {
  struct Case {
    const char *name;
    int spell;
    bool sound;
  } cases[] = {
      {"ring", 0, true},
      {"rain row", 1, true},
      {"sheets", 4, true},
      {"storm ring", 5, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    put_boss_in_spell(1, c.spell);
    for (Bullet &b : boss_shots.bullets) b = Bullet{}, b.active = 1, b.state = 7;  // no pass acts on them
    sound_requests[0] = 0;
    spell_table[1][c.spell]();  // counter 0
    EXPECT_EQ(live_boss_bullets(), BOSS_BULLET_COUNT);
    EXPECT_EQ(sound_requests[0] == 1, c.sound);
  }

  put_boss_in_spell(1, 1);
  for (Bullet &b : boss_shots.bullets) b = Bullet{}, b.active = 1, b.state = 7;
  Bullet &column = place_bullet(0, 100, 300, PI / 2, 0.05);
  column.state = 0;
  sound_requests[0] = 0;
  boss_shots.counter = 1;
  spell_table[1][1]();
  EXPECT_EQ(column.state, 2);
  EXPECT_NEAR(column.angle, -PI / 2, EPS);
  EXPECT_NEAR(column.speed, 0, 1e-12);
  EXPECT_EQ(live_boss_bullets(), BOSS_BULLET_COUNT);
  EXPECT_EQ(sound_requests[0], 0);
}

// ---- slot 5: storm raining ----

TEST_F(BossTest, StormRingZeroEntersFromFourHundredOut) {
  put_boss_in_spell(1, 5);
  run_spell_frame();
  ASSERT_EQ(live_boss_bullets(), 10);
  for (int i = 0; i < 10; i++) {
    const Bullet &b = boss_shots.bullets[i];
    const double g = i * PI / 5;
    const double heading = g - 7 * PI / 8 - PI / 532;  // curled once before its first move
    EXPECT_NEAR(b.angle, heading, EPS) << i;
    EXPECT_NEAR(b.x, 192 + 400 * cos(g) + 3 * cos(heading), 1e-9) << i;
    EXPECT_NEAR(b.y, 112 + 400 * sin(g) + 3 * sin(heading), 1e-9) << i;
    EXPECT_EQ(b.speed, 3);
    EXPECT_EQ(b.image_kind, 1);
    EXPECT_EQ(b.colour, i / 2 % 5 + 1) << i;
    EXPECT_EQ(b.state, 0);
    EXPECT_EQ(b.grace, 600);
  }
  EXPECT_EQ(sound_requests[0], 1);
}

// Rings rest at age 133 around the boss, ring 0 about 11 px out and ring 14 about 81; ring 14
// leaves first at e = 325, straight away from the boss at 0.3, already 0.31 when it first moves.
TEST_F(BossTest, StormRingsComeToRestAndLeaveOutermostFirst) {
  put_boss_in_spell(1, 5);
  run_spell_frames(134);  // ring 0 steered to rest at counter 133
  for (int i = 0; i < 10; i++) {
    const Bullet &b = boss_shots.bullets[i];
    EXPECT_EQ(b.speed, 0);
    EXPECT_NEAR(std::hypot(b.x - 192, b.y - 112), 11, 1.5) << i;
  }
  run_spell_frames(325 - 134);  // through counter 324: rings 0..14, all at rest
  ASSERT_EQ(live_boss_bullets(), 150);
  for (const Bullet &b : boss_shots.bullets) EXPECT_EQ(b.speed, 0);
  const Bullet &outer = boss_shots.bullets[140];
  EXPECT_NEAR(std::hypot(outer.x - 192, outer.y - 112), 81, 2);
  const double from_x = outer.x, from_y = outer.y;

  run_spell_frame();  // counter 325
  for (int k = 0; k < 150; k++) EXPECT_EQ(boss_shots.bullets[k].speed != 0, k >= 140) << k;
  EXPECT_NEAR(outer.speed, 0.31, 1e-12);
  EXPECT_NEAR(outer.angle, atan2(from_y - 112, from_x - 192) + PI / 3000, 1e-12);
  EXPECT_NEAR(outer.x, from_x + 0.31 * cos(outer.angle), 1e-9);

  run_spell_frames(70);  // through counter 395: ring 0 leaves last
  for (int k = 0; k < 10; k++) EXPECT_NEAR(boss_shots.bullets[k].speed, 0.31, 1e-12) << k;
}

// From counter 1441 the long cycle's rings 1 to 24 come every 10 frames; its first ring at
// e = 0 falls on counter 1440, which the short cycle owns as the fourth cycle's ring 0.
TEST_F(BossTest, StormLongCycleRingsFromCounter1450) {
  put_boss_in_spell(1, 5);
  boss.time_left = 100000;
  boss_shots.counter = 1440;
  run_spell_frame();
  EXPECT_EQ(live_boss_bullets(), 10);
  EXPECT_EQ(boss_shots.bullets[0].state, 0);
  run_spell_frames(10);  // counter 1450: e = 10, ring 1 of the long cycle
  EXPECT_EQ(live_boss_bullets(), 20);
  EXPECT_EQ(boss_shots.bullets[10].state, 1);
  EXPECT_NEAR(std::hypot(boss_shots.bullets[10].x - 3 * cos(boss_shots.bullets[10].angle) - 192,
                         boss_shots.bullets[10].y - 3 * sin(boss_shots.bullets[10].angle) - 112),
              405, 1e-9);
  run_spell_frames(230);  // to counter 1680: ring 24 is the last
  EXPECT_EQ(live_boss_bullets(), 250);
  run_spell_frames(50);
  EXPECT_EQ(live_boss_bullets(), 250);
}

}  // namespace
