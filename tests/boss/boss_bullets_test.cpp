// The boss-bullet toolkit: free-slot search, aim angles, glides and the per-frame bullet update.
#include <cmath>

#include "boss_fixture.h"

namespace {

// Tolerance for values that come from trigonometry, where exact equality would fail on rounding.
const double EPS = 1e-9;

// ---- free-slot search ----

TEST_F(BossTest, FreeSlotSearchFindsTheLowestFreeBullet) {
  struct Case {
    const char *name;
    std::vector<int> live;  // slots made live before the search
    bool all_live;
    int expected;
  } cases[] = {
      {"empty pool", {}, false, 0},
      {"first three live", {0, 1, 2}, false, 3},
      {"a hole below live slots", {0, 2, 3}, false, 1},
      {"every slot live", {}, true, -1},
  };
  for (const Case &c : cases) {
    // memset zeroes the whole pool, emitters included, so each case starts with no live slot
    // besides those it marks.
    memset(&boss_shots, 0, sizeof boss_shots);
    for (int i : c.live) boss_shots.bullets[i].active = 1;
    if (c.all_live)
      for (Bullet &b : boss_shots.bullets) b.active = 1;
    EXPECT_EQ(find_free_boss_bullet(), c.expected) << c.name;
  }
  // Only the last slot free; free emitters never count as bullet slots.
  for (Bullet &b : boss_shots.bullets) b.active = 1;
  // With only the top slot free, the search must still reach it; once that slot is live too, the
  // search returns -1 even though emitters[0], checked just above, is still free.
  boss_shots.bullets[BOSS_BULLET_COUNT - 1].active = 0;
  EXPECT_EQ(find_free_boss_bullet(), BOSS_BULLET_COUNT - 1);
  boss_shots.bullets[BOSS_BULLET_COUNT - 1].active = 1;
  EXPECT_EQ(boss_shots.emitters[0].active, 0);
  EXPECT_EQ(find_free_boss_bullet(), -1);
}

// ---- aim angles ----

TEST_F(BossTest, AimAnglesPointFromTheMoverToThePlayer) {
  // All three angle functions are fed the same points, so one expected angle serves them all. y
  // grows down the screen, so a player below gives +π/2. For the up-left case, dx = dy = -100, and
  // atan2(-100, -100) is -3π/4.
  struct Case {
    double from_x, from_y, player_x, player_y, expected;
  } cases[] = {
      {192, 112, 192, 336, M_PI / 2},       // straight down
      {192, 112, 300, 112, 0},              // right
      {192, 112, 100, 112, M_PI},           // left
      {192, 112, 92, 12, -3 * M_PI / 4},    // up and left
      {192, 112, 192, 112, 0},              // on the spot: atan2(0, 0)
  };
  for (const Case &c : cases) {
    player.x = c.player_x;
    player.y = c.player_y;
    boss.x = c.from_x;
    boss.y = c.from_y;
    // The bullet sits where the boss does, so its angle to the player must match the boss's.
    place_bullet(7, c.from_x, c.from_y);
    player.options[1].x = c.player_x;
    player.options[1].y = c.player_y;
    EXPECT_NEAR(get_boss_to_player_angle(), c.expected, EPS) << c.player_x << "," << c.player_y;
    EXPECT_NEAR(get_boss_bullet_to_player_angle(7), c.expected, EPS);
    EXPECT_NEAR(get_boss_to_option_angle(1), c.expected, EPS);
  }
}

// ---- glides ----

struct GlideCase {
  const char *name;
  double start_x, start_y, target_x, target_y;
  int n;
  std::vector<Vec2> places;  // the boss after each step, in order
  int frames;                // the glide's stored length
};

TEST_F(BossTest, BossGlideStartsInPlaceDeceleratesAndStopsShort) {
  // Worked step for the first case: at t = 1, 1 - (3/4)² = 7/16, which gives 100·7/16 = 43.75 and
  // 50·7/16 = 21.875. The last step, t = 3, gives 15/16 of the way, so the glide never reaches its
  // target.
  const GlideCase cases[] = {
      // d = -100, -50 over 4 steps: place = start + d' (1 - (1 - t/4)^2), t = 0..3.
      {"four steps", 0, 0, 100, 50, 4, {{0, 0}, {43.75, 21.875}, {75, 37.5}, {93.75, 46.875}}, 4},
      {"one step moves nothing", 10, 20, 300, 400, 1, {{10, 20}}, 1},
      {"zero steps is one step", 10, 20, 300, 400, 0, {{10, 20}}, 1},
      {"negative steps end after the first", 10, 20, 300, 400, -5, {{10, 20}}, -5},
  };
  for (const GlideCase &c : cases) {
    boss.x = c.start_x;
    boss.y = c.start_y;
    start_boss_glide(c.target_x, c.target_y, c.n);
    EXPECT_EQ(boss.glide.frames, c.frames) << c.name;
    for (size_t s = 0; s < c.places.size(); s++) {
      // This is an ASSERT so that a glide which has ended too early stops the case instead of
      // stepping an idle glide.
      ASSERT_EQ(boss.glide.active, 1) << c.name << " before step " << s;
      step_boss_glide();
      EXPECT_DOUBLE_EQ(boss.x, c.places[s].x) << c.name << " step " << s;
      EXPECT_DOUBLE_EQ(boss.y, c.places[s].y) << c.name << " step " << s;
    }
    EXPECT_EQ(boss.glide.active, 0) << c.name;
  }
}

// The entry glide covers d = 142 over 60 steps. Its first step is at t = 0 and so moves nothing;
// its last, at t = 59, leaves 142·(1/60)² = 142/3600 still to go.
TEST_F(BossTest, BossEntryGlideEndsOneStepShortOfHome) {
  boss.x = 192;
  boss.y = -30;
  start_boss_glide(192, 112, 60);
  step_boss_glide();
  EXPECT_EQ(boss.y, -30);
  for (int i = 1; i < 60; i++) step_boss_glide();
  EXPECT_EQ(boss.glide.active, 0);
  EXPECT_EQ(boss.x, 192);
  EXPECT_NEAR(boss.y, 112 - 142.0 / 3600, 1e-12);  // 111.9605...
}

TEST_F(BossTest, LongGlideKeepsItsDecelerationWithoutOverflow) {
  // 100000 x 100000 does not fit an int; the deceleration must still be 2d / 1e10.
  boss.x = 0;
  boss.y = 0;
  start_boss_glide(1000, -1000, 100000);
  // With d = start - target as in the four-step case, x gives d = -1000. Its 2d = -2000 is divided
  // by n² = 1e10 for the acceleration and by n = 1e5 for the starting speed.
  EXPECT_DOUBLE_EQ(boss.glide.accel_x, -2000 / 1e10);
  EXPECT_DOUBLE_EQ(boss.glide.accel_y, 2000 / 1e10);
  EXPECT_DOUBLE_EQ(boss.glide.speed_x, -2000 / 1e5);
}

TEST_F(BossTest, NewBossGlideReplacesOneUnderWay) {
  boss.x = 0;
  boss.y = 0;
  start_boss_glide(100, 0, 4);
  step_boss_glide();
  step_boss_glide();  // at 43.75
  // Restarting from where the first glide reached resets frame to 0. The two-step glide then moves
  // x nowhere, since its start and target x are equal, and y to 100·(1 - (1/2)²) = 75.
  start_boss_glide(43.75, 100, 2);
  EXPECT_EQ(boss.glide.frame, 0);
  step_boss_glide();
  step_boss_glide();
  EXPECT_DOUBLE_EQ(boss.x, 43.75);
  EXPECT_DOUBLE_EQ(boss.y, 75);  // 100 (1 - 1/4)
  EXPECT_EQ(boss.glide.active, 0);
}

TEST_F(BossTest, BulletGlideOverridesHeadingMotionAndOutlivesItsBullet) {
  // The bullet is placed with heading 0 and speed 10, so any frame where the glide did not win
  // would leave x at a multiple of 10.
  place_bullet(5, 0, 0, 0, 10);
  start_bullet_glide(5, 100, 50, 4);
  update_boss_bullets();  // heading moves it to x 10, then the glide's first step puts it back
  EXPECT_EQ(boss_shots.bullets[5].x, 0);
  update_boss_bullets();
  EXPECT_DOUBLE_EQ(boss_shots.bullets[5].x, 43.75);
  EXPECT_DOUBLE_EQ(boss_shots.bullets[5].y, 21.875);

  // The glide belongs to the slot: it keeps stepping a freed slot.
  boss_shots.bullets[5].active = 0;
  // The glide lives in bullet_glides, indexed by slot, so clearing active on the bullet does not
  // stop it stepping.
  update_boss_bullets();
  EXPECT_DOUBLE_EQ(boss_shots.bullets[5].x, 75);
  update_boss_bullets();
  EXPECT_DOUBLE_EQ(boss_shots.bullets[5].x, 93.75);
  EXPECT_EQ(bullet_glides[5].active, 0);
}

TEST_F(BossTest, GlidesStepInEveryTimeFlowMode) {
  // Time flow scales bullet motion only: a frozen field still glides the boss and its bullets.
  const i8 modes[] = {FlowNormal, FlowFrozen, FlowSlow, FlowFast};
  for (i8 mode : modes) {
    // SetUp is called again for each mode so that each mode starts from a fresh world.
    SetUp();
    time_flow.mode = mode;
    place_bullet(5, 0, 0, 0, 10);
    start_bullet_glide(5, 100, 50, 4);
    boss.presence = BossDefeated;  // a boss that only glides home
    boss.x = 0;
    boss.y = 0;
    start_boss_glide(100, 50, 4);
    // After two frames each glide is at its t = 1 place of 7/16 of the way in every mode, even
    // though the bullet's speed of 10 would move it by a different amount in each mode if time
    // flow applied to glides.
    for (int i = 0; i < 2; i++) {
      update_boss_bullets();
      update_boss();
    }
    EXPECT_DOUBLE_EQ(boss_shots.bullets[5].x, 43.75) << (int)mode;
    EXPECT_DOUBLE_EQ(boss_shots.bullets[5].y, 21.875) << (int)mode;
    EXPECT_DOUBLE_EQ(boss.x, 43.75) << (int)mode;
    EXPECT_DOUBLE_EQ(boss.y, 21.875) << (int)mode;
  }
}

// ---- the per-frame update ----

struct MotionCase {
  const char *name;
  i8 mode;
  double angle, speed;
  i8 drift_mode;
  double drift_angle, drift_side, drift_forward;
  double x, y, heading;  // after one update, from (100, 100)
  int age;
};

TEST_F(BossTest, BulletMotionFollowsHeadingDriftAndTimeFlow) {
  const double A = 1.0;  // a drift angle off the axes
  // Fields run name, mode, angle, speed, drift_mode, drift_angle, drift_side, drift_forward, then
  // the expected x, y, heading and age. Example: fast mode moves speed 2 × 1.5 = 3 and ages by 2,
  // while slow mode moves 2 × 0.5 = 1. Mode 2 adds forward drift along the drift angle and side
  // drift a quarter turn back from it; mode 1 also turns the heading.
  const MotionCase cases[] = {
      {"normal", FlowNormal, 0, 2, 0, 0, 0, 0, 102, 100, 0, 1},
      {"slow moves half", FlowSlow, 0, 2, 0, 0, 0, 0, 101, 100, 0, 1},
      {"fast moves 1.5 and ages 2", FlowFast, 0, 2, 0, 0, 0, 0, 103, 100, 0, 2},
      {"frozen neither moves nor ages", FlowFrozen, 0, 2, 1, 0, 0, 3, 100, 100, 0, 0},
      {"drift mode 0 ignores the drift", FlowNormal, M_PI / 2, 1, 0, 0, 5, 5, 100, 101, M_PI / 2, 1},
      {"drift mode 2 adds the drift, keeps the heading", FlowNormal, M_PI / 2, 1, 2, 0, 0, 3, 103, 101,
       M_PI / 2, 1},
      {"drift mode 2, sideways drift points up-screen", FlowNormal, 0, 0, 2, 0, 2, 0, 100, 98, 0, 1},
      {"drift mode 1, forward drift turns the heading to the drift angle", FlowNormal, 0, 0, 1, A, 0, 3,
       100 + 3 * cos(A), 100 + 3 * sin(A), A, 1},
      {"drift mode 1, sideways drift turns it a quarter back", FlowNormal, 0, 0, 1, A, 2, 0,
       100 + 2 * cos(A - M_PI / 2), 100 + 2 * sin(A - M_PI / 2), A - M_PI / 2, 1},
      {"drift mode 1 without drift keeps the heading", FlowNormal, 0.3, 0, 1, A, 0, 0, 100, 100, 0.3, 1},
      {"slow halves the drift too", FlowSlow, 0, 0, 2, 0, 0, 4, 102, 100, 0, 1},
  };
  for (const MotionCase &c : cases) {
    memset(&boss_shots, 0, sizeof boss_shots);
    time_flow.mode = c.mode;
    Bullet &b = place_bullet(0, 100, 100, c.angle, c.speed);
    b.drift_mode = c.drift_mode;
    b.drift_angle = c.drift_angle;
    b.drift_side = c.drift_side;
    b.drift_forward = c.drift_forward;
    update_boss_bullets();
    EXPECT_NEAR(b.x, c.x, EPS) << c.name;
    EXPECT_NEAR(b.y, c.y, EPS) << c.name;
    EXPECT_NEAR(b.angle, c.heading, EPS) << c.name;
    EXPECT_EQ(b.age, c.age) << c.name;
    // The shared counter goes up once per update in every mode, frozen included.
    EXPECT_EQ(boss_shots.counter, 1) << c.name;
  }
}

TEST_F(BossTest, BulletsLeaveOnlyBeyondTheMarginsAfterTheirGrace) {
  // The kept area runs from -50 to 434 across and from -50 to 498 down, bounds included. Age is
  // raised before the grace test, so a bullet leaves only once its age exceeds grace: 4→5 with
  // grace 5 stays, 5→6 goes. Frozen mode does not age, so 6 goes and 5 stays.
  struct Case {
    const char *name;
    i8 mode;
    double x, y;
    int age, grace;
    bool stays;
  } cases[] = {
      {"on the left margin", FlowNormal, -50, 200, 5, 0, true},
      {"beyond the left margin", FlowNormal, -50.01, 200, 5, 0, false},
      {"on the right margin", FlowNormal, 434, 200, 5, 0, true},
      {"beyond the right margin", FlowNormal, 434.01, 200, 5, 0, false},
      {"beyond the top margin", FlowNormal, 200, -50.01, 5, 0, false},
      {"on the bottom margin", FlowNormal, 200, 498, 5, 0, true},
      {"beyond the bottom margin", FlowNormal, 200, 498.01, 5, 0, false},
      {"outside while the grace lasts (age becomes 5)", FlowNormal, -100, 200, 4, 5, true},
      {"outside as the grace runs out (age becomes 6)", FlowNormal, -100, 200, 5, 5, false},
      {"frozen, outside, past its grace", FlowFrozen, -100, 200, 6, 5, false},
      {"frozen, outside, age equal to grace", FlowFrozen, -100, 200, 5, 5, true},
  };
  for (const Case &c : cases) {
    memset(&boss_shots, 0, sizeof boss_shots);
    time_flow.mode = c.mode;
    Bullet &b = place_bullet(0, c.x, c.y);
    b.age = c.age;
    b.grace = c.grace;
    update_boss_bullets();
    EXPECT_EQ(b.active == 1, c.stays) << c.name;
    EXPECT_EQ(b.x, c.x) << c.name;  // removal clears only the active byte
  }
}

// The emitter sits far past the left margin yet stays live. It moves 1 along its old heading of 0
// and 2 down by drift, and only then turns to π/2, so the speed step uses the heading from before
// the turn.
TEST_F(BossTest, EmittersMoveAndAgeButAreNeverRemoved) {
  Bullet &e = boss_shots.emitters[3];
  e.active = 1;
  e.x = -200;
  e.y = 100;
  e.speed = 1;
  e.drift_mode = 1;
  e.drift_forward = 2;
  e.drift_angle = M_PI / 2;  // drifting down
  update_boss_bullets();
  EXPECT_EQ(e.active, 1);
  EXPECT_NEAR(e.x, -199, EPS);
  EXPECT_NEAR(e.y, 102, EPS);
  EXPECT_NEAR(e.angle, M_PI / 2, EPS);
  EXPECT_EQ(e.age, 1);
}

// time_left drops by one on every update in every mode. hp is zeroed only when the timer goes
// below 0, so reaching exactly 0 leaves hp alone.
TEST_F(BossTest, SpellTimerBelowZeroEmptiesTheHp) {
  struct Case {
    i8 mode;
    int time_left, time_after, hp_after;
  } cases[] = {
      {FlowNormal, 2, 1, 5000},
      {FlowNormal, 1, 0, 5000},  // 0 is the end test's business, not the update's
      {FlowNormal, 0, -1, 0},
      {FlowFrozen, 0, -1, 0},    // the timer counts in every mode
  };
  for (const Case &c : cases) {
    boss_shots.counter = 7;
    time_flow.mode = c.mode;
    boss.time_left = c.time_left;
    boss.hp = 5000;
    update_boss_bullets();
    EXPECT_EQ(boss.time_left, c.time_after) << c.time_left;
    EXPECT_EQ(boss.hp, c.hp_after) << c.time_left;
    EXPECT_EQ(boss_shots.counter, 8);
  }
}

}  // namespace
