// Spell attacks of the first boss.
#include <cmath>

#include "boss/boss.h"
#include "boss/spell_bullets.h"
#include "core/world.h"

// ---- tables ----

// The two gap-ring spells differ only in these numbers.
struct GapRingSpell {
  int ring_period;     // frames between rings
  double ring_speed;
  double shot_speed;   // the aimed shot, every SHOT_PERIOD frames
  int jitter_divisor;  // the aimed shot wobbles while hp < hp_max / this
};
static const GapRingSpell gap_ring_slow = {20, 2, 4, 4};
static const GapRingSpell gap_ring_fast = {15, 4, 5, 2};

const int GAP_RING_BULLETS = 8;
const double GAP_RING_SPACING = GAME_PI / 4;
const double GAP_RING_OFFSET = 0.5;  // the aim falls midway between two ring bullets
const int SHOT_PERIOD = 30;
const double SHOT_JITTER = GAME_PI / 24;
const int RING_KIND = 6, RING_COLOUR = 1, SHOT_KIND = 1, SHOT_COLOUR = 4;

// Ring remove: pairs of turning ring bullets, and orbit bullets that wait, then fly at the player.
const int TWIN_RING_PERIOD = 80;
const int TWIN_RING_HEADINGS = 18;
const double TWIN_RING_SPACING = GAME_PI / 9;
const double TWIN_RING_BASE_SPREAD = GAME_PI / 36;
const double TWIN_RING_SPEED = 2;
const int TWIN_RING_KIND = 8;
const int TWIN_COLOUR_PERIOD = 30, COLOUR_COUNT = 8;
const double TWIN_TURN = GAME_PI / 2880;
const int TWIN_TURN_FRAMES = 120;
const int ORBIT_START = 180;  // orbit bullets are placed in every call after this
const int ORBIT_PERIOD = 90, RELEASE_PERIOD = 45;
const double ORBIT_STEP = GAME_PI / 45;
const double ORBIT_RADII[] = {40, 55};
const int ORBIT_KIND = 4, ORBIT_COLOUR = 9, ORBIT_GRACE = 90;
const double RELEASE_SPEED = 4;
const i8 ORBIT_WAITING = 0, ORBIT_RELEASED = 2;

// Double ring: a plain ring every 60 frames, an accelerating one every 90.
const int PLAIN_RING_PERIOD = 60, FAST_RING_PERIOD = 90;
const int DOUBLE_RING_BULLETS = 32;
const double DOUBLE_RING_SPACING = GAME_PI / 16;
const double DOUBLE_RING_SPEED = 2, DOUBLE_RING_ACCEL = 0.03;
const int DOUBLE_RING_KIND = 1, PLAIN_RING_COLOUR = 1, FAST_RING_COLOUR = 0;
const i8 PLAIN_RING_STATE = 0, FAST_RING_STATE = 1;

// Flame-ice fusion: three rings in fixed slots that pulse around the boss.
struct FusionRing {
  int first_slot, count;
  int emit_frame;
  i8 colour;
  double turn;            // heading change per frame
  double radius_offset;  // the pulse's radius is 1.5 x (b + offset), then falls back
};
static const FusionRing fusion_rings[] = {
    {0, 8, 150, 0, GAME_PI / 150, 5},
    {8, 8, 350, 1, -GAME_PI / 150, 5},
    {16, 16, 600, 2, 0, 0},
};
const int FUSION_SLOTS = 32;
const double FUSION_CENTRE_X = 192, FUSION_CENTRE_Y = 224;
const int FUSION_GLIDE_FRAMES = 120;
const int FUSION_SOUND_PERIOD = 50;
const int FUSION_PULSE_PERIOD = 400, FUSION_PULSE_HALF = 200;
const double FUSION_PULSE_STEP = 1.5;
const int FUSION_KIND = 1, FUSION_GRACE = 3600;

// ---- helpers ----

// A new bullet at the boss in the first free slot, or null when the pool is full.
static Bullet *emit_at_boss(double angle, double speed, int kind, int colour) {
  const int k = find_free_boss_bullet();
  if (k == -1) return nullptr;
  Bullet &b = boss_shots.bullets[k];
  b.active = 1;
  b.age = 0;
  b.x = boss.x;
  b.y = boss.y;
  b.angle = angle;
  b.speed = speed;
  b.image_kind = (i8)kind;
  b.colour = (i8)colour;
  return &b;
}

static void request_sound() { sound_requests[SOUND_BOSS_SHOT] = 1; }

// ---- slots 0 and 3: a gap ring around the aim, and an aimed shot that wobbles at low HP ----

static void run_gap_ring(const GapRingSpell &spell) {
  const int c = boss_shots.counter;
  if (c % spell.ring_period == 0) {
    for (int i = 0; i < GAP_RING_BULLETS; i++)
      emit_at_boss(get_boss_to_player_angle() + (i - GAP_RING_OFFSET) * GAP_RING_SPACING, spell.ring_speed,
                   RING_KIND, RING_COLOUR);
    request_sound();
  }
  if (c % SHOT_PERIOD == 0) {
    Bullet *b = emit_at_boss(get_boss_to_player_angle(), spell.shot_speed, SHOT_KIND, SHOT_COLOUR);
    // The jitter's draw is taken only for a bullet that finds a slot.
    if (b != nullptr && boss.hp < boss.hp_max / spell.jitter_divisor) b->angle += roll_signed(SHOT_JITTER);
    request_sound();
  }
}

void run_spell_gap_ring_slow() { run_gap_ring(gap_ring_slow); }

// ---- slot 1 ----

void run_spell_ring_remove() {
  const int c = boss_shots.counter;
  if (c % TWIN_RING_PERIOD == 0) {
    const double base = roll_signed(TWIN_RING_BASE_SPREAD);
    for (int i = 0; i < TWIN_RING_HEADINGS; i++) {
      for (int t = -1; t <= 1; t += 2) {
        const int k = spawn_boss_bullet(TWIN_RING_KIND, (c / TWIN_COLOUR_PERIOD + (t == 1 ? 1 : 0)) % COLOUR_COUNT,
                                        boss.x, boss.y, i * TWIN_RING_SPACING + base, TWIN_RING_SPEED, t);
        if (k != -1) boss_shots.bullets[k].grace = 0;
      }
    }
    request_sound();
  }

  if (c > ORBIT_START) {
    const double a = (c % ORBIT_PERIOD) * ORBIT_STEP;
    for (double r : ORBIT_RADII) {
      const int k =
          spawn_boss_bullet(ORBIT_KIND, ORBIT_COLOUR, boss.x + r * cos(a), boss.y + r * sin(a), a, 0, ORBIT_WAITING);
      if (k == -1) continue;
      Bullet &b = boss_shots.bullets[k];
      b.param = c % RELEASE_PERIOD;
      b.grace = ORBIT_GRACE;
    }
  }

  // Ring bullets turn for their first 120 frames; an orbit bullet leaves when the orbit's phase
  // comes back to its release phase after at least 90 frames.
  for (int i = 0; i < BOSS_BULLET_COUNT; i++) {
    Bullet &b = boss_shots.bullets[i];
    if (b.active <= 0) continue;
    if ((b.state == -1 || b.state == 1) && b.age < TWIN_TURN_FRAMES) {
      b.angle += b.state * TWIN_TURN;
    } else if (b.state == ORBIT_WAITING && b.age >= ORBIT_GRACE && (double)(c % ORBIT_PERIOD) == b.param) {
      b.angle = get_boss_bullet_to_player_angle(i);
      b.speed = RELEASE_SPEED;
      b.state = ORBIT_RELEASED;
      request_sound();
    }
  }
}

// ---- slot 2 ----

static void emit_double_ring_ring(int colour, i8 state) {
  const double base = roll_signed(GAME_PI);
  for (int i = 0; i < DOUBLE_RING_BULLETS; i++)
    spawn_boss_bullet(DOUBLE_RING_KIND, colour, boss.x, boss.y, i * DOUBLE_RING_SPACING + base, DOUBLE_RING_SPEED,
                      state);
  request_sound();
}

void run_spell_double_ring() {
  const int c = boss_shots.counter;
  if (c % PLAIN_RING_PERIOD == 0) emit_double_ring_ring(PLAIN_RING_COLOUR, PLAIN_RING_STATE);
  if (c % FAST_RING_PERIOD == 0) emit_double_ring_ring(FAST_RING_COLOUR, FAST_RING_STATE);
  for (Bullet &b : boss_shots.bullets)
    if (b.active == 1 && b.state == FAST_RING_STATE) b.speed += DOUBLE_RING_ACCEL;
}

// ---- slot 3 ----

void run_spell_gap_ring_fast() { run_gap_ring(gap_ring_fast); }

// ---- slot 4 ----

void run_spell_flame_ice_fusion() {
  const int c = boss_shots.counter;
  if (c == 0) start_boss_glide(FUSION_CENTRE_X, FUSION_CENTRE_Y, FUSION_GLIDE_FRAMES);

  for (const FusionRing &ring : fusion_rings) {
    if (c != ring.emit_frame) continue;
    for (int s = ring.first_slot; s < ring.first_slot + ring.count; s++) {
      Bullet &b = boss_shots.bullets[s];
      b.active = 1;
      b.age = 0;
      b.x = boss.x;
      b.y = boss.y;
      b.speed = 0;
      b.image_kind = FUSION_KIND;
      b.grace = FUSION_GRACE;
      b.angle = s * (2 * GAME_PI / ring.count);
      b.colour = ring.colour;
    }
  }

  if (c % FUSION_SOUND_PERIOD == 0) request_sound();

  // Every slot of the three rings, emitted or not: turn, then stand on the pulse's radius. Before
  // a ring's emission b is negative (the remainder keeps the sign); those writes never show.
  for (const FusionRing &ring : fusion_rings) {
    const int b = (c - ring.emit_frame) % FUSION_PULSE_PERIOD;
    const double radius = b < FUSION_PULSE_HALF
                              ? FUSION_PULSE_STEP * (b + ring.radius_offset)
                              : FUSION_PULSE_STEP * (FUSION_PULSE_PERIOD + ring.radius_offset - b);
    for (int s = ring.first_slot; s < ring.first_slot + ring.count; s++) {
      Bullet &bullet = boss_shots.bullets[s];
      bullet.angle += ring.turn;
      bullet.x = boss.x + radius * cos(bullet.angle);
      bullet.y = boss.y + radius * sin(bullet.angle);
    }
  }
}
