// Spell attacks of the stages after the second.
#include "boss/boss.h"

void run_spell_ex_ilim_erion() {}
void run_spell_counter_spin_rings() {}
void run_spell_wall_walkers() {}
void run_spell_freeze_scatter() {}
