// The boss controller: entry, spell sequence, timers and defeat.
#include "boss/boss.h"

void update_boss() {}
