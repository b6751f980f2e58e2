// Collisions, graze and scoring: shots and beams against enemies and the boss, bullets and bodies
// against the ship, and the pickup of items with the power and score caps.
#include <climits>
#include <cmath>
#include <cstdint>

#include "core/input.h"
#include "core/world.h"
#include "field/field.h"

// Hit radius by shot kind: main, homing, two kinds no shot has, bomb.
static const int SHOT_RADIUS_KINDS = 5;
static const i32 shot_radius[SHOT_RADIUS_KINDS] = {6, 3, 0, 0, 0};
// Hit radius by enemy kind against shots and beams.
static const int ENEMY_RADIUS_KINDS = 4;
static const i32 enemy_radius[ENEMY_RADIUS_KINDS] = {16, 30, 16, 50};

static const f64 GRAZE_RING = 17;          // a bullet grazes within its radius + 17
static const f64 BOSS_HIT_RADIUS = 40;     // the boss against shots and beams
static const f64 PICKUP_RANGE_SQ = 1600;   // items are picked up within 40 px
static const f64 GRAZE_SCATTER = 50;       // a graze's Point item lands within 50 px of the ship
static const int BODY_CONTACT_AGE = 30;    // an enemy touches the ship only once older than this

static const int KILL_SCORE = 50000;
static const int HIT_SCORE = 5;
static const int SLOW_HIT_SCORE = 1;
static const int BEAM_SIDE = 5;            // half a beam's width
static const int SLOW_BEAM_SIDE = 7;
static const int SLOW_BEAM_DAMAGE = 50;
static const int BOSS_BEAM_BONUS = 150;    // the boss takes a fifth of the beam damage plus this

static const i32 ITEM_POWER_LIMIT = 500;   // items never lift power above this
static const i32 POWER_CAP = 8888;
static const i32 SCORE_CAP = 999999999;

static const int KILL_SOUND = 1;
static const int PLAYER_HIT_SOUND = 3;
static const int GRAZE_SOUND = 4;
static const int DAMAGE_SOUND = 8;         // raised on every enemy damage, never heard
static const int ITEM_SOUND = 34;

enum Contact { NoContact = 0, Hit = 1, Graze = 2 };

// Radii looked up from record bytes; a kind with no entry (a stray script value) has radius 0.
static double shot_radius_of(int kind) { return kind >= 0 && kind < SHOT_RADIUS_KINDS ? shot_radius[kind] : 0; }
static double enemy_radius_of(int kind) { return kind >= 0 && kind < ENEMY_RADIUS_KINDS ? enemy_radius[kind] : 0; }
static double enemy_body_radius_of(int kind) {
  return kind >= 0 && kind < ENEMY_KIND_RADII ? enemy_body_radius[kind] : 0;
}
static double bullet_radius_of(int kind) {
  return kind >= 0 && kind < BULLET_KIND_COUNT ? bullet_radius[kind] : 0;
}
static double boss_body_radius_of(int stage) { return stage >= 0 && stage < STAGE_COUNT ? boss_body_radius[stage] : 0; }

// ---- the pass ----

// Frozen time hits, grazes and damages nobody, but items are still picked up.
void run_collisions() {
  if (time_flow.mode != FlowFrozen) {
    apply_player_attacks();
    check_bullets_vs_player();
    check_bodies_vs_player();
  }
  collect_items();
}

// ---- the player's attacks ----

static bool boss_takes_hits() { return boss.presence == BossPresent && boss.spell_state == SpellRunning; }

// A shot that hits is spent, except a bomb shot, which hits again every frame it overlaps.
static void spend_shot(Shot &shot) { shot.active = shot.kind == ShotBomb ? 1 : 0; }

// Each option casts a beam from Y up to the field's top, w px to each side of its x (L left, R
// right). A target is hit when its circle reaches the side of a beam that faces it; between the
// options, touching the left beam's inner side counts at any height. A centre exactly on an
// option's x is never hit.
static bool beam_hits(double x, double y, double r, double L, double R, double Y, double w) {
  if (x < L) return L - w - x < r && y < Y;
  if (L < x && x < R) return x - (L + w) < r || (R - w - x < r && y < Y);
  if (x > R) return x - (R + w) < r && y < Y;
  return false;
}

static void apply_beams() {
  double L = player.options[0].x, R = player.options[1].x, Y = player.options[0].y + 5;
  double w = player.slow != 0 ? SLOW_BEAM_SIDE : BEAM_SIDE;
  int damage = player.slow != 0 ? SLOW_BEAM_DAMAGE : player.power / 30 + 10;
  for (int e = 0; e < ENEMY_COUNT; e++) {
    const Enemy &enemy = enemies[e];
    if (enemy.state <= 0) continue;
    if (beam_hits(enemy.x, enemy.y, enemy_radius_of(enemy.kind), L, R, Y, w)) damage_enemy(e, damage);
  }
  if (boss_takes_hits() && beam_hits(boss.x, boss.y, BOSS_HIT_RADIUS, L, R, Y, w))
    damage_boss(damage / 5 + BOSS_BEAM_BONUS);
}

// Each shot damages at most the lowest-index enemy it touches, then is tested against the boss.
void apply_player_attacks() {
  for (int s = 0; s < SHOT_COUNT; s++) {
    Shot &shot = shots[s];
    if (shot.active <= 0) continue;
    for (int e = 0; e < ENEMY_COUNT; e++) {
      if (enemies[e].state <= 0) continue;
      if (test_shot_enemy(s, e) == 1) {
        spend_shot(shot);
        damage_enemy(e, shot.damage);
        break;
      }
    }
    if (boss_takes_hits() && test_shot_boss(s) == 1) {
      spend_shot(shot);
      damage_boss(shot.damage);
    }
  }
  if (CheckStatePad(buttons.shot) > 0) apply_beams();
}

// ---- bullets and bodies against the ship ----

// Only a Normal ship that is not invulnerable is hurt; it starts dying.
static void hit_player() {
  if (player.state != PlayerNormal || player.invulnerable != 0) return;
  player.state_counter = 0;
  player.state = PlayerDying;
  sound_requests[PLAYER_HIT_SOUND] = 1;
}

// A graze pays every frame a bullet stays in the ring, in every player state: a Point item near
// the ship (its y offset drawn first, also when the pool is full), every item recalled, and on
// every second graze of a boss fight one power, uncapped here.
static void reward_graze() {
  static const i8 point_kind = ItemPoint;
  double dy = roll_signed(GRAZE_SCATTER);
  double dx = roll_signed(GRAZE_SCATTER);
  spawn_items(player.x + dx, player.y + dy, &point_kind, 1);
  for (Item &it : items)
    if (it.active == 1) it.auto_collect = 1;
  player.graze += 1;
  if (boss_shots.state > 0 && player.graze % 2 == 0) player.power += 1;
  sound_requests[GRAZE_SOUND] = 1;
}

// A hit frees the bullet once past its grace, whether or not it hurts the ship.
static void settle_bullet(Bullet &b, int contact) {
  if (contact == Hit) {
    if (b.age > b.grace) b.active = 0;
    hit_player();
  } else if (contact == Graze) {
    reward_graze();
  }
}

void check_bullets_vs_player() {
  for (int b = 0; b < BARRAGE_COUNT; b++) {
    if (barrages[b].state <= BarrageFree) continue;
    for (int i = 0; i < BARRAGE_BULLET_COUNT; i++)
      if (barrages[b].bullets[i].active == 1) settle_bullet(barrages[b].bullets[i], test_bullet_player(b, i));
  }
  if (boss_shots.state > 0) {
    for (int i = 0; i < BOSS_BULLET_COUNT; i++)
      if (boss_shots.bullets[i].active == 1) settle_bullet(boss_shots.bullets[i], test_boss_bullet_player(i));
  }
  if (test_lasers_vs_player() != 0) hit_player();
}

// A touching body kills the ship and is drained by the ship's power every frame of contact, also
// while the ship is invulnerable or already dying. The boss's body counts only during its fight.
void check_bodies_vs_player() {
  for (int e = 0; e < ENEMY_COUNT; e++) {
    if (enemies[e].state <= 0 || enemies[e].counter <= BODY_CONTACT_AGE) continue;
    if (test_enemy_body(e) == 1) {
      hit_player();
      damage_enemy(e, player.power);
    }
  }
  if (boss_shots.state > 0 && test_boss_body() == 1) {
    hit_player();
    damage_boss(player.power);
  }
}

// ---- items ----

// Power and BigPower raise power only up to 500; above it a Power item pays score instead and
// power stays where grazing put it, cut to 8888 by any pickup.
void collect_items() {
  for (Item &it : items) {
    if (it.active <= 0) continue;
    double dx = player.x - it.x, dy = player.y - it.y;
    if (dx * dx + dy * dy >= PICKUP_RANGE_SQ) continue;
    i32 before = player.power;
    i32 keep = before > ITEM_POWER_LIMIT ? before : ITEM_POWER_LIMIT;
    switch (it.kind) {
      case ItemPower:
        if (before <= ITEM_POWER_LIMIT) {
          player.power += 3;
          player.score += 6;
        } else {
          player.score += 150;
        }
        break;
      case ItemPoint: player.score += 150; break;
      case ItemBigPower:
        if (before <= ITEM_POWER_LIMIT) {
          player.power += 20;
          player.score += 50;
        }
        break;
      default: break;
    }
    if (player.power > ITEM_POWER_LIMIT) player.power = keep;
    if (player.power > POWER_CAP) player.power = POWER_CAP;
    if (player.score > SCORE_CAP) player.score = SCORE_CAP;
    it.active = 0;
    sound_requests[ITEM_SOUND] = 1;
  }
}

// ---- damage and kills ----

static int hit_score() { return player.slow != 0 ? SLOW_HIT_SCORE : HIT_SCORE; }

// A script may give an enemy any 32-bit HP: the subtraction stops at the lowest value instead of
// wrapping, and an enemy held there is destroyed like any other at 0 or below.
void damage_enemy(int e, int damage) {
  int64_t hp = (int64_t)enemies[e].hp - damage;
  if (hp < INT32_MIN) hp = INT32_MIN;
  if (hp > INT32_MAX) hp = INT32_MAX;
  enemies[e].hp = (i32)hp;
  check_enemy_kill(e);
  player.score += hit_score();
}

// The burst and the drop read the position, colour and drops left in the freed record. Only the
// first barrage that names the enemy's slot stops firing; its bullets fly on.
void check_enemy_kill(int e) {
  sound_requests[DAMAGE_SOUND] = 1;
  if (enemies[e].hp > 0) return;
  enemies[e].state = 0;
  sound_requests[KILL_SOUND] = 1;
  start_burst(e);
  drop_enemy_item(e);
  player.score += KILL_SCORE;
  for (Barrage &b : barrages) {
    if (b.state != BarrageFree && b.owner == e) {
      b.state = BarrageOrphaned;
      break;
    }
  }
}

// The boss controller ends the spell when it next finds the HP at 0 or below.
void damage_boss(int damage) {
  boss.hp -= damage;
  player.score += hit_score();
}

// ---- the pair tests ----

int test_shot_enemy(int s, int e) {
  const Shot &shot = shots[s];
  if (shot.age <= 0) return NoContact;  // fired this frame
  const Enemy &enemy = enemies[e];
  return test_swept_hit(shot.x, shot.y, enemy.x, enemy.y, shot_radius_of(shot.kind), enemy_radius_of(enemy.kind),
                        shot.speed, shot.angle);
}

int test_shot_boss(int s) {
  const Shot &shot = shots[s];
  if (shot.age <= 0) return NoContact;
  return test_swept_hit(shot.x, shot.y, boss.x, boss.y, shot_radius_of(shot.kind), BOSS_HIT_RADIUS, shot.speed,
                        shot.angle);
}

// A hit is tested before a graze, so a hit never counts as one.
static int test_bullet(const Bullet &b) {
  if (b.age <= 1) return NoContact;
  double r = bullet_radius_of(b.image_kind);
  if (test_swept_hit(b.x, b.y, player.x, player.y, r, PLAYER_HIT_RADIUS, b.speed, b.angle)) return Hit;
  if (test_swept_hit(b.x, b.y, player.x, player.y, r, GRAZE_RING, b.speed, b.angle)) return Graze;
  return NoContact;
}

int test_bullet_player(int b, int i) { return test_bullet(barrages[b].bullets[i]); }

int test_boss_bullet_player(int i) { return test_bullet(boss_shots.bullets[i]); }

int test_enemy_body(int e) {
  const Enemy &enemy = enemies[e];
  if (enemy.counter <= 1) return NoContact;
  return test_swept_hit(enemy.x, enemy.y, player.x, player.y, enemy_body_radius_of(enemy.kind), PLAYER_HIT_RADIUS,
                        enemy.speed, enemy.angle);
}

int test_boss_body() {
  if (boss.phase_frames <= 1) return NoContact;
  return test_swept_hit(boss.x, boss.y, player.x, player.y, boss_body_radius_of(boss.stage), PLAYER_HIT_RADIUS,
                        boss.speed, boss.angle);
}

// ---- the swept circle test ----

// Does mover a, which moved `speed` along `angle` into (ax, ay), touch target b? A mover faster
// than the radius sum is also sampled along its last step, every r px from one whole step back,
// so it cannot jump over the target. Every comparison is strict: exactly r apart is no contact.
int test_swept_hit(double ax, double ay, double bx, double by, double ra, double rb, double speed, double angle) {
  double r = ra + rb;
  if (r <= 0) return 0;  // nothing to touch with, and the sampling would never end
  double s = speed;
  if (time_flow.mode == FlowSlow) s *= 0.5;
  if (time_flow.mode == FlowFast) s *= 1.5;
  if (s > r) {
    double px = ax + s * cos(angle + GAME_PI), py = ay + s * sin(angle + GAME_PI);
    double step_x = r * cos(angle), step_y = r * sin(angle);
    for (int i = 0; i < s / r; i++) {
      if ((px - bx) * (px - bx) + (py - by) * (py - by) < r * r) return 1;
      px += step_x;
      py += step_y;
    }
  }
  return (ax - bx) * (ax - bx) + (ay - by) * (ay - by) < r * r ? 1 : 0;
}
