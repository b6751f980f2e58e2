// The player's shots and options: placing the options, moving and steering shots, firing volleys.
#include <cmath>

#include "core/input.h"
#include "player/player.h"
#include "core/records.h"

// x offsets of the main volley's eight shots from their option.
static const i32 volley_offsets[8] = {-20, 20, -20, 20, -20, 10, -10, 20};

static const f64 SHOT_FIELD_WIDTH = 384;
static const f64 SHOT_FIELD_HEIGHT = 448;
static const int SHOT_LAST_AGE = 30;     // a shot off the field is freed once older than this
static const int HOMING_AIM_AGE = 10;    // homing shots steer once older than this
static const f64 MAIN_SHOT_SPEED = 20;
static const f64 HOMING_RISE = 7;        // every homing shot rises 7 px a frame
static const f64 BOMB_SHOT_SPEED = 7;
static const int BOMB_SHOT_DAMAGE = 100;
static const int SHOT_SOUND = 2;

// The options sit beside the ship, closer in and lower while moving slowly.
void place_options() {
  for (int n = 0; n < 2; n++) {
    Option &o = player.options[n];
    double s = n == 0 ? -1 : 1;
    if (player.slow == 0) {
      o.x = player.x + 45 * s;
      o.y = player.y + 20;
    } else {
      o.x = player.x + 10 * s;
      o.y = player.y + 40;
    }
  }
  player.options[0].shown = 1;
  player.options[1].shown = 1;
}

int find_free_shot() {
  for (int i = 0; i < SHOT_COUNT; i++)
    if (shots[i].active == 0) return i;
  return -1;
}

// Turns shot i toward the nearest live enemy, or the boss when it is strictly nearer; ties keep
// the lower enemy index. Distances compare as whole squared pixels.
void aim_homing_shot(int i) {
  Shot &s = shots[i];
  bool found = false;
  double best = 0, tx = 0, ty = 0;
  for (int e = 0; e < ENEMY_COUNT; e++) {
    if (enemies[e].state != 1) continue;
    double dx = enemies[e].x - s.x, dy = enemies[e].y - s.y;
    double d = trunc(dx * dx + dy * dy);
    if (!found || d < best) {
      found = true;
      best = d;
      tx = enemies[e].x;
      ty = enemies[e].y;
    }
  }
  if (boss.presence == BossPresent && boss.hp > 0) {
    double dx = boss.x - s.x, dy = boss.y - s.y;
    double d = trunc(dx * dx + dy * dy);
    if (!found || d < best) {
      found = true;
      tx = boss.x;
      ty = boss.y;
    }
  }
  if (!found) return;
  double dx = tx - s.x, dy = ty - s.y;
  if (dx == 0 && dy == 0) return;
  s.angle = atan2(dy, dx);
}

// Shots move by the time flow but always age; one off the field goes once older than 30 frames.
void move_shots() {
  double f = 1;
  switch (time_flow.mode) {
    case FlowSlow: f = 0.5; break;
    case FlowFast: f = 1.5; break;
    default: break;
  }
  for (int i = 0; i < SHOT_COUNT; i++) {
    Shot &s = shots[i];
    if (s.active != 1) continue;
    int mx = (int)(s.speed + 5);
    int my = (int)(s.speed + 27);
    if (s.kind == ShotHoming && s.age > HOMING_AIM_AGE) aim_homing_shot(i);
    if (time_flow.mode != FlowFrozen) {
      s.x += cos(s.angle) * s.speed * f;
      s.y += sin(s.angle) * s.speed * f;
    }
    s.age += 1;
    bool inside = s.x >= -mx && s.x <= SHOT_FIELD_WIDTH + mx && s.y >= -my && s.y <= SHOT_FIELD_HEIGHT + my;
    if (!inside && s.age > SHOT_LAST_AGE) s.active = 0;
  }
}

// Eight fast shots: four straight up, four fanned, all from 30 px above the ship.
void fire_main_volley() {
  for (int i = 0; i < 8; i++) {
    int k = find_free_shot();
    if (k == -1) continue;
    Shot &s = shots[k];
    s.active = 1;
    s.age = 0;
    s.kind = ShotMain;
    s.speed = MAIN_SHOT_SPEED;
    s.damage = player.power / 20 + 100;
    s.y = player.y - 30;
    s.x = player.options[i % 4 < 2 ? 0 : 1].x + volley_offsets[i];
    s.angle = i < 4 ? -GAME_PI / 2 : (i - 5.5) * GAME_PI / 12 - GAME_PI / 2;
  }
  sound_requests[SHOT_SOUND] = 1;
}

// Twelve slower shots fanned from the options, each rising 7 px a frame.
void fire_homing_volley() {
  for (int k = -6; k <= 6; k++) {
    if (k == 0) continue;
    int j = find_free_shot();
    if (j == -1) continue;
    Shot &s = shots[j];
    const Option &o = player.options[k < 0 ? 0 : 1];
    s.active = 1;
    s.age = 0;
    s.x = o.x;
    s.y = o.y;
    s.angle = atan2(-40.0, 9.0 * k);
    s.speed = -HOMING_RISE / sin(s.angle);
    s.damage = player.power / 100 + 15;
    s.kind = ShotHoming;
  }
  sound_requests[SHOT_SOUND] = 1;
}

// Four turning streams during a bomb: each option sprays two, mirrored, turning 6 degrees a frame.
void fire_bomb_shots() {
  int n = bomb.counter;
  const double heading[4] = {GAME_PI + n * GAME_PI / 30, GAME_PI - n * GAME_PI / 30, n * GAME_PI / 30,
                             -n * GAME_PI / 30};
  for (int i = 0; i < 4; i++) {
    int k = find_free_shot();
    if (k == -1) continue;
    Shot &s = shots[k];
    const Option &o = player.options[i < 2 ? 0 : 1];
    s.active = 1;
    s.age = 0;
    s.speed = BOMB_SHOT_SPEED;
    s.damage = BOMB_SHOT_DAMAGE;
    s.kind = ShotBomb;
    s.x = o.x;
    s.y = o.y;
    s.angle = heading[i];
  }
  sound_requests[SHOT_SOUND] = 1;
}

// A volley every 3rd held frame in normal time, every 6th in slow time, every frame in fast time,
// none while frozen; bomb shots every bomb frame whatever the button and the time.
void control_shot() {
  if (CheckStatePad(buttons.shot) > 0) {
    player.shot_counter += 1;
    int c = player.shot_counter;
    int mode = time_flow.mode;
    bool fire = (mode == FlowNormal && c % 3 == 0) || (mode == FlowSlow && c % 6 == 0) || mode == FlowFast;
    if (fire) {
      if (player.slow > 0)
        fire_homing_volley();
      else
        fire_main_volley();
    }
  } else {
    player.shot_counter = 0;
  }
  if (bomb.active > 0) fire_bomb_shots();
}

void update_shots() {
  place_options();
  move_shots();
  control_shot();
}
