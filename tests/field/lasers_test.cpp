// Lasers: outline and hit-box corners, the rectangle hit test with its geometry, and the player test.
#include <cmath>

#include "field/field.h"
#include "player/world_fixture.h"

namespace {

const double EPS = 1e-9;

// The beam of the worked example: x 100..220, y 90..110; its hit box x 100..200, y 95..105.
void set_example_laser(Laser &l) {
  l.active = 1;
  l.x = 100;
  l.y = 100;
  l.angle = 0;
  l.half_width = 10;
  l.scale = 0.5;
  l.length = 120;
}

// An axis-aligned box x 100..200, y 95..105 written out exactly, corners in the beam's order.
const Vec2 BOX[4] = {{100, 105}, {100, 95}, {200, 95}, {200, 105}};

// ---- outline and hit box ----

TEST_F(WorldTest, UpdatePlacesOutlineAndShorterNarrowerHitBoxInCornerOrder) {
  struct Case {
    double x, y, angle, half_width, scale, length;
    Vec2 corners[4], hit[4];
  } cases[] = {
      // rightward: [0] below the base (the +pi/2 side is down on screen), then clockwise
      {100, 100, 0, 10, 0.5, 120,
       {{100, 110}, {100, 90}, {220, 90}, {220, 110}},
       {{100, 105}, {100, 95}, {200, 95}, {200, 105}}},
      // downward: the +pi/2 side is left
      {50, 60, GAME_PI / 2, 4, 1, 30,
       {{46, 60}, {54, 60}, {54, 90}, {46, 90}},
       {{46, 60}, {54, 60}, {54, 70}, {46, 70}}},
      // shorter than the hit box's shortening: the hit box reaches back behind the origin
      {10, 20, GAME_PI, 2, 2, 5,
       {{10, 18}, {10, 22}, {5, 22}, {5, 18}},
       {{10, 16}, {10, 24}, {25, 24}, {25, 16}}},
  };
  for (const Case &c : cases) {
    Laser &l = lasers[7];
    l = Laser{};
    l.active = 1;
    l.x = c.x, l.y = c.y, l.angle = c.angle, l.half_width = c.half_width, l.scale = c.scale, l.length = c.length;
    update_lasers();
    for (int k = 0; k < 4; k++) {
      EXPECT_NEAR(l.corners[k].x, c.corners[k].x, EPS) << c.angle << " corner " << k;
      EXPECT_NEAR(l.corners[k].y, c.corners[k].y, EPS) << c.angle << " corner " << k;
      EXPECT_NEAR(l.hit_corners[k].x, c.hit[k].x, EPS) << c.angle << " hit corner " << k;
      EXPECT_NEAR(l.hit_corners[k].y, c.hit[k].y, EPS) << c.angle << " hit corner " << k;
    }
  }
}

TEST_F(WorldTest, LasersNotInUseAreLeftAloneAndNeverHit) {
  for (i8 active : {0, -1}) {
    set_example_laser(lasers[0]);
    lasers[0].active = active;
    lasers[0].corners[2] = {-7, -7};
    lasers[0].hit_corners[0] = {150, 100};  // stale points around the player would hit if tested
    lasers[0].hit_corners[1] = {150, 100};
    player.x = 150, player.y = 100;
    update_lasers();
    EXPECT_EQ(lasers[0].corners[2].x, -7) << (int)active;
    EXPECT_EQ(lasers[0].hit_corners[2].x, 0) << (int)active;
    EXPECT_EQ(test_lasers_vs_player(), 0) << (int)active;
  }
}

// ---- the player test ----

TEST_F(WorldTest, PlayerTouchesTheExampleHitBoxWithinTwoPixels) {
  struct Case {
    double x, y;
    int hit;
  } cases[] = {
      {150, 104, 1},    // inside
      {150, 106.9, 1},  // 1.9 px below the lower edge
      {201.9, 100, 1},  // 1.9 px past the far end
      {99, 94, 1},      // 1.41 px from corner (100, 95)
      {150, 107.1, 0},  // 2.1 px below
      {202.1, 100, 0},  // 2.1 px past the far end
      {97.9, 100, 0},   // 2.1 px behind the base
      {210, 100, 0},    // inside the beam's outline but past the hit box
  };
  set_example_laser(lasers[3]);
  update_lasers();
  for (const Case &c : cases) {
    player.x = c.x, player.y = c.y;
    EXPECT_EQ(test_lasers_vs_player(), c.hit) << c.x << ", " << c.y;
  }
}

TEST_F(WorldTest, LaserOfScaleZeroNeverHitsEvenOnItsOrigin) {
  set_example_laser(lasers[0]);
  lasers[0].scale = 0;
  update_lasers();
  player.x = 100, player.y = 100;
  EXPECT_EQ(test_lasers_vs_player(), 0);
  lasers[0].scale = 0.5;
  update_lasers();
  EXPECT_EQ(test_lasers_vs_player(), 1);
}

TEST_F(WorldTest, AnyLaserInUseAnywhereInThePoolHitsAndStaysUnchanged) {
  set_example_laser(lasers[LASER_COUNT - 1]);
  update_lasers();
  player.x = 150, player.y = 100;
  Laser before = lasers[LASER_COUNT - 1];
  EXPECT_EQ(test_lasers_vs_player(), 1);
  EXPECT_EQ(memcmp(&before, &lasers[LASER_COUNT - 1], sizeof before), 0);
  lasers[LASER_COUNT - 1].active = 0;
  EXPECT_EQ(test_lasers_vs_player(), 0);
}

// The hit boxes tested in a frame are the previous frame's: the collision pass runs before the
// update, so a moved laser hits where it was until update_extras recomputes it, in every time flow.
TEST_F(WorldTest, MovedLaserHitsWhereItWasUntilTheNextUpdate) {
  for (i8 flow : {FlowNormal, FlowFrozen, FlowSlow}) {
    set_example_laser(lasers[0]);
    time_flow.mode = flow;
    time_flow.duration = 0;  // lasts until changed
    update_extras();
    player.x = 150, player.y = 100;
    lasers[0].y = 300;
    EXPECT_EQ(test_lasers_vs_player(), 1) << (int)flow;
    update_extras();
    EXPECT_EQ(test_lasers_vs_player(), 0) << (int)flow;
  }
}

// In the collision pass a laser hit does what a bullet hit does, and the laser stays as it was.
TEST_F(WorldTest, LaserTouchingTheShipKillsItThroughTheCollisionPass) {
  struct Case {
    const char *name;
    i8 state;
    int invulnerable;
    i8 flow;
    bool dies;
  } cases[] = {
      {"normal ship", PlayerNormal, 0, FlowNormal, true},
      {"slow time", PlayerNormal, 0, FlowSlow, true},
      {"invulnerable ship", PlayerNormal, 30, FlowNormal, false},
      {"already dying", PlayerDying, 0, FlowNormal, false},
      {"frozen time tests nothing", PlayerNormal, 0, FlowFrozen, false},
  };
  for (const Case &c : cases) {
    set_example_laser(lasers[10]);
    update_lasers();
    Laser before = lasers[10];
    player.x = 150, player.y = 100;
    player.state = c.state;
    player.state_counter = 7;
    player.invulnerable = c.invulnerable;
    time_flow.mode = c.flow;
    sound_requests[3] = 0;
    run_collisions();
    EXPECT_EQ(player.state, c.dies ? PlayerDying : c.state) << c.name;
    EXPECT_EQ(player.state_counter, c.dies ? 0 : 7) << c.name;
    EXPECT_EQ(sound_requests[3], c.dies ? 1 : 0) << c.name;
    EXPECT_EQ(memcmp(&before, &lasers[10], sizeof before), 0) << c.name;
  }
}

// ---- geometry ----

TEST(LaserGeometry, CornerAngleIsSignedClockwiseOnScreen) {
  struct Case {
    double v1x, v1y, v2x, v2y, angle;
  } cases[] = {
      {1, 0, 0, 1, GAME_PI / 2},   // down is clockwise from right
      {1, 0, 0, -1, -GAME_PI / 2},
      {1, 0, 3, 0, 0},
      {1, 0, -1, 0, M_PI},
      {0, 0, 5, 5, 0},  // empty edge
      {1, 0, 0, 0, 0},  // the point on the corner
  };
  for (const Case &c : cases)
    EXPECT_NEAR(measure_corner_angle(0, 0, c.v1x, c.v1y, c.v2x, c.v2y), c.angle, 1e-6) << c.v2x << ", " << c.v2y;
}

TEST(LaserGeometry, SegmentDistanceClampsToTheEndsAndTreatsAPointSegmentAsItsPoint) {
  struct Case {
    double px, py, ax, ay, bx, by, distance;
  } cases[] = {
      {5, 3, 0, 0, 10, 0, 3},     // beside the middle
      {-3, 4, 0, 0, 10, 0, 5},    // before A: distance to A
      {13, -4, 0, 0, 10, 0, 5},   // past B: distance to B
      {3, 4, 0, 0, 0, 0, 5},      // zero length: distance to the point
      {7, 7, 7, 7, 7, 7, 0},
  };
  for (const Case &c : cases) {
    double d = measure_segment_distance(c.px, c.py, c.ax, c.ay, c.bx, c.by);
    EXPECT_NEAR(d, c.distance, EPS) << c.px << ", " << c.py;
  }
}

TEST(LaserGeometry, VectorHelpers) {
  Vec2 a = {3, 4}, b = {-2, 5}, d;
  subtract_vec(&d, &a, &b);
  EXPECT_EQ(d.x, 5);
  EXPECT_EQ(d.y, -1);
  EXPECT_EQ(dot_vec(&a, &b), 14);
  EXPECT_EQ(cross_vec(&a, &b), 23);
}

// With radius 0 only the inside test can answer 1; with radius 2 the edge band adds its strip.
TEST(LaserGeometry, RectHitCountsInsideAndTheOpenEdgeBand) {
  struct Case {
    double x, y, r;
    int hit;
  } cases[] = {
      {150, 100, 0, 1},   // inside
      {100, 105, 0, 1},   // on corner [0]: corner angle 0
      {200, 95, 0, 1},    // on corner [2]
      {100, 95, 0, 1},    // on corner [1]: a right angle at [2], bound included
      {150, 95, 0, 1},    // on an edge
      {150, 94, 0, 0},
      {150, 107, 2, 0},   // exactly r below the edge: the band is open
      {150, 106.99, 2, 1},
      {202, 100, 2, 0},
      {98.5, 93.5, 2, 0}, // 2.12 px from corner (100, 95) diagonally
      {99, 94, 2, 1},
  };
  for (const Case &c : cases) EXPECT_EQ(test_rect_hit(BOX, c.x, c.y, c.r), c.hit) << c.x << ", " << c.y << " r " << c.r;
}

// The box's corners may run either way round, and a box without area has only its edges: the
// inside test neither misses the inside of a mirrored box nor takes the whole field as inside.
TEST(LaserGeometry, RectHitWorksForMirroredAndDegenerateBoxes) {
  const Vec2 mirrored[4] = {{100, 95}, {100, 105}, {200, 105}, {200, 95}};  // anticlockwise
  const Vec2 reversed_length[4] = {{200, 105}, {200, 95}, {100, 95}, {100, 105}};  // far end behind the base
  const Vec2 zero_width[4] = {{100, 100}, {100, 100}, {200, 100}, {200, 100}};
  const Vec2 zero_length[4] = {{100, 105}, {100, 95}, {100, 95}, {100, 105}};
  const Vec2 point[4] = {{100, 100}, {100, 100}, {100, 100}, {100, 100}};
  struct Case {
    const char *name;
    const Vec2 *c;
    double x, y, r;
    int hit;
  } cases[] = {
      {"mirrored inside", mirrored, 150, 100, 0, 1},
      {"mirrored outside", mirrored, 150, 110, 0, 0},
      {"mirrored band", mirrored, 150, 106, 2, 1},
      {"reversed inside", reversed_length, 150, 100, 0, 1},
      {"reversed outside", reversed_length, 90, 100, 0, 0},
      {"zero width far away", zero_width, 300, 300, 2, 0},
      {"zero width beside", zero_width, 150, 101, 2, 1},
      {"zero width on the line, r 0", zero_width, 150, 100, 0, 0},
      {"zero length far away", zero_length, 10, 400, 2, 0},
      {"zero length beside", zero_length, 101, 100, 2, 1},
      {"point far away", point, 50, 50, 2, 0},
      {"point near", point, 101, 101, 2, 1},
  };
  for (const Case &c : cases) EXPECT_EQ(test_rect_hit(c.c, c.x, c.y, c.r), c.hit) << c.name;
}

// Lasers set up with negative or zero extents, through the whole update and player test.
TEST_F(WorldTest, OddlySizedLasersHitOnlyNearTheirBeam) {
  struct Case {
    const char *name;
    double half_width, scale, length;
    double x, y;
    int hit;
  } cases[] = {
      {"negative width, inside", -10, 0.5, 120, 150, 103, 1},
      {"negative scale, inside", 10, -0.5, 120, 150, 103, 1},
      {"negative width, outside", -10, 0.5, 120, 150, 120, 0},
      {"length 10, hit box behind the origin", 10, 0.5, 10, 95, 100, 1},
      {"length 10, in front of the origin", 10, 0.5, 10, 105, 100, 0},
      {"length 20, no hit box length, near its base", 10, 0.5, 20, 101, 100, 1},
      {"length 20, far away", 10, 0.5, 20, 300, 300, 0},
      {"width 0, beside the line", 0, 0.5, 120, 150, 101.5, 1},
      {"width 0, far away", 0, 0.5, 120, 300, 300, 0},
  };
  for (const Case &c : cases) {
    set_example_laser(lasers[0]);
    lasers[0].half_width = c.half_width, lasers[0].scale = c.scale, lasers[0].length = c.length;
    update_lasers();
    player.x = c.x, player.y = c.y;
    EXPECT_EQ(test_lasers_vs_player(), c.hit) << c.name;
  }
}

}  // namespace
