// Effects, screen shake, death bursts, stage board, time flow and flash.
#include "field/field.h"

void update_fx_and_bomb() {}
void update_extras() {}
void release_stage_board() {}
