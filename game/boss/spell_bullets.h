// Placing the boss bullets of a spell attack: the fields that every spawn writes.
#pragma once

#include "boss/boss.h"

// Sound slots the spell attacks raise.
const int SOUND_BOSS_SHOT = 0;
const int SOUND_WALKERS = 50;
const int SOUND_HOMING_RING = 51;

// Makes slot k a new live bullet (age 0) with the given look, place, heading, speed and private
// state. Every other field keeps what the slot last held. Returns k.
inline int place_boss_bullet(int k, int image_kind, int colour, double x, double y, double angle, double speed,
                             int state) {
  Bullet &b = boss_shots.bullets[k];
  b.active = 1;
  b.age = 0;
  b.image_kind = (i8)image_kind;
  b.colour = (i8)colour;
  b.x = x;
  b.y = y;
  b.angle = angle;
  b.speed = speed;
  b.state = (i8)state;
  return k;
}

// The same in the first free slot; -1 when every slot is live (the bullet is dropped).
inline int spawn_boss_bullet(int image_kind, int colour, double x, double y, double angle, double speed, int state) {
  int k = find_free_boss_bullet();
  if (k < 0) return -1;
  return place_boss_bullet(k, image_kind, colour, x, y, angle, speed, state);
}
