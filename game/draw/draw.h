// Drawing: the play-field layers, the frame composition and the status panel.
#pragma once

void graph_back();
void graph_items();
void graph_boss();
void graph_enemies();
void graph_option_beam(int k);
void graph_shots();
void graph_player();
void graph_bullets();
void graph_effects();
void graph_board();
void graph_flash();

void graph_frame();
void graph_panel();
void graph_hud();
