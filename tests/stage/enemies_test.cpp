// Enemies: spawning from the table, the sixteen steering patterns against hand-worked positions,
// the time-flow shares, removal off the field and the barrage start at the fire frame.
#include <vector>

#include "stage/stage_fixture.h"

namespace {

using EnemiesTest = StageTest;

// A row due at `frame` with every field set to something recognisable.
SpawnEntry row_at(int frame, double x) {
  SpawnEntry r{};
  r.frame = frame;
  r.pattern = 256 + 12;  // only the low byte is copied
  r.kind = 2;
  r.x = x;
  r.y = 50;
  r.speed = 1.5;
  r.fire_frame = 40;
  r.barrage_pattern = 4;
  r.bullet_kind = 7;
  r.bullet_colour = 3;
  r.hp = 300;
  r.wait = 90;
  const i8 drops[6] = {2, -1, 0, 4, -1, 1};
  memcpy(r.drops, drops, sizeof drops);
  return r;
}

TEST_F(EnemiesTest, RowsOfTheFrameSpawnInRowOrderIntoTheLowestFreeSlots) {
  std::vector<int> colours = upcoming_draws(2, 4);
  place_enemy(0, 10, 10);
  spawn_table[0] = row_at(6, 100);
  spawn_table[1] = row_at(5, 200);  // another frame
  spawn_table[7] = row_at(6, 300);
  stage_frame = 6;
  spawn_enemies();

  const Enemy &a = enemies[1], &b = enemies[2];
  EXPECT_EQ(a.x, 100);
  EXPECT_EQ(b.x, 300);
  EXPECT_EQ(enemies[3].state, 0);
  EXPECT_EQ(a.colour, colours[0]);
  EXPECT_EQ(b.colour, colours[1]);
  EXPECT_EQ(a.state, 1);
  EXPECT_EQ(a.pattern, 12);
  EXPECT_EQ(a.facing, 1);
  EXPECT_EQ(a.kind, 2);
  EXPECT_EQ(a.y, 50);
  EXPECT_EQ(a.speed, 1.5);
  EXPECT_EQ(a.fire_frame, 40);
  EXPECT_EQ(a.barrage_pattern, 4);
  EXPECT_EQ(a.bullet_kind, 7);
  EXPECT_EQ(a.bullet_colour, 3);
  EXPECT_EQ(a.hp, 300);
  EXPECT_EQ(a.wait, 90);
  EXPECT_EQ(std::vector<int>(a.drops, a.drops + 6), (std::vector<int>{2, -1, 0, 4, -1, 1}));
  EXPECT_EQ(a.counter, 0);
  EXPECT_EQ(a.vx, 0);
  EXPECT_EQ(a.vy, 0);
  EXPECT_EQ(a.angle, 0);
}

TEST_F(EnemiesTest, NoSpawnWhileTheBossIsAnywhereButAbsentAndAFullPoolLosesTheRow) {
  spawn_table[0] = row_at(6, 100);
  stage_frame = 6;
  for (int presence : {BossPresent, BossSpellEnded, BossDefeated}) {
    boss.presence = (i8)presence;
    spawn_enemies();
    EXPECT_EQ(find_free_enemy(), 0) << "presence " << presence;
  }
  boss.presence = BossAbsent;
  for (int i = 0; i < ENEMY_COUNT; i++) place_enemy(i, 1, 1);
  spawn_enemies();
  for (const Enemy &e : enemies) EXPECT_EQ(e.x, 1);
  // Frozen time does not stop spawning.
  memset(enemies, 0, sizeof enemies);
  time_flow.mode = FlowFrozen;
  update_enemies();
  EXPECT_EQ(enemies[0].state, 1);
  EXPECT_EQ(enemies[0].counter, 0);
}

// Steering patterns: an enemy at (100, 100) after `steps` Normal steps.
struct SteerCase {
  int pattern, wait;
  double speed;
  int steps;
  double x, y;
  int facing;
};

const SteerCase STEER_CASES[] = {
    // descend 3 a step for 60 steps, halt, climb 3 from t = W + 60
    {0, 30, 0, 60, 100, 280, 1},
    {0, 30, 0, 90, 100, 280, 1},
    {0, 30, 0, 91, 100, 277, 1},
    {0, 0, 0, 61, 100, 277, 1},  // wait 0: halt and climb on one step, the climb wins
    {0, 30, 1.5, 10, 115, 130, 1},  // a script speed carries it right as well
    // descend 40 steps, halt, leave diagonally down at t = W + 40
    {1, 20, 0, 60, 100, 220, 1},
    {1, 20, 0, 61, 99, 222, 0},
    {2, 20, 0, 61, 101, 222, 2},
    {3, 0, 0, 10, 100, 150, 0},
    {4, 0, 0, 10, 100, 150, 2},
    {5, 0, 0, 10, 90, 120, 0},
    {6, 0, 0, 10, 110, 120, 2},
    {7, 10, 0, 10, 100, 100, 1},
    {7, 10, 0, 12, 98.6, 99.4, 0},
    {8, 10, 0, 12, 101.4, 99.4, 2},
    {9, 10, 0, 12, 100, 98, 1},
    {12, 0, 2, 10, 120, 100, 1},
    {13, 0, 2, 10, 100, 120, 1},
    // fall: vy grows 0.08 a step until t = W, stops, then rises 0.1 a step from t = W + 61
    {14, 10, 0, 10, 100, 104.4, 1},
    {14, 10, 0, 71, 100, 104.4, 1},
    {14, 10, 0, 73, 100, 104.1, 1},
    {14, 0, 0, 62, 100, 99.9, 1},  // wait 0: no fall at all
    // a negative wait starts the zigzags' climb before t = 40, from t = W + 40
    {10, -40, 0, 1, 100, 103.95, 1},
    {11, -30, 0, 12, 100, 100 - 0.05 * (1 + 2), 1},
    {15, 0, 1, 10, 110, 100, 1},
    {16, 0, 1, 10, 110, 100, 1},   // outside the table: plain motion
    {-3, 0, 1, 10, 110, 100, 1},
};

TEST_F(EnemiesTest, SteeringPatternsFollowTheirSchedules) {
  for (const SteerCase &c : STEER_CASES) {
    SCOPED_TRACE(testing::Message() << "pattern " << c.pattern << " wait " << c.wait << " steps " << c.steps);
    Enemy &e = place_enemy(0, 100, 100, c.pattern);
    e.wait = c.wait;
    e.speed = c.speed;
    for (int k = 0; k < c.steps; k++) move_enemies();
    EXPECT_EQ(e.state, 1);
    EXPECT_NEAR(e.x, c.x, 1e-9);
    EXPECT_NEAR(e.y, c.y, 1e-9);
    EXPECT_EQ(e.facing, c.facing);
    EXPECT_EQ(e.counter, c.steps);
  }
}

TEST_F(EnemiesTest, HugeWaitsDoNotWrapAround) {
  const double vy_after[][2] = {{0, 0.5}, {1, 0.5}, {10, 0.5}, {11, 0.5}, {14, 0.58}};
  for (const auto &c : vy_after) {
    Enemy &e = place_enemy(0, 100, 100, (int)c[0]);
    e.wait = INT32_MAX;
    e.counter = 100;
    e.vy = 0.5;
    move_enemies();
    EXPECT_EQ(e.vy, c[1]) << "pattern " << c[0];
  }
}

// The zigzags turn every 60 counts from t = 60: first to within pi/4 of straight left (the
// heading starts at 0), then back to the right. Pattern 10 draws its speed before the angle.
TEST_F(EnemiesTest, ZigzagsTurnLeftThenRightWithTheirDraws) {
  std::vector<int> draws = upcoming_draws(4, 10000);
  Enemy &z = place_enemy(0, 192, 100, 10);
  z.wait = 1000;
  for (int k = 0; k < 41; k++) move_enemies();
  EXPECT_EQ(z.y, 100 + 40 * 4);  // descended 40 steps, then halted
  for (int k = 41; k < 61; k++) move_enemies();
  EXPECT_EQ(z.speed, (6 + roll_of(draws[0], 2)) * 0.95);  // the drag applies in the turn's own step
  EXPECT_EQ(z.angle, roll_of(draws[1], GAME_PI / 4) + GAME_PI);
  EXPECT_EQ(z.facing, 0);
  for (int k = 61; k < 121; k++) move_enemies();
  EXPECT_EQ(z.angle, roll_of(draws[3], GAME_PI / 4));
  EXPECT_EQ(z.facing, 2);

  start_kit(SEED);
  Enemy &w = place_enemy(0, 192, 100, 11);
  w.wait = 0;
  w.speed = 2;
  for (int k = 0; k < 61; k++) move_enemies();
  EXPECT_EQ(w.speed, 0.95);
  EXPECT_EQ(w.angle, roll_of(draws[0], GAME_PI / 4) + GAME_PI);
  EXPECT_EQ(w.facing, 0);
  EXPECT_NEAR(w.vy, -0.05 * 21, 1e-12);  // climbing from t = W + 40
}

// One step of an enemy drifting left (velocity -1, 2) with a heading part of 1 to the right.
struct FlowCase {
  int mode;
  double x, y;
  int counter;
};

TEST_F(EnemiesTest, TimeFlowScalesTheHeadingAndVelocityPartsApart) {
  const FlowCase cases[] = {
      {FlowNormal, 100, 102, 1},
      {FlowSlow, 100 + 0.2 - 0.5, 101, 1},
      {FlowFast, 100 + 2 - 1.5, 103, 2},
      {FlowFrozen, 100, 100, 0},
  };
  for (const FlowCase &c : cases) {
    time_flow.mode = (i8)c.mode;
    Enemy &e = place_enemy(0, 100, 100, 5);
    e.speed = 1;
    e.vx = 0;
    e.fire_frame = 0;
    move_enemies();
    EXPECT_NEAR(e.x, c.x, 1e-12) << "mode " << c.mode;
    EXPECT_NEAR(e.y, c.y, 1e-12) << "mode " << c.mode;
    EXPECT_EQ(e.counter, c.counter) << "mode " << c.mode;
    EXPECT_EQ(barrages[0].state, BarrageFree) << "fire frame 0 never comes";
  }
}

TEST_F(EnemiesTest, AnimationCellFollowsTheCountInTheRowOfTheFacing) {
  const int expected_by_steps[][2] = {{1, 3}, {5, 3}, {6, 4}, {12, 5}, {18, 3}, {19, 3}};
  for (const auto &c : expected_by_steps) {
    Enemy &e = place_enemy(0, 100, 100);
    for (int k = 0; k < c[0]; k++) move_enemies();
    EXPECT_EQ(e.cell, c[1]) << c[0] << " steps";
  }
  Enemy &left = place_enemy(0, 100, 100, 3);
  for (int k = 0; k < 7; k++) move_enemies();
  EXPECT_EQ(left.cell, 1);
}

// Removal 20 px outside the field, tested after the step; the fire test follows it.
TEST_F(EnemiesTest, LeavesTwentyPixelsOutsideTheFieldAndStillStartsItsBarrage) {
  const struct {
    double x, y;
    bool kept;
  } cases[] = {{-20, 100, true}, {-20.01, 100, false}, {404, 468, true}, {404.01, 10, false},
               {10, -20.01, false}, {10, 468.01, false}, {-20, -20, true}};
  for (const auto &c : cases) {
    memset(barrages, 0, sizeof barrages);
    Enemy &e = place_enemy(0, c.x, c.y);
    e.fire_frame = 1;
    move_enemies();
    EXPECT_EQ(e.state, c.kept ? 1 : 0) << c.x << ", " << c.y;
    EXPECT_EQ(barrages[0].state, BarrageActive) << c.x << ", " << c.y;
  }
}

TEST_F(EnemiesTest, FireFrameOneStartsTheBarrageInTheSpawnFrame) {
  SpawnEntry r = row_at(6, 100);
  r.fire_frame = 1;
  r.barrage_pattern = -56;  // 200 in the script
  spawn_table[0] = r;
  stage_frame = 6;
  barrages[0].state = BarrageOrphaned;
  barrages[1].bullets[500].active = 1;  // left over from an earlier barrage
  barrages[1].counter = 77;
  update_enemies();
  EXPECT_EQ(enemies[0].counter, 1);
  const Barrage &b = barrages[1];
  EXPECT_EQ(b.state, BarrageActive);
  EXPECT_EQ(b.pattern, -56);
  EXPECT_EQ(b.owner, 0);
  EXPECT_EQ(b.counter, 0);
  EXPECT_EQ(b.bullets[500].active, 0);  // the record is zeroed whole
  // With every barrage in use the enemy never fires.
  for (Barrage &x : barrages) x.state = BarrageOrphaned;
  Enemy &late = place_enemy(1, 100, 100);
  late.fire_frame = 1;
  move_enemies();
  for (const Barrage &x : barrages) EXPECT_NE(x.owner, 1);
}

}  // namespace
