// The ship: movement and its bounds, the death, respawn and re-entry, game over, and the bomb.
#include <cmath>

#include "core/input.h"
#include "player/player.h"
#include "player/world_fixture.h"

namespace {

// One frame of movement: the ship's start, its slow flag, the time flow mode, the pad keys held,
// and where one move_player call must leave it.
struct MoveCase {
  const char *name;
  double x, y;
  int slow;
  int mode;
  std::vector<int> held;
  double want_x, want_y;
};

// gtest prints a failing parameter with this, so a case shows by its name rather than as raw
// bytes.
void PrintTo(const MoveCase &c, std::ostream *os) { *os << c.name; }

// The slow speed of 4/3 px a frame split over two axes: 1.3333 / 1.4142 gives 0.9428 on each.
const double DIAG_SLOW = (4.0 / 3) / std::sqrt(2.0);  // 0.9428...

class MoveTest : public WorldTest, public ::testing::WithParamInterface<MoveCase> {};

// Each case sets the ship and the held keys, moves once and compares both coordinates with
// EXPECT_DOUBLE_EQ, so the diagonal's square roots must come out as the same doubles.
TEST_P(MoveTest, OneFrameOfMovement) {
  const MoveCase &c = GetParam();
  player.x = c.x;
  player.y = c.y;
  player.slow = c.slow;
  time_flow.mode = c.mode;
  for (int s : c.held) pad_hold[s] = 1;
  move_player();
  EXPECT_DOUBLE_EQ(player.x, c.want_x);
  EXPECT_DOUBLE_EQ(player.y, c.want_y);
}

// Normal speed is 4 px a frame; slow movement makes it 4/3, slow time halves it (192 to 194), fast
// time makes it 6 (192 to 186), and frozen time stops it. A step past a bound is dropped, not cut
// short: 370 + 4 reaches 374, but up from y 6 would pass y 5 and stays. At x 10 with both sides
// held only the left step is dropped, so the right one still gives 14.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveTest,
    ::testing::Values(
        MoveCase{"right", 192, 336, 0, FlowNormal, {PadRight}, 196, 336},
        MoveCase{"up", 192, 336, 0, FlowNormal, {PadUp}, 192, 332},
        MoveCase{"left_at_x10_stays", 10, 336, 0, FlowNormal, {PadLeft}, 10, 336},
        MoveCase{"left_and_right_at_x10_moves_right", 10, 336, 0, FlowNormal, {PadLeft, PadRight}, 14, 336},
        MoveCase{"left_and_right_cancel", 192, 336, 0, FlowNormal, {PadLeft, PadRight}, 192, 336},
        MoveCase{"right_at_x374_stays", 374, 336, 0, FlowNormal, {PadRight}, 374, 336},
        MoveCase{"right_to_the_bound", 370, 336, 0, FlowNormal, {PadRight}, 374, 336},
        MoveCase{"up_past_y5_dropped", 192, 6, 0, FlowNormal, {PadUp}, 192, 6},
        MoveCase{"down_at_y443_stays", 192, 443, 0, FlowNormal, {PadDown}, 192, 443},
        MoveCase{"below_the_box_no_sideways_step", 192, 470, 0, FlowNormal, {PadLeft}, 192, 470},
        MoveCase{"diagonal", 192, 336, 0, FlowNormal, {PadRight, PadUp}, 192 + 4 / std::sqrt(2.0),
                 336 - 4 / std::sqrt(2.0)},
        MoveCase{"diagonal_slow", 192, 336, 1, FlowNormal, {PadLeft, PadDown}, 192 - DIAG_SLOW, 336 + DIAG_SLOW},
        MoveCase{"slow_movement", 192, 336, 1, FlowNormal, {PadRight}, 192 + 4.0 / 3, 336},
        MoveCase{"frozen_time", 192, 336, 0, FlowFrozen, {PadRight, PadUp}, 192, 336},
        MoveCase{"slow_time", 192, 336, 0, FlowSlow, {PadRight}, 194, 336},
        MoveCase{"slow_time_and_slow_movement", 192, 336, 1, FlowSlow, {PadRight}, 192 + 2.0 / 3, 336},
        MoveCase{"fast_time", 192, 336, 0, FlowFast, {PadLeft}, 186, 336}),
    [](const ::testing::TestParamInfo<MoveCase> &i) { return std::string(i.param.name); });

// The cell tells the tilt: 2 for none, 10 for left, 6 for right; with both held the cell is 10
// while the position cancels out.
TEST_F(WorldTest, TiltCellFollowsTheHeldDirection) {
  struct {
    std::vector<int> held;
    int state;
    int want_cell;
  } cases[] = {
      {{}, PlayerNormal, 2},
      {{PadLeft}, PlayerNormal, 10},
      {{PadRight}, PlayerNormal, 6},
      {{PadLeft, PadRight}, PlayerNormal, 10},
      {{PadRight}, PlayerReentering, 6},
      {{PadRight}, PlayerDying, 2},  // a dying ship neither tilts nor moves
  };
  for (auto &c : cases) {
    // Cleared each case, since a key held by an earlier case would still count as held.
    memset(pad_hold, 0, sizeof pad_hold);
    for (int s : c.held) pad_hold[s] = 1;
    player.state = c.state;
    player.cell = 2;
    player.x = 192;
    move_player();
    EXPECT_EQ(player.cell, c.want_cell);
    // A dying ship must also stay where it was.
    if (c.state == PlayerDying) EXPECT_EQ(player.x, 192);
  }
}

// A held count of 4 sets the slow flag; once released, frozen time keeps the flag as it was, while
// slow time lets it drop.
TEST_F(WorldTest, SlowFlagFollowsTheButtonExceptInFrozenTime) {
  pad_hold[PadSlow] = 4;
  update_player_state();
  EXPECT_EQ(player.slow, 1);
  pad_hold[PadSlow] = 0;
  time_flow.mode = FlowFrozen;
  update_player_state();
  EXPECT_EQ(player.slow, 1);
  time_flow.mode = FlowSlow;
  update_player_state();
  EXPECT_EQ(player.slow, 0);
}

TEST_F(WorldTest, AnimationCellsCycleEverySixFrames) {
  int cells[30];
  for (int f = 0; f < 30; f++) {
    update_player_state();
    cells[f] = player.cell;
  }
  // state_counter 1..30: cells (n mod 24) / 6
  EXPECT_EQ(cells[0], 0);
  EXPECT_EQ(cells[4], 0);
  // cells[5] is counter 6, the first of cell 1; cells[23] is counter 24, which wraps back to cell
  // 0.
  EXPECT_EQ(cells[5], 1);
  EXPECT_EQ(cells[22], 3);
  EXPECT_EQ(cells[23], 0);
}

// A hit ship dies over 21 frames with the field at 80; the 22nd frame takes a life, resets power
// to 0 and bombs to 3, puts the ship at x 192, y 476.5, and drops eight big power items around
// where it died.
TEST_F(WorldTest, HitShipDimsTheFieldThenRespawnsBelowWithItemsWhereItDied) {
  player.x = 100;
  player.y = 200;
  player.power = 128;
  player.lives = 3;
  player.bombs = 1;
  player.state = PlayerDying;  // as the collision pass leaves it
  player.state_counter = 0;
  for (int f = 1; f <= 21; f++) {
    update_player_state();
    ASSERT_EQ(player.state, PlayerDying) << "frame " << f;
    ASSERT_EQ(field_brightness, 80) << "frame " << f;
  }
  EXPECT_EQ(live_items(), 0);

  update_player_state();  // the 22nd frame: a new life
  EXPECT_EQ(player.state, PlayerReentering);
  EXPECT_EQ(field_brightness, 255);
  EXPECT_EQ(player.lives, 2);
  EXPECT_EQ(player.power, 0);
  EXPECT_EQ(player.bombs, 3);
  EXPECT_EQ(player.x, 192);
  EXPECT_EQ(player.y, 476.5);
  EXPECT_EQ(player.invulnerable, 2);
  ASSERT_EQ(live_items(), 8);
  // The first item lands exactly on the death spot; the others spread at most 40 px from it.
  EXPECT_EQ(items[0].x, 100);
  EXPECT_EQ(items[0].y, 200);
  for (const Item &it : items)
    if (it.active) {
      EXPECT_EQ(it.kind, ItemBigPower);
      EXPECT_LE(std::fabs(it.x - 100), 40);
      EXPECT_LE(std::fabs(it.y - 200), 40);
    }
}

// Frames counted from the respawn frame (1) on.
TEST_F(WorldTest, ReentryEndsByItselfAtFrame62OrWithADirectionFromFrame34) {
  // Without a direction the re-entry ends by itself at frame 62 at y 385; holding one ends it at
  // frame 34, higher up the screen at y 427.
  struct {
    bool hold_direction;
    int want_end_frame;
    double want_y;
  } cases[] = {{false, 62, 385}, {true, 34, 427}};
  for (auto &c : cases) {
    player.state = PlayerReentering;
    player.state_counter = 0;
    player.lives = 3;
    int end = 0;
    for (int f = 1; f <= 100 && !end; f++) {
      // The held count grows by one each frame, as a key kept down would.
      pad_hold[PadLeft] = c.hold_direction ? f : 0;
      update_player_state();
      if (player.state == PlayerNormal) end = f;
    }
    EXPECT_EQ(end, c.want_end_frame);
    EXPECT_DOUBLE_EQ(player.y, c.want_y);
  }
}

TEST_F(WorldTest, InvulnerabilityAfterRespawnEndsIn149thFrameAfterIt) {
  player.state = PlayerReentering;
  player.state_counter = 0;
  player.lives = 2;
  // The respawn frame, then 148 more: invulnerability still reads 150, and the next frame clears
  // it to 0.
  update_player_state();
  for (int k = 1; k <= 148; k++) update_player_state();
  EXPECT_EQ(player.invulnerable, 150);
  update_player_state();
  EXPECT_EQ(player.invulnerable, 0);
  EXPECT_EQ(game_state, Play);
}

TEST_F(WorldTest, LosingTheLastLifeReturnsToTitleIn19thFrameAfterRespawn) {
  player.state = PlayerDying;
  // A counter of 21 makes the next update the respawn frame, here with no lives left.
  player.state_counter = 21;
  player.lives = 0;
  update_player_state();  // respawn frame
  EXPECT_EQ(player.lives, -1);
  // The lives stay at -1 and the game stays in Play for 18 frames; the 19th goes back to Title.
  for (int k = 1; k <= 18; k++) update_player_state();
  EXPECT_EQ(game_state, Play);
  update_player_state();
  EXPECT_EQ(game_state, Title);
  EXPECT_EQ(player.lives, -1);
}

// ---- the bomb ----

TEST_F(WorldTest, BombTriggersOnlyOnTheFirstFrameOfThePressWithBombsLeft) {
  // A hold of 1 is the first frame of a press and 2 a held key; active marks a bomb already
  // running, whose counter is put at 50.
  struct {
    const char *name;
    int state, bombs, hold, active;
    bool want_bomb;
  } cases[] = {
      {"normal_press", PlayerNormal, 3, 1, 0, true},
      {"dying_press_saves_the_ship", PlayerDying, 1, 1, 0, true},
      {"held_second_frame", PlayerNormal, 3, 2, 0, false},
      {"no_bombs", PlayerNormal, 0, 1, 0, false},
      {"reentering", PlayerReentering, 3, 1, 0, false},
      {"bomb_running", PlayerNormal, 3, 1, 1, false},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    player.state = c.state;
    player.state_counter = 7;
    player.bombs = c.bombs;
    player.invulnerable = 0;
    pad_hold[PadBomb] = c.hold;
    bomb.active = c.active;
    bomb.counter = c.active ? 50 : 0;
    // Cleared each case, so a request can only come from this update_bomb call.
    sound_requests[14] = 0;
    update_bomb();
    if (c.want_bomb) {
      EXPECT_EQ(player.bombs, c.bombs - 1);
      // A bomb while dying turns the ship back to normal without touching its state counter.
      EXPECT_EQ(player.state, PlayerNormal);
      EXPECT_EQ(player.state_counter, 7);
      EXPECT_EQ(player.invulnerable, 1);
      EXPECT_EQ(sound_requests[14], 1);
      EXPECT_EQ(bomb.counter, 1);
    } else {
      EXPECT_EQ(player.bombs, c.bombs);
      EXPECT_EQ(player.state, c.state);
      EXPECT_EQ(sound_requests[14], 0);
    }
  }
}

// The field darkens by 5 a frame from 255, reaching 60 at bomb frame 39 (255 - 5 * 39), holds at
// 60 through frame 91, then brightens by 5 a frame back to 255 at frame 130, after which the bomb
// ends.
TEST_F(WorldTest, BombDarkensHoldsAndBrightensTheFieldOver131Frames) {
  std::vector<int> brightness;  // after bomb frame n = 1..135
  pad_hold[PadBomb] = 0;
  for (int n = 1; n <= 135; n++) {
    // The count goes past 1 from the second frame on, so the held key never starts a second bomb.
    pad_hold[PadBomb] += 1;  // held through and past the bomb's end: no second bomb
    update_bomb();
    brightness.push_back(field_brightness);
    if (n <= 130) EXPECT_EQ(bomb.active, 1) << n;
  }
  struct {
    int n, want;
  } curve[] = {{1, 250}, {2, 245}, {38, 65}, {39, 60}, {40, 60}, {90, 60}, {91, 60},
               {92, 65}, {129, 250}, {130, 255}, {131, 255}, {135, 255}};
  for (auto &c : curve) EXPECT_EQ(brightness[c.n - 1], c.want) << "bomb frame " << c.n;
  EXPECT_EQ(bomb.active, 0);
  // Only one bomb is spent over the whole hold.
  EXPECT_EQ(player.bombs, 2);
}

// A bomb cancels live bullets of an active barrage whose grace is over; bullets still in grace,
// those of an orphaned barrage, and boss shots outside a spell stay.
TEST_F(WorldTest, BombTurnsBulletsPastTheirGraceIntoItemsAndRecallsItems) {
  Barrage &active = barrages[1];
  active.state = BarrageActive;
  active.bullets[3] = Bullet{};
  active.bullets[3].active = 1, active.bullets[3].age = 5, active.bullets[3].grace = 0;
  active.bullets[3].x = 50, active.bullets[3].y = 60;
  active.bullets[9].active = 1, active.bullets[9].age = 5, active.bullets[9].grace = 5;  // still in grace
  active.bullets[9].x = 70, active.bullets[9].y = 80;
  barrages[2].state = BarrageOrphaned;
  barrages[2].bullets[0].active = 1, barrages[2].bullets[0].age = 9;
  boss_shots.bullets[4].active = 1, boss_shots.bullets[4].age = 9;  // no spell running: untouched
  boss_shots.bullets[4].x = 10, boss_shots.bullets[4].y = 10;
  items[50].active = 1;
  items[50].x = 300, items[50].y = 20;

  // The two rolls the bomb will draw, read first so the expected items can be built from them.
  std::vector<int> rolls = upcoming_draws(2, 50);
  bomb.active = 1;
  update_bomb();

  EXPECT_EQ(active.bullets[3].active, 0);
  EXPECT_EQ(active.bullets[3].x, 0);  // zeroed whole
  EXPECT_EQ(active.bullets[9].active, 1);
  EXPECT_EQ(barrages[2].bullets[0].active, 1);
  EXPECT_EQ(boss_shots.bullets[4].active, 1);
  // Point at each live bullet, then a Power one when its roll is 1.
  std::vector<std::tuple<int, double, double>> want;
  want.push_back({ItemPoint, 50, 60});
  if (rolls[0] == 1) want.push_back({ItemPower, 50, 60});
  want.push_back({ItemPoint, 70, 80});
  if (rolls[1] == 1) want.push_back({ItemPower, 70, 80});
  for (size_t i = 0; i < want.size(); i++) {
    EXPECT_EQ(items[i].active, 1);
    EXPECT_EQ(items[i].kind, std::get<0>(want[i]));
    EXPECT_EQ(items[i].x, std::get<1>(want[i]));
    EXPECT_EQ(items[i].y, std::get<2>(want[i]));
  }
  // The one more is the item already at index 50.
  EXPECT_EQ(live_items(), (int)want.size() + 1);
  for (const Item &it : items)
    if (it.active) EXPECT_EQ(it.auto_collect, 1);
  // The bomb also sets the slow flag.
  EXPECT_EQ(player.slow, 1);

  // During a spell the boss bullets go too.
  boss.spell_state = SpellRunning;
  update_bomb();
  EXPECT_EQ(boss_shots.bullets[4].active, 0);
}

// One roll of 0..50 per cancelled bullet, taken after its point item: a roll of 1 adds a power
// item right behind it. The bullets stand in a row until the first bullet whose roll is 1.
TEST_F(WorldTest, BombRollOfOneAddsAPowerItemBehindThatBulletsPointItem) {
  // The first roll of 1 among the next 90 fixes how many bullets to lay out, so the power item
  // lands at a known index.
  std::vector<int> rolls = upcoming_draws(90, 50);
  int lucky = 0;
  while (lucky < 90 && rolls[lucky] != 1) lucky++;
  ASSERT_LT(lucky, 90) << "the fixture's seed gives no roll of 1";
  barrages[0].state = BarrageActive;
  for (int j = 0; j <= lucky; j++) {
    Bullet &b = barrages[0].bullets[j];
    b.active = 1, b.age = 1, b.x = 10 + j, b.y = 20;
  }
  bomb.active = 1;
  update_bomb();

  // lucky + 1 point items, one per bullet, plus the one power item behind the last.
  ASSERT_EQ(live_items(), lucky + 2);
  for (int j = 0; j <= lucky; j++) {
    EXPECT_EQ(items[j].kind, ItemPoint) << j;
    EXPECT_EQ(items[j].x, 10 + j) << j;
  }
  EXPECT_EQ(items[lucky + 1].kind, ItemPower);
  EXPECT_EQ(items[lucky + 1].x, 10 + lucky);
  EXPECT_EQ(items[lucky + 1].y, 20);
  // The next draw matches the roll after the last one used, so the bomb drew exactly one roll per
  // bullet.
  EXPECT_EQ(DrawRandomUpTo(50), rolls[lucky + 1]);  // no other draws were taken
}

}  // namespace
