// The field: collisions, items, effects and lasers.
#pragma once

void run_collisions();

void update_fx_and_bomb();
void update_extras();
void release_stage_board();  // a reset while the board shows frees its picture

void update_lasers();
int test_lasers_vs_player();
