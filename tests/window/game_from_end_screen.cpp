// The real program, started on its end screen: a played game reaches it only after both stages, so the
// window tests start here to act on the end screen's own loop. Everything else is the program's run.
#include "core/main_loop.h"
#include "core/records.h"

int main() {
  game_state = EndScreen;
  return run_game();
}
