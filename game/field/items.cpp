// Items: spawning from a list of kinds, the rise and fall, homing in on the ship, leaving at the bottom.
#include <cmath>

#include "core/world.h"
#include "field/field.h"

// Draw scale by item kind; kinds 3 and 5 are drawn at scale 0 and so never seen.
static const f64 item_scale[ITEM_KIND_COUNT] = {0.6, 0.6, 1.0, 0, 1.0, 0};

// What a lost life leaves behind: eight big power items.
static const i8 death_scatter_kinds[8] = {ItemBigPower, ItemBigPower, ItemBigPower, ItemBigPower,
                                          ItemBigPower, ItemBigPower, ItemBigPower, ItemBigPower};

static const f64 ITEM_SPAWN_VY = -3.5;
static const f64 ITEM_GRAVITY = 0.06;
static const f64 ITEM_MAX_FALL = 2.5;
static const f64 ITEM_BOTTOM = 478;           // 30 px below the field's bottom edge
static const f64 ITEM_HOMING_RANGE_SQ = 8100;  // 90 px around the ship
static const f64 ITEM_JITTER = 40;

int find_free_item() {
  for (int i = 0; i < ITEM_COUNT; i++)
    if (items[i].active == 0) return i;
  return -1;
}

// Every entry after the first lands within 40 px of the point; the jitter goes by list position,
// so a skipped entry still makes the next one jittered. Kinds the game has no item for make none.
void spawn_items(double x, double y, const i8 *kinds, int count) {
  for (int n = 0; n < count; n++) {
    int kind = kinds[n];
    if (kind < 0 || kind >= ITEM_KIND_COUNT) continue;
    int k = find_free_item();
    if (k == -1) continue;
    Item &it = items[k];
    it.active = 1;
    it.vy = ITEM_SPAWN_VY;
    it.auto_collect = 0;
    it.x = x;
    it.y = y;
    if (n > 0) {
      it.x += roll_signed(ITEM_JITTER);
      it.y += roll_signed(ITEM_JITTER);
    }
    it.kind = (i8)kind;
    it.scale = item_scale[kind];
  }
}

// Only the first of an enemy's six drop kinds is ever dropped.
void drop_enemy_item(int i) { spawn_items(enemies[i].x, enemies[i].y, enemies[i].drops, 1); }

void scatter_death_items() { spawn_items(player.x, player.y, death_scatter_kinds, 8); }

// One step toward the ship: 8 px when recalled, else 3, scaled by the time flow. An item already
// on the ship's point has no direction and stays.
void move_item_to_player(int i) {
  Item &it = items[i];
  double step = it.auto_collect ? 8 : 3;
  switch (time_flow.mode) {
    case FlowFrozen: step *= 0; break;
    case FlowSlow: step *= 0.5; break;
    case FlowFast: step *= 1.5; break;
    default: break;
  }
  double dx = player.x - it.x, dy = player.y - it.y;
  if (dx == 0 && dy == 0) return;
  double a = atan2(dy, dx);
  it.x += cos(a) * step;
  it.y += sin(a) * step;
}

// Recalled or near items fly to the ship; the others rise and fall, whatever the time flow.
void update_items() {
  for (int i = 0; i < ITEM_COUNT; i++) {
    Item &it = items[i];
    if (it.active <= 0) continue;
    double dx = player.x - it.x, dy = player.y - it.y;
    if (it.auto_collect) {
      move_item_to_player(i);
    } else if (dx * dx + dy * dy < ITEM_HOMING_RANGE_SQ) {
      move_item_to_player(i);
    } else {
      if (it.vy < ITEM_MAX_FALL) it.vy += ITEM_GRAVITY;
      it.y += it.vy;
    }
    if (it.y > ITEM_BOTTOM) it.active = 0;
  }
}
