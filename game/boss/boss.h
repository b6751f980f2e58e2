// The boss: its controller, its bullets and glides, and every spell attack.
#pragma once

#include "core/records.h"

// Once a Play frame: the boss's entry, glide, spell end, pre-spell wait, spell handler and hand-over.
void update_boss();
// The controller's steps, called only from update_boss (open here for tests).
void advance_boss_spell(i8 entry);  // entry 0: the boss enters now; else the next spell
void update_spell_wait();           // one wait frame; begins the spell after the 60th
void begin_boss_spell();

// ---- the boss-bullet toolkit shared by every spell attack ----

// Lowest free slot of boss_shots.bullets, or -1 when all are live (the spawner drops its bullet).
int find_free_boss_bullet();

// Headings (radians, 0 right, pi/2 down) to the player from the boss, from boss bullet i, and
// from the boss to the player's option n (0 or 1). Coinciding points give atan2(0, 0) = 0.
double get_boss_to_player_angle();
double get_boss_bullet_to_player_angle(int i);
double get_boss_to_option_angle(int n);

// Glides: a decelerating move from where the mover stands towards (x, y) in n steps (0 is taken
// as 1). The first step leaves the mover in place, the last stops short of the target.
void start_boss_glide(double x, double y, int n);  // replaces any glide under way
void step_boss_glide();
void start_bullet_glide(int i, double x, double y, int n);  // glide i moves bullet slot i
void step_bullet_glide(int i);

// Once a frame: the spell timer, motion and ageing by the time flow, removal off the field, the
// emitters, the spell frame counter and the bullet glides.
void update_boss_bullets();

// Spell attacks of the stage table and beside it.
void run_spell_gap_ring_slow();
void run_spell_ring_remove();
void run_spell_double_ring();
void run_spell_gap_ring_fast();
void run_spell_flame_ice_fusion();
void run_spell_spread_contract();
void run_spell_slash_rain_1();
void run_spell_slash_rain_2();
void run_spell_slash_rain_3();
void run_spell_shooting_star_slash();
void run_spell_storm_raining();
void run_spell_ex_ilim_erion();
void run_spell_counter_spin_rings();
void run_spell_wall_walkers();
void run_spell_freeze_scatter();
void run_spell_thorn_tentacles();
void run_spell_homing_shots();
void run_spell_world_madness();
