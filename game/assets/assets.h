// Loading of every image, sound effect and colour at each entry to the title; the stage music.
#pragma once

void load_resources();
void load_stage_track(int n);
void update_music();
