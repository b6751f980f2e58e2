// The player's ship: the state machine (death, respawn, re-entry, invulnerability, game over) and movement.
#include <cmath>

#include "core/input.h"
#include "field/field.h"
#include "player/player.h"

// Step of each direction in px per frame, in the order left, right, down, up.
static const f64 move_step_x[4] = {-4, 4, 0, 0};
static const f64 move_step_y[4] = {0, 0, 4, -4};

static const int DYING_LAST_COUNTER = 20;
static const int REENTRY_LAST_COUNTER = 60;
static const uint8_t DYING_BRIGHTNESS = 80;
static const f64 RESPAWN_X = 192;
static const f64 RESPAWN_Y = 478;      // below the field's bottom edge
static const f64 REENTRY_RISE = 1.5;
static const f64 REENTRY_FREE_Y = 428;  // above this line a held direction ends the re-entry
static const int GAME_OVER_INVULNERABLE = 20;
static const int INVULNERABLE_LAST = 150;
static const f64 MOVE_MIN_X = 10, MOVE_MAX_X = 374, MOVE_MIN_Y = 5, MOVE_MAX_Y = 443;

void update_player_state() {
  Player &p = player;
  if (time_flow.mode != FlowFrozen) p.slow = CheckStatePad(buttons.slow) > 0 ? 1 : 0;

  if (p.state == PlayerDying) {
    field_brightness = DYING_BRIGHTNESS;
    if (p.state_counter > DYING_LAST_COUNTER) {
      p.state = PlayerReentering;
      p.state_counter = 0;
      field_brightness = 255;
    }
  }

  // A new life, in the same call that ended the death: the items drop where the ship was hit.
  if (p.state_counter == 0 && p.state == PlayerReentering) {
    p.lives -= 1;
    p.power = 0;
    p.bombs = 3;
    scatter_death_items();
    p.x = RESPAWN_X;
    p.y = RESPAWN_Y;
    p.invulnerable = 1;
  }

  if (p.state == PlayerReentering) {
    int held = CheckStatePad(buttons.left) + CheckStatePad(buttons.right) + CheckStatePad(buttons.up) +
               CheckStatePad(buttons.down);
    p.y -= REENTRY_RISE;
    if (p.state_counter > REENTRY_LAST_COUNTER) {
      p.state = PlayerNormal;
      p.state_counter = 0;
    } else if (p.y < REENTRY_FREE_Y && held != 0) {
      p.state = PlayerNormal;
      p.state_counter = 0;
    }
  }

  if (p.invulnerable > 0) {
    p.invulnerable += 1;
    if (p.invulnerable > GAME_OVER_INVULNERABLE && p.lives == -1) game_state = Title;
    if (p.invulnerable > INVULNERABLE_LAST) p.invulnerable = 0;
  }

  p.state_counter += 1;
  p.cell = (p.state_counter % 24) / 6;
}

// Each held direction is its own step with its own bounds test, so a step that would leave the
// movement box is dropped while the others are taken.
void move_player() {
  Player &p = player;
  int held[4] = {CheckStatePad(buttons.left), CheckStatePad(buttons.right), CheckStatePad(buttons.down),
                 CheckStatePad(buttons.up)};
  if (p.state == PlayerDying) return;

  if (held[0] > 0)
    p.cell += 8;
  else if (held[1] > 0)
    p.cell += 4;

  double divisor = 1;
  if ((held[0] > 0 || held[1] > 0) && (held[2] > 0 || held[3] > 0)) divisor = sqrt(2.0);

  for (int i = 0; i < 4; i++) {
    if (held[i] <= 0 || time_flow.mode == FlowFrozen) continue;
    double sx = move_step_x[i], sy = move_step_y[i];
    if (p.slow > 0) {
      sx *= 1.0 / 3;
      sy *= 1.0 / 3;
    }
    if (time_flow.mode == FlowSlow) {
      sx *= 0.5;
      sy *= 0.5;
    } else if (time_flow.mode == FlowFast) {
      sx *= 1.5;
      sy *= 1.5;
    }
    double nx = p.x + sx / divisor, ny = p.y + sy / divisor;
    if (nx >= MOVE_MIN_X && nx <= MOVE_MAX_X && ny >= MOVE_MIN_Y && ny <= MOVE_MAX_Y) {
      p.x = nx;
      p.y = ny;
    }
  }
}
