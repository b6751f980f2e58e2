// Drawing: the play-field layers, the frame composition and the status panel.
#pragma once

// Field-to-screen helpers: field coordinates plus the field's corner (32, 16) and the shake offsets.
void graph_field_rotated(double x, double y, double scale, double angle, int image, int transparent, int mirror);
void graph_field_plain(int x, int y, int image, int transparent);

void graph_back();
void graph_back_scroll();
void graph_back_boss();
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
