// The stage: spawn script, enemies, barrages and the talk scene.
#pragma once

void load_stage_script(int stage);  // "../dat/csv/story<stage>" into spawn_table

// ---- enemies ----
void update_enemies();  // spawn_enemies, then move_enemies
int find_free_enemy();
void spawn_enemies();
void move_enemies();
void start_barrage(int i);  // binds the first free barrage to enemy i

// ---- barrages ----
void run_barrages();
void move_barrage_bullets(int b);
int find_free_barrage_bullet(int b);
double get_owner_to_player_angle(int b);

void trigger_talk();
void load_talk_lines(const char *path);
void run_talk(signed char started);
