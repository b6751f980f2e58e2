// The talk scene.
#include "stage/stage.h"

void trigger_talk() {}
void run_talk(signed char) {}
