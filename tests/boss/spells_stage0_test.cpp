// The first boss's five spells: their first frames, timed events, steering and low-HP jitter,
// against values worked out by hand from the patterns.
#include <cmath>

#include "boss_fixture.h"

namespace {

const double PI = GAME_PI;
const double EPS = 1e-9;
const double DOWN = M_PI / 2;  // the player straight below the boss: atan2(224, 0)

struct Expect {
  double heading, speed;
  int kind, colour;
};

// Slot k holds a live bullet that started at the boss, has moved one frame along `heading` and
// has the given kind and colour.
void expect_bullet_after_one_frame(int k, const Expect &e, const char *what) {
  const Bullet &b = boss_shots.bullets[k];
  ASSERT_EQ(b.active, 1) << what << " slot " << k;
  EXPECT_NEAR(b.angle, e.heading, EPS) << what << " slot " << k;
  EXPECT_NEAR(b.speed, e.speed, EPS) << what << " slot " << k;
  EXPECT_NEAR(b.x, 192 + e.speed * cos(e.heading), EPS) << what << " slot " << k;
  EXPECT_NEAR(b.y, 112 + e.speed * sin(e.heading), EPS) << what << " slot " << k;
  EXPECT_EQ(b.image_kind, e.kind) << what << " slot " << k;
  EXPECT_EQ(b.colour, e.colour) << what << " slot " << k;
  EXPECT_EQ(b.age, 1) << what << " slot " << k;
}

// ---- slots 0 and 3 ----

TEST_F(BossTest, GapRingsOpenWithTheRingThenTheAimedShot) {
  struct Case {
    int spell;
    double ring_speed, shot_speed;
  } cases[] = {{0, 2, 4}, {3, 4, 5}};
  for (const Case &c : cases) {
    SetUp();
    const int first_draw = upcoming_draws(1, 10000)[0];
    put_boss_in_spell(0, c.spell);
    run_spell_frame();
    ASSERT_EQ(live_boss_bullets(), 9);
    for (int i = 0; i < 8; i++)  // aim - pi/8, aim + pi/8 either side of the player
      expect_bullet_after_one_frame(i, {DOWN + (i - 0.5) * PI / 4, c.ring_speed, 6, 1}, "ring");
    expect_bullet_after_one_frame(8, {DOWN, c.shot_speed, 1, 4}, "aimed shot");
    EXPECT_EQ(sound_requests[0], 1);
    EXPECT_EQ(DrawRandomUpTo(10000), first_draw);  // full HP: no jitter, no draw
  }
}

TEST_F(BossTest, GapRingsFireOnTheirOwnPeriods) {
  // Counters 0..30: the slow ring at 0 and 20, the fast one at 0, 15 and 30; the shot at 0 and 30.
  struct Case {
    int spell, bullets;
  } cases[] = {{0, 2 * 8 + 2}, {3, 3 * 8 + 2}};
  for (const Case &c : cases) {
    SetUp();
    put_boss_in_spell(0, c.spell);
    run_spell_frames(31);
    EXPECT_EQ(live_boss_bullets(), c.bullets) << c.spell;
  }
}

TEST_F(BossTest, AimedShotWobblesBelowAQuarterOrAHalfOfTheHp) {
  struct Case {
    int spell, hp;
    bool jitter;
  } cases[] = {
      {0, 25000, false},  // 100000 / 4
      {0, 24999, true},
      {3, 50000, false},  // 100000 / 2
      {3, 49999, true},
      {3, 1, true},
  };
  for (const Case &c : cases) {
    SetUp();
    const std::vector<int> draws = upcoming_draws(2, 10000);
    put_boss_in_spell(0, c.spell);
    boss.hp = c.hp;
    run_spell_frame();
    const double heading = DOWN + (c.jitter ? rolled(PI / 24, draws[0]) : 0);
    EXPECT_NEAR(boss_shots.bullets[8].angle, heading, EPS) << c.spell << " hp " << c.hp;
    EXPECT_EQ(DrawRandomUpTo(10000), draws[c.jitter ? 1 : 0]) << c.spell << " hp " << c.hp;
  }
}

TEST_F(BossTest, FullPoolDropsTheRingButStillSounds) {
  put_boss_in_spell(0, 0);
  for (int k = 0; k < BOSS_BULLET_COUNT; k++) place_bullet(k, 10, 10).grace = 10000;
  boss.hp = 1;  // low enough for jitter: a dropped shot takes no draw
  const int first_draw = upcoming_draws(1, 10000)[0];
  run_spell_frame();
  EXPECT_EQ(sound_requests[0], 1);
  EXPECT_EQ(live_boss_bullets(), BOSS_BULLET_COUNT);
  EXPECT_EQ(DrawRandomUpTo(10000), first_draw);
  boss_shots.bullets[2999].active = 0;  // one slot frees up: the next shot takes it
  boss_shots.counter = 30;
  run_spell_frame();
  EXPECT_EQ(boss_shots.bullets[2999].speed, 4);
}

// ---- slot 1 ----

TEST_F(BossTest, RingRemoveOpensWithTwinRingsTurningApart) {
  struct Case {
    int counter;
    int colour_minus, colour_plus;  // (c / 30 + t) mod 8
    int orbit_bullets;
  } cases[] = {{0, 0, 1, 0}, {160, 5, 6, 0}, {240, 0, 1, 2}};
  for (const Case &c : cases) {
    SetUp();
    const int draw = upcoming_draws(1, 10000)[0];
    put_boss_in_spell(0, 1);
    boss_shots.counter = c.counter;
    run_spell_frame();
    ASSERT_EQ(live_boss_bullets(), 36 + c.orbit_bullets) << c.counter;
    const double base = rolled(PI / 36, draw);
    for (int i = 0; i < 18; i++) {
      // Both bullets of one heading, the t = -1 one first; each has turned once already.
      expect_bullet_after_one_frame(2 * i, {i * PI / 9 + base - PI / 2880, 2, 8, c.colour_minus}, "t=-1");
      expect_bullet_after_one_frame(2 * i + 1, {i * PI / 9 + base + PI / 2880, 2, 8, c.colour_plus}, "t=+1");
      EXPECT_EQ(boss_shots.bullets[2 * i].state, -1);
      EXPECT_EQ(boss_shots.bullets[2 * i + 1].state, 1);
    }
    EXPECT_EQ(sound_requests[0], 1);
  }
}

TEST_F(BossTest, RingRemovePlacesOrbitBulletsAroundTheBoss) {
  put_boss_in_spell(0, 1);
  boss_shots.counter = 241;  // phase 61: a = 61 pi/45, param 241 mod 45 = 16
  run_spell_frame();
  ASSERT_EQ(live_boss_bullets(), 2);
  const double a = 61 * PI / 45;
  const double radii[] = {40, 55};
  for (int k = 0; k < 2; k++) {
    const Bullet &b = boss_shots.bullets[k];
    EXPECT_NEAR(b.x, 192 + radii[k] * cos(a), EPS);
    EXPECT_NEAR(b.y, 112 + radii[k] * sin(a), EPS);
    EXPECT_NEAR(b.angle, a, EPS);
    EXPECT_EQ(b.speed, 0);
    EXPECT_EQ(b.image_kind, 4);
    EXPECT_EQ(b.colour, 9);
    EXPECT_EQ(b.state, 0);
    EXPECT_EQ(b.param, 16);
    EXPECT_EQ(b.grace, 90);
  }
  EXPECT_EQ(sound_requests[0], 0);  // placing makes no sound
}

// Slots of the orbit pair placed at counter c0 (kind 4, age 1 just after).
std::vector<int> orbit_pair_placed_now() {
  std::vector<int> slots;
  for (int k = 0; k < BOSS_BULLET_COUNT; k++) {
    const Bullet &b = boss_shots.bullets[k];
    if (b.active && b.image_kind == 4 && b.age == 1) slots.push_back(k);
  }
  return slots;
}

TEST_F(BossTest, RingRemoveReleasesOrbitPairsAtAge90Or135) {
  put_boss_in_spell(0, 1);
  player.x = 100;
  run_spell_frames(181);  // counters 0..180
  run_spell_frame();      // 181: the first pair, phase 1 (lower right): out at 271, age 90
  const std::vector<int> early = orbit_pair_placed_now();
  ASSERT_EQ(early.size(), 2u);
  run_spell_frames(225 - 182);
  run_spell_frame();  // 225: phase 45 (upper half): out at 360, age 135
  const std::vector<int> late = orbit_pair_placed_now();
  ASSERT_EQ(late.size(), 2u);

  struct Release {
    const std::vector<int> &slots;
    int counter;
  } releases[] = {{early, 271}, {late, 360}};
  for (const Release &r : releases) {
    while (boss_shots.counter < r.counter) {
      sound_requests[0] = 0;
      run_spell_frame();
      if (boss_shots.counter == 271) EXPECT_EQ(sound_requests[0], 0) << "nothing leaves at 270";
      for (int k : r.slots) ASSERT_EQ(boss_shots.bullets[k].state, 0) << r.counter;
    }
    sound_requests[0] = 0;
    // The turn aims from where the bullet waits, before this frame's move.
    std::vector<double> aims;
    for (int k : r.slots) aims.push_back(get_boss_bullet_to_player_angle(k));
    run_spell_frame();
    EXPECT_EQ(sound_requests[0], 1) << r.counter;
    for (size_t j = 0; j < r.slots.size(); j++) {
      const Bullet &b = boss_shots.bullets[r.slots[j]];
      EXPECT_EQ(b.state, 2) << r.counter;
      EXPECT_EQ(b.speed, 4) << r.counter;
      EXPECT_NEAR(b.angle, aims[j], EPS) << r.counter;
    }
  }
}

TEST_F(BossTest, RingRemoveTwinsTurnPiOver24InAllThenFlyStraight) {
  const int draw = upcoming_draws(1, 10000)[0];
  put_boss_in_spell(0, 1);
  run_spell_frames(130);
  // Slot 8: i = 4 (heading about 80 degrees, down the field), t = -1, emitted at counter 0.
  const Bullet &b = boss_shots.bullets[8];
  ASSERT_EQ(b.active, 1);
  EXPECT_NEAR(b.angle, 4 * PI / 9 + rolled(PI / 36, draw) - PI / 24, 1e-9);
}

// ---- slot 2 ----

TEST_F(BossTest, DoubleRingOpensWithBothRingsThePlainOneFirst) {
  const std::vector<int> draws = upcoming_draws(2, 10000);
  put_boss_in_spell(0, 2);
  run_spell_frame();
  ASSERT_EQ(live_boss_bullets(), 64);
  const double plain_base = rolled(PI, draws[0]), fast_base = rolled(PI, draws[1]);
  for (int i = 0; i < 32; i++) {
    expect_bullet_after_one_frame(i, {i * PI / 16 + plain_base, 2, 1, 1}, "plain");
    expect_bullet_after_one_frame(32 + i, {i * PI / 16 + fast_base, 2.03, 1, 0}, "accelerating");
    EXPECT_EQ(boss_shots.bullets[i].state, 0);
    EXPECT_EQ(boss_shots.bullets[32 + i].state, 1);
  }
  EXPECT_EQ(sound_requests[0], 1);
}

TEST_F(BossTest, DoubleRingTimesItsRingsAndSpeedsUpOnlyTheSecond) {
  put_boss_in_spell(0, 2, 192, 224);  // mid-field, so nothing leaves it yet
  run_spell_frames(61);  // counters 0..60: plain rings at 0 and 60, an accelerating one at 0
  EXPECT_EQ(live_boss_bullets(), 3 * 32);
  EXPECT_NEAR(boss_shots.bullets[32].speed, 2 + 61 * 0.03, 1e-9);
  EXPECT_EQ(boss_shots.bullets[64].speed, 2);
  EXPECT_EQ(boss_shots.bullets[64].colour, 1);
  boss_shots.counter = 90;  // the next accelerating ring alone
  run_spell_frame();
  EXPECT_EQ(live_boss_bullets(), 4 * 32);
  EXPECT_NEAR(boss_shots.bullets[96].speed, 2.03, 1e-12);
  EXPECT_EQ(boss_shots.bullets[96].colour, 0);
  EXPECT_NEAR(boss_shots.bullets[32].speed, 2 + 62 * 0.03, 1e-9);
}

// ---- slot 4 ----

TEST_F(BossTest, FlameIceFusionGlidesToTheCentreAndEmitsNothingAtFirst) {
  put_boss_in_spell(0, 4);
  run_spell_frame();
  EXPECT_EQ(live_boss_bullets(), 0);
  EXPECT_EQ(sound_requests[0], 1);
  EXPECT_EQ(boss.glide.active, 1);
  EXPECT_EQ(boss.glide.frames, 120);
  EXPECT_DOUBLE_EQ(boss.glide.speed_y, 2 * (112 - 224) / 120.0);
  sound_requests[0] = 0;
  run_spell_frame();
  EXPECT_EQ(sound_requests[0], 0);  // every 50 frames
}

TEST_F(BossTest, FlameIceFusionRingsPulseAroundTheBoss) {
  struct Case {
    const char *name;
    int counter;  // the call's counter, jumped to directly
    int first_slot, count;
    double heading0, step;  // heading of slot first_slot + j: heading0 + j * step
    double radius;
    int colour;
  } cases[] = {
      {"first ring emitted", 150, 0, 8, PI / 150, PI / 4, 7.5, 0},
      {"second ring emitted", 350, 8, 8, 8 * PI / 4 - PI / 150, PI / 4, 7.5, 1},
      {"third ring emitted, on the boss", 600, 16, 16, 16 * PI / 8, PI / 8, 0, 2},
  };
  for (const Case &c : cases) {
    SetUp();
    put_boss_in_spell(0, 4, 100, 250);
    boss_shots.counter = c.counter;
    run_spell_frame();
    EXPECT_EQ(live_boss_bullets(), c.count) << c.name;
    for (int j = 0; j < c.count; j++) {
      const Bullet &b = boss_shots.bullets[c.first_slot + j];
      const double h = c.heading0 + j * c.step;
      EXPECT_NEAR(b.angle, h, EPS) << c.name << " " << j;
      EXPECT_NEAR(b.x, 100 + c.radius * cos(h), EPS) << c.name << " " << j;
      EXPECT_NEAR(b.y, 250 + c.radius * sin(h), EPS) << c.name << " " << j;
      EXPECT_EQ(b.grace, 3600) << c.name;
      EXPECT_EQ(b.colour, c.colour) << c.name;
      EXPECT_EQ(b.image_kind, 1) << c.name;
    }
  }
}

TEST_F(BossTest, FlameIceFusionFirstRingIsWidestWhenTheSecondComes) {
  put_boss_in_spell(0, 4);
  run_spell_frames(351);  // counters 0..350
  ASSERT_EQ(live_boss_bullets(), 16);
  // The first ring: b = 200, radius 1.5 x (405 - 200), turned 201 times clockwise.
  // The second: radius 7.5, turned once counter-clockwise.
  for (int s = 0; s < 16; s++) {
    const Bullet &b = boss_shots.bullets[s];
    const double h = s * PI / 4 + (s < 8 ? 201 * PI / 150 : -PI / 150);
    const double r = s < 8 ? 307.5 : 7.5;
    EXPECT_NEAR(b.angle, h, 1e-9) << s;
    EXPECT_NEAR(b.x, boss.x + r * cos(h), 1e-9) << s;
    EXPECT_NEAR(b.y, boss.y + r * sin(h), 1e-9) << s;
  }
  // Then back in: 1.5 less each frame, 9 at b = 399 and 7.5 again at b = 0.
  run_spell_frames(199);  // up to counter 549: b = 399
  EXPECT_NEAR(hypot(boss_shots.bullets[0].x - boss.x, boss_shots.bullets[0].y - boss.y), 9, 1e-9);
  run_spell_frame();
  EXPECT_NEAR(hypot(boss_shots.bullets[0].x - boss.x, boss_shots.bullets[0].y - boss.y), 7.5, 1e-9);
}

}  // namespace
