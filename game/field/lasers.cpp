// Lasers: each beam's outline and hit box, the player test against them, and their vector geometry.
#include <cmath>

#include "field/field.h"

static const double HALF_PI = GAME_PI / 2;
static const double HIT_BOX_SHORTENING = 20;  // the hit box ends this far short of the beam's end

// The four corners of a rectangle reaching `length` from (x, y) along `angle`, `half_width` to
// each side: [0] base on the +pi/2 side, [1] base on the -pi/2 side, [2] far on the -pi/2 side,
// [3] far on the +pi/2 side; clockwise on screen when both extents are positive.
static void place_corners(Vec2 *out, double x, double y, double angle, double half_width, double length) {
  double dx = cos(angle), dy = sin(angle);
  double plus_x = cos(angle + HALF_PI), plus_y = sin(angle + HALF_PI);
  double minus_x = cos(angle - HALF_PI), minus_y = sin(angle - HALF_PI);
  out[0] = {x + half_width * plus_x, y + half_width * plus_y};
  out[1] = {x + half_width * minus_x, y + half_width * minus_y};
  out[2] = {x + half_width * minus_x + length * dx, y + half_width * minus_y + length * dy};
  out[3] = {x + half_width * plus_x + length * dx, y + half_width * plus_y + length * dy};
}

void update_lasers() {
  for (Laser &l : lasers) {
    if (l.active <= 0) continue;
    place_corners(l.corners, l.x, l.y, l.angle, l.half_width, l.length);
    place_corners(l.hit_corners, l.x, l.y, l.angle, l.half_width * l.scale, l.length - HIT_BOX_SHORTENING);
  }
}

int test_lasers_vs_player() {
  for (const Laser &l : lasers) {
    if (l.active <= 0 || l.scale == 0) continue;
    if (test_rect_hit(l.hit_corners, player.x, player.y, PLAYER_HIT_RADIUS)) return 1;
  }
  return 0;
}

// ---- geometry ----

void subtract_vec(Vec2 *out, const Vec2 *a, const Vec2 *b) {
  out->x = a->x - b->x;
  out->y = a->y - b->y;
}

double dot_vec(const Vec2 *a, const Vec2 *b) { return a->x * b->x + a->y * b->y; }

double cross_vec(const Vec2 *a, const Vec2 *b) { return a->x * b->y - a->y * b->x; }

// Distance from P to the segment AB. A segment of zero length is its point A.
double measure_segment_distance(double px, double py, double ax, double ay, double bx, double by) {
  Vec2 p = {px, py}, a = {ax, ay}, b = {bx, by}, e, ap;
  subtract_vec(&e, &b, &a);
  subtract_vec(&ap, &p, &a);
  double length_sq = dot_vec(&e, &e);
  double t = length_sq == 0 ? 0 : dot_vec(&ap, &e) / length_sq;
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  double qx = ax + t * e.x, qy = ay + t * e.y;
  return sqrt((px - qx) * (px - qx) + (py - qy) * (py - qy));
}

// Signed angle at V0 from V0->V1 to V0->V2, in -pi..pi, positive clockwise on screen; 0 when
// either direction is empty.
double measure_corner_angle(double v0x, double v0y, double v1x, double v1y, double v2x, double v2y) {
  Vec2 v0 = {v0x, v0y}, v1 = {v1x, v1y}, v2 = {v2x, v2y}, u, w;
  subtract_vec(&u, &v1, &v0);
  subtract_vec(&w, &v2, &v0);
  double cr = cross_vec(&u, &w), dt = dot_vec(&u, &w);
  if (cr == 0 && dt == 0) return 0;
  return atan2(cr, dt);
}

// 1 when a circle of radius r at P touches the rectangle c (corners in the order above, either
// way round), else 0. P inside lies within the right angle at corner 0 and at corner 2; the corner
// angles change sign when the corners run anticlockwise, and a box without area (zero width or
// length) has no inside, only its edges.
int test_rect_hit(const Vec2 *c, double px, double py, double r) {
  Vec2 side, end;
  subtract_vec(&side, &c[1], &c[0]);
  subtract_vec(&end, &c[3], &c[0]);
  double turn = cross_vec(&side, &end);
  if (turn != 0) {
    double sign = turn > 0 ? 1 : -1;
    double a1 = sign * measure_corner_angle(c[0].x, c[0].y, c[1].x, c[1].y, px, py);
    double a2 = sign * measure_corner_angle(c[2].x, c[2].y, c[3].x, c[3].y, px, py);
    if (a1 >= 0 && a1 <= HALF_PI && a2 >= 0 && a2 <= HALF_PI) return 1;
  }
  for (int i = 0; i < 4; i++) {
    const Vec2 &a = c[i], &b = c[(i + 1) % 4];
    if (measure_segment_distance(px, py, a.x, a.y, b.x, b.y) < r) return 1;
  }
  return 0;
}
