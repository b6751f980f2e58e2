// The player's ship, its bomb, shots and options.
#pragma once

void update_player_state();
void move_player();
void start_bomb();
void update_bomb();

void update_shots();
void place_options();
void move_shots();
void control_shot();
void fire_main_volley();
void fire_homing_volley();
void fire_bomb_shots();
int find_free_shot();
void aim_homing_shot(int i);
