// Test support: a dodging pilot that plays the game through the kit's test-mode input, as a quick
// human would. Every play frame it holds the shot and picks, among the nine moves at normal and at
// slow speed, the one that keeps the ship's hit point furthest from the enemy bullets, boss bullets,
// lasers and bodies over the next HORIZON frames, each carried on in a straight line by the step it
// last took.
// Its reaction takes REACTION frames: the field it plans on is the one that stood REACTION frames
// earlier (a ring of snapshots), taken as the present, while it knows where its own ship is. It
// bombs when every move meets a hit within BOMB_WITHIN frames of that picture and a bomb is at
// hand. Deterministic: the same game and seed give the same moves.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/records.h"
#include "field/field.h"
#include "kit_test.h"

namespace pilot {

enum Key { KeyShift = 42, KeyZ = 44, KeyX = 45, KeyUp = 200, KeyLeft = 203, KeyRight = 205, KeyDown = 208 };

const int REACTION = 8;           // frames between what happens and what the pilot sees
const int HORIZON = 20;           // frames looked ahead for each move
const int BOMB_WITHIN = 8;        // a hit this close on every move is a hit that cannot be avoided
const double SAFE_GAP = 24;       // px of clearance beyond which a move counts as simply safe
const double DISCOUNT = 0.3;      // px of clearance granted per frame ahead: later is less sure
const double HOME_WEIGHT = 0.02;  // px of clearance worth giving up per px nearer the home point
const double HOME_Y = 392;        // home: this height, under the boss or mid-field
const double FIELD_CENTRE_X = 192;
// The ship's movement, as the game steps it.
const double STEP = 4, SLOW_SHARE = 1.0 / 3;
const double MIN_X = 10, MAX_X = 374, MIN_Y = 5, MAX_Y = 443;

// A circle to keep clear of, where it stood and how far it goes each frame; r includes the
// ship's own hit radius.
struct Threat {
  double x, y, vx, vy, r;
};

struct Beam {
  Vec2 corners[4];
};

struct Snapshot {
  std::vector<Threat> threats;
  std::vector<Beam> beams;
};

// The share of a normal step that the time flow gives bullets and bodies this frame.
inline double flow_share() {
  switch (time_flow.mode) {
    case FlowFrozen: return 0;
    case FlowSlow: return 0.5;
    case FlowFast: return 1.5;
    default: return 1;
  }
}

inline double radius_of_bullet(int kind) {
  return (kind >= 0 && kind < BULLET_KIND_COUNT ? bullet_radius[kind] : 0) + PLAYER_HIT_RADIUS;
}

// Watches the field frame by frame: each mover's velocity is the step it took since the last
// frame (so glides, drifts, pulses and curls are followed as well as straight flight); a mover
// new in its slot is given its heading and speed instead.
class FieldWatch {
 public:
  // Everything that can hurt the ship now, with the velocity that carries it on, into `s` (its
  // storage reused from frame to frame).
  void look(Snapshot &s) {
    s.threats.clear();
    s.beams.clear();
    const double k = flow_share();
    for (int b = 0; b < BARRAGE_COUNT; b++) {
      const bool in_use = barrages[b].state != BarrageFree;
      for (int i = 0; i < BARRAGE_BULLET_COUNT; i++) {
        const Bullet &x = barrages[b].bullets[i];
        watch(s, b * BARRAGE_BULLET_COUNT + i, in_use && x.active == 1, x.age, x.x, x.y, x.angle, x.speed * k,
              radius_of_bullet(x.image_kind));
      }
    }
    const bool boss_fires = boss_shots.state > 0;
    for (int i = 0; i < BOSS_BULLET_COUNT; i++) {
      const Bullet &x = boss_shots.bullets[i];
      watch(s, BOSS_BULLETS + i, boss_fires && x.active == 1, x.age, x.x, x.y, x.angle, x.speed * k,
            radius_of_bullet(x.image_kind));
    }
    for (int e = 0; e < ENEMY_COUNT; e++) {
      const Enemy &x = enemies[e];
      double r = x.kind >= 0 && x.kind < ENEMY_KIND_RADII ? enemy_body_radius[x.kind] : 0;
      watch(s, BODIES + e, x.state == 1 && r > 0, x.counter, x.x, x.y, x.angle, x.speed * k, r + PLAYER_HIT_RADIUS);
    }
    double boss_r = boss.stage >= 0 && boss.stage < STAGE_COUNT ? boss_body_radius[boss.stage] : 0;
    watch(s, BOSS_BODY, boss_fires && boss_r > 0, boss.phase_frames, boss.x, boss.y, 0, 0, boss_r + PLAYER_HIT_RADIUS);
    for (const Laser &l : lasers) {
      if (l.active <= 0 || l.scale == 0) continue;
      Beam beam;
      std::copy(l.hit_corners, l.hit_corners + 4, beam.corners);
      s.beams.push_back(beam);
    }
  }

 private:
  static const int BOSS_BULLETS = BARRAGE_COUNT * BARRAGE_BULLET_COUNT;
  static const int BODIES = BOSS_BULLETS + BOSS_BULLET_COUNT;
  static const int BOSS_BODY = BODIES + ENEMY_COUNT;
  static const int SLOTS = BOSS_BODY + 1;
  struct Seen {
    bool live;
    int age;
    double x, y;
  };
  std::vector<Seen> last_ = std::vector<Seen>(SLOTS, Seen{false, 0, 0, 0});

  // One slot: a live mover becomes a threat; the same mover as last frame (alive then, a frame or
  // two older now) moves on by the step it just took.
  void watch(Snapshot &s, int slot, bool live, int age, double x, double y, double angle, double speed, double r) {
    Seen &was = last_[slot];
    if (live) {
      bool same = was.live && age >= was.age && age <= was.age + 2;
      double vx = same ? x - was.x : cos(angle) * speed, vy = same ? y - was.y : sin(angle) * speed;
      s.threats.push_back({x, y, vx, vy, r});
    }
    was = {live, age, x, y};
  }
};

// Clearance of the ship's hit point from a beam's hit box: negative inside it.
inline double beam_clearance(const Beam &b, double x, double y) {
  double d = 1e9;
  for (int i = 0; i < 4; i++) {
    const Vec2 &p = b.corners[i], &q = b.corners[(i + 1) % 4];
    d = std::min(d, measure_segment_distance(x, y, p.x, p.y, q.x, q.y));
  }
  return (test_rect_hit(b.corners, x, y, 0) ? -d : d) - PLAYER_HIT_RADIUS;
}

// One of the eighteen moves: a direction (dx, dy each -1, 0 or 1) at normal or slow speed.
struct Move {
  int dx, dy;
  bool slow;
};

inline std::array<Move, 18> all_moves() {
  std::array<Move, 18> moves{};
  int n = 0;
  for (int slow = 0; slow < 2; slow++)
    for (int dy = -1; dy <= 1; dy++)
      for (int dx = -1; dx <= 1; dx++) moves[n++] = {dx, dy, slow == 1};
  return moves;
}

// Where the ship stands after holding `m` for each of the next frames, stepped as the game steps
// it: each axis on its own, a step that would leave the movement box dropped.
inline void plan_path(const Move &m, double x, double y, int frames, std::vector<Vec2> &path) {
  path.clear();
  double step = STEP * (m.slow ? SLOW_SHARE : 1) * flow_share();
  if (m.dx != 0 && m.dy != 0) step /= sqrt(2.0);
  for (int k = 0; k < frames; k++) {
    double nx = x + m.dx * step, ny = y + m.dy * step;
    if (m.dx != 0 && nx >= MIN_X && nx <= MAX_X && y >= MIN_Y && y <= MAX_Y) x = nx;
    if (m.dy != 0 && x >= MIN_X && x <= MAX_X && ny >= MIN_Y && ny <= MAX_Y) y = ny;
    path.push_back({x, y});
  }
}

class DodgingPilot {
 public:
  // Call in every play frame's input: looks, decides, and fills the keys.
  void play(KitInput &in) {
    watch_.look(ring_[seen_count_++ % RING]);
    in.keys[KeyZ] = 1;
    const int back = std::min(seen_count_ - 1, REACTION);  // fewer at the very start of a game
    choose(ring_[(seen_count_ - 1 - back) % RING], in);
  }

 private:
  static const int RING = REACTION + 1;
  FieldWatch watch_;
  std::array<Snapshot, RING> ring_;
  int seen_count_ = 0;
  bool bomb_held_ = false;
  std::vector<Vec2> path_;
  std::vector<const Threat *> near_;

  // The threats whose straight path over the horizon passes within reach of the ship.
  void gather_near(const Snapshot &seen, double x, double y) {
    near_.clear();
    const double reach = STEP * 1.5 * HORIZON + SAFE_GAP;
    for (const Threat &t : seen.threats) {
      double ax = t.x + t.vx, ay = t.y + t.vy;
      double bx = t.x + t.vx * HORIZON, by = t.y + t.vy * HORIZON;
      if (measure_segment_distance(x, y, ax, ay, bx, by) < reach + t.r) near_.push_back(&t);
    }
  }

  // The smallest clearance along the planned path, each frame's granted DISCOUNT px per frame
  // ahead; `soon` gets the plain smallest clearance of the first BOMB_WITHIN frames.
  double clearance(const Snapshot &seen, double &soon) const {
    double worst = 1e9;
    soon = 1e9;
    for (int k = 0; k < (int)path_.size(); k++) {
      const Vec2 &p = path_[k];
      double c = 1e9;
      for (const Threat *t : near_) {
        double bx = t->x + t->vx * (k + 1), by = t->y + t->vy * (k + 1);
        c = std::min(c, sqrt((p.x - bx) * (p.x - bx) + (p.y - by) * (p.y - by)) - t->r);
      }
      for (const Beam &b : seen.beams) c = std::min(c, beam_clearance(b, p.x, p.y));
      if (k < BOMB_WITHIN) soon = std::min(soon, c);
      worst = std::min(worst, c + DISCOUNT * k);
    }
    return worst;
  }

  void choose(const Snapshot &seen, KitInput &in) {
    const double home_x = boss.presence == BossPresent ? std::clamp(boss.x, MIN_X, MAX_X) : FIELD_CENTRE_X;
    gather_near(seen, player.x, player.y);
    double best = -1e18, best_soon = 0;
    Move chosen{0, 0, false};
    for (const Move &m : all_moves()) {
      plan_path(m, player.x, player.y, HORIZON, path_);
      double soon;
      double score = std::min(clearance(seen, soon), SAFE_GAP) -
                     HOME_WEIGHT * std::hypot(path_.back().x - home_x, path_.back().y - HOME_Y);
      if (score > best) best = score, best_soon = soon, chosen = m;
    }
    if (chosen.dx < 0) in.keys[KeyLeft] = 1;
    if (chosen.dx > 0) in.keys[KeyRight] = 1;
    if (chosen.dy < 0) in.keys[KeyUp] = 1;
    if (chosen.dy > 0) in.keys[KeyDown] = 1;
    if (chosen.slow) in.keys[KeyShift] = 1;
    // A bomb is a new press: the key goes up for a frame after each one.
    bool want_bomb = best_soon < 0 && player.state == PlayerNormal && player.invulnerable == 0 &&
                     bomb.active == 0 && player.bombs > 0;
    in.keys[KeyX] = want_bomb && !bomb_held_;
    bomb_held_ = in.keys[KeyX] != 0;
  }
};

}  // namespace pilot
