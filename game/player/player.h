// The player's ship, its bomb, shots and options.
#pragma once

void update_player_state();
void move_player();
void start_bomb();
void update_bomb();

void update_shots();
