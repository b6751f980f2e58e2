// The program entry: the whole game is run_game.
#include "core/main_loop.h"

int main() { return run_game(); }
