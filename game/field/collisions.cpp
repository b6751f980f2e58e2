// Collisions, graze and scoring.
#include "field/field.h"

void run_collisions() {}
