// The player's ship: state machine, movement and bomb.
#include "player/player.h"

void update_player_state() {}
void move_player() {}
void start_bomb() {}
void update_bomb() {}
