// Lasers: outlines and hit boxes.
#include "field/field.h"

void update_lasers() {}
int test_lasers_vs_player() { return 0; }
