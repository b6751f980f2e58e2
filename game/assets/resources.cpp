// Resource loading: images, sound effects and colours.
#include "assets/assets.h"

void load_resources() {}
