// Spell attacks of the second boss: spreading rings, three slash rains, star sheets and a storm.
#include <cmath>

#include "boss/boss.h"
#include "core/records.h"
#include "core/world.h"
#include "kit.h"

// ---- tables ----

const double HALF_PI = GAME_PI / 2;
const int SPELL_SOUND_SLOT = 0;  // every sound of these spells

// Spread contract: a ring of 16 from rest every 60 frames; each ring bullet throws one aimed
// bullet at age 90. Children start past that age, so they never throw.
const int RING_PERIOD = 60, RING_BULLETS = 16;
const double RING_STEP = GAME_PI / 8;
const double CONTRACT_ACCEL = 0.02;
const int THROW_AGE = 90, CHILD_START_AGE = 91;
const int RING_IMAGE = 0, RING_COLOURS = 4, CHILD_IMAGE = 1, CHILD_COLOURS = 5;

// Slash rain: a row of falling columns every 45 frames; each column slows, turns up and leaves a
// drifting child where it turned; a short Slow window comes every T frames.
struct SlashRain {
  int columns;           // N
  double spacing;        // S, px between columns
  double jitter;         // J, px either way
  double speed;          // V, the columns' starting speed
  double child_side;     // Q, the child's side speed either way
  double child_accel;    // A, the child's forward speed gained a frame
  int slow_period;       // T
  int slow_frames;       // D
};
static const SlashRain slash_rain_1 = {8, 48, 30, 5.5, 0.5, 0.02, 90, 20};
static const SlashRain slash_rain_2 = {12, 32, 12, 5.5, 0.5, 0.005, 90, 20};
static const SlashRain slash_rain_3 = {15, 24, 15, 6, 0.8, 0.005, 50, 15};
const int VOLLEY_PERIOD = 45, VOLLEY_COLOURS = 7, COLOUR_CYCLE = 8;
const int SLOW_START = 30;
const double COLUMN_SPEED_STEP = 0.05;
const int COLUMN_IMAGE = 10, COLUMN_GRACE = 120, CHILD_COLOUR_SHIFT = 2;
const int RAIN_CHILD_IMAGE = 4;
enum SlashRainState { ColumnFalling = 0, RainChild = 1, ColumnRising = 2 };

// Shooting star slash: two sheets of 15 slide in from beyond the side edges every 70 frames.
const int SHEET_PERIOD = 70, SHEET_ROWS = 15;
const double SHEET_LEFT_X = -20, SHEET_RIGHT_X = 404;
const double SHEET_ROW_STEP = 50, SHEET_TOP_Y = -120, SHEET_Y_JITTER = 5;
const double SHEET_FORWARD = 0.4, SHEET_FORWARD_JITTER = 0.07;
const int STAR_IMAGE = 17, STAR_GRACE = 100;

// Storm raining: rings enter from far out, curl in, rest around the boss, and leave one by one.
const int STORM_SHORT_WINDOW = 150, STORM_SHORT_CYCLE = 480;
const int STORM_LONG_WINDOW = 250, STORM_LONG_CYCLE = 750;
const int STORM_LONG_FROM = 1440;  // the counter from which the long cycle runs (after it)
const int STORM_RING_PERIOD = 10, STORM_RING_BULLETS = 10;
const double STORM_RING_STEP = GAME_PI / 5, STORM_RING_TURN = GAME_PI / 18;
const double STORM_START_DISTANCE = 400, STORM_DISTANCE_STEP = 5;
const double STORM_AIM_OFFSET = 7 * GAME_PI / 8;
const double STORM_SPEED = 3;
const int STORM_IMAGE = 1, STORM_COLOURS = 5, STORM_GRACE = 600;
const int RELEASE_FROM = 143, RELEASE_BASE = 170, RELEASE_PERIOD = 5;
const double RELEASE_SPEED = 0.3;
const int REST_AGE = 133;
const double CURL_TURN = GAME_PI / 532, LEAVE_TURN = GAME_PI / 3000, LEAVE_ACCEL = 0.01;

// ---- shared ----

static void request_spell_sound() { sound_requests[SPELL_SOUND_SLOT] = 1; }

// A new boss bullet at the lowest free slot, or null when all are live.
static Bullet *take_boss_bullet() {
  const int i = find_free_boss_bullet();
  if (i == -1) return nullptr;
  Bullet &b = boss_shots.bullets[i];
  b.active = 1;
  b.age = 0;
  return &b;
}

// ---- slot 0 ----

void run_spell_spread_contract() {
  const int c = boss_shots.counter;
  if (c % RING_PERIOD == 0) {
    for (int i = 0; i < RING_BULLETS; i++) {
      Bullet *b = take_boss_bullet();
      if (!b) continue;
      b->x = boss.x;
      b->y = boss.y;
      b->angle = i * RING_STEP;
      b->speed = 0;
      b->image_kind = RING_IMAGE;
      b->colour = DrawRandomUpTo(RING_COLOURS);
    }
    request_spell_sound();
  }
  for (int i = 0; i < BOSS_BULLET_COUNT; i++) {
    Bullet &parent = boss_shots.bullets[i];
    if (parent.active <= 0) continue;
    parent.speed += CONTRACT_ACCEL;
    if (parent.age != THROW_AGE) continue;
    Bullet *child = take_boss_bullet();
    if (child) {
      child->x = parent.x;
      child->y = parent.y;
      child->angle = get_boss_bullet_to_player_angle(i);
      child->speed = 0;
      child->image_kind = CHILD_IMAGE;
      child->colour = DrawRandomUpTo(CHILD_COLOURS);
      child->age = CHILD_START_AGE;
    }
    request_spell_sound();  // also when the child was dropped
  }
}

// ---- slots 1 to 3 ----

static void run_slash_rain(const SlashRain &s) {
  const int c = boss_shots.counter;
  if (c % VOLLEY_PERIOD == 0) {
    const int r = DrawRandomUpTo(VOLLEY_COLOURS);
    for (int i = 0; i < s.columns; i++) {
      Bullet *b = take_boss_bullet();
      if (!b) continue;
      b->x = s.spacing * i + s.spacing / 2 + roll_signed(s.jitter);
      b->y = 0;
      b->angle = HALF_PI;
      b->speed = s.speed;
      b->image_kind = COLUMN_IMAGE;
      b->colour = (r + i) % COLOUR_CYCLE;
      b->state = ColumnFalling;
      b->drift_mode = 0;
      b->grace = COLUMN_GRACE;
    }
    request_spell_sound();
  }
  if (c % s.slow_period == SLOW_START) {
    time_flow.mode = FlowSlow;
    time_flow.count = 0;
    time_flow.duration = s.slow_frames;
  }
  for (int i = 0; i < BOSS_BULLET_COUNT; i++) {
    Bullet &b = boss_shots.bullets[i];
    if (b.active <= 0) continue;
    if (b.state == ColumnFalling) {
      b.speed -= COLUMN_SPEED_STEP;
      if (b.speed > 0) continue;
      b.state = ColumnRising;
      b.angle = -HALF_PI;
      Bullet *child = take_boss_bullet();  // no sound: the turn is silent
      if (!child) continue;
      child->x = b.x;
      child->y = b.y;
      child->speed = 0;
      child->image_kind = RAIN_CHILD_IMAGE;
      child->colour = (b.colour + CHILD_COLOUR_SHIFT) % COLOUR_CYCLE;
      child->state = RainChild;
      child->drift_angle = HALF_PI;
      child->drift_mode = 1;
      child->drift_side = roll_signed(s.child_side);
      child->drift_forward = 0;
      child->grace = 0;
    } else if (b.state == RainChild) {
      b.drift_forward += s.child_accel;
    } else {
      b.speed += COLUMN_SPEED_STEP;
    }
  }
}

void run_spell_slash_rain_1() { run_slash_rain(slash_rain_1); }
void run_spell_slash_rain_2() { run_slash_rain(slash_rain_2); }
void run_spell_slash_rain_3() { run_slash_rain(slash_rain_3); }

// ---- slot 4 ----

void run_spell_shooting_star_slash() {
  const int c = boss_shots.counter;
  if (c % SHEET_PERIOD != 0) return;
  const int volley = c / SHEET_PERIOD;
  const struct {
    double x, side;
  } sheets[2] = {{SHEET_LEFT_X, 1}, {SHEET_RIGHT_X, -1}};
  for (const auto &sheet : sheets) {
    for (int j = 0; j < SHEET_ROWS; j++) {
      Bullet *b = take_boss_bullet();
      if (!b) continue;
      b->x = sheet.x;
      b->y = SHEET_ROW_STEP * j + SHEET_TOP_Y + roll_signed(SHEET_Y_JITTER);
      b->speed = 0;
      b->drift_angle = HALF_PI;
      b->drift_mode = 1;
      b->drift_side = sheet.side;
      b->drift_forward = SHEET_FORWARD + roll_signed(SHEET_FORWARD_JITTER);
      b->image_kind = STAR_IMAGE;
      b->colour = volley % COLOUR_CYCLE;
      b->grace = STAR_GRACE;
    }
  }
  request_spell_sound();
}

// ---- slot 5 ----

void run_spell_storm_raining() {
  const int c = boss_shots.counter;
  const int window = c <= STORM_LONG_FROM ? STORM_SHORT_WINDOW : STORM_LONG_WINDOW;
  const int e = window == STORM_SHORT_WINDOW ? c % STORM_SHORT_CYCLE : (c - STORM_LONG_FROM) % STORM_LONG_CYCLE;

  if (e < window && e % STORM_RING_PERIOD == 0) {
    const int ring = e / STORM_RING_PERIOD;
    const double distance = STORM_START_DISTANCE + STORM_DISTANCE_STEP * ring;
    for (int i = 0; i < STORM_RING_BULLETS; i++) {
      const double g = i * STORM_RING_STEP + ring * STORM_RING_TURN;
      Bullet *b = take_boss_bullet();
      if (!b) continue;
      b->x = boss.x + distance * cos(g);
      b->y = boss.y + distance * sin(g);
      b->angle = g - STORM_AIM_OFFSET;
      b->speed = STORM_SPEED;
      b->image_kind = STORM_IMAGE;
      b->colour = (ring + i / 2) % STORM_COLOURS + 1;
      b->grace = STORM_GRACE;
      b->state = ring;
      request_spell_sound();
    }
  }

  // The outermost ring leaves first; release calls outside the rings target numbers none carries.
  if (e >= window + RELEASE_FROM && e % RELEASE_PERIOD == 0) {
    const int target = window / STORM_RING_PERIOD - (e - (window + RELEASE_BASE)) / RELEASE_PERIOD;
    for (int i = 0; i < BOSS_BULLET_COUNT; i++) {
      Bullet &b = boss_shots.bullets[i];
      if (b.active <= 0 || b.state != target) continue;
      b.speed = RELEASE_SPEED;
      b.angle = atan2(b.y - boss.y, b.x - boss.x);
      request_spell_sound();
    }
  }

  for (int i = 0; i < BOSS_BULLET_COUNT; i++) {
    Bullet &b = boss_shots.bullets[i];
    if (b.active <= 0) continue;
    if (b.age < REST_AGE) {
      b.angle -= CURL_TURN;
    } else if (b.age == REST_AGE) {
      b.speed = 0;
    } else if (b.speed != 0) {
      b.angle += LEAVE_TURN;
      b.speed += LEAVE_ACCEL;
    }
  }
}
