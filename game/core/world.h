// World set-up: defaults, the new-game reset, per-stage parameters, stage tables and roll_signed.
#pragma once

#include "core/records.h"

typedef void (*SpellHandler)();

extern SpellHandler spell_table[STAGE_COUNT][SPELL_SLOT_COUNT];
extern const i32 spell_seconds[STAGE_COUNT][SPELL_SLOT_COUNT];
extern const i32 boss_hp_table[STAGE_COUNT][SPELL_SLOT_COUNT];
extern const i8 boss_final_spell[STAGE_COUNT];
extern const i32 boss_appear_frame[STAGE_COUNT];
extern const i32 board_appear_frame[STAGE_COUNT];

void set_defaults();
void reset_game();
void load_stage_params(int stage);
double roll_signed(double r);
