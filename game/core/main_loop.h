// The program's control flow: the main loop, its game states, frame pacing and sound requests.
#pragma once

int run_game();
int begin_frame();
void clear_sound_requests();
void play_sound_requests();
void wait_frame();
void graph_fps(int x, int y);
void stop_stage_music();  // halt and release the stage track, and forget its handle
