// Spell attacks that stand in no slot of the stage table.
#include "boss/boss.h"

void run_spell_thorn_tentacles() {}
void run_spell_homing_shots() {}
void run_spell_world_madness() {}
