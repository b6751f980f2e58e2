// The play-field layers, checked on the kit's call log: positions, scales, angles, clips and blends.
#include "draw_fixture.h"

#include <cmath>
#include <iterator>

namespace {

// Every expected angle below (shots, options, items, emitter spin) is computed from this constant
// rather than written out as a number.
const double PI = 3.14159265359;

// ---- the boss and its HP bar ----

struct HpBarCase {
  // The boss's current and maximum HP for one case.
  int hp, hp_max;
  // Expected count of BOSS_HP_BAR draws. Each is one DrawImage column one pixel right of the last,
  // so a full bar of 377 ends at x 35 + 377 - 1 = 411.
  int columns;
};

TEST_F(DrawTest, HpBarDrawsOneColumnPerShareOfTheSpellsHp) {
  const HpBarCase cases[] = {
      {1000, 1000, 377},  // full: columns 0..376
      {500, 1000, 189},   // 188.16: columns 0..188
      {1, 376320, 1},     // the smallest share still draws a column
      {0, 1000, 0},
      {-20, 1000, 0},     // pushed below 0 by a body hit between spells
  };
  for (const HpBarCase &c : cases) {
    SCOPED_TRACE(c.hp);
    // The call log keeps growing across graph_boss calls, so it is cleared for each case. Without
    // this, draws_of would also count the columns of earlier cases.
    kit_test_clear_calls();
    boss.presence = BossPresent;
    boss.hp = c.hp;
    boss.hp_max = c.hp_max;
    graph_boss();
    std::vector<KitCall> columns = draws_of(BOSS_HP_BAR);
    ASSERT_EQ(int(columns.size()), c.columns);
    if (c.columns > 0) {
      // The first column sits at (35, 18), passed as x, y, image and a final 0.
      EXPECT_EQ(columns.front().args, (std::vector<double>{35, 18, BOSS_HP_BAR, 0}));
      // Columns step one pixel right, so the last x is 35 + columns - 1, e.g. 35 + 189 - 1 = 223
      // at half HP.
      EXPECT_EQ(columns.back().args[0], 35 + c.columns - 1);
    }
  }
}

TEST_F(DrawTest, HpBarUsesThePlainColumnWhenTheSpellsFlagIsNotOne) {
  boss.presence = BossPresent;
  boss.hp = boss.hp_max = 100;
  // clear_drawn_world sets every bar flag to 1, which selects BOSS_HP_BAR. Clearing the flag of
  // the current spell (3) switches all 377 columns to HP_BAR.
  boss.spell = 3;
  boss.bar_flags[3] = 0;
  graph_boss();
  EXPECT_EQ(draws_of(HP_BAR).size(), 377u);
  EXPECT_TRUE(draws_of(BOSS_HP_BAR).empty());
}

TEST_F(DrawTest, BossWithNoHpMaxDrawsItselfAndWritesTheConsoleEveryFrame) {
  boss.presence = BossPresent;
  boss.stage = 1;
  boss.x = 192;
  boss.y = 112;
  boss.hp = 50;
  // An hp_max of 0 writes a console message instead of drawing the bar. Calling graph_boss twice
  // shows the message is written on each call, not once.
  boss.hp_max = 0;
  graph_boss();
  graph_boss();
  EXPECT_EQ(draws_of(BOSS + 1).size(), 2u);
  // The boss is drawn at its field point plus the field origin (32, 16): 192 + 32 = 224 and 112 +
  // 16 = 128. It uses scale 1, angle 0 and cell BOSS + 1 for stage 1.
  EXPECT_EQ(draws_of(BOSS + 1)[0].args, (std::vector<double>{224, 128, 1, 0, BOSS + 1, 1, 0}));
  EXPECT_TRUE(draws_of(BOSS_HP_BAR).empty());
  std::vector<KitCall> console = calls_named({"PrintScreenConsole"});
  ASSERT_EQ(console.size(), 2u);
  // The message is compared as exact text.
  EXPECT_EQ(console[0].text, "関数graph_boss内0^-1発生");
}

TEST_F(DrawTest, BossIsDrawnFromItsEntryUntilItIsAbsentAgain) {
  const struct {
    int presence;
    bool drawn;
  } cases[] = {{BossAbsent, false}, {BossPresent, true}, {BossSpellEnded, true}, {BossDefeated, true}};
  for (const auto &c : cases) {
    kit_test_clear_calls();
    boss.presence = c.presence;
    // hp_max is 1 so the boss never takes the zero-maximum console path. Only presence decides
    // whether cell BOSS (stage 0) is drawn, and BossAbsent is the one case that skips it.
    boss.hp_max = 1;
    graph_boss();
    EXPECT_EQ(draws_of(BOSS).size(), c.drawn ? 1u : 0u) << c.presence;
  }
}

// ---- bullets ----

TEST_F(DrawTest, BulletsOutsideTheCellTableDrawNothing) {
  const struct {
    int kind, colour;
    bool drawn;
  } cases[] = {{0, 0, true}, {17, 9, true}, {16, 5, true}, {18, 0, false}, {-1, 0, false},
               {127, 3, false}, {0, 10, false}, {5, -1, false}, {-128, -128, false}};
  // An orphaned barrage's bullets are still drawn, so this block tests only the kind and colour
  // bounds.
  barrages[4].state = BarrageOrphaned;
  for (int i = 0; i < int(std::size(cases)); i++) {
    Bullet &b = barrages[4].bullets[i];
    b.active = 1;
    b.image_kind = cases[i].kind;
    b.colour = cases[i].colour;
    // Each bullet's x is its case index, so a draw's x minus the field offset 32 tells which case
    // it came from.
    b.x = i;
  }
  graph_bullets();
  std::vector<KitCall> draws = calls_named({"DrawImageRotatedF"});
  std::vector<double> xs;
  for (const KitCall &call : draws) xs.push_back(call.args[0] - 32);
  std::vector<double> expected;
  for (int i = 0; i < int(std::size(cases)); i++)
    if (cases[i].drawn) expected.push_back(i);
  // The drawn cases put the accepted range at kinds 0..17 and colours 0..9. Every other value,
  // -128 included, draws nothing.
  EXPECT_EQ(xs, expected);
  EXPECT_EQ(draws[0].args[4], BULLET + 0);
  // The third draw is case {16, 5}: BULLET + 10 x 16 + 5 = 2165.
  EXPECT_EQ(draws[2].args[4], BULLET + 165);
}

TEST_F(DrawTest, BulletsDrawBarragesThenBossBulletsThenEmittersWithBilinearFiltering) {
  barrages[0].state = BarrageFree;  // a free barrage's bullets are not drawn
  // Kind and colour are equal in each of these bullets, so img2022, img2033 and img2044 below are
  // barrage 2, the boss bullet and the emitter, in that order.
  barrages[0].bullets[0] = Bullet{1, 0, 1, 1};
  barrages[2].state = BarrageActive;
  barrages[2].bullets[999] = Bullet{1, 0, 2, 2};
  boss_shots.state = 1;
  boss_shots.bullets[2999] = Bullet{1, 0, 3, 3};
  boss_shots.emitters[9] = Bullet{1, 0, 4, 4};
  boss_shots.emitters[9].angle = 1;
  boss_shots.emitter_spin[9] = 0.5;
  graph_bullets();
  std::vector<std::string> trace;
  for (const KitCall &call : kit_test_calls()) trace.push_back(describe(call));
  // Filtering is set to 1 before the first bullet and back to 0 after the emitter. The free
  // barrage 0 adds nothing between them.
  EXPECT_EQ(trace, (std::vector<std::string>{"filter1", "img2022", "img2033", "img2044", "filter0"}));
  // The emitter is drawn at its angle plus a quarter turn plus its own spin: 1 + PI/2 + 0.5.
  EXPECT_DOUBLE_EQ(calls_named({"DrawImageRotatedF"})[2].args[3], 1 + PI / 2 + 0.5);
}

TEST_F(DrawTest, BossBulletsAreHiddenWhileTheirBlockIsIdle) {
  // A state of 0 hides the boss bullets even though one of them is active.
  boss_shots.state = 0;
  boss_shots.bullets[0] = Bullet{1, 0, 3, 3};
  graph_bullets();
  EXPECT_TRUE(calls_named({"DrawImageRotatedF"}).empty());
}

// Indices outside their handle tables draw nothing instead of reading past the table.
TEST_F(DrawTest, SpritesWithIndicesOutsideTheirTablesDrawNothing) {
  enemies[0].state = 1;
  // Each index is either one past its table or negative: enemy cells 0..8, shot images 0..4,
  // player cells 0..11 and boss cells 0..7, as set_marker_handles fills them.
  enemies[0].cell = 9;
  enemies[1].state = 1;
  enemies[1].cell = -1;
  shots[0] = Shot{1, 5, 0, 0, 0, 0, 0, 0};
  shots[1] = Shot{1, -1, 0, 0, 0, 0, 0, 0};
  player.cell = 12;
  boss.presence = BossPresent;
  boss.stage = 8;
  boss.hp_max = 1;
  graph_enemies();
  graph_shots();
  graph_player();
  graph_boss();
  std::vector<std::string> trace;
  for (const KitCall &call : kit_test_calls()) trace.push_back(describe(call));
  // The hit point is still drawn although the player's own cell is rejected.
  EXPECT_EQ(trace, (std::vector<std::string>{"img3004"}));  // only the player's hit point
}

TEST_F(DrawTest, HpBarBeforeTheFirstSpellUsesThePlainColumn) {
  boss.presence = BossPresent;
  boss.spell = -1;  // no spell has begun yet
  // The plain column is used even at full HP, for all 377 columns.
  boss.hp = boss.hp_max = 10;
  graph_boss();
  EXPECT_EQ(draws_of(HP_BAR).size(), 377u);
}

// ---- player, shots, options, beams ----

TEST_F(DrawTest, PlayerBlinksWhileInvulnerable) {
  const struct {
    int invulnerable;
    bool drawn;
  } cases[] = {{0, true}, {1, false}, {2, true}, {119, false}, {-1, false}};
  for (const auto &c : cases) {
    kit_test_clear_calls();
    player.invulnerable = c.invulnerable;
    player.cell = 5;
    graph_player();
    EXPECT_EQ(draws_of(PLAYER + 5).size(), c.drawn ? 1u : 0u) << c.invulnerable;
    // The hit point blinks in step with the ship.
    EXPECT_EQ(draws_of(HIT_POINT).size(), c.drawn ? 1u : 0u) << c.invulnerable;
  }
}

TEST_F(DrawTest, ShotsPointAlongTheirFlightAndOptionsSpinOppositeWays) {
  frame_count = 58;
  shots[0] = Shot{1, ShotHoming, 0, 0, 10, 20, -PI / 2, 0};
  shots[1] = Shot{0, ShotMain, 0, 0, 30, 40, 0, 0};  // free
  player.options[0] = Option{1, OPTION_IMAGE, 100, 200};
  player.options[1] = Option{1, OPTION_IMAGE, 140, 200};
  graph_shots();
  std::vector<KitCall> draws = calls_named({"DrawImageRotatedF"});
  // Three draws: the free shot is skipped, leaving one shot and two options.
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0].args[4], SHOT + 1);
  // The homing shot flies at -PI/2 and is drawn at angle 0, so the drawn angle is the flight angle
  // plus a quarter turn.
  EXPECT_NEAR(draws[0].args[3], 0, 1e-12);
  EXPECT_DOUBLE_EQ(draws[1].args[3], 58 * PI / 116);  // a quarter turn after 58 frames
  EXPECT_DOUBLE_EQ(draws[2].args[3], -58 * PI / 116);
  // Option 1's x of 140 plus the field offset 32.
  EXPECT_EQ(draws[2].args[0], 172);
}

TEST_F(DrawTest, OptionBeamIsClippedToAColumnFromTheFieldTopDownToTheOptions) {
  frame_count = 10;
  screen_shake.offset_x = 3;
  screen_shake.offset_y = -2;
  player.options[0] = Option{1, OPTION_IMAGE, 100.7, 300.9};
  player.options[1] = Option{1, OPTION_IMAGE, 150.2, 999};  // the second option's y is not used
  graph_option_beam(1);
  std::vector<KitCall> clips = calls_named({"SetClipRectangle"});
  ASSERT_EQ(clips.size(), 2u);
  // For option 1, x 150.2 + 32 + 3 = 185.2 gives 175 to 195, 10 px each side, truncated. y runs
  // from 16 - 2 = 14 down to option 0's y: 300.9 + 16 - 2 = 314.9, truncated to 314.
  EXPECT_EQ(clips[0].args, (std::vector<double>{175, 14, 195, 314}));
  // The clip is put back to the whole 640 x 480 screen, so later layers are not cut to the column.
  EXPECT_EQ(clips[1].args, (std::vector<double>{0, 0, 640, 480}));
  std::vector<KitCall> beams = draws_of(SHOT + 3);
  ASSERT_EQ(beams.size(), 2u);
  // r = -200: the two copies 700 px apart, centred on the option's x.
  EXPECT_FLOAT_EQ(beams[0].args[0], float(150.2 + 35));
  // The first copy starts 200 px above the shaken field top 14, and the second copy lies 700 px
  // below it.
  EXPECT_EQ(beams[0].args[1], -200 + 14);
  EXPECT_EQ(beams[1].args[1], 500 + 14);
}

// The clip edges are truncated toward zero, also where the sums fall below 0.
TEST_F(DrawTest, BeamClipEdgesAreTruncatedTowardZero) {
  const struct {
    double x, y;
    int shake_x, shake_y;
    std::vector<double> clip;
  } cases[] = {
      {192.0, 336.0, 0, 0, {214, 16, 234, 352}},
      {10.99, 100.99, 0, 0, {32, 16, 52, 116}},
      {-25.5, -20.5, 0, 0, {-3, 16, 16, -4}},  // -3.5 -> -3, 16.5 -> 16, -4.5 -> -4
      {-40.25, 5.75, -3, 4, {-21, 20, -1, 25}},
  };
  // Last case traced: left -40.25 + 32 - 3 - 10 = -21.25 becomes -21, and right -1.25 becomes -1.
  // Top is 16 + 4 = 20, and bottom 5.75 + 16 + 4 = 25.75 becomes 25.
  for (const auto &c : cases) {
    kit_test_clear_calls();
    screen_shake.offset_x = c.shake_x;
    screen_shake.offset_y = c.shake_y;
    player.options[0] = Option{1, OPTION_IMAGE, c.x, c.y};
    graph_option_beam(0);
    EXPECT_EQ(calls_named({"SetClipRectangle"})[0].args, c.clip) << c.x;
  }
}

TEST_F(DrawTest, BeamTextureRunsUpAndRepeatsEvery35Frames) {
  const struct {
    int frame;
    double first_y;
  } cases[] = {{0, 16}, {1, -4}, {34, -664}, {35, 16}, {36, -4}};
  for (const auto &c : cases) {
    kit_test_clear_calls();
    frame_count = c.frame;
    graph_option_beam(0);
    // The first copy's y is 16 - 20 x (frame % 35): frame 34 gives 16 - 680 = -664, and frame 35
    // starts over at 16.
    EXPECT_EQ(draws_of(SHOT + 3)[0].args[1], c.first_y) << c.frame;
  }
}

// ---- items ----

TEST_F(DrawTest, ItemsDrawTwoCounterTurningGlowsUnderTheirCore) {
  frame_count = 150;  // 30 of 120: a quarter turn
  // The item at (50, 60) lands on (82, 76) after the field offset.
  items[0] = Item{1, ItemPoint, 0, 0, 50, 60, 1.0};
  items[1] = Item{1, 3, 0, 0, 50, 60, 0};     // kind 3 has no cells: slots of 0 drawn at scale 0
  items[2] = Item{1, 9, 0, 0, 50, 60, 1.0};   // a kind outside the table draws nothing
  items[3] = Item{2, ItemPoint, 0, 0, 50, 60, 1.0};  // only active 1 is drawn
  graph_items();
  std::vector<KitCall> draws = calls_named({"DrawImageRotatedF"});
  // Six draws, three each for items 0 and 1; items 2 and 3 are skipped.
  ASSERT_EQ(draws.size(), 6u);
  // ITEM + 5 is cell 1 of kind 2 (ITEM + 2 x kind + cell). The two glows use it, turning opposite
  // ways, at scales 1.0 and 0.8.
  EXPECT_EQ(draws[0].args, (std::vector<double>{82, 76, 1.0, 30 * 2 * PI / 120, ITEM + 5, 1, 0}));
  EXPECT_EQ(draws[1].args, (std::vector<double>{82, 76, 0.8, -30 * 2 * PI / 120, ITEM + 5, 1, 0}));
  // The core, cell 0 (ITEM + 4), comes after the glows and is not turned.
  EXPECT_EQ(draws[2].args, (std::vector<double>{82, 76, 1.0, 0, ITEM + 4, 1, 0}));
}

// ---- backgrounds ----

struct BackCase {
  const char *what;
  // Boss presence, stage index, time-flow mode and frame count, set before graph_back.
  int presence, stage, mode, frame;
  std::vector<std::string> trace;  // calls between the clips, as describe() writes them
  std::vector<double> ys;          // screen y of each copy
};

TEST_F(DrawTest, BackgroundsByStageBossAndTimeFlow) {
  // Stage 0 at frame 10 scrolls to 16 + 10 = 26, with a copy 700 above at -674. Frame 1405 wraps
  // to 1405 % 700 = 5, giving 21. The stage 1 boss scrolls up with copies 480 apart (6 and 486).
  // In slow time frame 963 halves to 481, and 481 % 480 = 1 gives 15.
  const BackCase cases[] = {
      {"stage 0 scrolls down 1 px a frame", BossAbsent, 0, FlowNormal, 10, {"img1001", "img1001"}, {-674, 26}},
      {"wraps every 700 px", BossAbsent, 0, FlowNormal, 1405, {"img1001", "img1001"}, {-679, 21}},
      {"slow time halves the count", BossAbsent, 1, FlowSlow, 11, {"img1000", "img1000"}, {-679, 21}},
      {"fast time doubles it", BossAbsent, 2, FlowFast, 10, {"img1003", "img1003"}, {-664, 36}},
      {"frozen stands still at its top", BossAbsent, 0, FlowFrozen, 10, {"img1001"}, {16}},
      {"stages 3 to 5 stay black", BossAbsent, 4, FlowNormal, 10, {}, {}},
      {"defeated boss: the scroll returns", BossDefeated, 0, FlowNormal, 10, {"img1001", "img1001"}, {-674, 26}},
      {"stage 0 boss: still", BossPresent, 0, FlowNormal, 10, {"img1002", "tint255"}, {16}},
      {"stage 2 boss: still", BossPresent, 2, FlowSlow, 10, {"img1004", "tint255"}, {16}},
      {"stage 1 boss scrolls up", BossPresent, 1, FlowNormal, 10, {"tint200", "img1000", "img1000", "tint255"},
       {6, 486}},
      {"stage 1 boss in slow time", BossPresent, 1, FlowSlow, 963, {"tint100", "img1000", "img1000", "tint255"},
       {16 - 1, 16 + 479}},
      {"stage 1 boss in fast time", BossPresent, 1, FlowFast, 10, {"tint150", "img1000", "img1000", "tint255"},
       {-4, 476}},
      {"stage 1 boss frozen", BossPresent, 1, FlowFrozen, 10, {"tint150", "img1000", "tint255"}, {16}},
      {"stage 4 boss: nothing", BossPresent, 4, FlowNormal, 10, {"tint255"}, {}},
  };
  for (const BackCase &c : cases) {
    SCOPED_TRACE(c.what);
    kit_test_clear_calls();
    boss.presence = c.presence;
    stage_index = c.stage;
    time_flow.mode = c.mode;
    frame_count = c.frame;
    graph_back();
    const std::vector<KitCall> &calls = kit_test_calls();
    // At least the opening and closing clip calls must be there.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front().op, "SetClipRectangle");
    // The background is clipped to the field rectangle (32, 16) to (416, 464) and restored to the
    // full screen last. The loop reads only the calls between the two.
    EXPECT_EQ(calls.front().args, (std::vector<double>{32, 16, 416, 464}));
    EXPECT_EQ(calls.back().args, (std::vector<double>{0, 0, 640, 480}));
    std::vector<std::string> trace;
    std::vector<double> ys;
    for (size_t i = 1; i + 1 < calls.size(); i++) {
      trace.push_back(describe(calls[i]));
      if (calls[i].op == "DrawImage") ys.push_back(calls[i].args[1]);
    }
    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(ys, c.ys);
  }
}

TEST_F(DrawTest, StageOneBossBackgroundTintsByMode) {
  const struct {
    int mode;
    std::vector<double> tint;
  } cases[] = {{FlowNormal, {200, 200, 200}}, {FlowFrozen, {150, 75, 75}}, {FlowSlow, {100, 100, 100}},
               {FlowFast, {150, 255, 255}}, {7, {200, 200, 200}}};
  for (const auto &c : cases) {
    kit_test_clear_calls();
    boss.presence = BossPresent;
    stage_index = 1;
    time_flow.mode = c.mode;
    graph_back();
    // Mode 7 gets the same tint as FlowNormal.
    EXPECT_EQ(calls_named({"SetDrawTint"})[0].args, c.tint) << c.mode;
  }
}

// ---- effects, board, flash, shake ----

TEST_F(DrawTest, EffectsWithBlendOneAreAddedWithTheirAlpha) {
  // Effect 0 has blend 1 and alpha 180, which shows up as blend mode 2 at 180.
  effects[0] = Effect{1, 0, 0, EffectPuff, EFFECT_CELL + 0, 1, 180, 10, 20, 0, 0.5, 1.25, 0};
  effects[1] = Effect{1, 0, 0, EffectHitFlash, EFFECT_CELL + 3, 2, 99, 10, 20, 0, 2.0, -1, 0};
  effects[2] = Effect{0, 0, 0, EffectPuff, EFFECT_CELL + 4, 1, 180, 10, 20, 0, 1, 0, 0};  // free
  graph_effects();
  std::vector<std::string> trace;
  for (const KitCall &call : kit_test_calls()) trace.push_back(describe(call));
  // After the additive effect the mode is reset to 0/0, and effect 1 (blend 2) is drawn with no
  // blend call of its own. The free effect 2 is skipped.
  EXPECT_EQ(trace, (std::vector<std::string>{"blend2/180", "img1500", "blend0/0", "img1503"}));
  // Point (10, 20) plus the field offset gives (42, 36), drawn at the effect's scale 0.5 and angle
  // 1.25.
  EXPECT_EQ(draws_of(EFFECT_CELL + 0)[0].args, (std::vector<double>{42, 36, 0.5, 1.25, EFFECT_CELL, 1, 0}));
}

TEST_F(DrawTest, BoardIsBlendedWithItsAlphaPassedAsIs) {
  stage_board.active = 1;
  stage_board.image = BOARD_IMAGE;
  stage_board.alpha = 256;
  graph_board();
  std::vector<std::string> trace;
  for (const KitCall &call : kit_test_calls()) trace.push_back(describe(call));
  // An alpha of 256 reaches blend mode 1 unclamped, and the mode is reset to 0/0 after the board.
  EXPECT_EQ(trace, (std::vector<std::string>{"blend1/256", "img3009", "blend0/0"}));
  // The board is drawn at (32, 160) with a final 1.
  EXPECT_EQ(draws_of(BOARD_IMAGE)[0].args, (std::vector<double>{32, 160, BOARD_IMAGE, 1}));
}

TEST_F(DrawTest, ShakeMovesEveryFieldSpriteButNotTheFlashOrTheBackgroundClip) {
  screen_shake.offset_x = -7;
  screen_shake.offset_y = 5;
  stage_board = StageBoard{1, BOARD_IMAGE, 0, 100, 0};
  flash.active = 1;
  flash.value = 127.9;
  enemies[0].state = 1;
  enemies[0].x = 10;
  enemies[0].y = 20;
  graph_back();
  graph_enemies();
  graph_board();
  graph_flash();
  // The background clip ignores the shake and stays on the field rectangle.
  EXPECT_EQ(calls_named({"SetClipRectangle"})[0].args, (std::vector<double>{32, 16, 416, 464}));
  // At frame 1 the second background copy is 16 + 1 = 17 down. With the shake it lands at (32 - 7,
  // 17 + 5).
  EXPECT_EQ(draws_of(BACK + 1)[1].args, (std::vector<double>{25, 22, BACK + 1, 0}));
  // Enemy at (10, 20): 10 + 32 - 7 = 35 and 20 + 16 + 5 = 41.
  EXPECT_EQ(draws_of(ENEMY)[0].args, (std::vector<double>{35, 41, 1, 0, ENEMY, 1, 0}));
  EXPECT_EQ(draws_of(BOARD_IMAGE)[0].args, (std::vector<double>{25, 165, BOARD_IMAGE, 1}));
  std::vector<KitCall> flash_calls = calls_named({"DrawRectangle"});
  ASSERT_EQ(flash_calls.size(), 1u);
  // The flash fills the unshaken field rectangle in white.
  EXPECT_EQ(flash_calls[0].args, (std::vector<double>{32, 16, 416, 464, 0xffffff, 1}));
  // The second-last blend call is the flash's: its value 127.9 arrives truncated to 127.
  EXPECT_EQ(calls_named({"SetBlendMode"}).end()[-2].args, (std::vector<double>{BlendAlpha, 127}));
}

TEST_F(DrawTest, FieldPointsBecomeSinglePrecisionScreenCentres) {
  screen_shake.offset_x = 1;
  enemies[3].state = 1;
  enemies[3].cell = 8;
  enemies[3].x = 0.1;
  enemies[3].y = -3.75;
  graph_enemies();
  std::vector<KitCall> draws = draws_of(ENEMY + 8);
  ASSERT_EQ(draws.size(), 1u);
  // Centres pass through float, so 33.1 is compared as float(33.1) widened back to double.
  EXPECT_EQ(draws[0].args[0], double(float(0.1 + 32 + 1)));
  // -3.75 + 16 is exact in float, so 12.25 compares directly.
  EXPECT_EQ(draws[0].args[1], 12.25);
}

}  // namespace
