// The field: collisions, items, effects and lasers.
#pragma once

#include "core/records.h"

// ---- collisions, graze and scoring ----
const double PLAYER_HIT_RADIUS = 2;  // the ship against bullets, bodies and lasers
void run_collisions();          // the four passes below; in frozen time only the pickup
void apply_player_attacks();    // shots and option beams against enemies and the boss
void check_bullets_vs_player();  // hits and grazes of barrage and boss bullets, then lasers
void check_bodies_vs_player();   // enemy and boss bodies
void collect_items();            // pickup within 40 px, with the power and score caps

// 1 when mover a, which moved `speed` along `angle` into (ax, ay), touches target b; else 0.
int test_swept_hit(double ax, double ay, double bx, double by, double ra, double rb, double speed, double angle);
int test_shot_enemy(int s, int e);
int test_shot_boss(int s);
int test_bullet_player(int b, int i);  // bullet i of barrage b: 0 none, 1 hit, 2 graze
int test_boss_bullet_player(int i);    // 0 none, 1 hit, 2 graze
int test_enemy_body(int e);
int test_boss_body();
void damage_enemy(int e, int damage);
void check_enemy_kill(int e);
void damage_boss(int damage);

// ---- items ----
int find_free_item();
void spawn_items(double x, double y, const i8 *kinds, int count);  // one item per listed kind; -1 = none
void drop_enemy_item(int i);                                        // enemy i's first drop, at its position
void scatter_death_items();                                         // eight big power items around the ship
void move_item_to_player(int i);
void update_items();

// ---- effects, shake, bursts, stage board, flash, time flow ----
void update_fx_and_bomb();  // shake, bursts, effects, bomb, hit flash
void update_extras();       // stage board, items, flash, time flow, lasers
void release_stage_board();  // a reset while the board shows frees its picture

void start_shake(int amplitude, int duration);
void update_shake();
int find_free_effect();
int find_free_burst();
void update_effects();
void start_burst(int i);  // at enemy i, which has just been freed
void update_bursts();
void emit_hit_flash();
void update_stage_board();
void update_flash();
void update_time_flow();

// ---- lasers ----
void update_lasers();          // every laser in use: its outline and hit box from its inputs
int test_lasers_vs_player();   // 1 when the player touches the hit box of a laser in use

// Vector geometry of the laser test; points are passed by address.
void subtract_vec(Vec2 *out, const Vec2 *a, const Vec2 *b);
double dot_vec(const Vec2 *a, const Vec2 *b);
double cross_vec(const Vec2 *a, const Vec2 *b);
double measure_segment_distance(double px, double py, double ax, double ay, double bx, double by);
double measure_corner_angle(double v0x, double v0y, double v1x, double v1y, double v2x, double v2y);
int test_rect_hit(const Vec2 *corners, double px, double py, double r);  // circle of radius r at P
