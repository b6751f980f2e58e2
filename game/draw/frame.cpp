// Frame composition: the field layers in order under the brightness tint, the frame images and the status panel.
#include "draw/draw.h"

#include "core/input.h"
#include "core/records.h"
#include "kit.h"

// ---- tables ----

// The boss's name on the panel by stage: name, reading (20 px font), title.
static const char *const boss_names[STAGE_COUNT][3] = {
    {"スノラツ＝ヴェストル", "Snowloz = Wester", "―冷熱を操る星の門番―"},
    {"ソードラス＝メナフ", "Swordlus Men Awful", "―魔剣使いの唯一の生き残り―"},
    {"ダークロム＝ユシス", "Darkrom Y'SYS", "―漆黒の改竄者―"},
    {"ハイドロム＝デュリーリア", "Hydrom_Dreelea", "―電子を組み換える司令官―"},
    {"ネリム＝デュリーリア", "Nerim_Dreelea", "―ハイドロムの核を持つ水神―"},
    {"\"ドゥラン\"", "Dulahn_Dark_Diabol", "―悪の存在たる人間界の創世神―"},
};
static const int boss_name_y[3] = {180, 190, 220};

const int FULL_BRIGHTNESS = 255;
const int POWER_SHOWN_MAX = 1111;  // 11.11
const float SMALL_DIGIT_SCALE = 0.9f;
const int TIMER_SECONDS_MAX = 60;

// ---- the brightness tint ----

// At full brightness no tint call is made at all.
static void tint_field(int b) {
  if (b != FULL_BRIGHTNESS) SetDrawTint(b, b, b);
}

static void untint_field(int b) {
  if (b != FULL_BRIGHTNESS) SetDrawTint(255, 255, 255);
}

// ---- the frame ----

// The field darkens with field_brightness; the player, effects, board, panel and flash never do.
void graph_frame() {
  int b = field_brightness;

  tint_field(b);
  graph_back();
  untint_field(b);

  tint_field(b);
  graph_items();
  graph_boss();
  graph_enemies();
  if (CheckStatePad(buttons.shot) > 0) {
    graph_option_beam(0);
    graph_option_beam(1);
  }
  graph_shots();
  untint_field(b);

  graph_player();

  tint_field(b);
  graph_bullets();
  untint_field(b);

  graph_effects();
  graph_board();
  graph_panel();
  graph_flash();
}

// The frame images around the field, the HUD, and the spell timer in whole seconds (at most 60).
void graph_panel() {
  DrawImage(0, 0, panel_top_image, 0);
  DrawImage(0, 16, panel_left_image, 0);
  DrawImage(0, 464, panel_bottom_image, 0);
  DrawImage(416, 0, panel_side_image, 0);

  graph_hud();

  int seconds = boss.time_left / 60;
  if (seconds > TIMER_SECONDS_MAX) seconds = TIMER_SECONDS_MAX;
  if (boss.spell_state == SpellRunning) DrawTextFormat(380, 20, MakeColorValue(255, 255, 255), "%d", seconds);
}

// ---- the HUD ----

// One digit cell centred at (x, y); a digit outside 0..9 (a negative count) draws nothing.
static void graph_digit(int x, int y, double scale, int digit) {
  if (digit < 0 || digit > 9) return;
  DrawImageRotated(x, y, scale, 0, digit_cells[digit], 1, 0);
}

// A counter as its lowest digits, least significant first, each step left of the previous one.
static void graph_number(int value, int digits, int right_x, int step, int y) {
  int power_of_ten = 1;
  for (int i = 0; i < digits; i++) {
    graph_digit(right_x - step * i, y, 1, value / power_of_ten % 10);
    power_of_ten *= 10;
  }
}

// The power as p / 100 with two decimals, the last two digits a little smaller.
static void graph_power() {
  int p = player.power;
  if (p > POWER_SHOWN_MAX) p = POWER_SHOWN_MAX;
  if (p > 0) {
    graph_digit(507, 81, SMALL_DIGIT_SCALE, p % 10);
    graph_digit(496, 81, SMALL_DIGIT_SCALE, p / 10 % 10);
    DrawTextString(482, 73, ".", colours[0], 0);
    graph_digit(473, 81, 1, p / 100 % 10);
    if (p / 1000 > 0) graph_digit(463, 81, 1, p / 1000 % 10);
  } else {
    graph_digit(507, 81, SMALL_DIGIT_SCALE, 0);
    graph_digit(496, 81, SMALL_DIGIT_SCALE, 0);
    DrawTextString(482, 73, ".", colours[0], 0);
    graph_digit(473, 81, 1, 0);
  }
}

void graph_hud() {
  graph_number(player.score, 9, 585, 15, 40);

  for (int i = 0; i < player.lives; i++) DrawImage(459 + 12 * i, 53, life_icon_image, 1);
  DrawTextString(520, 53, "/", colours[0], 0);
  for (int i = 0; i < player.bombs; i++) DrawImage(580 - 12 * i, 53, bomb_icon_image, 1);

  graph_power();

  graph_number(player.graze, 6, 538, 14, 101);
  graph_number(player.hud_counter, 6, 538, 14, 121);

  DrawTextStringWithFont(430, 150, stage_music.title, colours[0], fonts[0], 0, 0);

  if (boss.presence > BossAbsent && stage_index >= 0 && stage_index < STAGE_COUNT) {
    for (int line = 0; line < 3; line++)
      DrawTextStringWithFont(430, boss_name_y[line], boss_names[stage_index][line], colours[0],
                             fonts[line == 1 ? 1 : 0], 0, 0);
  }

  DrawTextStringWithFont(430, 250, boss.name_line1, colours[0], fonts[0], 0, 0);
  DrawTextStringWithFont(430, 270, boss.name_line2, colours[0], fonts[0], 0, 0);
}
