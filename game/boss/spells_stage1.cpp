// Spell attacks of the second boss.
#include "boss/boss.h"

void run_spell_spread_contract() {}
void run_spell_slash_rain_1() {}
void run_spell_slash_rain_2() {}
void run_spell_slash_rain_3() {}
void run_spell_shooting_star_slash() {}
void run_spell_storm_raining() {}
