// Spell attacks of stages 2 to 5: zig-zag runners, counter-spinning rings, wall walkers, freeze and scatter.
#include <cmath>

#include "boss/boss.h"
#include "boss/spell_bullets.h"
#include "core/world.h"

// ---- tables ----

const double FIELD_CENTRE_X = 192;

// Stage 2: runners bounce between the side walls and lay trails; a fan sprays up every 5 frames.
const int HOP_PERIOD = 60, HOP_FRAMES = 50;
const double HOP_X = 192, HOP_X_RANGE = 142, HOP_Y = 110, HOP_Y_RANGE = 30;
const int RUNNER_PHASE = 55, AIMED_PHASE = 50, FAN_PERIOD = 5;
const int RUNNER_KIND = 7, RUNNER_GRACE = 300;
const double RUNNER_SPEED = 7, FAN_SPEED = 15, AIMED_SPEED = 1;
const int FAN_COUNT = 19;
const double WALL_LEFT = 2, WALL_RIGHT = 382;
const int TRAIL_LIFE = 40;  // a trail is freed once its age passes this
enum { RUNNER_SHOT = 0, RUNNER = 1, TRAIL = 2 };

// Stage 3: two rings of 60 from one random base, slowing and turning opposite ways for a while.
const int RING_PERIOD = 90, RING_SIZE = 60, RING_KIND = 8, RING_COLOUR = 4;
const double RING_SPEED = 2;
const int TURN_FROM_AGE = 31, TURN_TO_AGE = 119;
const double RING_SLOWING = 1.0 / 75;

// Stage 4: pairs of walkers glide to the sides, down to the bottom corners, back in, and may fire.
const int WALKER_PERIOD = 10, WALKER_KIND = 11, WALKER_GRACE = 300, WALKER_GLIDE_FRAMES = 60;
const double WALKER_REACH = 172, WALKER_FLOOR_Y = 428, WALKER_STEP_BACK = 50;
const int WALKER_CREEP_FRAMES = 20;  // the first turning point moves 1 px inward this often
const int WALKER_DOWN_AGE = 60, WALKER_BACK_AGE = 120, WALKER_END_AGE = 180;
const int SLOW_FAN_PERIOD = 60, FAST_FAN_PERIOD = 40, FAST_FAN_AFTER = 1800;
const int WALKER_FAN_KIND = 3;
const double WALKER_FAN_SPEED = 3, WALKER_FAN_DRAG = 0.98, WALKER_FAN_PUSH = 0.5;
const int WALKER_FAN_PUSH_AFTER = 60;

// Stage 5: a 400-frame cycle of aimed fans, a freeze that lays arcs and a scatter, then slow time.
const int CYCLE = 400, FAN_END = 150, FREEZE_AT = 150, FREEZE_FRAMES = 150, SLOW_AT = 300, SLOW_FRAMES = 100;
const int SCATTER_KIND = 3, SCATTER_FAN_PERIOD = 10;
const double SCATTER_FAN_SPEED = 3;
const int FROZEN_COLOUR = 1, ARC_COLOUR = 2, KEEPS_COLOUR = 3;  // colour 3 keeps its colour at a freeze
const double LAID_SPEED = 0.5, LAID_SPEED_GAIN = 0.01;
const int ARC_COUNT = 6, ARC_PERIOD = 10;
const double ARC_CENTRE_X = 192, ARC_CENTRE_Y = 0;
const double SCATTER_X = 192, SCATTER_X_RANGE = 182, SCATTER_Y = 224, SCATTER_Y_RANGE = 214;
const double SCATTER_CLEARANCE_SQ = 900;  // no scattered bullet starts within 30 px of the player
enum { AIMED_FAN = 0, LAID = 1 };

// ---- stage 2 ----

static void lay_runner_trails() {
  for (int i = 0; i < BOSS_BULLET_COUNT; i++) {
    Bullet &b = boss_shots.bullets[i];
    if (b.active == 0) continue;
    if (b.state == RUNNER) {
      if (b.x <= WALL_LEFT) b.angle = GAME_PI / 10;
      if (b.x >= WALL_RIGHT) b.angle = 9 * GAME_PI / 10;
      spawn_boss_bullet(RUNNER_KIND, b.colour, b.x, b.y, b.angle, 0, TRAIL);
    } else if (b.state == TRAIL && b.age > TRAIL_LIFE) {
      b.active = 0;
    }
  }
}

void run_spell_ex_ilim_erion() {
  const int c = boss_shots.counter;
  if (c % HOP_PERIOD == 0) {
    double dy = roll_signed(HOP_Y_RANGE);
    double dx = roll_signed(HOP_X_RANGE);
    start_boss_glide(HOP_X + dx, HOP_Y + dy, HOP_FRAMES);
  }
  if (c % HOP_PERIOD == RUNNER_PHASE) {
    for (int i = -1; i <= 1; i += 2) {
      double angle = i < 0 ? 19 * GAME_PI / 20 : GAME_PI / 20;
      int k = spawn_boss_bullet(RUNNER_KIND, i + 3, boss.x, boss.y, angle, RUNNER_SPEED, RUNNER);
      if (k < 0) continue;
      boss_shots.bullets[k].grace = RUNNER_GRACE;
      sound_requests[SOUND_BOSS_SHOT] = 1;
    }
  }
  if (c % FAN_PERIOD == 0)
    for (int i = 0; i < FAN_COUNT; i++)
      spawn_boss_bullet(RUNNER_KIND, 0, boss.x, boss.y, -i * GAME_PI / 18, FAN_SPEED, RUNNER_SHOT);
  if (c % HOP_PERIOD == AIMED_PHASE)
    for (int i = -1; i <= 1; i++)
      spawn_boss_bullet(RUNNER_KIND, 1, boss.x, boss.y, get_boss_to_player_angle() + i * GAME_PI / 6, AIMED_SPEED,
                        RUNNER_SHOT);
  lay_runner_trails();
}

// ---- stage 3 ----

void run_spell_counter_spin_rings() {
  const int c = boss_shots.counter;
  if (c % RING_PERIOD == 0) {
    double base = roll_signed(GAME_PI);
    for (int ring = 0; ring < 2; ring++)
      for (int n = 0; n < RING_SIZE; n++)
        spawn_boss_bullet(RING_KIND, RING_COLOUR, boss.x, boss.y, base + n * GAME_PI / 30, RING_SPEED, ring);
    sound_requests[SOUND_BOSS_SHOT] = 1;
  }
  for (Bullet &b : boss_shots.bullets) {
    if (b.active <= 0 || b.age < TURN_FROM_AGE || b.age > TURN_TO_AGE) continue;
    b.speed -= RING_SLOWING;
    b.angle += b.state == 0 ? GAME_PI / 180 : -GAME_PI / 180;
  }
}

// ---- stage 4 ----

static void release_walker_pair(int c) {
  for (int side = -1; side <= 1; side += 2) {
    int k = spawn_boss_bullet(WALKER_KIND, side + 3, boss.x, boss.y, side * GAME_PI / 2, 0, side);
    if (k < 0) continue;
    boss_shots.bullets[k].grace = WALKER_GRACE;
    boss_shots.bullets[k].drift_angle = c;  // the birth counter, read back at the walker's end
    double turn_x = FIELD_CENTRE_X + side * (WALKER_REACH - c / WALKER_CREEP_FRAMES);
    start_bullet_glide(k, turn_x, boss.y, WALKER_GLIDE_FRAMES);
  }
  sound_requests[SOUND_WALKERS] = 1;
}

// At its last age a walker fires a fan of five at the player if its pair was born on a multiple
// of the fan period, and is removed with its glide.
static void end_walker(int i, int fan_period) {
  Bullet &w = boss_shots.bullets[i];
  if ((int)w.drift_angle % fan_period == 0) {
    for (int j = -2; j <= 2; j++) {
      double angle = get_boss_bullet_to_player_angle(i) + j * GAME_PI / 9;
      int k = spawn_boss_bullet(WALKER_FAN_KIND, j + 2, w.x, w.y, angle, WALKER_FAN_SPEED, 0);
      if (k >= 0) boss_shots.bullets[k].grace = 0;
    }
    sound_requests[SOUND_BOSS_SHOT] = 1;
  }
  w.active = 0;
  bullet_glides[i].active = 0;
}

void run_spell_wall_walkers() {
  const int c = boss_shots.counter;
  if (c % WALKER_PERIOD == 0) release_walker_pair(c);
  const int fan_period = boss.hp < boss.hp_max / 2 || c > FAST_FAN_AFTER ? FAST_FAN_PERIOD : SLOW_FAN_PERIOD;
  for (int i = 0; i < BOSS_BULLET_COUNT; i++) {
    Bullet &b = boss_shots.bullets[i];
    if (b.active != 1) continue;
    const int side = b.state;
    if (side == 1 || side == -1) {
      if (b.age == WALKER_DOWN_AGE)
        start_bullet_glide(i, FIELD_CENTRE_X + WALKER_REACH * side, WALKER_FLOOR_Y, WALKER_GLIDE_FRAMES);
      if (b.age == WALKER_BACK_AGE) start_bullet_glide(i, b.x - WALKER_STEP_BACK * side, b.y, WALKER_GLIDE_FRAMES);
      if (b.age == WALKER_END_AGE) end_walker(i, fan_period);
    } else if (side == 0) {
      b.speed *= WALKER_FAN_DRAG;
      if (b.age > WALKER_FAN_PUSH_AFTER) b.speed += WALKER_FAN_PUSH;
    }
  }
}

// ---- stage 5 ----

// A bullet laid anywhere in the field but near the player; its slot is taken before the draws.
static void lay_scattered_bullet() {
  int k = find_free_boss_bullet();
  if (k < 0) return;
  double x, y;
  do {
    x = SCATTER_X + roll_signed(SCATTER_X_RANGE);
    y = SCATTER_Y + roll_signed(SCATTER_Y_RANGE);
  } while ((x - player.x) * (x - player.x) + (y - player.y) * (y - player.y) < SCATTER_CLEARANCE_SQ);
  place_boss_bullet(k, SCATTER_KIND, KEEPS_COLOUR, x, y, roll_signed(GAME_PI), LAID_SPEED, LAID);
}

// An arc of six around the middle of the field's top edge, aimed like the boss's shots; its
// radius grows from -80 (behind the centre, above the field) to 50 through the freeze.
static void lay_arc(int b) {
  const double r = 10 * (b / ARC_PERIOD - 24);
  const double aim = get_boss_to_player_angle();
  for (int i = 0; i < ARC_COUNT; i++) {
    double h = aim - GAME_PI / 12 + i * GAME_PI / 30;
    spawn_boss_bullet(SCATTER_KIND, ARC_COLOUR, ARC_CENTRE_X + r * cos(h), ARC_CENTRE_Y + r * sin(h), h, LAID_SPEED,
                      LAID);
  }
  sound_requests[SOUND_BOSS_SHOT] = 1;
}

static void set_time_flow(TimeFlowMode mode, int duration) {
  time_flow.mode = mode;
  time_flow.count = 0;
  time_flow.duration = duration;
}

void run_spell_freeze_scatter() {
  const int b = boss_shots.counter % CYCLE;
  if (b < FAN_END && b % SCATTER_FAN_PERIOD == 0) {
    for (int i = -4; i <= 4; i++)
      spawn_boss_bullet(SCATTER_KIND, 0, boss.x, boss.y, get_boss_to_player_angle() + i * GAME_PI / 14,
                        SCATTER_FAN_SPEED, AIMED_FAN);
    sound_requests[SOUND_BOSS_SHOT] = 1;
  }
  if (b == FREEZE_AT) {
    set_time_flow(FlowFrozen, FREEZE_FRAMES);
    for (Bullet &s : boss_shots.bullets)
      if (s.active > 0 && s.colour != KEEPS_COLOUR) s.colour = FROZEN_COLOUR;
  }
  if (b > FREEZE_AT && b < SLOW_AT) {
    if (b % ARC_PERIOD == 0) lay_arc(b);
    if (b % 2 == 0) lay_scattered_bullet();
  }
  if (b == SLOW_AT) set_time_flow(FlowSlow, SLOW_FRAMES);
  if (time_flow.mode == FlowNormal)
    for (Bullet &s : boss_shots.bullets)
      if (s.active > 0 && s.state == LAID) s.speed += LAID_SPEED_GAIN;
}
