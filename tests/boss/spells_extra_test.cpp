// The three spell attacks outside the stage table, each run from a table slot that the test lends
// it: their first frames worked out by hand, the runner chain, the homing and the jitter.
#include <cmath>
#include <cstring>

#include "boss_fixture.h"

namespace {

const double EPS = 1e-9;
const double PI = GAME_PI;

// A boss fight whose stage-0 spell 0 runs `handler`; the table slot is given back afterwards.
struct ExtraSpellTest : BossTest {
  SpellHandler saved = spell_table[0][0];
  void TearDown() override {
    spell_table[0][0] = saved;
    BossTest::TearDown();
  }
  void run_as_spell(SpellHandler handler, double boss_x = BOSS_HOME_X, double boss_y = BOSS_HOME_Y) {
    spell_table[0][0] = handler;
    memset(&boss_shots, 0, sizeof boss_shots);
    memset(bullet_glides, 0, sizeof bullet_glides);
    memset(sound_requests, 0, sizeof sound_requests);
    boss.glide = GlideMove{};
    put_boss_in_spell(0, 0, boss_x, boss_y);
  }
  // The handler alone at spell counter c, as the controller calls it before the bullet update.
  static void run_handler_at(int c) {
    boss_shots.counter = c;
    spell_table[stage_index][boss.spell]();
  }
};

// The target of a glide started from `start` (the speed term is 2 (start - target) / n).
double glide_target(double start, double speed, int frames) { return start - speed * frames / 2; }

int count_live(int state) {
  int n = 0;
  for (const Bullet &b : boss_shots.bullets) n += b.active > 0 && b.state == state;
  return n;
}

// ---- thorn tentacles ----

TEST_F(ExtraSpellTest, ThornTentaclesFirstFrameSetsTheMirrorPointGlidesTheBossAndBornsARunnerThatFires) {
  run_as_spell(run_spell_thorn_tentacles, 150, 100);
  std::vector<int> d = upcoming_draws(2, 10000);
  run_handler_at(0);

  const Bullet &mirror = boss_shots.emitters[0];
  EXPECT_EQ(mirror.active, 1);
  EXPECT_EQ(mirror.image_kind, 0);
  EXPECT_EQ(mirror.colour, 4);
  EXPECT_EQ(mirror.state, 2);
  EXPECT_EQ(mirror.grace, 5400);
  EXPECT_EQ(mirror.speed, 0);
  EXPECT_EQ(mirror.x, 384 - 150);
  EXPECT_EQ(mirror.y, 448 - 100);

  // the y offset is drawn first
  EXPECT_EQ(boss.glide.frames, 240);
  EXPECT_NEAR(glide_target(150, boss.glide.speed_x, 240), 192 + rolled(50, d[1]), 1e-6);
  EXPECT_NEAR(glide_target(100, boss.glide.speed_y, 240), 30 + rolled(15, d[0]), 1e-6);

  // The runner at the top-left corner, heading for the top-right one, fires its birth pair at
  // once; both shots lie after it in the pool, so the same pass already slows them.
  const Bullet &runner = boss_shots.bullets[0];
  EXPECT_EQ(runner.image_kind, 11);
  EXPECT_EQ(runner.colour, 0);
  EXPECT_EQ(runner.state, 0);
  EXPECT_EQ(runner.grace, 5400);
  EXPECT_EQ(runner.x, 20);
  EXPECT_EQ(runner.y, 20);
  EXPECT_EQ(bullet_glides[0].frames, 60);
  EXPECT_NEAR(glide_target(20, bullet_glides[0].speed_x, 60), 364, EPS);
  EXPECT_NEAR(glide_target(20, bullet_glides[0].speed_y, 60), 20, EPS);
  double aim = atan2(336 - 20, 192 - 20);
  for (int j = -1; j <= 1; j += 2) {
    const Bullet &s = boss_shots.bullets[j < 0 ? 1 : 2];
    EXPECT_EQ(s.image_kind, 3);
    EXPECT_EQ(s.colour, 3);
    EXPECT_EQ(s.state, 1);
    EXPECT_EQ(s.x, 20);
    EXPECT_NEAR(s.angle, aim + j * PI / 8, EPS);
    EXPECT_NEAR(s.speed, 3 * 0.98, EPS);
  }
  EXPECT_EQ(live_boss_bullets(), 3);
  EXPECT_EQ(sound_requests[0], 1);
  EXPECT_EQ(sound_requests[50], 1);
}

TEST_F(ExtraSpellTest, ThornTentaclesBornsRunnersUpTo240ThenFiresRandomTriplesFromBossAndMirror) {
  struct Case {
    int c;
    int runners;  // born this frame
    int from_boss, from_mirror;
    bool sound_50;
  } cases[] = {
      {200, 1, 0, 0, true}, {240, 1, 0, 0, true}, {241, 0, 0, 0, false},
      {260, 0, 0, 3, false}, {280, 0, 3, 0, false}, {300, 0, 0, 3, false},
  };
  for (const Case &c : cases) {
    run_as_spell(run_spell_thorn_tentacles, 150, 100);
    start_kit(SEED);
    std::vector<int> d = upcoming_draws(3, 10000);
    run_handler_at(c.c);
    EXPECT_EQ(count_live(0), c.runners) << c.c;
    EXPECT_EQ(sound_requests[50] == 1, c.sound_50) << c.c;
    int triple = c.from_boss + c.from_mirror;
    EXPECT_EQ(count_live(2), triple) << c.c;
    for (int i = 0; i < triple; i++) {
      const Bullet &b = boss_shots.bullets[i];
      EXPECT_EQ(b.image_kind, 5);
      EXPECT_EQ(b.colour, i);
      EXPECT_EQ(b.speed, 3);
      EXPECT_EQ(b.grace, 0);
      EXPECT_EQ(b.x, c.from_boss ? 150 : 384 - 150) << c.c;
      EXPECT_EQ(b.y, c.from_boss ? 100 : 448 - 100) << c.c;
      // from the boss: right through down to left; from the mirror point: left through up to right
      double centre = c.from_boss ? PI / 2 : -PI / 2;
      EXPECT_NEAR(b.angle, centre + rolled(PI / 2, d[i]), EPS) << c.c;
    }
    if (triple) EXPECT_EQ(sound_requests[0], 1);
  }
}

// A runner's age picks the corner it glides to and the times it fires; the sway follows the
// spell's counter, and the shot colour is the runner's plus 3, modulo 5.
TEST_F(ExtraSpellTest, ThornRunnerGlidesCornerToCornerAndFiresASwayedPairAtEachCorner) {
  struct Case {
    int age;
    bool glides;
    double to_x, to_y;
  } lap[] = {{0, true, 364, 20},    {60, true, 364, 428}, {120, true, 20, 428}, {180, true, 20, 20},
             {240, true, 364, 20},  {30, false, 0, 0},    {61, false, 0, 0}};
  for (const Case &c : lap) {
    run_as_spell(run_spell_thorn_tentacles);
    Bullet &r = place_bullet(0, 100, 100);
    r.age = c.age;
    run_handler_at(241);
    EXPECT_EQ(bullet_glides[0].active == 1, c.glides) << c.age;
    EXPECT_EQ(count_live(1), c.glides ? 2 : 0) << c.age;
    if (!c.glides) continue;
    EXPECT_NEAR(glide_target(100, bullet_glides[0].speed_x, 60), c.to_x, EPS) << c.age;
    EXPECT_NEAR(glide_target(100, bullet_glides[0].speed_y, 60), c.to_y, EPS) << c.age;
  }

  struct Sway {
    int c, w;
  } sways[] = {{241, 1}, {269, 29}, {270, 30}, {271, 29}, {299, 1}, {301, 1}};
  for (const Sway &s : sways) {
    run_as_spell(run_spell_thorn_tentacles);
    place_bullet(0, 100, 100);
    run_handler_at(s.c);
    double aim = atan2(336 - 100, 192 - 100);
    int found = 0;
    for (const Bullet &b : boss_shots.bullets) {
      if (b.active != 1 || b.state != 1) continue;
      double j = found == 0 ? -1 : 1;
      EXPECT_NEAR(b.angle, aim + j * PI / 8 + s.w * PI / 1200, EPS) << s.c;
      found++;
    }
    EXPECT_EQ(found, 2) << s.c;
  }

  struct Colour {
    int runner, shot;
  } colours[] = {{0, 3}, {1, 4}, {2, 0}, {4, 2}, {7, 0}};
  for (const Colour &c : colours) {
    run_as_spell(run_spell_thorn_tentacles);
    place_bullet(0, 100, 100).colour = c.runner;
    run_handler_at(241);
    EXPECT_EQ(boss_shots.bullets[1].colour, c.shot) << c.runner;
  }
}

TEST_F(ExtraSpellTest, ThornRunnerShotsSlowForSixtyFramesThenSpeedUpAndCurl) {
  struct Case {
    int age;
    double speed, angle;
  } cases[] = {{0, 3 * 0.98, 1}, {59, 3 * 0.98, 1}, {60, 3.5, 1 + PI / 480}, {200, 3.5, 1 + PI / 480}};
  for (const Case &c : cases) {
    run_as_spell(run_spell_thorn_tentacles);
    Bullet &s = place_bullet(5, 100, 100, 1, 3);
    s.state = 1;
    s.age = c.age;
    run_handler_at(241);
    EXPECT_NEAR(s.speed, c.speed, EPS) << c.age;
    EXPECT_NEAR(s.angle, c.angle, EPS) << c.age;
  }
}

// The chain: 241 runners born one a frame keep lapping the field long after the last birth, and
// from then on four of them reach a corner and fire in every frame, five when c % 60 is 0.
TEST_F(ExtraSpellTest, ThornRunnerChainOutlivesItsBirthsAndKeepsFiring) {
  run_as_spell(run_spell_thorn_tentacles);
  for (int c = 0; c < 600; c++) {
    if (boss.glide.active == 1) step_boss_glide();
    run_spell_frame();
    if (c < 360) continue;
    int new_shots = 0;
    for (const Bullet &b : boss_shots.bullets) new_shots += b.active == 1 && b.state == 1 && b.age == 1;
    EXPECT_EQ(new_shots, c % 60 == 0 ? 10 : 8) << c;
  }
  EXPECT_EQ(count_live(0), 241);
  for (const Bullet &b : boss_shots.bullets) {
    if (b.active != 1 || b.state != 0) continue;
    EXPECT_GE(b.x, 20 - 0.01);
    EXPECT_LE(b.x, 364 + 0.01);
    EXPECT_GE(b.y, 20 - 0.01);
    EXPECT_LE(b.y, 428 + 0.01);
  }
  // The mirror point keeps following the boss through the whole spell.
  EXPECT_EQ(boss_shots.emitters[0].x, 384 - boss.x);
}

// With no free slot the bullets are dropped and a dropped runner starts no glide, but the runner
// sound, the triples' sound and a runner's pair sound are raised all the same; a dropped bullet of
// world madness is silent.
TEST_F(ExtraSpellTest, FullPoolDropsEveryBulletAndKeepsOnlyTheUnconditionalSounds) {
  struct Case {
    const char *name;
    SpellHandler handler;
    int c;
    bool runner_at_corner;  // slot 0 holds a runner of age 60
    int glides;
    bool sound_0, sound_50;
  } cases[] = {
      {"runner birth", run_spell_thorn_tentacles, 100, false, 0, false, true},
      {"runner's pair", run_spell_thorn_tentacles, 241, true, 1, true, false},
      {"mirror triple", run_spell_thorn_tentacles, 260, false, 0, true, false},
      {"boss triple", run_spell_thorn_tentacles, 280, false, 0, true, false},
      {"madness bullet", run_spell_world_madness, 10, false, 0, false, false},
  };
  for (const Case &c : cases) {
    run_as_spell(c.handler);
    for (Bullet &b : boss_shots.bullets) b.active = 1, b.state = 2;  // straight shots: no pass touches them
    if (c.runner_at_corner) {
      boss_shots.bullets[0].state = 0;
      boss_shots.bullets[0].age = 60;
    }
    run_handler_at(c.c);
    EXPECT_EQ(live_boss_bullets(), BOSS_BULLET_COUNT) << c.name;
    int glides = 0;
    for (const GlideMove &g : bullet_glides) glides += g.active == 1;
    EXPECT_EQ(glides, c.glides) << c.name;
    EXPECT_EQ(sound_requests[0] == 1, c.sound_0) << c.name;
    EXPECT_EQ(sound_requests[50] == 1, c.sound_50) << c.name;
  }
}

// ---- homing shots ----

TEST_F(ExtraSpellTest, HomingShotsVolleysSkipOneColourInFourAndAimAtOneOption) {
  struct Case {
    int c;
    int option;
    std::vector<int> colours;  // of the volley, in slot order
    bool ring;
  } cases[] = {
      {0, 0, {1, 2, 3, 5, 6, 7}, true},
      {20, 0, {0, 2, 3, 4, 6, 7}, false},
      {40, 1, {0, 1, 3, 4, 5, 7}, true},
      {60, 1, {0, 1, 2, 4, 5, 6}, false},
      {80, 0, {1, 2, 3, 5, 6, 7}, true},
  };
  for (const Case &c : cases) {
    run_as_spell(run_spell_homing_shots, 200, 100);
    player.options[0].x = 150, player.options[0].y = 330;
    player.options[1].x = 234, player.options[1].y = 330;
    run_handler_at(c.c);
    const Option &o = player.options[c.option];
    double to_option = atan2(o.y - 100, o.x - 200);
    for (int k = 0; k < 6; k++) {
      const Bullet &b = boss_shots.bullets[k];
      EXPECT_EQ(b.image_kind, 4) << c.c;
      EXPECT_EQ(b.colour, c.colours[k]) << c.c << " slot " << k;
      EXPECT_EQ(b.state, 0);
      EXPECT_EQ(b.speed, 1);
      EXPECT_EQ(b.x, 200);
      EXPECT_NEAR(b.angle, to_option, EPS) << c.c;
    }
    EXPECT_EQ(live_boss_bullets(), c.ring ? 14 : 6) << c.c;
    EXPECT_EQ(sound_requests[51] == 1, c.ring) << c.c;
    if (!c.ring) continue;
    for (int i = 0; i < 8; i++) {
      const Bullet &b = boss_shots.bullets[6 + i];
      EXPECT_EQ(b.image_kind, 11);
      EXPECT_EQ(b.colour, i);
      EXPECT_NEAR(b.angle, (2 * i + 1) * PI / 8, EPS);
      EXPECT_EQ(b.speed, 0.8);
      EXPECT_EQ(b.state, i < 4 ? 1 : -1);
    }
  }
}

TEST_F(ExtraSpellTest, HomingShotsSoundsWithAFullPoolOnlyWhereAlwaysRaised) {
  struct Case {
    int c;
    bool shot_sound, ring_sound;
  } cases[] = {{0, true, true}, {20, false, false}, {40, false, true}, {60, true, false}, {10, false, false}};
  for (const Case &c : cases) {
    run_as_spell(run_spell_homing_shots);
    for (Bullet &b : boss_shots.bullets) b.active = 1;
    sound_requests[0] = sound_requests[51] = 0;
    run_handler_at(c.c);
    EXPECT_EQ(sound_requests[0] == 1, c.shot_sound) << c.c;
    EXPECT_EQ(sound_requests[51] == 1, c.ring_sound) << c.c;
  }
  // One free slot anywhere is enough for the volleys at 20 and 40.
  run_as_spell(run_spell_homing_shots);
  for (Bullet &b : boss_shots.bullets) b.active = 1;
  boss_shots.bullets[77].active = 0;
  run_handler_at(20);
  EXPECT_EQ(sound_requests[0], 1);
}

TEST_F(ExtraSpellTest, HomingBulletsTurnToThePlayerFromAge16AndEverythingGoesAfterAge600) {
  struct Case {
    int state, age;
    bool homes, lives;
  } cases[] = {
      {1, 15, false, true},   {1, 16, true, true},   {-1, 16, true, true}, {0, 16, false, true},
      {1, 600, true, true},   {1, 601, true, false}, {0, 601, false, false},
  };
  for (const Case &c : cases) {
    run_as_spell(run_spell_homing_shots);
    Bullet &b = place_bullet(3, 100, 100, 0.25, 0.8);
    b.state = c.state;
    b.age = c.age;
    run_handler_at(1);
    EXPECT_NEAR(b.angle, c.homes ? atan2(336 - 100, 192 - 100) : 0.25, EPS) << c.state << " " << c.age;
    EXPECT_EQ(b.active == 1, c.lives) << c.state << " " << c.age;
  }
}

// ---- world madness ----

TEST_F(ExtraSpellTest, WorldMadnessLaunchesOneLiftedBulletEveryTenFramesTurningASixthEachTime) {
  struct Case {
    int c;
    bool spawns;
    int colour;
    double angle;
  } cases[] = {{0, true, 0, 0},           {5, false, 0, 0},          {10, true, 1, PI / 3},
               {50, true, 5, 5 * PI / 3}, {60, true, 6, 0},          {80, true, 0, 2 * PI / 3}};
  for (const Case &c : cases) {
    run_as_spell(run_spell_world_madness, 170, 90);
    boss_shots.bullets[0].state = 5;  // a stale byte the spawn leaves alone
    boss_shots.bullets[0].drift_side = 0.25;
    run_handler_at(c.c);
    const Bullet &b = boss_shots.bullets[0];
    EXPECT_EQ(b.active == 1, c.spawns) << c.c;
    EXPECT_EQ(sound_requests[0] == 1, c.spawns) << c.c;
    if (!c.spawns) continue;
    EXPECT_EQ(b.image_kind, 15);
    EXPECT_EQ(b.colour, c.colour) << c.c;
    EXPECT_EQ(b.x, 170);
    EXPECT_EQ(b.y, 90);
    EXPECT_NEAR(b.angle, c.angle, EPS) << c.c;
    EXPECT_EQ(b.speed, 5);
    EXPECT_EQ(b.drift_mode, 2);
    EXPECT_NEAR(b.drift_angle, PI / 2, EPS);
    EXPECT_NEAR(b.drift_forward, -0.1 + 0.01, EPS);  // the same call's pass adds the first 0.01
    EXPECT_EQ(b.drift_side, 0.25);
    EXPECT_EQ(b.grace, 7200);
    EXPECT_EQ(b.state, 5);
  }
}

TEST_F(ExtraSpellTest, WorldMadnessBulletsJitterAfterAge30OnFourFramesInFive) {
  struct Case {
    int c, age;
    bool jitters;
  } cases[] = {{1, 31, true}, {4, 31, true}, {5, 31, false}, {1, 30, false}, {1, 500, true}};
  for (const Case &c : cases) {
    run_as_spell(run_spell_world_madness);
    Bullet &first = place_bullet(3, 100, 100, 0.5, 5);
    Bullet &second = place_bullet(7, 100, 100, 0.5, 5);
    first.age = second.age = c.age;
    start_kit(SEED);
    std::vector<int> d = upcoming_draws(4, 10000);
    run_handler_at(c.c);
    // angle then speed, bullet by bullet
    EXPECT_NEAR(first.angle, c.jitters ? rolled(2 * PI, d[0]) : 0.5, EPS) << c.c << " " << c.age;
    EXPECT_NEAR(first.speed, c.jitters ? 3 + rolled(3, d[1]) : 5, EPS) << c.c << " " << c.age;
    EXPECT_NEAR(second.angle, c.jitters ? rolled(2 * PI, d[2]) : 0.5, EPS) << c.c << " " << c.age;
    EXPECT_NEAR(second.speed, c.jitters ? 3 + rolled(3, d[3]) : 5, EPS) << c.c << " " << c.age;
  }
}

TEST_F(ExtraSpellTest, WorldMadnessBulletsFallFasterUntilAge120AndLeaveOnlyBySidesOrBottom) {
  struct Case {
    int age;
    double x, y;
    double drift_forward_after;
    bool lives;
  } cases[] = {
      {119, 100, 100, 0.01, true}, {120, 100, 100, 0, true},  {0, -100, 100, 0.01, true},
      {0, -100.01, 100, 0.01, false}, {0, 484, 100, 0.01, true}, {0, 484.01, 100, 0.01, false},
      {0, 100, 548, 0.01, true},  {0, 100, 548.01, 0.01, false}, {0, 100, -1000, 0.01, true},
  };
  for (const Case &c : cases) {
    run_as_spell(run_spell_world_madness);
    Bullet &b = place_bullet(2, c.x, c.y);
    b.age = c.age;
    run_handler_at(1);
    EXPECT_NEAR(b.drift_forward, c.drift_forward_after, EPS) << c.age;
    EXPECT_EQ(b.active == 1, c.lives) << c.x << ", " << c.y;
  }
}

}  // namespace
