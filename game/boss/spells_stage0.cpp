// Spell attacks of the first boss.
#include "boss/boss.h"

void run_spell_gap_ring_slow() {}
void run_spell_ring_remove() {}
void run_spell_double_ring() {}
void run_spell_gap_ring_fast() {}
void run_spell_flame_ice_fusion() {}
