// Boss bullets and glides: the free-slot search, the aim angles, glides and the per-frame bullet update.
#include <cmath>
#include <cstdint>

#include "boss/boss.h"

// Bullets leave the pool beyond the field (384 x 448) widened by this margin on every side.
const double FIELD_WIDTH = 384, FIELD_HEIGHT = 448, REMOVAL_MARGIN = 50;
// How far a bullet moves and ages in one frame, by time-flow mode.
const double SLOW_FACTOR = 0.5, FAST_FACTOR = 1.5;
const int FAST_AGEING = 2;
const double HALF_PI = GAME_PI / 2;

int find_free_boss_bullet() {
  for (int i = 0; i < BOSS_BULLET_COUNT; i++)
    if (boss_shots.bullets[i].active == 0) return i;
  return -1;
}

// ---- aim angles ----

double get_boss_to_player_angle() { return atan2(player.y - boss.y, player.x - boss.x); }

double get_boss_bullet_to_player_angle(int i) {
  const Bullet &b = boss_shots.bullets[i];
  return atan2(player.y - b.y, player.x - b.x);
}

double get_boss_to_option_angle(int n) {
  const Option &o = player.options[n];
  return atan2(o.y - boss.y, o.x - boss.x);
}

// ---- glides ----

// Per axis: speed 2d/n and deceleration 2d/n^2 with d = start - target, so that the move starts
// at full speed and would come to rest on the target at step n. n^2 is taken in 64 bits: the
// same value as the int product wherever that fits, and no overflow for long glides.
static void start_glide(GlideMove &g, double x, double y, double tx, double ty, int n) {
  if (n == 0) n = 1;
  g.active = 1;
  g.frame = 0;
  g.frames = n;
  const double n_squared = (double)((int64_t)n * n);
  const double dx = x - tx, dy = y - ty;
  g.speed_x = 2 * dx / n;
  g.accel_x = 2 * dx / n_squared;
  g.start_x = x;
  g.speed_y = 2 * dy / n;
  g.accel_y = 2 * dy / n_squared;
  g.start_y = y;
}

// Writes the mover's place for step t = frame (0 first: the start point), then counts the step.
static void step_glide(GlideMove &g, double &x, double &y) {
  const int t = g.frame;
  x = g.start_x - (g.speed_x * t - 0.5 * g.accel_x * t * t);
  y = g.start_y - (g.speed_y * t - 0.5 * g.accel_y * t * t);
  g.frame++;
  if (g.frame >= g.frames) g.active = 0;
}

void start_boss_glide(double x, double y, int n) { start_glide(boss.glide, boss.x, boss.y, x, y, n); }

void step_boss_glide() { step_glide(boss.glide, boss.x, boss.y); }

void start_bullet_glide(int i, double x, double y, int n) {
  Bullet &b = boss_shots.bullets[i];
  start_glide(bullet_glides[i], b.x, b.y, x, y, n);
}

void step_bullet_glide(int i) {
  Bullet &b = boss_shots.bullets[i];
  step_glide(bullet_glides[i], b.x, b.y);
}

// ---- the per-frame update ----

// Heading motion, drift and the drift's re-aim, then ageing; Frozen time skips all of it.
static void move_and_age(Bullet &b, double k) {
  if (time_flow.mode == FlowFrozen) return;
  b.x += cos(b.angle) * b.speed * k;
  b.y += sin(b.angle) * b.speed * k;
  if (b.drift_mode > 0) {
    b.x += cos(b.drift_angle - HALF_PI) * b.drift_side * k + cos(b.drift_angle) * b.drift_forward * k;
    b.y += sin(b.drift_angle - HALF_PI) * b.drift_side * k + sin(b.drift_angle) * b.drift_forward * k;
  }
  // The heading follows the drift just added, so the sprite points where the bullet goes.
  if (b.drift_mode == 1 && (b.drift_forward != 0 || b.drift_side != 0))
    b.angle = atan2(b.drift_forward, b.drift_side) + b.drift_angle - HALF_PI;
  b.age += time_flow.mode == FlowFast ? FAST_AGEING : 1;
}

static bool outside_removal_bounds(const Bullet &b) {
  return b.x < -REMOVAL_MARGIN || b.x > FIELD_WIDTH + REMOVAL_MARGIN || b.y < -REMOVAL_MARGIN ||
         b.y > FIELD_HEIGHT + REMOVAL_MARGIN;
}

void update_boss_bullets() {
  boss.time_left--;
  if (boss.time_left < 0) boss.hp = 0;

  double k = 1;
  if (time_flow.mode == FlowSlow) k = SLOW_FACTOR;
  if (time_flow.mode == FlowFast) k = FAST_FACTOR;

  for (Bullet &b : boss_shots.bullets) {
    if (b.active <= 0) continue;
    move_and_age(b, k);
    if (b.age > b.grace && outside_removal_bounds(b)) b.active = 0;
  }
  for (Bullet &e : boss_shots.emitters)
    if (e.active > 0) move_and_age(e, k);

  boss_shots.counter++;

  // After the motion: a gliding bullet's place is the glide's alone.
  for (int i = 0; i < BOSS_BULLET_COUNT; i++)
    if (bullet_glides[i].active == 1) step_bullet_glide(i);
}
