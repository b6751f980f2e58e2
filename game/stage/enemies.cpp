// Enemies: spawning from the script, movement, and the sixteen steering patterns.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/records.h"
#include "core/world.h"
#include "kit.h"
#include "stage/stage.h"

// ---- tables ----
const int ENEMY_COLOUR_MAX = 4;  // a spawned enemy's burst colour is drawn from 0..4
const int FACING_LEFT = 0, FACING_NEUTRAL = 1, FACING_RIGHT = 2;
const int CELLS_PER_FACING = 3, COUNTS_PER_CELL = 6;
const int ANIMATION_CYCLE = CELLS_PER_FACING * COUNTS_PER_CELL;
const double REMOVAL_LEFT = -20, REMOVAL_RIGHT = 404, REMOVAL_TOP = -20, REMOVAL_BOTTOM = 468;

// Shares of a step's heading part and velocity part by time flow, and the counts a step adds.
const double SLOW_HEADING = 0.2, SLOW_VELOCITY = 0.5;
const double FAST_HEADING = 2, FAST_VELOCITY = 1.5;
const int SLOW_COUNT = 1, FAST_COUNT = 2;

// Steering times (in counts) and rates.
const int DESCEND_STOP = 60, EXIT_STOP = 40, ZIGZAG_START = 40, ZIGZAG_TURN_EVERY = 60;
const double ZIGZAG_SPEED_BASE = 6, ZIGZAG_SPEED_ROLL = 2, ZIGZAG_DRAG = 0.95, ZIGZAG_RISE = 0.05;
const int FALL_RISE_DELAY = 60;
const double FALL_GAIN = 0.08, RISE_GAIN = 0.1;

const int STEER_PATTERN_COUNT = 16;

static void steer_descend_return(int i);
static void steer_descend_exit_left(int i);
static void steer_descend_exit_right(int i);
static void steer_dive_left(int i);
static void steer_dive_right(int i);
static void steer_drift_left(int i);
static void steer_drift_right(int i);
static void steer_retreat_left(int i);
static void steer_retreat_right(int i);
static void steer_retreat_up(int i);
static void steer_descend_zigzag(int i);
static void steer_zigzag(int i);
static void steer_head_right(int i);
static void steer_head_down(int i);
static void steer_fall_halt_rise(int i);
static void steer_none(int i);

static void (*const enemy_steer_table[STEER_PATTERN_COUNT])(int) = {
    steer_descend_return, steer_descend_exit_left, steer_descend_exit_right, steer_dive_left,
    steer_dive_right,     steer_drift_left,        steer_drift_right,        steer_retreat_left,
    steer_retreat_right,  steer_retreat_up,        steer_descend_zigzag,     steer_zigzag,
    steer_head_right,     steer_head_down,         steer_fall_halt_rise,     steer_none};

// ---- spawning ----

int find_free_enemy() {
  for (int i = 0; i < ENEMY_COUNT; i++)
    if (enemies[i].state == 0) return i;
  return -1;
}

// Every row due at this stage frame becomes an enemy in the lowest free slot; a row that finds
// none is lost. Nothing spawns while a boss is on the field.
void spawn_enemies() {
  if (boss.presence != BossAbsent) return;
  for (int r = 0; r < SPAWN_ROW_COUNT; r++) {
    const SpawnEntry &row = spawn_table[r];
    if (row.frame != stage_frame) continue;
    int i = find_free_enemy();
    if (i == -1) continue;
    Enemy &e = enemies[i];
    e.state = 1;
    e.counter = 0;
    e.pattern = (i8)row.pattern;
    e.facing = FACING_NEUTRAL;
    e.kind = row.kind;
    e.x = row.x;
    e.y = row.y;
    e.speed = row.speed;
    e.fire_frame = row.fire_frame;
    e.barrage_pattern = row.barrage_pattern;
    e.bullet_kind = row.bullet_kind;
    e.bullet_colour = row.bullet_colour;
    e.wait = row.wait;
    memcpy(e.drops, row.drops, sizeof e.drops);
    e.hp = row.hp;
    e.colour = (i8)DrawRandomUpTo(ENEMY_COLOUR_MAX);
    e.vx = e.vy = 0;
    e.angle = 0;
  }
}

// Binds the first free barrage to enemy i, zeroed whole; with none free the enemy never fires.
void start_barrage(int i) {
  for (Barrage &b : barrages) {
    if (b.state != BarrageFree) continue;
    memset(&b, 0, sizeof b);
    b.state = BarrageActive;
    b.pattern = (i8)enemies[i].barrage_pattern;
    b.owner = i;
    b.counter = 0;
    return;
  }
}

// ---- movement ----

// One step of every live enemy: steering, then the heading part and the velocity part of the
// motion scaled by the time flow, the count, the animation cell, removal off the field, and the
// barrage start at the fire frame (also for an enemy that has just left).
void move_enemies() {
  double heading_share = 1, velocity_share = 1;
  int count_step = 1;
  switch (time_flow.mode) {
    case FlowFrozen: return;
    case FlowSlow: heading_share = SLOW_HEADING, velocity_share = SLOW_VELOCITY, count_step = SLOW_COUNT; break;
    case FlowFast: heading_share = FAST_HEADING, velocity_share = FAST_VELOCITY, count_step = FAST_COUNT; break;
    default: break;
  }
  for (int i = 0; i < ENEMY_COUNT; i++) {
    Enemy &e = enemies[i];
    if (e.state != 1) continue;
    // A pattern outside the table leaves the enemy to its plain motion.
    if (e.pattern >= 0 && e.pattern < STEER_PATTERN_COUNT) enemy_steer_table[(int)e.pattern](i);
    e.x += cos(e.angle) * e.speed * heading_share;
    e.y += sin(e.angle) * e.speed * heading_share;
    e.x += e.vx * velocity_share;
    e.y += e.vy * velocity_share;
    e.counter += count_step;
    e.cell = (e.counter % ANIMATION_CYCLE) / COUNTS_PER_CELL + CELLS_PER_FACING * e.facing;
    if (e.x < REMOVAL_LEFT || e.x > REMOVAL_RIGHT || e.y < REMOVAL_TOP || e.y > REMOVAL_BOTTOM) e.state = 0;
    if (e.fire_frame == e.counter) start_barrage(i);
  }
}

void update_enemies() {
  spawn_enemies();
  move_enemies();
}

// ---- steering patterns ----
// t is the enemy's count before this step; W its wait, added in 64 bits so a large wait cannot
// overflow. When two tests hold on one t, the later assignment wins.

static int64_t count_of(int i) { return enemies[i].counter; }
static int64_t wait_of(int i) { return enemies[i].wait; }

static void steer_descend_return(int i) {
  Enemy &e = enemies[i];
  int64_t t = count_of(i);
  if (t == 0) e.vy = 3;
  if (t == DESCEND_STOP) e.vy = 0;
  if (t == wait_of(i) + DESCEND_STOP) e.vy = -3;
}

static void descend_then_exit(int i, double vx, int facing) {
  Enemy &e = enemies[i];
  int64_t t = count_of(i);
  if (t == 0) e.vy = 3;
  if (t == EXIT_STOP) e.vy = 0;
  if (t == wait_of(i) + EXIT_STOP) {
    e.vx = vx;
    e.vy = 2;
    e.facing = (i8)facing;
  }
}

static void steer_descend_exit_left(int i) { descend_then_exit(i, -1, FACING_LEFT); }
static void steer_descend_exit_right(int i) { descend_then_exit(i, +1, FACING_RIGHT); }

static void dive(int i, int facing) {
  if (count_of(i) != 0) return;
  enemies[i].vy = 5;
  enemies[i].facing = (i8)facing;
}

static void steer_dive_left(int i) { dive(i, FACING_LEFT); }
static void steer_dive_right(int i) { dive(i, FACING_RIGHT); }

static void drift(int i, double dvx, int facing) {
  if (count_of(i) != 0) return;
  enemies[i].vx += dvx;
  enemies[i].vy = 2;
  enemies[i].facing = (i8)facing;
}

static void steer_drift_left(int i) { drift(i, -1, FACING_LEFT); }
static void steer_drift_right(int i) { drift(i, +1, FACING_RIGHT); }

static void retreat(int i, double vx, int facing) {
  if (count_of(i) != wait_of(i)) return;
  enemies[i].vx = vx;
  enemies[i].vy = -0.3;
  enemies[i].facing = (i8)facing;
}

static void steer_retreat_left(int i) { retreat(i, -0.7, FACING_LEFT); }
static void steer_retreat_right(int i) { retreat(i, +0.7, FACING_RIGHT); }

static void steer_retreat_up(int i) {
  if (count_of(i) == wait_of(i)) enemies[i].vy = -1;
}

// A turn of the zigzags: a heading without a leftward part turns to within pi/4 of straight left
// and faces left, one heading leftward turns right. The speed is set (or drawn) before the angle.
static void zigzag_turn(int i, bool draw_speed) {
  Enemy &e = enemies[i];
  int s = cos(e.angle) >= 0 ? 1 : 0;
  e.speed = draw_speed ? ZIGZAG_SPEED_BASE + roll_signed(ZIGZAG_SPEED_ROLL) : 1;
  e.angle = roll_signed(GAME_PI / 4) + s * GAME_PI;
  e.facing = (i8)(FACING_RIGHT - 2 * s);
}

// From t = 40: a turn every 60 counts and drag every step. From t = W + 40 a growing climb,
// a test of its own, so a negative wait starts the climb before the zigzag does.
static void zigzag_from_start(int i, bool draw_speed) {
  Enemy &e = enemies[i];
  int64_t t = count_of(i);
  if (t >= ZIGZAG_START) {
    if (t % ZIGZAG_TURN_EVERY == 0) zigzag_turn(i, draw_speed);
    e.speed *= ZIGZAG_DRAG;
  }
  if (t >= wait_of(i) + ZIGZAG_START) e.vy -= ZIGZAG_RISE;
}

static void steer_descend_zigzag(int i) {
  Enemy &e = enemies[i];
  int64_t t = count_of(i);
  if (t == 0) e.vy = 4;
  if (t == ZIGZAG_START) e.vy = 0;
  zigzag_from_start(i, true);
}

static void steer_zigzag(int i) { zigzag_from_start(i, false); }

static void steer_head_right(int i) {
  if (count_of(i) == 0) enemies[i].angle = 0;
}

static void steer_head_down(int i) {
  if (count_of(i) == 0) enemies[i].angle = GAME_PI / 2;
}

static void steer_fall_halt_rise(int i) {
  Enemy &e = enemies[i];
  int64_t t = count_of(i), w = wait_of(i);
  if (t < w)
    e.vy += FALL_GAIN;
  else if (t == w)
    e.vy = 0;
  else if (t > w + FALL_RISE_DELAY)
    e.vy -= RISE_GAIN;
}

static void steer_none(int) {}
