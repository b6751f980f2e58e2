// Enemy barrages.
#include "stage/stage.h"

void run_barrages() {}
