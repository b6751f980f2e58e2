// The bomb: its trigger, turning bullets into items, recalling items and darkening the field.
#include "core/input.h"
#include "field/field.h"
#include "kit.h"
#include "player/player.h"

static const i8 point_item[1] = {ItemPoint};
static const i8 power_item[1] = {ItemPower};

static const int BOMB_DARK_END = 40;     // darkens by 5 a frame before this bomb frame
static const int BOMB_LIGHT_START = 90;  // brightens by 5 a frame after this one
static const int BOMB_LAST_FRAME = 130;
static const int BOMB_SOUND = 14;

void start_bomb() {
  bomb.active = 1;
  bomb.counter = 0;
  player.invulnerable = 1;
  sound_requests[BOMB_SOUND] = 1;
}

// Every live bullet leaves a point item and, now and then, a power item; bullets still in their
// grace frames stay and pay again next frame.
static void cancel_bullet(Bullet &b) {
  spawn_items(b.x, b.y, point_item, 1);
  if (DrawRandomUpTo(50) == 1) spawn_items(b.x, b.y, power_item, 1);
  if (b.grace < b.age) b = Bullet();
}

void update_bomb() {
  Player &p = player;
  if ((p.state == PlayerNormal || p.state == PlayerDying) && bomb.active == 0 && p.bombs > 0 &&
      CheckStatePad(buttons.bomb) == 1) {
    p.bombs -= 1;
    start_bomb();
    p.state = PlayerNormal;  // a bomb in the death's frames saves the ship
  }
  if (bomb.active != 1) return;

  for (int k = 0; k < BARRAGE_COUNT; k++) {
    if (barrages[k].state != BarrageActive) continue;
    for (int j = 0; j < BARRAGE_BULLET_COUNT; j++)
      if (barrages[k].bullets[j].active == 1) cancel_bullet(barrages[k].bullets[j]);
  }
  if (boss.spell_state > 0) {
    for (int j = 0; j < BOSS_BULLET_COUNT; j++)
      if (boss_shots.bullets[j].active == 1) cancel_bullet(boss_shots.bullets[j]);
  }

  for (int i = 0; i < ITEM_COUNT; i++)
    if (items[i].active == 1) items[i].auto_collect = 1;

  p.slow = 1;

  bomb.counter += 1;
  int n = bomb.counter;
  if (n < BOMB_DARK_END) field_brightness = (uint8_t)(255 - 5 * n);
  if (n > BOMB_LIGHT_START) field_brightness = (uint8_t)((5 * n + 117) % 256);
  if (n > BOMB_LAST_FRAME) {
    bomb.active = 0;
    field_brightness = 255;
  }
}
