// Shared fixture of the drawing tests: the kit in test mode, an empty world, and call-log helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "core/records.h"
#include "draw/draw.h"
#include "kit.h"
#include "kit_test.h"
#include "support/zero_world.h"

// Marker handles: every image table gets its own block of numbers, so a call log names what was drawn.
// The kit rejects them (nothing is drawn) but logs every call.
enum MarkerBase {
  BACK = 1000, PLAYER = 1100, ENEMY = 1200, BOSS = 1300, SHOT = 1400, EFFECT_CELL = 1500, DIGIT = 1600,
  BULLET = 2000,  // + 10 x kind + colour
  ITEM = 2300,    // + 2 x kind + cell
  PANEL_TOP = 3000, PANEL_LEFT, PANEL_BOTTOM, PANEL_SIDE, HIT_POINT, HP_BAR, BOSS_HP_BAR, LIFE_ICON, BOMB_ICON,
  BOARD_IMAGE, OPTION_IMAGE, FONT_SMALL, FONT_LARGE,
};

// Every record the drawing reads, zeroed, at full brightness with nothing held.
inline void clear_drawn_world() {
  zero_world();
  buttons.shot = PadShot;
  field_brightness = 255;
  frame_count = 1;
  stage_index = 0;
  for (int i = 0; i < 50; i++) boss.bar_flags[i] = 1;
}

inline void set_marker_handles() {
  for (int i = 0; i < 5; i++) back_images[i] = BACK + i;
  for (int i = 0; i < 12; i++) player_cells[i] = PLAYER + i;
  for (int i = 0; i < 9; i++) enemy_cells[i] = ENEMY + i;
  for (int i = 0; i < 8; i++) boss_cells[i] = BOSS + i;
  for (int i = 0; i < 5; i++) shot_images[i] = SHOT + i;
  for (int i = 0; i < 5; i++) hit_effect_cells[i] = EFFECT_CELL + i;
  for (int i = 0; i < 10; i++) digit_cells[i] = DIGIT + i;
  for (int k = 0; k < BULLET_KIND_COUNT; k++)
    for (int c = 0; c < BULLET_COLOUR_COUNT; c++) bullet_cells[k][c] = BULLET + 10 * k + c;
  for (int k = 0; k < ITEM_KIND_COUNT; k++)
    for (int c = 0; c < 2; c++) item_cells[k][c] = ITEM + 2 * k + c;
  panel_top_image = PANEL_TOP;
  panel_left_image = PANEL_LEFT;
  panel_bottom_image = PANEL_BOTTOM;
  panel_side_image = PANEL_SIDE;
  hit_point_image = HIT_POINT;
  hp_bar_image = HP_BAR;
  boss_hp_bar_image = BOSS_HP_BAR;
  life_icon_image = LIFE_ICON;
  bomb_icon_image = BOMB_ICON;
  fonts[0] = FONT_SMALL;
  fonts[1] = FONT_LARGE;
  colours[0] = 0xffffff;
}

// The kit in test mode with an offscreen back buffer; each test starts from an empty world.
class KitDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KitTestConfig config;
    kit_test_begin(config);
    ASSERT_EQ(StartUpKit(), 0);
    ASSERT_EQ(SetDrawTarget(DrawTargetBack), 0);
    clear_drawn_world();
  }
  void TearDown() override {
    ShutDownKit();
    kit_test_end();
  }
};

// Marker handles in every image table, and an empty call log.
class DrawTest : public KitDrawTest {
 protected:
  void SetUp() override {
    KitDrawTest::SetUp();
    set_marker_handles();
    kit_test_clear_calls();
  }
};

// The real data set loaded and the two fonts made.
class ArtTest : public KitDrawTest {
 protected:
  void SetUp() override {
    KitDrawTest::SetUp();
    load_resources();
    ASSERT_GT(title_image, 0) << "the data set is read from ../dat/: run in build/bin";
    fonts[0] = CreateFontToHandle(nullptr, 12, -1, -1, -1, -1, 0, -1, -1);
    fonts[1] = CreateFontToHandle(nullptr, 20, -1, -1, -1, -1, 0, -1, -1);
  }

  // A ship at (x, y) with 3 lives and 2 bombs, its options shown beside it.
  static void place_player(double x, double y) {
    player.lives = 3;
    player.bombs = 2;
    player.x = x;
    player.y = y;
    player.options[0] = Option{1, shot_images[2], x - 20, y - 20};
    player.options[1] = Option{1, shot_images[2], x + 20, y - 20};
  }
};

// The calls of the log with one of the given names, in order.
inline std::vector<KitCall> calls_named(std::initializer_list<const char *> names) {
  std::vector<KitCall> out;
  for (const KitCall &call : kit_test_calls())
    for (const char *name : names)
      if (call.op == name) out.push_back(call);
  return out;
}

// The sprite draws (DrawImage, DrawImageRotated, DrawImageRotatedF) of one image handle.
inline std::vector<KitCall> draws_of(int image) {
  std::vector<KitCall> out;
  for (const KitCall &call : kit_test_calls()) {
    if (call.op == "DrawImage" && call.args[2] == image) out.push_back(call);
    if ((call.op == "DrawImageRotated" || call.op == "DrawImageRotatedF") && call.args[4] == image)
      out.push_back(call);
  }
  return out;
}

// A compact trace of the log: one word per call, e.g. "tint80", "clip", "img1001", "blend2/255".
inline std::string describe(const KitCall &call) {
  const std::string &op = call.op;
  if (op == "SetDrawTint") return "tint" + std::to_string(int(call.args[0]));
  if (op == "SetClipRectangle") return "clip";
  if (op == "SetBlendMode")
    return "blend" + std::to_string(int(call.args[0])) + "/" + std::to_string(int(call.args[1]));
  if (op == "SetImageFiltering") return "filter" + std::to_string(int(call.args[0]));
  if (op == "DrawImage") return "img" + std::to_string(int(call.args[2]));
  if (op == "DrawImageRotated" || op == "DrawImageRotatedF") return "img" + std::to_string(int(call.args[4]));
  return op;
}
