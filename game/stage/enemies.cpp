// Enemies: spawning, movement and steering.
#include "stage/stage.h"

void update_enemies() {}
