// Test support: every global record back to its program-start zero, so each test starts like a
// fresh process (the kit's handles of an earlier test-mode run are stale in a new one).
#pragma once

#include <cstring>

#include "core/records.h"

// Sets every game global back to all-zero bytes, whether a scalar, an array or a single struct.
// run_fresh_program calls it before kit_test_begin, so each run in one test process starts from
// the same state. A global record left out of this list keeps its value from the previous run.
inline void zero_world() {
  // A chained assignment sets these four main-loop words to 0 in one statement.
  game_state = stage_frame = frame_count = stage_index = 0;
  memset(key_hold, 0, sizeof key_hold);
  memset(pad_hold, 0, sizeof pad_hold);
  // Single structs are passed by address with &. Arrays decay to a pointer on their own. In both
  // cases sizeof covers the whole object.
  memset(&buttons, 0, sizeof buttons);
  memset(sound_requests, 0, sizeof sound_requests);
  memset(sound_handles, 0, sizeof sound_handles);
  field_brightness = 0;
  memset(talk_lines, 0, sizeof talk_lines);
  memset(&frame_pacer, 0, sizeof frame_pacer);
  memset(fonts, 0, sizeof fonts);
  memset(colours, 0, sizeof colours);
  memset(back_images, 0, sizeof back_images);
  memset(player_cells, 0, sizeof player_cells);
  memset(enemy_cells, 0, sizeof enemy_cells);
  memset(boss_cells, 0, sizeof boss_cells);
  memset(bullet_cells, 0, sizeof bullet_cells);
  memset(shot_images, 0, sizeof shot_images);
  memset(bomb_images, 0, sizeof bomb_images);
  memset(hit_effect_cells, 0, sizeof hit_effect_cells);
  memset(item_cells, 0, sizeof item_cells);
  memset(digit_cells, 0, sizeof digit_cells);
  memset(boss_back_images, 0, sizeof boss_back_images);
  // The panel, title and icon image handles are plain scalars, so they are set directly rather
  // than with memset.
  panel_top_image = panel_left_image = panel_bottom_image = panel_side_image = 0;
  title_image = cursor_image = end_image = hit_point_image = 0;
  hp_bar_image = boss_hp_bar_image = life_icon_image = bomb_icon_image = 0;
  memset(&player, 0, sizeof player);
  memset(enemies, 0, sizeof enemies);
  memset(spawn_table, 0, sizeof spawn_table);
  memset(barrages, 0, sizeof barrages);
  memset(&boss_shots, 0, sizeof boss_shots);
  memset(&boss, 0, sizeof boss);
  memset(bullet_glides, 0, sizeof bullet_glides);
  memset(shots, 0, sizeof shots);
  memset(items, 0, sizeof items);
  memset(effects, 0, sizeof effects);
  memset(bursts, 0, sizeof bursts);
  memset(&screen_shake, 0, sizeof screen_shake);
  memset(&bomb, 0, sizeof bomb);
  memset(&stage_board, 0, sizeof stage_board);
  memset(&flash, 0, sizeof flash);
  memset(&stage_music, 0, sizeof stage_music);
  memset(&time_flow, 0, sizeof time_flow);
  memset(lasers, 0, sizeof lasers);
  memset(&talk_scene, 0, sizeof talk_scene);
}
