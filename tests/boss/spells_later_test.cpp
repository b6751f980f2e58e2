// Spell attacks of stages 2 to 5: their first frames worked out by hand, their timing windows, and
// the walkers, runners and laid bullets that act after the frame that made them.
#include <cmath>

#include "boss_fixture.h"
#include "field/field.h"

namespace {

const double EPS = 1e-9;
const double PI = GAME_PI;

// The handler alone at spell counter c, as the controller calls it before the bullet update.
void run_handler_at(int c) {
  boss_shots.counter = c;
  spell_table[stage_index][boss.spell]();
}

// The target of a glide started from `start` (the speed term is 2 (start - target) / n).
double glide_target(double start, double speed, int frames) { return start - speed * frames / 2; }

struct Spawn {
  int kind, colour;
  double x, y, angle, speed;
  int state;
};

void expect_bullet(int slot, const Spawn &s) {
  const Bullet &b = boss_shots.bullets[slot];
  EXPECT_EQ(b.active, 1) << "slot " << slot;
  EXPECT_EQ(b.age, 0) << "slot " << slot;
  EXPECT_EQ(b.image_kind, s.kind) << "slot " << slot;
  EXPECT_EQ(b.colour, s.colour) << "slot " << slot;
  EXPECT_NEAR(b.x, s.x, EPS) << "slot " << slot;
  EXPECT_NEAR(b.y, s.y, EPS) << "slot " << slot;
  EXPECT_NEAR(b.angle, s.angle, EPS) << "slot " << slot;
  EXPECT_NEAR(b.speed, s.speed, EPS) << "slot " << slot;
  EXPECT_EQ(b.state, s.state) << "slot " << slot;
}

// The slot of the bullet laid in this frame's handler (state 1, age 0, colour 3), or -1.
int find_if_laid() {
  for (int i = 0; i < BOSS_BULLET_COUNT; i++) {
    const Bullet &b = boss_shots.bullets[i];
    if (b.active > 0 && b.state == 1 && b.colour == 3 && b.age == 0) return i;
  }
  return -1;
}

int count_live(int state, int colour = -1) {
  int n = 0;
  for (const Bullet &b : boss_shots.bullets)
    n += b.active > 0 && b.state == state && (colour < 0 || b.colour == colour);
  return n;
}

// ---- stage 2: runners and trails ----

TEST_F(BossTest, ExIlimErionFirstFrameHopsTheBossAndSpraysAFanUpward) {
  put_boss_in_spell(2, 0);
  std::vector<int> d = upcoming_draws(2, 10000);
  run_handler_at(0);
  // y offset drawn first, then x
  EXPECT_EQ(boss.glide.frames, 50);
  EXPECT_NEAR(glide_target(192, boss.glide.speed_x, 50), 192 + rolled(142, d[1]), 1e-6);
  EXPECT_NEAR(glide_target(112, boss.glide.speed_y, 50), 110 + rolled(30, d[0]), 1e-6);
  for (int i = 0; i <= 18; i++) expect_bullet(i, {7, 0, 192, 112, -i * PI / 18, 15, 0});
  EXPECT_EQ(live_boss_bullets(), 19);
  EXPECT_EQ(sound_requests[0], 0);
}

TEST_F(BossTest, ExIlimErionCycleBringsRunnersAimedTriplesAndFansOnTheirFrames) {
  struct Case {
    int c;
    int fan, aimed, runners, trails;
    bool hop, sound;
  } cases[] = {
      {0, 19, 0, 0, 0, true, false},  {1, 0, 0, 0, 0, false, false},  {5, 19, 0, 0, 0, false, false},
      {50, 19, 3, 0, 0, false, false}, {55, 19, 0, 2, 2, false, true}, {60, 19, 0, 0, 0, true, false},
      {115, 19, 0, 2, 2, false, true},
  };
  for (const Case &c : cases) {
    put_boss_in_spell(2, 0);
    memset(&boss_shots, 0, sizeof boss_shots);
    memset(&boss.glide, 0, sizeof boss.glide);
    sound_requests[0] = 0;
    run_handler_at(c.c);
    EXPECT_EQ(count_live(0, 0), c.fan) << c.c;
    EXPECT_EQ(count_live(0, 1), c.aimed) << c.c;
    EXPECT_EQ(count_live(1), c.runners) << c.c;
    EXPECT_EQ(count_live(2), c.trails) << c.c;
    EXPECT_EQ(boss.glide.active == 1, c.hop) << c.c;
    EXPECT_EQ(sound_requests[0] == 1, c.sound) << c.c;
  }
}

TEST_F(BossTest, ExIlimErionRunnersAndAimedShotsLeaveTheBossAsTabled) {
  put_boss_in_spell(2, 0);
  run_handler_at(55);
  // runners first (slots 0, 1), then the fan (2..20), then a trail for each runner (21, 22)
  expect_bullet(0, {7, 2, 192, 112, 19 * PI / 20, 7, 1});
  expect_bullet(1, {7, 4, 192, 112, PI / 20, 7, 1});
  EXPECT_EQ(boss_shots.bullets[0].grace, 300);
  expect_bullet(21, {7, 2, 192, 112, 19 * PI / 20, 0, 2});
  expect_bullet(22, {7, 4, 192, 112, PI / 20, 0, 2});

  memset(&boss_shots, 0, sizeof boss_shots);
  player.x = 300, player.y = 220;  // aim: 45 degrees down-right of the boss
  run_handler_at(50);
  for (int i = -1; i <= 1; i++) expect_bullet(20 + i, {7, 1, 192, 112, PI / 4 + i * PI / 6, 1, 0});
}

TEST_F(BossTest, ExIlimErionRunnerTurnsAtTheWallsAndLaysItsTrailAlongTheNewHeading) {
  struct Case {
    double x, angle_before, angle_after;
  } cases[] = {
      {2, 19 * PI / 20, PI / 10},     // at the left wall
      {-4.5, 19 * PI / 20, PI / 10},  // past it
      {2.01, 19 * PI / 20, 19 * PI / 20},
      {382, PI / 10, 9 * PI / 10},    // at the right wall
      {381.99, PI / 10, PI / 10},
  };
  for (const Case &c : cases) {
    put_boss_in_spell(2, 0);
    memset(&boss_shots, 0, sizeof boss_shots);
    Bullet &r = place_bullet(0, c.x, 200, c.angle_before, 7);
    r.state = 1;
    r.colour = 4;
    run_handler_at(7);  // a frame that spawns nothing
    EXPECT_NEAR(r.angle, c.angle_after, EPS) << c.x;
    expect_bullet(1, {7, 4, c.x, 200, c.angle_after, 0, 2});
  }
}

TEST_F(BossTest, ExIlimErionTrailLives41FramesAndFanInARunnersSlotKeepsItsGrace) {
  put_boss_in_spell(2, 0);
  Bullet &young = place_bullet(0, 50, 50);
  young.state = 2;
  young.age = 40;
  Bullet &old = place_bullet(1, 60, 50);
  old.state = 2;
  old.age = 41;
  boss_shots.bullets[2].grace = 300;  // a runner's slot, freed
  run_handler_at(5);
  EXPECT_EQ(young.active, 1);
  EXPECT_EQ(old.active, 0);  // freed in the pass, after the fan was placed
  EXPECT_EQ(boss_shots.bullets[2].state, 0);
  EXPECT_EQ(boss_shots.bullets[2].grace, 300);
  EXPECT_EQ(boss_shots.bullets[3].state, 0);
  EXPECT_EQ(boss_shots.bullets[3].grace, 0);
}

// ---- every stage: a full pool ----

// With no free slot every bullet is dropped, a dropped walker starts no glide, and only the sounds
// raised whether or not anything was placed still sound (a dropped runner is silent).
TEST_F(BossTest, FullPoolDropsEveryBulletAndKeepsOnlyTheUnconditionalSounds) {
  struct Case {
    const char *name;
    int stage, c;
    bool old_walker;  // slot 0 holds a walker at its last age, born on c = 0
    bool sound_0, sound_50;
  } cases[] = {
      {"runner pair and fan", 2, 55, false, false, false},
      {"two rings", 3, 0, false, true, false},
      {"walker pair", 4, 0, false, false, true},
      {"walker's fan", 4, 241, true, true, false},
      {"aimed fan", 5, 0, false, true, false},
      {"arc and scattered bullet", 5, 160, false, true, false},
  };
  for (const Case &c : cases) {
    put_boss_in_spell(c.stage, 0);
    memset(&boss_shots, 0, sizeof boss_shots);
    memset(bullet_glides, 0, sizeof bullet_glides);
    for (Bullet &b : boss_shots.bullets) b.active = 1, b.state = 5;  // inert to every pass
    if (c.old_walker) {
      Bullet &w = boss_shots.bullets[0];
      w.state = 1;
      w.age = 180;
      bullet_glides[0].active = 1;
    }
    sound_requests[0] = sound_requests[50] = 0;
    run_handler_at(c.c);
    EXPECT_EQ(live_boss_bullets(), c.old_walker ? BOSS_BULLET_COUNT - 1 : BOSS_BULLET_COUNT) << c.name;
    int glides = 0;
    for (const GlideMove &g : bullet_glides) glides += g.active == 1;
    EXPECT_EQ(glides, 0) << c.name;
    EXPECT_EQ(sound_requests[0] == 1, c.sound_0) << c.name;
    EXPECT_EQ(sound_requests[50] == 1, c.sound_50) << c.name;
  }
}

// ---- stage 3: counter-spinning rings ----

TEST_F(BossTest, CounterSpinRingsLaysTwoRingsOfSixtyFromOneRandomBase) {
  put_boss_in_spell(3, 0, 150, 90);
  std::vector<int> d = upcoming_draws(1, 10000);
  run_handler_at(0);
  double base = rolled(PI, d[0]);
  for (int n = 0; n < 60; n++) {
    expect_bullet(n, {8, 4, 150, 90, base + n * PI / 30, 2, 0});
    expect_bullet(60 + n, {8, 4, 150, 90, base + n * PI / 30, 2, 1});
  }
  EXPECT_EQ(live_boss_bullets(), 120);
  EXPECT_EQ(sound_requests[0], 1);

  for (int c : {1, 89}) {
    run_handler_at(c);
    EXPECT_EQ(live_boss_bullets(), 120) << c;
  }
  run_handler_at(90);
  EXPECT_EQ(live_boss_bullets(), 240);
}

TEST_F(BossTest, CounterSpinRingBulletsSlowAndTurnOppositeWaysFromAge31To119) {
  struct Case {
    int age;
    bool changes;
  } cases[] = {{30, false}, {31, true}, {119, true}, {120, false}};
  put_boss_in_spell(3, 0);
  for (const Case &c : cases) {
    memset(&boss_shots, 0, sizeof boss_shots);
    Bullet &clockwise = place_bullet(0, 100, 100, 1.0, 2);
    Bullet &anticlockwise = place_bullet(1, 100, 100, 1.0, 2);
    anticlockwise.state = 1;
    clockwise.age = anticlockwise.age = c.age;
    run_handler_at(1);
    EXPECT_NEAR(clockwise.speed, c.changes ? 2 - 1.0 / 75 : 2, EPS) << c.age;
    EXPECT_NEAR(clockwise.angle, c.changes ? 1 + PI / 180 : 1, EPS) << c.age;
    EXPECT_NEAR(anticlockwise.angle, c.changes ? 1 - PI / 180 : 1, EPS) << c.age;
  }

  // A whole life: 89 steps, ending at speed 2 - 89/75 and a turn of 89 degrees each way.
  memset(&boss_shots, 0, sizeof boss_shots);
  Bullet &clockwise = place_bullet(0, 100, 100, 0, 2);
  Bullet &anticlockwise = place_bullet(1, 100, 100, 0, 2);
  anticlockwise.state = 1;
  for (int age = 0; age < 200; age++) {
    clockwise.age = anticlockwise.age = age;
    run_handler_at(1);
  }
  EXPECT_NEAR(clockwise.speed, 2 - 89.0 / 75, 1e-9);
  EXPECT_NEAR(clockwise.angle, 89 * PI / 180, 1e-9);
  EXPECT_NEAR(anticlockwise.angle, -89 * PI / 180, 1e-9);
}

// ---- stage 4: wall walkers ----

TEST_F(BossTest, WallWalkerPairsLeaveTheBossForTurningPointsThatCreepInward) {
  struct Case {
    int c;
    double left_x, right_x;
  } cases[] = {{0, 20, 364}, {10, 20, 364}, {20, 21, 363}, {40, 22, 362}, {1730, 106, 278}};
  for (const Case &c : cases) {
    put_boss_in_spell(4, 0, 180, 100);
    memset(&boss_shots, 0, sizeof boss_shots);
    memset(bullet_glides, 0, sizeof bullet_glides);
    sound_requests[50] = 0;
    run_handler_at(c.c);
    expect_bullet(0, {11, 2, 180, 100, -PI / 2, 0, -1});
    expect_bullet(1, {11, 4, 180, 100, PI / 2, 0, 1});
    for (int k = 0; k < 2; k++) {
      EXPECT_EQ(boss_shots.bullets[k].grace, 300);
      EXPECT_EQ(boss_shots.bullets[k].drift_angle, c.c);
      EXPECT_EQ(bullet_glides[k].frames, 60);
      EXPECT_NEAR(glide_target(100, bullet_glides[k].speed_y, 60), 100, EPS);
    }
    EXPECT_NEAR(glide_target(180, bullet_glides[0].speed_x, 60), c.left_x, EPS) << c.c;
    EXPECT_NEAR(glide_target(180, bullet_glides[1].speed_x, 60), c.right_x, EPS) << c.c;
    EXPECT_EQ(sound_requests[50], 1);
  }
  // Off the pair's frames nothing is born and no sound is raised.
  memset(&boss_shots, 0, sizeof boss_shots);
  sound_requests[50] = 0;
  run_handler_at(15);
  EXPECT_EQ(live_boss_bullets(), 0);
  EXPECT_EQ(sound_requests[50], 0);
}

// A pair followed through its whole life in the running spell: out to the sides, down to the
// bottom corners, 50 px back, then the fan and the walker's end.
TEST_F(BossTest, WallWalkerPairOutlivesItsBirthFrameAndFiresItsFanAtAge180) {
  put_boss_in_spell(4, 0);
  Bullet &left = boss_shots.bullets[0], &right = boss_shots.bullets[1];
  // each glide stops short of its target by distance / 3600
  run_spell_frames(60);  // c = 0..59: the first glide
  EXPECT_NEAR(left.x, 20 + 172.0 / 3600, 1e-9);
  EXPECT_NEAR(right.x, 364 - 172.0 / 3600, 1e-9);
  EXPECT_NEAR(left.y, 112, 1e-9);
  run_spell_frames(60);  // c = 60..119: down to the corners
  EXPECT_NEAR(left.x, 20, 0.01);
  EXPECT_NEAR(left.y, 428, 0.1);
  EXPECT_NEAR(right.x, 364, 0.01);
  run_spell_frames(60);  // c = 120..179: back toward the middle
  EXPECT_NEAR(left.x, 70, 0.02);
  EXPECT_NEAR(right.x, 314, 0.02);
  EXPECT_EQ(left.state, -1);
  EXPECT_EQ(left.age, 180);
  double left_x = left.x, left_y = left.y, right_x = right.x, right_y = right.y;
  double left_aim = atan2(336 - left_y, 192 - left_x), right_aim = atan2(336 - right_y, 192 - right_x);

  // c = 180: pairs of c = 0..170 hold slots 0..35, the new pair 36 and 37; the left walker's fan
  // takes 38..42, then it is freed, so the right walker's fan starts in its old slot 0.
  run_handler_at(180);
  EXPECT_EQ(bullet_glides[1].active, 0);
  EXPECT_EQ(boss_shots.bullets[1].active, 0);
  int left_fan[] = {38, 39, 40, 41, 42}, right_fan[] = {0, 43, 44, 45, 46};
  for (int j = -2; j <= 2; j++) {
    // fan bullets in slots after their walker are passed in the same call and slow at once
    expect_bullet(left_fan[j + 2], {3, j + 2, left_x, left_y, left_aim + j * PI / 9, 3 * 0.98, 0});
    double right_speed = j == -2 ? 3 : 3 * 0.98;
    expect_bullet(right_fan[j + 2], {3, j + 2, right_x, right_y, right_aim + j * PI / 9, right_speed, 0});
    EXPECT_EQ(boss_shots.bullets[left_fan[j + 2]].grace, 0);
  }
  EXPECT_EQ(sound_requests[0], 1);
}

TEST_F(BossTest, WallWalkerFiresOnlyWhenItsBirthCounterIsAMultipleOfTheFanPeriod) {
  struct Case {
    int birth, c, hp;  // hp of 1000
    int fan;
  } cases[] = {
      {60, 241, 500, 5},   // half HP: the period stays 60
      {60, 241, 499, 0},   // below half: 40
      {80, 241, 499, 5},
      {80, 241, 1000, 0},
      {120, 241, 1000, 5},
      {120, 241, 1, 5},
      {60, 1801, 1000, 0},  // past 1800 the period is 40 whatever the HP
      {40, 1801, 1000, 5},
      {40, 1800, 1000, 0},
  };
  for (const Case &c : cases) {
    put_boss_in_spell(4, 0);
    memset(&boss_shots, 0, sizeof boss_shots);
    boss.hp_max = 1000;
    boss.hp = c.hp;
    Bullet &w = place_bullet(0, 100, 400);
    w.state = 1;
    w.age = 180;
    w.drift_angle = c.birth;
    bullet_glides[0].active = 1;
    run_handler_at(c.c);
    EXPECT_EQ(count_live(0), c.fan) << c.birth << " at " << c.c << ", hp " << c.hp;
    EXPECT_EQ(w.active, 0);
    EXPECT_EQ(bullet_glides[0].active, 0);
  }
}

TEST_F(BossTest, WallWalkerFanBulletsSlowThenSpeedUpAfterAge60) {
  struct Case {
    int age;
    double speed_after;
  } cases[] = {{0, 3 * 0.98}, {60, 3 * 0.98}, {61, 3 * 0.98 + 0.5}};
  for (const Case &c : cases) {
    put_boss_in_spell(4, 0);
    Bullet &b = place_bullet(0, 100, 100, 0, 3);
    b.age = c.age;
    run_handler_at(1);
    EXPECT_NEAR(b.speed, c.speed_after, EPS) << c.age;
  }
}

// ---- stage 5: freeze and scatter ----

TEST_F(BossTest, FreezeScatterFiresAnAimedFanOfNineEveryTenFramesBeforeTheFreeze) {
  put_boss_in_spell(5, 0);
  player.x = 300, player.y = 220;
  struct Case {
    int c, bullets;
  } cases[] = {{0, 9}, {5, 0}, {140, 9}, {149, 0}, {400, 9}};
  for (const Case &c : cases) {
    memset(&boss_shots, 0, sizeof boss_shots);
    sound_requests[0] = 0;
    run_handler_at(c.c);
    EXPECT_EQ(live_boss_bullets(), c.bullets) << c.c;
    EXPECT_EQ(sound_requests[0], c.bullets > 0) << c.c;
  }
  memset(&boss_shots, 0, sizeof boss_shots);
  run_handler_at(0);
  for (int i = -4; i <= 4; i++) expect_bullet(i + 4, {3, 0, 192, 112, PI / 4 + i * PI / 14, 3, 0});
}

TEST_F(BossTest, FreezeStopsTimeAndTurnsEveryBulletButColourThreeToColourOne) {
  put_boss_in_spell(5, 0);
  for (int colour : {0, 2, 3, 4}) place_bullet(colour, 50 + colour, 50).colour = colour;
  run_handler_at(150);
  EXPECT_EQ(time_flow.mode, FlowFrozen);
  EXPECT_EQ(time_flow.count, 0);
  EXPECT_EQ(time_flow.duration, 150);
  int expected[] = {1, 1, 1, 3, 1};
  for (int i : {0, 2, 3, 4}) EXPECT_EQ(boss_shots.bullets[i].colour, expected[i]) << i;
  EXPECT_EQ(live_boss_bullets(), 4);  // nothing is laid at the freeze itself
}

TEST_F(BossTest, FreezeScatterLaysAnArcAroundTheTopMiddleAndAScatteredBulletOnEvenFrames) {
  put_boss_in_spell(5, 0);
  struct Case {
    int c;
    bool arc;
    double r;  // the arc's radius
    bool scattered;
  } cases[] = {{151, false, 0, false}, {152, false, 0, true}, {160, true, -80, true}, {240, true, 0, true},
               {290, true, 50, true},   {298, false, 0, true}, {299, false, 0, false}, {300, false, 0, false},
               {560, true, -80, true}};
  for (const Case &c : cases) {
    memset(&boss_shots, 0, sizeof boss_shots);
    time_flow.mode = FlowFrozen;
    sound_requests[0] = 0;
    run_handler_at(c.c);
    int arc = c.arc ? 6 : 0;
    EXPECT_EQ(count_live(1, 2), arc) << c.c;
    EXPECT_EQ(count_live(1, 3), c.scattered ? 1 : 0) << c.c;
    EXPECT_EQ(sound_requests[0], arc > 0) << c.c;
    for (int i = 0; i < arc; i++) {
      double h = PI / 2 - PI / 12 + i * PI / 30;  // the player straight below the boss
      expect_bullet(i, {3, 2, 192 + c.r * cos(h), c.r * sin(h), h, 0.5, 1});
    }
  }
}

TEST_F(BossTest, ScatteredBulletIsRedrawnUntilAtLeast30PxFromThePlayer) {
  put_boss_in_spell(5, 0);
  std::vector<int> d = upcoming_draws(5, 10000);
  double x0 = 192 + rolled(182, d[0]), y0 = 224 + rolled(214, d[1]);
  double x1 = 192 + rolled(182, d[2]), y1 = 224 + rolled(214, d[3]);
  ASSERT_GE((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0), 900);
  player.x = x0 + 10, player.y = y0 - 10;  // the first point is too near
  time_flow.mode = FlowFrozen;
  run_handler_at(152);
  expect_bullet(0, {3, 3, x1, y1, rolled(PI, d[4]), 0.5, 1});

  // Exactly 30 px away is far enough: the first point is kept.
  memset(&boss_shots, 0, sizeof boss_shots);
  start_kit(SEED);
  player.x = x0, player.y = y0 - 30;
  ASSERT_EQ((x0 - player.x) * (x0 - player.x) + (y0 - player.y) * (y0 - player.y), 900);
  run_handler_at(152);
  expect_bullet(0, {3, 3, x0, y0, rolled(PI, d[2]), 0.5, 1});

  // With no free slot, nothing is drawn.
  for (Bullet &b : boss_shots.bullets) b.active = 1;
  start_kit(SEED);
  run_handler_at(154);
  EXPECT_EQ(DrawRandomUpTo(10000), d[0]);
}

// One whole 400-frame cycle in the frame order of play: the handler and the bullet update in the
// boss's step, the time-flow timer later in the frame.
TEST_F(BossTest, FreezeScatterCycleRunsNormalFrozenSlowAndLaidBulletsGainSpeedOnlyInNormalTime) {
  put_boss_in_spell(5, 0);
  std::vector<int> mode_seen(402);
  int first_laid = -1;
  std::vector<double> laid_speed(402);
  for (int c = 0; c <= 401; c++) {
    mode_seen[c] = time_flow.mode;
    run_spell_frame();
    update_time_flow();
    if (c == 152) first_laid = find_if_laid();
    if (first_laid >= 0) laid_speed[c] = boss_shots.bullets[first_laid].speed;
    if (c == 299) {
      EXPECT_EQ(count_live(1, 3), 74);
      EXPECT_EQ(count_live(1, 2), 14 * 6);
    }
    if (c == 300) {
      // arcs of radius -80 to -60 lie beyond the removal margin and go in the first moving frame
      EXPECT_EQ(count_live(1, 2), 11 * 6);
      EXPECT_EQ(count_live(1, 3), 74);
    }
  }
  for (int c = 0; c <= 150; c++) EXPECT_EQ(mode_seen[c], FlowNormal) << c;
  for (int c = 151; c <= 300; c++) EXPECT_EQ(mode_seen[c], FlowFrozen) << c;
  for (int c = 301; c <= 400; c++) EXPECT_EQ(mode_seen[c], FlowSlow) << c;
  EXPECT_EQ(mode_seen[401], FlowNormal);

  ASSERT_GE(first_laid, 0);
  EXPECT_EQ(boss_shots.bullets[first_laid].colour, 3);
  EXPECT_NEAR(laid_speed[299], 0.5, EPS);
  EXPECT_NEAR(laid_speed[400], 0.5, EPS);  // the next cycle's first fan comes while still Slow
  EXPECT_NEAR(laid_speed[401], 0.51, EPS);
}

}  // namespace
