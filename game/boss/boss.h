// The boss: its controller, its bullets and glides, and every spell attack.
#pragma once

void update_boss();

// Spell attacks of the stage table and beside it.
void run_spell_gap_ring_slow();
void run_spell_ring_remove();
void run_spell_double_ring();
void run_spell_gap_ring_fast();
void run_spell_flame_ice_fusion();
void run_spell_spread_contract();
void run_spell_slash_rain_1();
void run_spell_slash_rain_2();
void run_spell_slash_rain_3();
void run_spell_shooting_star_slash();
void run_spell_storm_raining();
void run_spell_ex_ilim_erion();
void run_spell_counter_spin_rings();
void run_spell_wall_walkers();
void run_spell_freeze_scatter();
void run_spell_thorn_tentacles();
void run_spell_homing_shots();
void run_spell_world_madness();
