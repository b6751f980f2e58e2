// The player's shots and options.
#include "player/player.h"

void update_shots() {}
