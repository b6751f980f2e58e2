// Enemy barrages: the ten firing patterns, the bullets' flight and the barrage pool's life.
#include <cmath>

#include "core/records.h"
#include "core/world.h"
#include "stage/stage.h"

// ---- tables ----
const int BARRAGE_PATTERN_COUNT = 18;
const int FIRE_SOUND_SLOT = 0;
const double REMOVAL_LEFT = -50, REMOVAL_RIGHT = 434, REMOVAL_TOP = -50, REMOVAL_BOTTOM = 498;
const double SLOW_STEP = 0.5, FAST_STEP = 1.5;
const int FAST_AGE = 2;

// Firing schedules and shapes, by pattern.
const double STREAM_SPEED = 3;
const int STREAM_END = 500, STREAM_EVERY = 15;
const int ACCEL_END = 100, ACCEL_EVERY = 7;
const double ACCEL_BASE = 1, ACCEL_GAIN = 0.05;
const int RING_END = 1000, RING_EVERY = 10, RING_BULLETS = 20;
const double RING_SPEED = 4;
const int SPREAD_END = 150, SPREAD_EVERY = 2;
const double SPREAD_SPEED = 3, SLOWING_SPEED = 4, SPREAD_SPEED_ROLL = 1.5;
const double SLOWING_FLOOR = 1.5, SLOWING_LOSS = 0.04;
const int ORBIT_LAST = 450, ORBIT_EVERY = 10, ORBIT_FIRST_RUN = 150, ORBIT_SECOND_RUN = 310;
const int ORBIT_GAP_FIRST = 7, ORBIT_GAP_BULLETS = 16, ORBIT_THIRD_BASE = 300;
const double ORBIT_RADIUS = 100, ORBIT_SPEED = 1.2;
const int ORBIT_KIND = 7, ORBIT_COLOUR_1 = 2, ORBIT_COLOUR_2 = 4;
const int CURL_EVERY = 90, CURL_END = 1200, CURL_BULLETS = 60;
const int DENSE_FIRST_END = 800, DENSE_END = 1500, DENSE_LATER_EVERY = 60, DENSE_BULLETS = 70;
const double CURL_SPEED = 2;
const int CURL_KIND = 8, CURL_COLOUR = 4;
const int CURL_STEER_AFTER = 30, CURL_STEER_BEFORE = 120;
const double CURL_DRAG = 1.2 / 90;

static void fire_single_aimed(int b);
static void fire_aimed_stream(int b);
static void fire_fixed_stream(int b);
static void fire_accelerating_stream(int b);
static void fire_aimed_ring(int b);
static void fire_random_spread(int b);
static void fire_slowing_spread(int b);
static void fire_orbit_rings(int b);
static void fire_curving_rings(int b);
static void fire_dense_curving_rings(int b);
static void fire_none(int b);

static void (*const barrage_patterns[BARRAGE_PATTERN_COUNT])(int) = {
    fire_single_aimed, fire_aimed_stream,  fire_fixed_stream, fire_accelerating_stream,
    fire_aimed_ring,   fire_random_spread, fire_slowing_spread, fire_orbit_rings,
    fire_curving_rings, fire_dense_curving_rings, fire_none, fire_none, fire_none, fire_none,
    fire_none, fire_none, fire_none, fire_none};

// ---- the pass ----

// Each barrage in use: its pattern, then the flight of its bullets, then its count. A pattern
// outside the table holds its entry untouched until the pool is cleared.
void run_barrages() {
  for (int b = 0; b < BARRAGE_COUNT; b++) {
    Barrage &barrage = barrages[b];
    if (barrage.state == BarrageFree) continue;
    if (barrage.pattern < 0 || barrage.pattern >= BARRAGE_PATTERN_COUNT) continue;
    barrage_patterns[(int)barrage.pattern](b);
    move_barrage_bullets(b);
    barrage.counter += 1;
  }
}

static bool outside_removal_box(const Bullet &bullet) {
  return bullet.x < REMOVAL_LEFT || bullet.x > REMOVAL_RIGHT || bullet.y < REMOVAL_TOP || bullet.y > REMOVAL_BOTTOM;
}

// The owner gone orphans the barrage; bullets step by the time flow and leave past the removal
// box; an empty barrage without its owner is freed.
void move_barrage_bullets(int b) {
  Barrage &barrage = barrages[b];
  bool owner_gone = enemies[barrage.owner].state != 1;
  if (owner_gone) barrage.state = BarrageOrphaned;
  double share = 1;
  int age_step = 1;
  switch (time_flow.mode) {
    case FlowFrozen: share = 0, age_step = 0; break;
    case FlowSlow: share = SLOW_STEP; break;
    case FlowFast: share = FAST_STEP, age_step = FAST_AGE; break;
    default: break;
  }
  bool any_live = false;
  for (Bullet &bullet : barrage.bullets) {
    if (bullet.active != 1) continue;
    if (age_step != 0) {
      bullet.x += cos(bullet.angle) * bullet.speed * share;
      bullet.y += sin(bullet.angle) * bullet.speed * share;
      bullet.age += age_step;
    }
    if (outside_removal_box(bullet) && bullet.grace < bullet.age) bullet.active = 0;
    any_live = any_live || bullet.active == 1;
  }
  if (!any_live && owner_gone) barrage.state = BarrageFree;
}

int find_free_barrage_bullet(int b) {
  for (int i = 0; i < BARRAGE_BULLET_COUNT; i++)
    if (barrages[b].bullets[i].active == 0) return i;
  return -1;
}

// From the owner to the player; 0 when the owner stands exactly on the player.
double get_owner_to_player_angle(int b) {
  const Enemy &owner = enemies[barrages[b].owner];
  double dy = player.y - owner.y, dx = player.x - owner.x;
  if (dx == 0 && dy == 0) return 0;
  return atan2(dy, dx);
}

// ---- creating bullets ----

// The slot for one more bullet of barrage b: -1 when the barrage is orphaned or full, so the
// bullet is dropped.
static int take_bullet_slot(int b) {
  if (barrages[b].state == BarrageOrphaned) return -1;
  return find_free_barrage_bullet(b);
}

static void place_bullet(int b, int slot, double x, double y, double angle, double speed, int kind, int colour) {
  Bullet &bullet = barrages[b].bullets[slot];
  bullet.image_kind = (i8)kind;
  bullet.colour = (i8)colour;
  bullet.angle = angle;
  bullet.x = x;
  bullet.y = y;
  bullet.age = 0;
  bullet.speed = speed;
  bullet.active = 1;
  sound_requests[FIRE_SOUND_SLOT] = 1;
}

// One bullet of barrage b at (x, y); an orphaned barrage or a full one makes none. Returns the
// slot, or -1.
static int create_bullet_at(int b, double x, double y, double angle, double speed, int kind, int colour) {
  int slot = take_bullet_slot(b);
  if (slot != -1) place_bullet(b, slot, x, y, angle, speed, kind, colour);
  return slot;
}

// Fills the slot with a bullet at the owner in the owner's bullet kind and colour.
static void place_at_owner(int b, int slot, double angle, double speed) {
  const Enemy &owner = enemies[barrages[b].owner];
  place_bullet(b, slot, owner.x, owner.y, angle, speed, owner.bullet_kind, owner.bullet_colour);
}

// One bullet at the owner in the owner's bullet kind and colour.
static void create_bullet(int b, double angle, double speed) {
  int slot = take_bullet_slot(b);
  if (slot != -1) place_at_owner(b, slot, angle, speed);
}

// ---- the patterns (c is the barrage's count) ----

static int count_of(int b) { return barrages[b].counter; }

// A firing frame: every `every` counts from count 0 until `end`.
static bool fires_on(int c, int end, int every) { return c >= 0 && c < end && c % every == 0; }

static void fire_single_aimed(int b) {
  if (count_of(b) == 0) create_bullet(b, get_owner_to_player_angle(b), STREAM_SPEED);
}

static void fire_aimed_stream(int b) {
  if (fires_on(count_of(b), STREAM_END, STREAM_EVERY)) create_bullet(b, get_owner_to_player_angle(b), STREAM_SPEED);
}

// Aims once, at its first call, and keeps that direction for the whole stream.
static void fire_fixed_stream(int b) {
  int c = count_of(b);
  if (!fires_on(c, STREAM_END, STREAM_EVERY)) return;
  if (c == 0) barrages[b].stored_angle = get_owner_to_player_angle(b);
  create_bullet(b, barrages[b].stored_angle, STREAM_SPEED);
}

static void fire_accelerating_stream(int b) {
  int c = count_of(b);
  if (fires_on(c, ACCEL_END, ACCEL_EVERY))
    create_bullet(b, get_owner_to_player_angle(b), ACCEL_BASE + ACCEL_GAIN * c);
}

static void fire_aimed_ring(int b) {
  int c = count_of(b);
  if (!fires_on(c, RING_END, RING_EVERY)) return;
  double aim = get_owner_to_player_angle(b);
  for (int i = 0; i < RING_BULLETS; i++) create_bullet(b, aim + i * (GAME_PI / 10), RING_SPEED);
}

// One bullet within pi/4 of the aim; the heading offset is drawn before the speed offset, and
// only for a bullet that is made: a dropped one draws nothing.
static bool spread(int b, double base_speed) {
  int c = count_of(b);
  if (!fires_on(c, SPREAD_END, SPREAD_EVERY)) return false;
  int slot = take_bullet_slot(b);
  if (slot == -1) return true;
  double angle = get_owner_to_player_angle(b) + roll_signed(GAME_PI / 4);
  double speed = base_speed + roll_signed(SPREAD_SPEED_ROLL);
  place_at_owner(b, slot, angle, speed);
  return true;
}

static void fire_random_spread(int b) { spread(b, SPREAD_SPEED); }

// On each firing frame every bullet of the barrage faster than 1.5 loses 0.04.
static void fire_slowing_spread(int b) {
  if (!spread(b, SLOWING_SPEED)) return;
  for (Bullet &bullet : barrages[b].bullets)
    if (bullet.active == 1 && bullet.speed > SLOWING_FLOOR) bullet.speed -= SLOWING_LOSS;
}

// Two spawn points circle the owner at 100 px in opposite senses, each casting a ring: the first
// run whole, the second with the four directions around straight down left out, the third whole.
static void fire_orbit_rings(int b) {
  int c = count_of(b);
  if (c < 0 || c > ORBIT_LAST || c % ORBIT_EVERY != 0) return;
  double d;
  int first, bullets;
  if (c <= ORBIT_FIRST_RUN) {
    d = c * (GAME_PI / 150), first = 0, bullets = RING_BULLETS;
  } else if (c <= ORBIT_SECOND_RUN) {
    d = (c - ORBIT_FIRST_RUN) * (GAME_PI / 150), first = ORBIT_GAP_FIRST, bullets = ORBIT_GAP_BULLETS;
  } else {
    d = (c - ORBIT_THIRD_BASE) * (GAME_PI / 150), first = 0, bullets = RING_BULLETS;
  }
  const Enemy &owner = enemies[barrages[b].owner];
  const double sides[2] = {GAME_PI / 2 + d, GAME_PI / 2 - d};
  const int colours_by_side[2] = {ORBIT_COLOUR_1, ORBIT_COLOUR_2};
  for (int side = 0; side < 2; side++) {
    double x = owner.x + ORBIT_RADIUS * cos(sides[side]);
    double y = owner.y + ORBIT_RADIUS * sin(sides[side]);
    for (int i = 0; i < bullets; i++)
      create_bullet_at(b, x, y, (i + first) * (GAME_PI / 10), ORBIT_SPEED, ORBIT_KIND, colours_by_side[side]);
  }
}

// A volley of curving rings: one random base angle, then two coincident rings with opposite
// turn senses. Every call then curls and slows the bullets aged 31..119.
static void fire_curling_volley(int b, bool due, int bullets, double step) {
  if (due) {
    double base = roll_signed(GAME_PI);
    const Enemy &owner = enemies[barrages[b].owner];
    for (int sense = 0; sense < 2; sense++)
      for (int k = 0; k < bullets; k++) {
        int slot = create_bullet_at(b, owner.x, owner.y, base + k * step, CURL_SPEED, CURL_KIND, CURL_COLOUR);
        if (slot != -1) barrages[b].bullets[slot].state = (i8)sense;
      }
  }
  for (Bullet &bullet : barrages[b].bullets) {
    if (bullet.active != 1 || bullet.age <= CURL_STEER_AFTER || bullet.age >= CURL_STEER_BEFORE) continue;
    bullet.speed -= CURL_DRAG;
    bullet.angle += bullet.state == 0 ? GAME_PI / 180 : -(GAME_PI / 180);
  }
}

static void fire_curving_rings(int b) {
  int c = count_of(b);
  fire_curling_volley(b, fires_on(c, CURL_END, CURL_EVERY), CURL_BULLETS, GAME_PI / 30);
}

static void fire_dense_curving_rings(int b) {
  int c = count_of(b);
  bool due = fires_on(c, DENSE_FIRST_END, CURL_EVERY) ||
             (c >= DENSE_FIRST_END && c < DENSE_END && c % DENSE_LATER_EVERY == 0);
  fire_curling_volley(b, due, DENSE_BULLETS, GAME_PI / 35);
}

static void fire_none(int) {}
