// Spell attacks that no slot of the stage table names: thorn tentacles, homing shots, world madness.
#include <cmath>

#include "boss/boss.h"
#include "boss/spell_bullets.h"
#include "core/world.h"

// ---- tables ----

const double FIELD_WIDTH = 384, FIELD_HEIGHT = 448;

// Thorn tentacles: runners born one a frame at the top-left corner lap the field clockwise, firing
// a pair at the player at each corner; later the boss and its mirror point fire random triples.
const int MIRROR_EMITTER = 0, MIRROR_KIND = 0, MIRROR_COLOUR = 4, MIRROR_STATE = 2, LONG_GRACE = 5400;
const int BOSS_GLIDE_PERIOD = 240;
const double BOSS_GLIDE_X = 192, BOSS_GLIDE_X_RANGE = 50, BOSS_GLIDE_Y = 30, BOSS_GLIDE_Y_RANGE = 15;
const int RUNNERS_UNTIL = 240;  // a runner is born in every frame up to this counter
const int TRIPLE_PERIOD = 40, BOSS_TRIPLE_PHASE = 0, MIRROR_TRIPLE_PHASE = 20;
const int TRIPLE_KIND = 5, TRIPLE_SIZE = 3, TRIPLE_STATE = 2;
const double TRIPLE_SPEED = 3;
const int RUNNER_KIND = 11, RUNNER_COLOURS = 8, RUNNER_COLOUR_FRAMES = 5, RUNNER_STATE = 0;
const double RUNNER_HOME_X = 20, RUNNER_HOME_Y = 20;
const int LAP = 240, LAP_SIDE = 60;
// The corner a runner heads for from each quarter of its lap: right, down, left, up.
const struct {
  double x, y;
} LAP_CORNERS[4] = {{364, 20}, {364, 428}, {20, 428}, {20, 20}};
const int RUNNER_SHOT_KIND = 3, RUNNER_SHOT_COLOURS = 5, RUNNER_SHOT_STATE = 1;
const double RUNNER_SHOT_SPEED = 3, RUNNER_SHOT_DRAG = 0.98, RUNNER_SHOT_PUSH = 0.5;
const int RUNNER_SHOT_SLOW_AGE = 60;
const int SWAY_PERIOD = 60;

// Homing shots: volleys of six at one option every 20 frames, and a homing ring every 40.
const int VOLLEY_PERIOD = 80, VOLLEY_STEP = 20, VOLLEY_SLOTS = 8;
const int VOLLEY_KIND = 4, VOLLEY_STATE = 0;
const double VOLLEY_SPEED = 1;
const int HOMING_RING_PERIOD = 40, HOMING_RING_SIZE = 8, HOMING_KIND = 11;
const double HOMING_SPEED = 0.8;
const int HOMING_FROM_AGE = 16, HOMING_LIFE = 600;

// World madness: one bullet every 10 frames, a full turn a second, lifted then falling, jittering.
const int MADNESS_PERIOD = 10, MADNESS_KIND = 15, MADNESS_COLOURS = 8, MADNESS_GRACE = 7200;
const double MADNESS_SPEED = 5, MADNESS_LIFT = -0.1, MADNESS_FALL_GAIN = 0.01;
const int MADNESS_DRIFT_MODE = 2;  // drift added, heading kept
const int JITTER_AFTER_AGE = 30, CALM_PERIOD = 5, FALL_GAIN_UNTIL_AGE = 120;
const double JITTER_SPEED = 3, JITTER_SPEED_RANGE = 3;
const double MADNESS_LEFT = -100, MADNESS_RIGHT = 484, MADNESS_BOTTOM = 548;

// ---- thorn tentacles ----

static void fire_triple(double x, double y, double centre_angle) {
  for (int i = 0; i < TRIPLE_SIZE; i++) {
    int k = find_free_boss_bullet();
    if (k < 0) continue;
    place_boss_bullet(k, TRIPLE_KIND, i, x, y, centre_angle + roll_signed(GAME_PI / 2), TRIPLE_SPEED, TRIPLE_STATE);
    boss_shots.bullets[k].grace = 0;
  }
  sound_requests[SOUND_BOSS_SHOT] = 1;
}

// At each quarter of its lap a runner glides on to the next corner; at each corner (and at birth)
// it fires a pair at the player, swayed by the spell's counter.
static void step_runner(int i, int c) {
  Bullet &r = boss_shots.bullets[i];
  if (r.age % LAP_SIDE == 0) {
    const int quarter = r.age % LAP / LAP_SIDE;
    start_bullet_glide(i, LAP_CORNERS[quarter].x, LAP_CORNERS[quarter].y, LAP_SIDE);
    const int phase = c % SWAY_PERIOD;
    const int sway = phase < SWAY_PERIOD / 2 ? phase : SWAY_PERIOD - phase;
    for (int j = -1; j <= 1; j += 2) {
      double angle = get_boss_bullet_to_player_angle(i) + j * GAME_PI / 8 + sway * GAME_PI / 1200;
      int k = spawn_boss_bullet(RUNNER_SHOT_KIND, (r.colour + 3) % RUNNER_SHOT_COLOURS, r.x, r.y, angle,
                                RUNNER_SHOT_SPEED, RUNNER_SHOT_STATE);
      if (k >= 0) boss_shots.bullets[k].grace = 0;
    }
    sound_requests[SOUND_BOSS_SHOT] = 1;
  }
}

void run_spell_thorn_tentacles() {
  const int c = boss_shots.counter;
  Bullet &mirror = boss_shots.emitters[MIRROR_EMITTER];
  if (c == 0) {
    mirror.image_kind = MIRROR_KIND;
    mirror.colour = MIRROR_COLOUR;
    mirror.angle = 0;
    mirror.speed = 0;
    mirror.state = MIRROR_STATE;
    mirror.grace = LONG_GRACE;
    mirror.age = 0;
    mirror.active = 1;
  }
  // The boss's place reflected through the field's centre.
  mirror.x = FIELD_WIDTH - boss.x;
  mirror.y = FIELD_HEIGHT - boss.y;
  if (c % BOSS_GLIDE_PERIOD == 0) {
    double dy = roll_signed(BOSS_GLIDE_Y_RANGE);
    double dx = roll_signed(BOSS_GLIDE_X_RANGE);
    start_boss_glide(BOSS_GLIDE_X + dx, BOSS_GLIDE_Y + dy, BOSS_GLIDE_PERIOD);
  }
  if (c > RUNNERS_UNTIL) {
    if (c % TRIPLE_PERIOD == BOSS_TRIPLE_PHASE) fire_triple(boss.x, boss.y, GAME_PI / 2);
    if (c % TRIPLE_PERIOD == MIRROR_TRIPLE_PHASE)
      fire_triple(FIELD_WIDTH - boss.x, FIELD_HEIGHT - boss.y, -GAME_PI / 2);
  } else {
    int k = spawn_boss_bullet(RUNNER_KIND, c / RUNNER_COLOUR_FRAMES % RUNNER_COLOURS, RUNNER_HOME_X, RUNNER_HOME_Y, 0,
                              0, RUNNER_STATE);
    if (k >= 0) boss_shots.bullets[k].grace = LONG_GRACE;
    sound_requests[SOUND_WALKERS] = 1;
  }
  for (int i = 0; i < BOSS_BULLET_COUNT; i++) {
    Bullet &b = boss_shots.bullets[i];
    if (b.active != 1) continue;
    if (b.state == RUNNER_STATE) {
      step_runner(i, c);
    } else if (b.state == RUNNER_SHOT_STATE) {
      if (b.age < RUNNER_SHOT_SLOW_AGE) {
        b.speed *= RUNNER_SHOT_DRAG;
      } else {
        b.speed += RUNNER_SHOT_PUSH;
        b.angle += GAME_PI / 480;
      }
    }
  }
}

// ---- homing shots ----

// Every 20 frames eight slot requests, six of them placing one bullet towards an option: the
// volleys at 0 and 20 aim at the left option, at 40 and 60 at the right, each skipping another i.
static void fire_option_volley(int phase) {
  const int step = phase / VOLLEY_STEP;
  const int option = step < 2 ? 0 : 1;
  bool found_slot = false;
  for (int i = 0; i < VOLLEY_SLOTS; i++) {
    int k = find_free_boss_bullet();
    found_slot = found_slot || k >= 0;
    if (k < 0 || i % 4 == step) continue;
    place_boss_bullet(k, VOLLEY_KIND, i, boss.x, boss.y, get_boss_to_option_angle(option), VOLLEY_SPEED, VOLLEY_STATE);
  }
  const bool always_heard = step == 0 || step == 3;
  if (always_heard || found_slot) sound_requests[SOUND_BOSS_SHOT] = 1;
}

void run_spell_homing_shots() {
  const int c = boss_shots.counter;
  if (c % VOLLEY_STEP == 0) fire_option_volley(c % VOLLEY_PERIOD);
  if (c % HOMING_RING_PERIOD == 0) {
    for (int i = 0; i < HOMING_RING_SIZE; i++)
      spawn_boss_bullet(HOMING_KIND, i, boss.x, boss.y, (2 * i + 1) * GAME_PI / 8, HOMING_SPEED, i < 4 ? 1 : -1);
    sound_requests[SOUND_HOMING_RING] = 1;
  }
  for (int i = 0; i < BOSS_BULLET_COUNT; i++) {
    Bullet &b = boss_shots.bullets[i];
    if (b.active <= 0) continue;
    if (b.age >= HOMING_FROM_AGE && (b.state == 1 || b.state == -1)) b.angle = get_boss_bullet_to_player_angle(i);
    if (b.age > HOMING_LIFE) b.active = 0;
  }
}

// ---- world madness ----

void run_spell_world_madness() {
  const int c = boss_shots.counter;
  if (c % MADNESS_PERIOD == 0) {
    int k = find_free_boss_bullet();
    if (k >= 0) {
      Bullet &b = boss_shots.bullets[k];
      b.active = 1;
      b.age = 0;
      b.image_kind = MADNESS_KIND;
      b.colour = (i8)(c / MADNESS_PERIOD % MADNESS_COLOURS);
      b.x = boss.x;
      b.y = boss.y;
      b.angle = c % 60 / MADNESS_PERIOD * GAME_PI / 3;
      b.speed = MADNESS_SPEED;
      b.drift_mode = MADNESS_DRIFT_MODE;
      b.drift_angle = GAME_PI / 2;
      b.drift_forward = MADNESS_LIFT;
      b.grace = MADNESS_GRACE;
      sound_requests[SOUND_BOSS_SHOT] = 1;
    }
  }
  for (Bullet &b : boss_shots.bullets) {
    if (b.active <= 0) continue;
    if (b.age > JITTER_AFTER_AGE && c % CALM_PERIOD != 0) {
      b.angle = roll_signed(2 * GAME_PI);
      b.speed = JITTER_SPEED + roll_signed(JITTER_SPEED_RANGE);
    }
    if (b.age < FALL_GAIN_UNTIL_AGE) b.drift_forward += MADNESS_FALL_GAIN;
    if (b.x < MADNESS_LEFT || b.x > MADNESS_RIGHT || b.y > MADNESS_BOTTOM) b.active = 0;
  }
}
