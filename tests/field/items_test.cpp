// Items: spawning from kind lists with jitter, the rise and fall, homing in on the ship, the bottom edge.
#include <cmath>

#include "field/field.h"
#include "player/world_fixture.h"

namespace {

TEST_F(WorldTest, OneEntryListPlacesTheItemExactlyWithItsKindsScale) {
  struct {
    i8 kind;
    double scale;
  } cases[] = {{0, 0.6}, {1, 0.6}, {2, 1.0}, {3, 0}, {4, 1.0}, {5, 0}};
  for (auto &c : cases) {
    items[0] = Item{0, 5, 1, 9.0, 7, 7, 3.0};  // a slot freed with its old fields still in it
    spawn_items(120.5, 33.25, &c.kind, 1);
    EXPECT_EQ(items[0].active, 1);
    EXPECT_EQ(items[0].kind, c.kind);
    EXPECT_EQ(items[0].x, 120.5);
    EXPECT_EQ(items[0].y, 33.25);
    EXPECT_EQ(items[0].vy, -3.5);
    EXPECT_EQ(items[0].auto_collect, 0);
    EXPECT_EQ(items[0].scale, c.scale);
  }
}

// Every entry after the first is jittered by two draws, x then y, even after a skipped entry;
// kinds the game has no item for (a stray script byte) make nothing and draw nothing.
TEST_F(WorldTest, LaterEntriesAreJitteredByListPositionAndBadKindsMakeNoItem) {
  const i8 kinds[] = {-1, 2, 9, -7, 4};
  std::vector<int> n = upcoming_draws(4, 10000);
  items[0].active = 1;  // the first free slot is 1
  items[0].auto_collect = 1;
  spawn_items(100, 200, kinds, 5);
  EXPECT_EQ(live_items(), 3);
  auto jitter = [](int draw) { return -40 + draw * 80 * 0.0001; };
  EXPECT_EQ(items[1].kind, 2);
  EXPECT_DOUBLE_EQ(items[1].x, 100 + jitter(n[0]));
  EXPECT_DOUBLE_EQ(items[1].y, 200 + jitter(n[1]));
  EXPECT_EQ(items[2].kind, 4);
  EXPECT_DOUBLE_EQ(items[2].x, 100 + jitter(n[2]));
  EXPECT_DOUBLE_EQ(items[2].y, 200 + jitter(n[3]));
}

TEST_F(WorldTest, FullItemPoolLosesFurtherItemsWithoutDrawing) {
  for (Item &it : items) it.active = 1;
  const i8 kinds[] = {0, 0, 0};
  std::vector<int> n = upcoming_draws(1, 10000);
  spawn_items(10, 10, kinds, 3);
  EXPECT_EQ(live_items(), ITEM_COUNT);
  EXPECT_EQ(DrawRandomUpTo(10000), n[0]);  // the stream is untouched
}

TEST_F(WorldTest, EnemyDropsItsFirstKindOnlyAndTheShipScattersEightBigPower) {
  enemies[4].x = 50;
  enemies[4].y = 60;
  const i8 drops[6] = {2, 4, 4, 4, 4, 4};
  memcpy(enemies[4].drops, drops, sizeof drops);
  drop_enemy_item(4);
  EXPECT_EQ(live_items(), 1);
  EXPECT_EQ(items[0].kind, ItemPoint);
  EXPECT_EQ(items[0].x, 50);

  memset(items, 0, sizeof items);
  enemies[4].drops[0] = -1;
  drop_enemy_item(4);
  EXPECT_EQ(live_items(), 0);

  player.x = 150;
  player.y = 250;
  scatter_death_items();
  EXPECT_EQ(live_items(), 8);
  EXPECT_EQ(items[0].x, 150);
  EXPECT_EQ(items[0].y, 250);
  for (const Item &it : items) {
    if (!it.active) continue;
    EXPECT_EQ(it.kind, ItemBigPower);
    EXPECT_LE(std::fabs(it.x - 150), 40);
    EXPECT_LE(std::fabs(it.y - 250), 40);
  }
}

// The ship at (200, 300); the item straight left of it, so a homing step moves only x.
TEST_F(WorldTest, ItemsHomeInWhenNearOrRecalledAndFallOtherwise) {
  struct {
    const char *name;
    double distance;
    int auto_collect;
    int mode;
    double want_dx, want_dy;
  } cases[] = {
      {"near_homes_3px", 89, 0, FlowNormal, 3, 0},
      {"at_90px_falls", 90, 0, FlowNormal, 0, -3.44},
      {"recalled_far_8px", 300, 1, FlowNormal, 8, 0},
      {"near_slow_time", 50, 0, FlowSlow, 1.5, 0},
      {"recalled_slow_time", 300, 1, FlowSlow, 4, 0},
      {"recalled_fast_time", 300, 1, FlowFast, 12, 0},
      {"near_frozen_stands", 50, 0, FlowFrozen, 0, 0},
      {"far_frozen_still_falls", 300, 0, FlowFrozen, 0, -3.44},
      {"far_slow_time_falls_unslowed", 300, 0, FlowSlow, 0, -3.44},
  };
  player.x = 200;
  player.y = 300;
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    time_flow.mode = c.mode;
    items[0] = Item{1, ItemPoint, (i8)c.auto_collect, -3.5, 200 - c.distance, 300, 1.0};
    update_items();
    EXPECT_NEAR(items[0].x - (200 - c.distance), c.want_dx, 1e-9);
    EXPECT_NEAR(items[0].y - 300, c.want_dy, 1e-9);
    EXPECT_EQ(items[0].vy, c.want_dy == 0 ? -3.5 : -3.44);  // homing leaves vy alone
  }
}

TEST_F(WorldTest, ItemOnTheShipsPointStaysPut) {
  player.x = 200;
  player.y = 300;
  items[0] = Item{1, ItemPower, 1, 0, 200, 300, 0.6};
  update_items();
  EXPECT_EQ(items[0].x, 200);
  EXPECT_EQ(items[0].y, 300);
}

TEST_F(WorldTest, FallingItemReachesTerminalSpeedAndLeavesBelowY478) {
  player.x = 0;
  player.y = 0;
  items[0] = Item{1, ItemPoint, 0, -3.5, 300, 100, 1.0};
  double max_vy = -10;
  for (int f = 0; f < 150 && items[0].active; f++) {
    update_items();
    max_vy = std::max(max_vy, items[0].vy);
  }
  EXPECT_NEAR(max_vy, 2.5, 0.06 + 1e-9);
  EXPECT_EQ(items[0].active, 1);

  struct {
    double spawn_y;
    bool want_alive;
    double want_y;
  } edge[] = {{480, true, 476.56}, {500, false, 496.56}};
  for (auto &c : edge) {
    i8 kind = ItemPoint;
    memset(items, 0, sizeof items);
    spawn_items(300, c.spawn_y, &kind, 1);
    update_items();
    EXPECT_EQ(items[0].active == 1, c.want_alive) << c.spawn_y;
    EXPECT_NEAR(items[0].y, c.want_y, 1e-9);
  }
}

}  // namespace
