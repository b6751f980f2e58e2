// Barrages: each pattern's first bullets worked out by hand, firing schedules, the draws of the
// random patterns, slowing and curling, the time flow, the removal box and orphaned barrages.
#include <vector>

#include "stage/stage_fixture.h"

namespace {

const int OWNER_KIND = 5, OWNER_COLOUR = 3;

// Owner 0 at (100, 100) with barrage 0; the player straight to its right, so the aim is 0.
class BarragesTest : public StageTest {
 protected:
  Barrage &start(int pattern) {
    Enemy &owner = place_enemy(0, 100, 100);
    owner.bullet_kind = OWNER_KIND;
    owner.bullet_colour = OWNER_COLOUR;
    player.x = 200;
    player.y = 100;
    return place_barrage(0, pattern, 0);
  }
  const Bullet &bullet(int i) { return barrages[0].bullets[i]; }
};

// After the first pass (c = 0): how many bullets, and the first one, already one step out.
struct FirstPassCase {
  int pattern, live;
  double x, y, speed;
  int kind, colour;
};

TEST_F(BarragesTest, FirstPassOfEachPatternCreatesAndMovesItsBullets) {
  const FirstPassCase cases[] = {
      {0, 1, 103, 100, 3, OWNER_KIND, OWNER_COLOUR},
      {1, 1, 103, 100, 3, OWNER_KIND, OWNER_COLOUR},
      {2, 1, 103, 100, 3, OWNER_KIND, OWNER_COLOUR},
      {3, 1, 101, 100, 1, OWNER_KIND, OWNER_COLOUR},
      {4, 20, 104, 100, 4, OWNER_KIND, OWNER_COLOUR},
      {7, 40, 101.2, 200, 1.2, 7, 2},  // the first ring at 100 px below the owner
      {10, 0, 0, 0, 0, 0, 0},
      {17, 0, 0, 0, 0, 0, 0},
  };
  for (const FirstPassCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "pattern " << c.pattern);
    start(c.pattern);
    run_barrages();
    EXPECT_EQ(live_bullets(0), c.live);
    EXPECT_EQ(barrages[0].counter, 1);
    EXPECT_EQ(sound_requests[0], c.live > 0 ? 1 : 0);
    sound_requests[0] = 0;
    if (c.live == 0) continue;
    EXPECT_NEAR(bullet(0).x, c.x, 1e-9);
    EXPECT_NEAR(bullet(0).y, c.y, 1e-9);
    EXPECT_EQ(bullet(0).speed, c.speed);
    EXPECT_EQ(bullet(0).image_kind, c.kind);
    EXPECT_EQ(bullet(0).colour, c.colour);
    EXPECT_EQ(bullet(0).age, 1);
    EXPECT_EQ(bullet(0).grace, 0);
  }
}

TEST_F(BarragesTest, RingsSpreadTheirBulletsAroundTheAimAndTheOrbitPoints) {
  start(4);
  run_barrages();
  // Bullet 5 of the aimed ring heads straight down: aim 0 + 5 pi/10.
  EXPECT_NEAR(bullet(5).x, 100, 1e-9);
  EXPECT_NEAR(bullet(5).y, 104, 1e-9);
  EXPECT_EQ(bullet(5).angle, 5 * (GAME_PI / 10));

  // Pattern 7 at c = 160: the second run's first ring, at d = pi/15, leaves out the four
  // directions around straight down. Frozen, so nothing moves.
  time_flow.mode = FlowFrozen;
  start(7);
  run_passes(161);
  EXPECT_EQ(live_bullets(0), 16 * 40 + 32);
  const Bullet &p1 = bullet(640), &p2 = bullet(656);
  EXPECT_NEAR(p1.x, 79.208830918224, 1e-6);
  EXPECT_NEAR(p1.y, 197.814760073381, 1e-6);
  EXPECT_EQ(p1.angle, 7 * (GAME_PI / 10));
  EXPECT_EQ(p1.colour, 2);
  EXPECT_NEAR(p2.x, 120.791169081776, 1e-6);
  EXPECT_NEAR(p2.y, 197.814760073381, 1e-6);
  EXPECT_EQ(p2.colour, 4);
  EXPECT_EQ(bullet(671).angle, 22 * (GAME_PI / 10));
}

// Bullets created in Frozen time neither move nor leave, so the live count is every bullet made.
TEST_F(BarragesTest, FiringSchedulesMakeTheirTotals) {
  const struct {
    int pattern, passes, made;
  } cases[] = {
      {0, 600, 1},           {1, 600, 34},         {2, 600, 34},         {3, 200, 15},
      {4, 91, 200},          {4, 1100, 1000},      {5, 300, 75},         {6, 300, 75},
      {7, 151, 16 * 40},     {7, 451, 1000},       {8, 91, 240},         {8, 90, 120},
      {9, 91, 280},          {9, 721, 1000},       {12, 600, 0},
  };
  time_flow.mode = FlowFrozen;
  for (const auto &c : cases) {
    start(c.pattern);
    run_passes(c.passes);
    EXPECT_EQ(live_bullets(0), c.made) << "pattern " << c.pattern << " after " << c.passes << " passes";
  }
  // The accelerating stream's last bullet, at c = 98.
  start(3);
  run_passes(100);
  EXPECT_NEAR(bullet(14).speed, 5.9, 1e-12);
}

TEST_F(BarragesTest, FixedStreamKeepsTheDirectionOfItsFirstAim) {
  start(2);
  run_barrages();
  player.x = 100;
  player.y = 300;  // now straight below
  run_passes(15);
  EXPECT_EQ(bullet(1).angle, 0);
  EXPECT_EQ(bullet(1).x, 103);
  start(1);
  run_barrages();
  player.x = 100;
  player.y = 300;
  run_passes(15);
  EXPECT_EQ(bullet(1).angle, atan2(200, 0));
}

TEST_F(BarragesTest, RandomPatternsDrawHeadingBeforeSpeedAndCurlingRingsOneBase) {
  std::vector<int> d = upcoming_draws(2, 10000);
  start(5);
  run_barrages();
  EXPECT_EQ(bullet(0).angle, roll_of(d[0], GAME_PI / 4));
  EXPECT_EQ(bullet(0).speed, 3 + roll_of(d[1], 1.5));

  start_kit(SEED);
  start(6);
  run_barrages();
  EXPECT_EQ(bullet(0).angle, roll_of(d[0], GAME_PI / 4));
  EXPECT_EQ(bullet(0).speed, 4 + roll_of(d[1], 1.5) - 0.04);  // slowed in its own frame

  const struct {
    int pattern, per_ring;
    double step;
  } curls[] = {{8, 60, GAME_PI / 30}, {9, 70, GAME_PI / 35}};
  for (const auto &c : curls) {
    start_kit(SEED);
    start(c.pattern);
    run_barrages();
    double base = roll_of(d[0], GAME_PI);
    EXPECT_EQ(live_bullets(0), 2 * c.per_ring);
    for (int k : {0, 1, c.per_ring - 1}) {
      EXPECT_EQ(bullet(k).angle, base + k * c.step);
      EXPECT_EQ(bullet(k).state, 0);
      EXPECT_EQ(bullet(c.per_ring + k).angle, base + k * c.step);
      EXPECT_EQ(bullet(c.per_ring + k).state, 1);
    }
    EXPECT_EQ(bullet(0).image_kind, 8);
    EXPECT_EQ(bullet(0).colour, 4);
    EXPECT_EQ(bullet(0).speed, 2);
  }
}

TEST_F(BarragesTest, SlowingSpreadStopsAtItsFloorAndAtCountOneHundredFifty) {
  time_flow.mode = FlowFrozen;
  start(6);
  run_barrages();
  Barrage &b = barrages[0];
  b.bullets[0].speed = 5.5 - 0.04;  // as if made at 5.5, after its first slowing
  run_passes(2);                    // c = 2 makes bullet 1
  b.bullets[1].speed = 1.52 - 0.04;
  run_passes(200);
  EXPECT_NEAR(bullet(0).speed, 5.5 - 75 * 0.04, 1e-9);
  EXPECT_NEAR(bullet(1).speed, 1.48, 1e-12);
  for (int i = 0; i < 75; i++) EXPECT_GT(bullet(i).speed, 1.46) << "bullet " << i;
  EXPECT_EQ(live_bullets(0), 75);
}

TEST_F(BarragesTest, CurlingRingsTurnAndSlowOnEightyNineFramesInOppositeSenses) {
  start(8);
  enemies[0].x = 192;
  enemies[0].y = 224;
  run_barrages();
  double base = bullet(0).angle;
  run_passes(124);
  double speed = 2, turn = 0;
  for (int k = 0; k < 89; k++) speed -= 1.2 / 90, turn += GAME_PI / 180;
  EXPECT_NEAR(bullet(0).speed, 0.8133333333, 1e-9);
  EXPECT_NEAR(bullet(0).speed, speed, 1e-12);
  EXPECT_NEAR(bullet(0).angle, base + turn, 1e-12);
  EXPECT_NEAR(bullet(60).angle, base - turn, 1e-12);
  EXPECT_NEAR(bullet(60).speed, speed, 1e-12);
}

TEST_F(BarragesTest, BulletsStepAndAgeByTheTimeFlow) {
  const struct {
    int mode;
    double x;
    int age;
  } cases[] = {{FlowNormal, 102, 1}, {FlowSlow, 101, 1}, {FlowFast, 103, 2}, {FlowFrozen, 100, 0}};
  for (const auto &c : cases) {
    time_flow.mode = (i8)c.mode;
    start(10);
    Bullet &b = barrages[0].bullets[3];
    b.active = 1;
    b.x = b.y = 100;
    b.speed = 2;
    run_barrages();
    EXPECT_EQ(b.x, c.x) << "mode " << c.mode;
    EXPECT_EQ(b.age, c.age) << "mode " << c.mode;
  }
}

TEST_F(BarragesTest, BulletsLeavePastTheRemovalBoxOnceOlderThanTheirGrace) {
  const struct {
    double x, y;
    int mode, grace;
    bool kept;
  } cases[] = {
      {-50, 100, FlowNormal, 0, true},      {-50.5, 100, FlowNormal, 0, false}, {434, 100, FlowNormal, 0, true},
      {434.5, 100, FlowNormal, 0, false},   {100, -50.5, FlowNormal, 0, false}, {100, 498, FlowNormal, 0, true},
      {100, 498.5, FlowNormal, 0, false},   {-60, 100, FlowFrozen, 0, true},    {-60, 100, FlowNormal, 1, true},
      {-60, 100, FlowFast, 1, false},
  };
  for (const auto &c : cases) {
    time_flow.mode = (i8)c.mode;
    start(10);
    Bullet &b = barrages[0].bullets[0];
    b.active = 1;
    b.x = c.x;
    b.y = c.y;
    b.grace = c.grace;
    run_barrages();
    EXPECT_EQ(b.active, c.kept ? 1 : 0) << c.x << ", " << c.y << " mode " << c.mode;
  }
}

TEST_F(BarragesTest, AKilledOwnersStreamStopsAndTheBarrageFreesWithItsLastBullet) {
  start(1);
  run_passes(20);  // c = 0 and 15 fired
  enemies[0].state = 0;
  run_barrages();
  EXPECT_EQ(barrages[0].state, BarrageOrphaned);
  run_passes(15);  // c = 30 and 45 would have fired
  EXPECT_EQ(live_bullets(0), 2);
  EXPECT_EQ(bullet(1).x, 100 + 3 * 21.0);  // still flying
  while (live_bullets(0) > 0) {
    ASSERT_EQ(barrages[0].state, BarrageOrphaned);
    run_barrages();
  }
  EXPECT_EQ(barrages[0].state, BarrageFree);  // in the pass that removed the last one
  EXPECT_GT(bullet(1).x, 434);
}

TEST_F(BarragesTest, AnOwnerGoneThisFrameFiresOnceMoreFromWhereItLeft) {
  start(0);
  enemies[0].state = 0;
  enemies[0].x = 410;
  run_barrages();
  EXPECT_EQ(live_bullets(0), 1);
  EXPECT_EQ(bullet(0).x, 410 - 3);  // aimed back at the player
  EXPECT_EQ(barrages[0].state, BarrageOrphaned);
}

// An orphaned barrage, or one whose 1000 slots are all live, creates nothing: the spreads then
// draw nothing for the dropped bullet, the curling volleys still draw their base angle, and the
// patterns still slow or curl the bullets in flight (here aged 50, at speed 3, heading right).
TEST_F(BarragesTest, DroppedBulletsDrawNothingYetVolleysDrawTheirBaseAndBulletsAreSteered) {
  const struct {
    int pattern, draws;
    double speed;
  } cases[] = {{5, 0, 3}, {6, 0, 3 - 0.04}, {8, 1, 3 - 1.2 / 90}, {9, 1, 3 - 1.2 / 90}, {4, 0, 3}};
  for (bool orphaned : {true, false}) {
    for (const auto &c : cases) {
      SCOPED_TRACE(testing::Message() << "pattern " << c.pattern << (orphaned ? " orphaned" : " full"));
      std::vector<int> d = upcoming_draws(3, 10000);
      start(c.pattern);
      int flying_count = 1;
      if (orphaned) {
        barrages[0].state = BarrageOrphaned;
      } else {
        flying_count = BARRAGE_BULLET_COUNT;
      }
      for (int i = 0; i < flying_count; i++) {
        Bullet &flying = barrages[0].bullets[i];
        flying.active = 1;
        flying.age = 50;
        flying.speed = 3;
        flying.x = flying.y = 100;
      }
      run_barrages();
      EXPECT_EQ(live_bullets(0), flying_count);
      EXPECT_EQ(sound_requests[0], 0);
      EXPECT_EQ(DrawRandomUpTo(10000), d[c.draws]);
      EXPECT_EQ(bullet(0).speed, c.speed);
      EXPECT_EQ(bullet(flying_count - 1).speed, c.speed);
      start_kit(SEED);
    }
  }
}

TEST_F(BarragesTest, EmptyOrphanedBarrageStaysWhileANewEnemyHoldsItsSlot) {
  start(0);
  barrages[0].state = BarrageOrphaned;
  run_barrages();
  EXPECT_EQ(barrages[0].state, BarrageOrphaned);
  enemies[0].state = 0;
  run_barrages();
  EXPECT_EQ(barrages[0].state, BarrageFree);
}

TEST_F(BarragesTest, PatternOutsideTheTableIsNeverRunMovedCountedOrFreed) {
  for (int pattern : {-56, 18}) {
    start(pattern);
    enemies[0].state = 0;
    run_passes(3);
    EXPECT_EQ(barrages[0].state, BarrageActive);
    EXPECT_EQ(barrages[0].counter, 0);
  }
}

TEST_F(BarragesTest, AnOwnerOnThePlayerAimsAlongZero) {
  start(0);
  player.x = player.y = 100;
  EXPECT_EQ(get_owner_to_player_angle(0), 0);
  run_barrages();
  EXPECT_EQ(bullet(0).x, 103);
}

}  // namespace
