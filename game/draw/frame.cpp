// Frame composition: the field layers in order, the frame images and the status panel.
#include "draw/draw.h"

void graph_frame() {}
void graph_panel() {}
void graph_hud() {}
