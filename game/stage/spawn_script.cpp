// The stage spawn script, read into the spawn table.
#include "stage/stage.h"

void load_stage_script(int) {}
