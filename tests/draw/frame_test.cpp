// Frame composition and the status panel, checked on the kit's call log.
#include "draw_fixture.h"

namespace {

std::vector<std::string> trace_of(const std::vector<KitCall> &calls) {
  std::vector<std::string> trace;
  for (const KitCall &call : calls) trace.push_back(describe(call));
  return trace;
}

// The digit draws of the HUD at one height: (x, digit, scale) per draw, in order.
struct DigitDraw {
  // One HUD digit: screen x, digit value (image handle minus DIGIT) and scale.
  int x, digit;
  double scale;
  // Equality is exact, scale included, so a float scale must be written as that float in the
  // expectations.
  bool operator==(const DigitDraw &o) const { return x == o.x && digit == o.digit && scale == o.scale; }
};

// Lets gtest print a DigitDraw when a comparison of digit vectors fails.
std::ostream &operator<<(std::ostream &os, const DigitDraw &d) {
  return os << "(" << d.x << ": " << d.digit << " x" << d.scale << ")";
}

std::vector<DigitDraw> digits_at(int y) {
  std::vector<DigitDraw> out;
  // Only DrawImageRotated calls count. Field sprites use DrawImageRotatedF, so they never mix into
  // the digits.
  for (const KitCall &call : calls_named({"DrawImageRotated"}))
    if (call.args[1] == y) out.push_back({int(call.args[0]), int(call.args[4]) - DIGIT, call.args[2]});
  return out;
}

// A small scene with one thing in every layer, so the frame's order can be read off the log.
void build_layer_scene() {
  // One active thing per layer. The boss has presence BossSpellEnded and hp_max 1, so it is drawn
  // without the zero-maximum console path.
  items[0] = Item{1, ItemPower, 0, 0, 10, 10, 0.6};
  boss.presence = BossSpellEnded;
  boss.hp_max = 1;
  enemies[0].state = 1;
  shots[0] = Shot{1, ShotMain, 0, 0, 10, 10, 0, 0};
  player.options[0] = Option{1, OPTION_IMAGE, 10, 10};
  barrages[0].state = BarrageActive;
  barrages[0].bullets[0] = Bullet{1, 0, 0, 0};
  effects[0] = Effect{1, 0, 0, EffectHitFlash, EFFECT_CELL, 2, 255, 0, 0, 0, 1, 0, 0};
  // The board's alpha 2 and the flash's value 0 appear later as blend1/2 and blend1/0.
  stage_board = StageBoard{1, BOARD_IMAGE, 0, 2, 0};
  flash.active = 1;
}

// The frame's calls that matter for its layer order; the panel's own calls read as one word "panel".
std::vector<std::string> layer_trace() {
  std::vector<std::string> trace;
  for (const KitCall &call : kit_test_calls()) {
    std::string word = describe(call);
    // Clip and filtering calls are dropped, so the trace holds only draws, tints, blends and the
    // flash rectangle.
    if (call.op == "SetClipRectangle" || call.op == "SetImageFiltering") continue;
    int image = call.op == "DrawImage" ? int(call.args[2]) : 0;
    bool panel_image = (image >= PANEL_TOP && image <= PANEL_SIDE) || image == LIFE_ICON || image == BOMB_ICON;
    // HUD digits (DrawImageRotated), the panel images and text calls all read as panel. Field
    // sprites keep their image words.
    if (panel_image || call.op == "DrawImageRotated" || call.op.rfind("DrawText", 0) == 0) word = "panel";
    if (!trace.empty() && trace.back() == word) continue;  // runs of one image (HP bar, backgrounds)
    trace.push_back(word);
  }
  return trace;
}

TEST_F(DrawTest, FrameAtFullBrightnessMakesNoTintCalls) {
  build_layer_scene();
  // A held shot slot adds the option beams (img1403) between the enemy and the shot.
  pad_hold[PadShot] = 4;
  graph_frame();
  // At brightness 255 the frame makes no SetDrawTint call at all.
  EXPECT_TRUE(calls_named({"SetDrawTint"}).empty());
  EXPECT_EQ(layer_trace(), (std::vector<std::string>{
                               "img1001",                      // background
                               "img2301", "img2300",           // item: glows, core
                               "img1300",                      // boss
                               "img1200",                      // enemy
                               "img1403",                      // beams
                               "img1400", "img3010",           // shot, option
                               "img1100", "img3004",           // player, hit point
                               "img2000",                      // bullet
                               "img1500",                      // effect
                               "blend1/2", "img3009", "blend0/0",  // board
                               "panel",                        // frame images and HUD
                               "blend1/0", "DrawRectangle", "blend0/0",  // flash over the panel
                           }));
}

TEST_F(DrawTest, DyingPlayerSeesTheFieldDarkenedButItselfEffectsAndPanelAtFullColour) {
  build_layer_scene();
  field_brightness = 80;
  graph_frame();
  // No shot is held here, so there are no beams. The ship, its hit point, effects, board and panel
  // all lie outside the tinted runs.
  EXPECT_EQ(layer_trace(), (std::vector<std::string>{
                               "tint80", "img1001", "tint255",
                               "tint80", "img2301", "img2300", "img1300", "img1200", "img1400", "img3010", "tint255",
                               "img1100", "img3004",
                               "tint80", "img2000", "tint255",
                               "img1500", "blend1/2", "img3009", "blend0/0", "panel",
                               "blend1/0", "DrawRectangle", "blend0/0",
                           }));
}

TEST_F(DrawTest, StageOneBossBackgroundReplacesTheBrightnessTint) {
  stage_index = 1;
  boss.presence = BossPresent;
  boss.hp_max = 1;
  field_brightness = 80;
  graph_frame();
  std::vector<std::string> tints;
  for (const KitCall &call : calls_named({"SetDrawTint"})) tints.push_back(describe(call));
  // The frame's tint80 before the background is followed by the background's own tint200 and its
  // reset to 255, then the frame's reset. The two later 80/255 pairs wrap the middle layers and
  // the bullets.
  EXPECT_EQ(tints, (std::vector<std::string>{"tint80", "tint200", "tint255", "tint255", "tint80", "tint255",
                                             "tint80", "tint255"}));
}

TEST_F(DrawTest, BeamsAreDrawnOnlyWhileTheShotSlotIsHeld) {
  for (int hold : {0, 1, 30}) {
    kit_test_clear_calls();
    pad_hold[PadShot] = hold;
    graph_frame();
    // A held slot gives 4 beam draws, two copies for each of the two option slots; a hold of 0
    // gives none.
    EXPECT_EQ(draws_of(SHOT + 3).size(), hold > 0 ? 4u : 0u) << hold;
  }
}

TEST_F(DrawTest, PanelDrawsTheFrameImagesOpaqueAroundTheField) {
  graph_panel();
  std::vector<KitCall> frame_images = calls_named({"DrawImage"});
  ASSERT_GE(frame_images.size(), 4u);
  // In order: top at (0, 0), left at (0, 16), bottom at (0, 464) and side at (416, 0), each with a
  // final 0.
  EXPECT_EQ(frame_images[0].args, (std::vector<double>{0, 0, PANEL_TOP, 0}));
  EXPECT_EQ(frame_images[1].args, (std::vector<double>{0, 16, PANEL_LEFT, 0}));
  EXPECT_EQ(frame_images[2].args, (std::vector<double>{0, 464, PANEL_BOTTOM, 0}));
  EXPECT_EQ(frame_images[3].args, (std::vector<double>{416, 0, PANEL_SIDE, 0}));
}

// ---- the spell timer ----

TEST_F(DrawTest, SpellTimerShowsWholeSecondsUpTo60WhileTheSpellRuns) {
  const struct {
    int time_left, state;
    const char *text;  // nullptr: not drawn
  } cases[] = {
      {3600, SpellRunning, "60"}, {99999, SpellRunning, "60"}, {3599, SpellRunning, "59"},
      {1738, SpellRunning, "28"}, {59, SpellRunning, "0"},     {0, SpellRunning, "0"},
      {-1, SpellRunning, "0"},    {1800, SpellWaiting, nullptr},
      {1800, SpellIdle, nullptr},
  };
  for (const auto &c : cases) {
    kit_test_clear_calls();
    boss.time_left = c.time_left;
    boss.spell_state = c.state;
    graph_panel();
    std::vector<KitCall> timer = calls_named({"DrawTextFormat"});
    // Any state but SpellRunning draws no timer.
    if (!c.text) {
      EXPECT_TRUE(timer.empty()) << c.time_left;
      continue;
    }
    ASSERT_EQ(timer.size(), 1u) << c.time_left;
    // Seconds are time_left / 60 truncated and capped at 60: 1738 gives 28, 59 gives 0, and -1
    // also gives 0.
    EXPECT_EQ(timer[0].text, c.text) << c.time_left;
    // The timer is written at (380, 20) in white.
    EXPECT_EQ(timer[0].args, (std::vector<double>{380, 20, 0xffffff}));
  }
}

// ---- the HUD ----

TEST_F(DrawTest, PowerReadsAsHundredthsWithTwoSmallDecimals) {
  // The small digits' scale is the float 0.9f, so the expectation uses that float and not double
  // 0.9.
  const float small = 0.9f;
  const struct {
    int power;
    std::vector<DigitDraw> digits;
  } cases[] = {
      {0, {{507, 0, small}, {496, 0, small}, {473, 0, 1}}},
      {-5, {{507, 0, small}, {496, 0, small}, {473, 0, 1}}},
      {88, {{507, 8, small}, {496, 8, small}, {473, 0, 1}}},
      {500, {{507, 0, small}, {496, 0, small}, {473, 5, 1}}},
      {999, {{507, 9, small}, {496, 9, small}, {473, 9, 1}}},
      {1000, {{507, 0, small}, {496, 0, small}, {473, 0, 1}, {463, 1, 1}}},
      {1111, {{507, 1, small}, {496, 1, small}, {473, 1, 1}, {463, 1, 1}}},
      {5000, {{507, 1, small}, {496, 1, small}, {473, 1, 1}, {463, 1, 1}}},
  };
  for (const auto &c : cases) {
    kit_test_clear_calls();
    player.power = c.power;
    graph_hud();
    // The two hundredths sit at x 507 and 496 in small size and the units at 473. A thousands
    // digit appears at 463 only from 1000 up. Values below 0 read as 0, and 5000 reads as 1111.
    EXPECT_EQ(digits_at(81), c.digits) << c.power;
    std::vector<KitCall> texts = calls_named({"DrawTextString"});
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].text, ".");
    // The decimal point is the second DrawTextString, at (482, 73).
    EXPECT_EQ(texts[1].args, (std::vector<double>{482, 73, 0xffffff, 0}));
  }
}

TEST_F(DrawTest, CountersShowTheirLowestDigitsLeastSignificantFirst) {
  player.score = 999999999;
  player.graze = 1234567;  // only the six lowest digits
  graph_hud();
  std::vector<DigitDraw> score = digits_at(40);
  ASSERT_EQ(score.size(), 9u);
  // Score digits start at x 585 and step 15 left, so the ninth lands at 585 - 8 x 15 = 465.
  EXPECT_EQ(score.front(), (DigitDraw{585, 9, 1}));
  EXPECT_EQ(score.back(), (DigitDraw{465, 9, 1}));
  // Graze digits step 14 left from 538, so 1234567 shows 7, 6, 5, 4, 3, 2.
  EXPECT_EQ(digits_at(101), (std::vector<DigitDraw>{{538, 7, 1}, {524, 6, 1}, {510, 5, 1}, {496, 4, 1},
                                                    {482, 3, 1}, {468, 2, 1}}));
  std::vector<DigitDraw> counter = digits_at(121);  // nothing writes it: 000000
  ASSERT_EQ(counter.size(), 6u);
  for (const DigitDraw &d : counter) EXPECT_EQ(d.digit, 0);
}

TEST_F(DrawTest, ScoreOfMoreThanNineDigitsWraps) {
  player.score = 2000000123;
  graph_hud();
  std::vector<int> shown;
  for (const DigitDraw &d : digits_at(40)) shown.push_back(d.digit);
  // 2000000123 keeps its nine lowest digits, 000000123, drawn lowest first.
  EXPECT_EQ(shown, (std::vector<int>{3, 2, 1, 0, 0, 0, 0, 0, 0}));
}

TEST_F(DrawTest, LifeAndBombIconsOnePerSpare) {
  const struct {
    int lives, bombs;
    std::vector<double> life_x, bomb_x;
  } cases[] = {
      {5, 3, {459, 471, 483, 495, 507}, {580, 568, 556}},
      {0, 0, {}, {}},
      {-1, -1, {}, {}},
  };
  for (const auto &c : cases) {
    kit_test_clear_calls();
    player.lives = c.lives;
    player.bombs = c.bombs;
    graph_hud();
    std::vector<double> life_x, bomb_x;
    // Life icons step 12 right from 459, bomb icons 12 left from 580. Zero or negative counts draw
    // none.
    for (const KitCall &call : draws_of(LIFE_ICON)) life_x.push_back(call.args[0]);
    for (const KitCall &call : draws_of(BOMB_ICON)) bomb_x.push_back(call.args[0]);
    EXPECT_EQ(life_x, c.life_x) << c.lives;
    EXPECT_EQ(bomb_x, c.bomb_x) << c.bombs;
  }
  // The slash between lives and bombs is the HUD's first plain text.
  EXPECT_EQ(calls_named({"DrawTextString"})[0].text, "/");
}

// The HUD's calls as words, runs of one word counted: "d40*9" is nine digits at y 40.
std::vector<std::string> hud_trace() {
  std::vector<std::string> words;
  for (const KitCall &call : kit_test_calls()) {
    // Digits become d plus their y, icons become life or bomb, and texts become text@ plus their
    // y. Every other call is dropped.
    if (call.op == "DrawImageRotated") words.push_back("d" + std::to_string(int(call.args[1])));
    else if (call.op == "DrawImage" && call.args[2] == LIFE_ICON) words.push_back("life");
    else if (call.op == "DrawImage" && call.args[2] == BOMB_ICON) words.push_back("bomb");
    else if (call.op.rfind("DrawText", 0) == 0) words.push_back("text@" + std::to_string(int(call.args[1])));
  }
  std::vector<std::string> runs;
  for (size_t i = 0; i < words.size();) {
    size_t j = i;
    while (j < words.size() && words[j] == words[i]) j++;
    // A run longer than one is written as word*count.
    runs.push_back(j - i > 1 ? words[i] + "*" + std::to_string(j - i) : words[i]);
    i = j;
  }
  return runs;
}

TEST_F(DrawTest, HudDrawsScoreSparesPowerCountersThenThePanelTexts) {
  player.lives = 2;
  player.bombs = 3;
  player.power = 1000;
  // With the boss present, the three name lines fall between the music title and the spell name.
  boss.presence = BossPresent;
  graph_hud();
  EXPECT_EQ(hud_trace(), (std::vector<std::string>{
                             "d40*9",                         // score
                             "life*2", "text@53", "bomb*3",   // spare lives, "/", bombs
                             "d81*2", "text@73", "d81*2",     // power: 0 0 . 0 1
                             "d101*6", "d121*6",              // graze, counter
                             "text@150",                      // music title
                             "text@180", "text@190", "text@220",  // boss name
                             "text@250", "text@270",          // spell name
                         }));
}

TEST_F(DrawTest, BossNamesShowWhileTheBossIsOnTheField) {
  const struct {
    int presence, stage;
    std::vector<std::string> lines;
  } cases[] = {
      {BossPresent, 0, {"スノラツ＝ヴェストル", "Snowloz = Wester", "―冷熱を操る星の門番―"}},
      {BossDefeated, 1, {"ソードラス＝メナフ", "Swordlus Men Awful", "―魔剣使いの唯一の生き残り―"}},
      {BossSpellEnded, 5, {"\"ドゥラン\"", "Dulahn_Dark_Diabol", "―悪の存在たる人間界の創世神―"}},
      {BossAbsent, 0, {}},
      {BossPresent, 6, {}},
      {BossPresent, -1, {}},
  };
  // The title is stored as Shift-JIS bytes. The check on texts[0] expects it to reach the log as
  // that character.
  strcpy(stage_music.title, "\x82\xa0");  // "あ" as Shift-JIS
  strcpy(boss.name_line1, "Frost Sign");
  for (const auto &c : cases) {
    kit_test_clear_calls();
    boss.presence = c.presence;
    // Stages 0 to 5 have names, while 6 and -1 show none. Any presence but BossAbsent shows them.
    stage_index = c.stage;
    graph_hud();
    std::vector<KitCall> texts = calls_named({"DrawTextStringWithFont"});
    // Title, then the name lines, then the two spell-name lines: three texts plus one per name
    // line.
    ASSERT_EQ(texts.size(), 3 + c.lines.size());
    EXPECT_EQ(texts[0].text, "あ");
    // The title is at (430, 150) in the small font.
    EXPECT_EQ(texts[0].args, (std::vector<double>{430, 150, 0xffffff, FONT_SMALL, 0, 0}));
    for (size_t i = 0; i < c.lines.size(); i++) EXPECT_EQ(texts[1 + i].text, c.lines[i]);
    if (!c.lines.empty()) {
      EXPECT_EQ(texts[1].args, (std::vector<double>{430, 180, 0xffffff, FONT_SMALL, 0, 0}));
      // The second name line uses the large font at y 190.
      EXPECT_EQ(texts[2].args, (std::vector<double>{430, 190, 0xffffff, FONT_LARGE, 0, 0}));
      EXPECT_EQ(texts[3].args, (std::vector<double>{430, 220, 0xffffff, FONT_SMALL, 0, 0}));
    }
    // The spell name takes the last two texts, at y 250 and 270, in every case.
    EXPECT_EQ(texts.end()[-2].text, "Frost Sign");
    EXPECT_EQ(texts.end()[-2].args[1], 250);
    EXPECT_EQ(texts.end()[-1].args[1], 270);
  }
}

}  // namespace
