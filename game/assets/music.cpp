// The stage music: opening and boss tracks per stage.
#include "assets/assets.h"

void load_stage_track(int) {}
void update_music() {}
