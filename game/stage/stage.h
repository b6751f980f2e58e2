// The stage: spawn script, enemies, barrages and the talk scene.
#pragma once

void load_stage_script(int stage);
void update_enemies();
void run_barrages();
void trigger_talk();
void run_talk(signed char started);
