// Collisions: the swept circle test, shots and beams against enemies and the boss, kills, bullets
// and bodies against the ship, grazes, the pickup with its caps, and frozen time.
#include <climits>
#include <cmath>

#include "field/field.h"
#include "player/player.h"
#include "player/world_fixture.h"

namespace {

struct CollisionTest : WorldTest {
  // A live enemy of kind 0 that has lived long enough to touch the ship, standing still.
  static Enemy &place_enemy(int e, double x, double y, int hp = 1000, int kind = 0) {
    Enemy &en = enemies[e];
    en = Enemy{};
    en.state = 1;
    en.kind = (i8)kind;
    en.hp = hp;
    en.counter = 100;
    en.x = x;
    en.y = y;
    for (i8 &d : en.drops) d = -1;
    return en;
  }
  // A shot that has flown for a while, standing still so only its end point counts.
  static Shot &place_shot(int s, double x, double y, int kind = ShotMain, int damage = 100) {
    shots[s] = Shot{1, (i8)kind, damage, 5, x, y, -GAME_PI / 2, 0};
    return shots[s];
  }
  // The boss in the middle of a running spell on stage 0.
  static void boss_running(double x, double y, int hp = 100000) {
    boss.presence = BossPresent;
    boss.spell_state = SpellRunning;
    boss.stage = 0;
    boss.phase_frames = 100;
    boss.hp = hp;
    boss.x = x;
    boss.y = y;
    boss_shots.state = 1;
  }
  // A standing bullet of image kind 3 (radius 2), old enough to hit, in barrage 0.
  static Bullet &place_bullet(double x, double y, int age = 5, int grace = 0) {
    barrages[0].state = BarrageActive;
    Bullet &b = barrages[0].bullets[0];
    b = Bullet{};
    b.active = 1;
    b.image_kind = 3;
    b.age = age;
    b.grace = grace;
    b.x = x;
    b.y = y;
    return b;
  }
};

// A mover of radius 1.5 at speed 6 heading right that ends at (100, 100); the target has radius
// 2, so r = 3.5. Samples lie 6 and 2.5 px behind the end (Normal), 9, 5.5 and 2 px (Fast); in
// Slow time the step of 3 is below r and only the end point counts.
TEST_F(CollisionTest, SweptTestSamplesTheLastStepByTimeFlowWithStrictEdges) {
  struct {
    const char *name;
    int mode;
    double bx, by;
    double ra, rb, speed;
    int want;
  } cases[] = {
      {"end_point_exactly_r_apart", FlowNormal, 103.5, 100, 1.5, 2, 6, 0},
      {"end_point_just_inside", FlowNormal, 103.49, 100, 1.5, 2, 6, 1},
      {"first_sample_one_step_back", FlowNormal, 94, 103.4, 1.5, 2, 6, 1},
      {"beyond_the_first_sample", FlowNormal, 90.49, 100, 1.5, 2, 6, 0},
      {"just_inside_the_first_sample", FlowNormal, 90.51, 100, 1.5, 2, 6, 1},
      {"second_sample_from_the_real_bound", FlowNormal, 97.5, 103.4, 1.5, 2, 6, 1},
      {"slow_step_below_r_is_not_sampled", FlowSlow, 97.5, 103.4, 1.5, 2, 6, 0},
      {"slow_end_point_still_counts", FlowSlow, 102, 102, 1.5, 2, 6, 1},
      {"fast_first_sample_nine_back", FlowFast, 91, 103.4, 1.5, 2, 6, 1},
      {"normal_misses_nine_back", FlowNormal, 91, 103.4, 1.5, 2, 6, 0},
      {"speed_equal_to_r_is_not_sampled", FlowNormal, 96.5, 103.4, 1.5, 2, 3.5, 0},
      {"radius_sum_zero_on_the_point", FlowNormal, 100, 100, 0, 0, 6, 0},
      {"radius_sum_zero_standing", FlowNormal, 100, 100, 0, 0, 0, 0},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    time_flow.mode = (i8)c.mode;
    EXPECT_EQ(test_swept_hit(100, 100, c.bx, c.by, c.ra, c.rb, c.speed, 0), c.want);
  }
}

// The fault the samples exist for: a fast bullet that jumped over the ship between two frames.
TEST_F(CollisionTest, FastBulletThatPassedThroughTheShipHitsIt) {
  player.x = 200;
  player.y = 300;
  Bullet &b = place_bullet(200, 304.5);
  b.image_kind = 8;  // radius 1.5
  b.speed = 6;
  b.angle = GAME_PI / 2;  // down: it was at y 298.5 a frame ago
  EXPECT_EQ(test_bullet_player(0, 0), 1);
  b.angle = -GAME_PI / 2;  // up: it came from further below
  EXPECT_EQ(test_bullet_player(0, 0), 2);
}

// Radius 2 for kind 3: a hit inside 4 px, a graze inside 19; out-of-table kinds have radius 0.
TEST_F(CollisionTest, BulletsHitBeforeTheyGrazeAndSkipTheirFirstTwoFrames) {
  struct {
    const char *name;
    int image_kind, age;
    double distance;
    int want;
  } cases[] = {
      {"hit", 3, 2, 3.99, 1},         {"hit_edge_is_graze", 3, 2, 4, 2}, {"graze", 3, 2, 18.99, 2},
      {"graze_edge", 3, 2, 19, 0},    {"age_1_nothing", 3, 1, 0, 0},     {"age_0_nothing", 3, 0, 0, 0},
      {"big_bullet_hit", 0, 2, 18.9, 1}, {"kind_18_radius_0", 18, 2, 1.99, 1}, {"kind_18_graze", 18, 2, 2, 2},
      {"negative_kind_radius_0", -3, 2, 16.99, 2},
  };
  player.x = 200;
  player.y = 300;
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    Bullet &b = place_bullet(200 + c.distance, 300, c.age);
    b.image_kind = (i8)c.image_kind;
    EXPECT_EQ(test_bullet_player(0, 0), c.want);
    boss_shots.bullets[7] = b;
    EXPECT_EQ(test_boss_bullet_player(7), c.want);
  }
}

TEST_F(CollisionTest, ShotsSkipTheirFiringFrameAndOutOfTableEnemyKindsHaveRadius0) {
  struct {
    const char *name;
    int shot_kind, shot_age, enemy_kind;
    double distance;
    int want;
  } cases[] = {
      {"main_vs_kind0", ShotMain, 1, 0, 21.99, 1},   {"main_edge", ShotMain, 1, 0, 22, 0},
      {"fired_this_frame", ShotMain, 0, 0, 0, 0},     {"homing_vs_kind3", ShotHoming, 1, 3, 52.99, 1},
      {"bomb_vs_kind1", ShotBomb, 1, 1, 29.99, 1},    {"main_vs_kind_7", ShotMain, 1, 7, 5.99, 1},
      {"main_vs_kind_7_edge", ShotMain, 1, 7, 6, 0},  {"bomb_vs_kind_7_no_radius", ShotBomb, 1, 7, 0, 0},
      {"stray_shot_kind_2", 2, 1, 0, 15.99, 1},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    place_enemy(0, 100, 100, 1000, c.enemy_kind);
    Shot &s = place_shot(0, 100, 100 + c.distance, c.shot_kind);
    s.age = c.shot_age;
    s.speed = 20;  // fast enough to be sampled, even with no radius at all
    EXPECT_EQ(test_shot_enemy(0, 0), c.want);
  }
}

TEST_F(CollisionTest, MainShotDamagesOnlyTheLowestEnemyAndTheBossThenIsSpent) {
  place_enemy(3, 100, 100);
  place_enemy(5, 100, 100);
  boss_running(100, 100);
  place_shot(0, 100, 100, ShotMain, 120);
  apply_player_attacks();
  EXPECT_EQ(enemies[3].hp, 880);
  EXPECT_EQ(enemies[5].hp, 1000);
  EXPECT_EQ(boss.hp, 100000 - 120);  // a shot spent on an enemy is still tested against the boss
  EXPECT_EQ(shots[0].active, 0);
  EXPECT_EQ(player.score, 10);
}

TEST_F(CollisionTest, BombShotHitsEveryFrameItOverlapsAndFliesOn) {
  place_enemy(3, 100, 100);
  place_enemy(5, 100, 100);
  boss_running(100, 100);
  place_shot(0, 100, 100, ShotBomb, 100);
  for (int frame = 0; frame < 3; frame++) apply_player_attacks();
  EXPECT_EQ(enemies[3].hp, 700);
  EXPECT_EQ(enemies[5].hp, 1000);
  EXPECT_EQ(boss.hp, 100000 - 300);
  EXPECT_EQ(shots[0].active, 1);
}

TEST_F(CollisionTest, BossTakesShotsOnlyWhilePresentAndItsSpellRuns) {
  struct {
    int presence, spell_state;
    int want_hp;
    int shot_age = 5;
  } cases[] = {{BossPresent, SpellRunning, 900}, {BossPresent, SpellWaiting, 1000}, {BossDefeated, SpellRunning, 1000},
               {BossAbsent, SpellIdle, 1000}, {BossPresent, SpellRunning, 1000, 0}};
  for (auto &c : cases) {
    boss_running(100, 100, 1000);
    boss.presence = (i8)c.presence;
    boss.spell_state = (i8)c.spell_state;
    place_shot(0, 100, 130).age = c.shot_age;  // age 0: fired this frame
    apply_player_attacks();
    EXPECT_EQ(boss.hp, c.want_hp) << c.presence << " " << c.spell_state << " age " << c.shot_age;
    EXPECT_EQ(shots[0].active, c.want_hp == 1000 ? 1 : 0);
  }
}

// Ship at (192, 336): options at x 147 and 237 (182 and 202 when slow), beams from y 361 (381
// when slow) up, 5 px to each side of an option (7 when slow). Enemies of kind 0 (radius 16).
TEST_F(CollisionTest, OptionBeamsHitByTheSideThatFacesTheTarget) {
  struct {
    const char *name;
    int slow, power;
    double x, y;
    int want_damage;
    int kind = 0;
  } cases[] = {
      {"left_outside_reaches", 0, 0, 127, 100, 10},     {"left_outside_edge", 0, 0, 126, 100, 0},
      {"left_outside_below", 0, 0, 127, 361, 0},        {"left_outside_just_above", 0, 0, 127, 360.9, 10},
      {"between_touching_left_below", 0, 0, 167, 400, 10}, {"between_edge_left", 0, 0, 168, 400, 0},
      {"between_touching_right_above", 0, 0, 217, 100, 10}, {"between_touching_right_below", 0, 0, 217, 400, 0},
      {"right_outside_reaches", 0, 0, 257, 100, 10},    {"right_outside_edge", 0, 0, 258, 100, 0},
      {"on_the_left_option", 0, 0, 147, 100, 0},        {"on_the_right_option", 0, 0, 237, 100, 0},
      {"power_500", 0, 500, 127, 100, 26},              {"slow_touching_both_hit_once", 1, 500, 192, 100, 50},
      {"slow_left_outside", 1, 0, 161, 100, 50},        {"slow_left_outside_edge", 1, 0, 159, 100, 0},
      {"kind_7_radius_0_centre_in_beam", 0, 0, 143, 100, 10, 7}, {"kind_7_radius_0_edge", 0, 0, 142, 100, 0, 7},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    player.slow = (i8)c.slow;
    player.power = c.power;
    place_options();
    place_enemy(0, c.x, c.y, 1000, c.kind);
    pad_hold[buttons.shot] = 1;
    apply_player_attacks();
    EXPECT_EQ(1000 - enemies[0].hp, c.want_damage);
    pad_hold[buttons.shot] = 0;  // no beams without the shot button
    apply_player_attacks();
    EXPECT_EQ(1000 - enemies[0].hp, c.want_damage);
  }
}

// The boss counts as radius 40: straight below it at x 192 the beams just miss.
TEST_F(CollisionTest, BeamsHitTheBossForAFifthOfTheirDamagePlus150) {
  struct {
    const char *name;
    int slow, power;
    double boss_x;
    int want_damage;
  } cases[] = {
      {"power_0", 0, 0, 191, 152}, {"power_500", 0, 500, 191, 155}, {"slow", 1, 0, 192, 160},
      {"centred_above_the_ship_misses", 0, 500, 192, 0},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    player.slow = (i8)c.slow;
    player.power = c.power;
    place_options();
    boss_running(c.boss_x, 112, 1000);
    pad_hold[buttons.shot] = 3;
    apply_player_attacks();
    EXPECT_EQ(1000 - boss.hp, c.want_damage);
  }
}

TEST_F(CollisionTest, KillFreesScoresBurstsDropsAndOrphansTheFirstBarrageNamingTheSlot) {
  Enemy &en = place_enemy(2, 150, 80, 100);
  en.colour = 3;
  en.drops[0] = ItemBigPower;
  en.drops[1] = ItemPoint;
  barrages[0].owner = 2;                   // free: passed over even though it names slot 2
  barrages[1].state = BarrageActive;       // another enemy's
  barrages[1].owner = 5;
  barrages[3].state = BarrageActive;       // the killed enemy's
  barrages[3].owner = 2;
  barrages[4].state = BarrageActive;       // a later barrage naming the slot again
  barrages[4].owner = 2;

  damage_enemy(2, 60);  // not lethal
  EXPECT_EQ(en.state, 1);
  EXPECT_EQ(sound_requests[8], 1);
  EXPECT_EQ(sound_requests[1], 0);
  EXPECT_EQ(player.score, 5);

  player.slow = 1;
  damage_enemy(2, 60);
  EXPECT_EQ(en.state, 0);
  EXPECT_EQ(en.hp, -20);
  EXPECT_EQ(sound_requests[1], 1);
  EXPECT_EQ(player.score, 5 + 50000 + 1);
  EXPECT_EQ(bursts[0].active, 1);
  EXPECT_EQ(bursts[0].colour, 3);
  EXPECT_EQ(bursts[0].x, 150);
  EXPECT_EQ(bursts[0].y, 80);
  EXPECT_EQ(live_items(), 1);  // only the first drop
  EXPECT_EQ(items[0].kind, ItemBigPower);
  EXPECT_EQ(items[0].x, 150);
  EXPECT_EQ(barrages[0].state, BarrageFree);
  EXPECT_EQ(barrages[1].state, BarrageActive);
  EXPECT_EQ(barrages[3].state, BarrageOrphaned);
  EXPECT_EQ(barrages[4].state, BarrageActive);
}

// An older orphaned barrage of an earlier occupant of the slot stands first: the kill lands on it
// and the killed enemy's own barrage stays active.
TEST_F(CollisionTest, KillOrphansAnOlderOrphanedBarrageOfTheSlotFirst) {
  place_enemy(2, 150, 80, 1);
  barrages[1].state = BarrageOrphaned;
  barrages[1].owner = 2;
  barrages[6].state = BarrageActive;
  barrages[6].owner = 2;
  damage_enemy(2, 5);
  EXPECT_EQ(barrages[1].state, BarrageOrphaned);
  EXPECT_EQ(barrages[6].state, BarrageActive);
}

// A script may set any 32-bit HP: the damage stops at the lowest value and the enemy dies.
TEST_F(CollisionTest, EnemyHpStopsAtTheLowestValueInsteadOfWrapping) {
  place_enemy(0, 100, 100, INT_MIN + 5);
  damage_enemy(0, 100);
  EXPECT_EQ(enemies[0].hp, INT_MIN);
  EXPECT_EQ(enemies[0].state, 0);
  EXPECT_EQ(player.score, 50005);
}

TEST_F(CollisionTest, BulletHitKillsOnlyANormalVulnerableShipAndFreesThePastGraceBullet) {
  struct {
    const char *name;
    int state, counter, invulnerable, age, grace;
    int want_state, want_counter, want_bullet, want_sound;
  } cases[] = {
      {"normal_dies", PlayerNormal, 40, 0, 5, 0, PlayerDying, 0, 0, 1},
      {"invulnerable_unharmed", PlayerNormal, 40, 7, 5, 0, PlayerNormal, 40, 0, 0},
      {"dying_unchanged", PlayerDying, 6, 0, 5, 0, PlayerDying, 6, 0, 0},
      {"reentering_unharmed", PlayerReentering, 6, 3, 5, 0, PlayerReentering, 6, 0, 0},
      {"bullet_in_grace_stays", PlayerNormal, 40, 0, 5, 5, PlayerDying, 0, 1, 1},
      {"in_grace_and_invulnerable", PlayerNormal, 40, 9, 5, 9, PlayerNormal, 40, 1, 0},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    player.state = (i8)c.state;
    player.state_counter = c.counter;
    player.invulnerable = c.invulnerable;
    sound_requests[3] = 0;
    place_bullet(player.x + 1, player.y, c.age, c.grace);
    check_bullets_vs_player();
    EXPECT_EQ(player.state, c.want_state);
    EXPECT_EQ(player.state_counter, c.want_counter);
    EXPECT_EQ(barrages[0].bullets[0].active, c.want_bullet);
    EXPECT_EQ(sound_requests[3], c.want_sound);
    EXPECT_EQ(player.graze, 0);
  }
}

// Barrage bullets count while the barrage is active or orphaned, boss bullets while the boss's
// shot block is on.
TEST_F(CollisionTest, BulletsAreTestedOnlyInLiveBarragesAndDuringABossFight) {
  struct {
    const char *name;
    int barrage_state, boss_shot_state;
    bool in_barrage;
    bool want_hit;
  } cases[] = {
      {"active_barrage", BarrageActive, 0, true, true},   {"orphaned_barrage", BarrageOrphaned, 0, true, true},
      {"free_barrage", BarrageFree, 1, true, false},      {"boss_block_on", BarrageFree, 1, false, true},
      {"boss_block_off", BarrageFree, 0, false, false},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    player.state = PlayerNormal;
    memset(barrages, 0, sizeof barrages);
    memset(&boss_shots, 0, sizeof boss_shots);
    Bullet b = place_bullet(player.x, player.y);
    barrages[0].state = (i8)c.barrage_state;
    boss_shots.state = (i8)c.boss_shot_state;
    if (!c.in_barrage) {
      boss_shots.bullets[2999] = b;
      barrages[0].bullets[0].active = 0;
    }
    check_bullets_vs_player();
    EXPECT_EQ(player.state == PlayerDying, c.want_hit);
  }
}

// The y offset is drawn before the x offset; every second graze of a boss fight adds a power,
// uncapped; a graze pays in every player state.
TEST_F(CollisionTest, GrazePaysAPointItemRecallsItemsAndCountsPower) {
  struct {
    const char *name;
    int boss_shot_state, graze_before, power_before, state, invulnerable;
    int want_power;
  } cases[] = {
      {"odd_graze_in_a_fight", 1, 0, 100, PlayerNormal, 0, 100},
      {"even_graze_in_a_fight", 1, 1, 100, PlayerNormal, 0, 101},
      {"even_graze_outside_a_fight", 0, 1, 100, PlayerNormal, 0, 100},
      {"power_passes_the_caps", 1, 3, 8888, PlayerDying, 0, 8889},
      {"invulnerable_still_grazes", 1, 5, 40, PlayerNormal, 90, 41},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    memset(items, 0, sizeof items);
    memset(sound_requests, 0, sizeof sound_requests);
    items[10] = Item{1, ItemPower, 0, 1.0, 10, 10, 0.6};
    player.graze = c.graze_before;
    player.power = c.power_before;
    player.state = (i8)c.state;
    player.invulnerable = c.invulnerable;
    boss_shots.state = (i8)c.boss_shot_state;
    place_bullet(player.x + 10, player.y);
    start_kit(SEED);  // the same two draws in every case
    std::vector<int> n = upcoming_draws(2, 10000);
    check_bullets_vs_player();
    EXPECT_EQ(player.graze, c.graze_before + 1);
    EXPECT_EQ(player.power, c.want_power);
    EXPECT_EQ(player.state, c.state);
    EXPECT_EQ(sound_requests[4], 1);
    EXPECT_EQ(barrages[0].bullets[0].active, 1);
    EXPECT_EQ(items[0].kind, ItemPoint);
    EXPECT_DOUBLE_EQ(items[0].y, player.y + (-50 + n[0] * 100 * 0.0001));
    EXPECT_DOUBLE_EQ(items[0].x, player.x + (-50 + n[1] * 100 * 0.0001));
    EXPECT_EQ(items[0].auto_collect, 1);
    EXPECT_EQ(items[10].auto_collect, 1);
  }
}

TEST_F(CollisionTest, GrazeWithTheItemPoolFullStillDrawsAndCounts) {
  for (Item &it : items) it = Item{1, ItemPoint, 0, 1.0, 0, 0, 1.0};
  place_bullet(player.x + 10, player.y);
  std::vector<int> n = upcoming_draws(3, 10000);
  check_bullets_vs_player();
  EXPECT_EQ(player.graze, 1);
  EXPECT_EQ(items[99].auto_collect, 1);
  EXPECT_EQ(DrawRandomUpTo(10000), n[2]);  // two draws were taken
}

// Kind 0 has body radius 9 (contact inside 11 px); other kinds only the ship's 2.
TEST_F(CollisionTest, EnemyBodiesKillTheShipAndAreDrainedByItsPower) {
  struct {
    const char *name;
    int kind, counter, power, invulnerable;
    double distance;
    bool want_contact;
    int want_state;
  } cases[] = {
      {"contact", 0, 31, 200, 0, 10.99, true, PlayerDying},
      {"edge", 0, 31, 200, 0, 11, false, PlayerNormal},
      {"too_young", 0, 30, 200, 0, 0, false, PlayerNormal},
      {"invulnerable_still_drains", 0, 31, 200, 40, 0, true, PlayerNormal},
      {"power_0_scores_only", 0, 31, 0, 0, 0, true, PlayerDying},
      {"kind_1_body_radius_0", 1, 31, 200, 0, 2.5, false, PlayerNormal},
      {"kind_1_within_2", 1, 31, 200, 0, 1.99, true, PlayerDying},
      {"kind_9_outside_the_table", 9, 31, 200, 0, 1.99, true, PlayerDying},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    player.state = PlayerNormal;
    player.score = 0;
    player.power = c.power;
    player.invulnerable = c.invulnerable;
    Enemy &en = place_enemy(0, player.x + c.distance, player.y, 1000, c.kind);
    en.counter = c.counter;
    check_bodies_vs_player();
    EXPECT_EQ(player.state, c.want_state);
    EXPECT_EQ(en.hp, c.want_contact ? 1000 - c.power : 1000);
    EXPECT_EQ(player.score, c.want_contact ? 5 : 0);
  }
}

// The boss's body (radius 30 on stage 0, 0 elsewhere) counts from its first spell to its defeat,
// not in the frame after a spell advance, and in every spell state.
TEST_F(CollisionTest, BossBodyTouchesOnlyDuringTheFight) {
  struct {
    const char *name;
    int boss_shot_state, phase_frames, stage, spell_state;
    double distance;
    bool want_contact;
  } cases[] = {
      {"stage_0_contact", 1, 2, 0, SpellRunning, 31.99, true},
      {"stage_0_edge", 1, 2, 0, SpellRunning, 32, false},
      {"between_spells", 1, 50, 0, SpellWaiting, 20, true},
      {"spell_advance_frame", 1, 1, 0, SpellRunning, 0, false},
      {"before_the_first_spell", 0, 50, 0, SpellWaiting, 0, false},
      {"stage_1_only_the_ship", 1, 50, 1, SpellRunning, 2.5, false},
      {"stage_1_within_2", 1, 50, 1, SpellRunning, 1.99, true},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    player.state = PlayerNormal;
    player.power = 300;
    boss_running(player.x, player.y - c.distance, 1000);
    boss_shots.state = (i8)c.boss_shot_state;
    boss.phase_frames = c.phase_frames;
    boss.stage = c.stage;
    boss.spell_state = (i8)c.spell_state;
    check_bodies_vs_player();
    EXPECT_EQ(player.state == PlayerDying, c.want_contact);
    EXPECT_EQ(boss.hp, c.want_contact ? 700 : 1000);
  }
}

TEST_F(CollisionTest, PickupRaisesPowerTo500AtMostAndCapsPowerAndScore) {
  struct {
    const char *name;
    int kind, power, score;
    int want_power, want_score;
  } cases[] = {
      {"power_499", ItemPower, 499, 0, 500, 6},
      {"power_500", ItemPower, 500, 0, 500, 6},
      {"power_501", ItemPower, 501, 0, 501, 150},
      {"power_0", ItemPower, 0, 0, 3, 6},
      {"big_power_0", ItemBigPower, 0, 0, 20, 50},
      {"big_power_490", ItemBigPower, 490, 0, 500, 50},
      {"big_power_above_500", ItemBigPower, 600, 0, 600, 0},
      {"point", ItemPoint, 100, 0, 100, 150},
      {"point_above_8888", ItemPoint, 9000, 0, 8888, 150},
      {"power_above_8888", ItemPower, 9000, 0, 8888, 150},
      {"kind_1_nothing", 1, 100, 0, 100, 0},
      {"kind_5_nothing", 5, 100, 0, 100, 0},
      {"score_cap", ItemPoint, 0, 999999900, 0, 999999999},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    player.power = c.power;
    player.score = c.score;
    sound_requests[34] = 0;
    items[0] = Item{1, (i8)c.kind, 0, 0, player.x + 30, player.y - 26.45, 1.0};  // 39.995 px away
    collect_items();
    EXPECT_EQ(player.power, c.want_power);
    EXPECT_EQ(player.score, c.want_score);
    EXPECT_EQ(items[0].active, 0);
    EXPECT_EQ(sound_requests[34], 1);
  }
}

TEST_F(CollisionTest, ItemExactly40PxAwayIsNotPickedUp) {
  items[0] = Item{1, ItemPoint, 1, 0, player.x + 24, player.y + 32, 1.0};
  collect_items();
  EXPECT_EQ(items[0].active, 1);
  EXPECT_EQ(player.score, 0);
  EXPECT_EQ(sound_requests[34], 0);
}

// One frame with a shot on an enemy next to the ship, a bullet on the ship, the beams on and an
// item in reach: frozen time only picks the item up; otherwise all of it happens, and the
// killed enemy's drop, made within reach in this pass, is picked up in the same frame.
TEST_F(CollisionTest, FrozenTimeOnlyPicksUpItems) {
  for (int mode : {FlowFrozen, FlowNormal}) {
    SCOPED_TRACE(mode);
    zero_world();
    set_defaults();
    player.x = 192;
    player.y = 336;
    time_flow.mode = (i8)mode;
    Enemy &en = place_enemy(0, 192, 310, 100);
    en.drops[0] = ItemPoint;
    place_shot(0, 192, 310);
    place_bullet(192, 336);
    place_options();
    pad_hold[buttons.shot] = 1;
    items[5] = Item{1, ItemPower, 0, 0, 192, 346, 0.6};
    run_collisions();
    bool frozen = mode == FlowFrozen;
    EXPECT_EQ(items[5].active, 0);
    EXPECT_EQ(en.state, frozen ? 1 : 0);
    EXPECT_EQ(shots[0].active, frozen ? 1 : 0);
    EXPECT_EQ(player.state, frozen ? PlayerNormal : PlayerDying);
    EXPECT_EQ(live_items(), 0);
    EXPECT_EQ(player.score, frozen ? 6 : 6 + 5 + 50000 + 150);
  }
}

}  // namespace
