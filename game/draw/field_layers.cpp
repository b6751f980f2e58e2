// Play-field layers: background, items, boss, enemies, beams, shots, player, bullets, effects, board, flash.
#include "draw/draw.h"

#include "core/records.h"
#include "kit.h"

// ---- tables ----

const int FIELD_LEFT = 32;
const int FIELD_TOP = 16;
const int FIELD_WIDTH = 384;
const int FIELD_HEIGHT = 448;
const int SCREEN_WIDTH = 640;
const int SCREEN_HEIGHT = 480;

const double HALF_PI = GAME_PI / 2;

const int BACK_SCROLL_PERIOD = 700;       // the stage background repeats every 700 px
const int BOSS_BACK_SCROLL_PERIOD = 480;  // the boss background every 480 px
const int BEAM_PERIOD = 700;              // the beam texture repeats every 700 px
const int BEAM_SPEED = 20;                // and runs up 20 px a frame
const int BEAM_HALF_WIDTH = 10;

const double HP_BAR_COLUMNS = 376.32;  // full HP draws columns 0..376
const int HP_BAR_LEFT = 3;
const int HP_BAR_TOP = 2;

const int STAGE_BOARD_TOP = 144;

// Stage background by stage for the scrolling field; -1: none (stays black).
static const int scroll_back_by_stage[STAGE_COUNT] = {1, 0, 3, -1, -1, -1};

// Tint of the stage-1 boss background by time-flow mode (Normal, Frozen, Slow, Fast).
static const int boss_back_tint[4][3] = {{200, 200, 200}, {150, 75, 75}, {100, 100, 100}, {150, 255, 255}};

// ---- field-to-screen helpers ----

void graph_field_rotated(double x, double y, double scale, double angle, int image, int transparent, int mirror) {
  DrawImageRotatedF((float)(x + FIELD_LEFT + screen_shake.offset_x), (float)(y + FIELD_TOP + screen_shake.offset_y),
                    scale, angle, image, transparent, mirror);
}

void graph_field_plain(int x, int y, int image, int transparent) {
  DrawImage(x + screen_shake.offset_x + FIELD_LEFT, y + screen_shake.offset_y + FIELD_TOP, image, transparent);
}

static void clip_to_field() {
  SetClipRectangle(FIELD_LEFT, FIELD_TOP, FIELD_LEFT + FIELD_WIDTH, FIELD_TOP + FIELD_HEIGHT);
}

static void clip_to_screen() { SetClipRectangle(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT); }

// The slow spin shared by items and the hit point: one turn every 120 frames.
static double spin_angle() { return (frame_count % 120) * (2 * GAME_PI) / 120; }

// The time-flow mode's frame count for scrolling: halved in Slow time, doubled in Fast time.
static int scroll_frames() {
  if (time_flow.mode == FlowSlow) return frame_count / 2;
  if (time_flow.mode == FlowFast) return 2 * frame_count;
  return frame_count;
}

// ---- backgrounds ----

void graph_back() {
  if (boss.presence == BossPresent)
    graph_back_boss();
  else
    graph_back_scroll();
}

// The stage picture scrolling down 1 px a frame, two copies stacked to wrap.
void graph_back_scroll() {
  clip_to_field();
  int back = (stage_index >= 0 && stage_index < STAGE_COUNT) ? scroll_back_by_stage[stage_index] : -1;
  if (back >= 0) {
    int image = back_images[back];
    if (time_flow.mode == FlowFrozen) {
      graph_field_plain(0, 0, image, 1);
    } else {
      int m = scroll_frames() % BACK_SCROLL_PERIOD;
      graph_field_plain(0, m - BACK_SCROLL_PERIOD, image, 0);
      graph_field_plain(0, m, image, 0);
    }
  }
  clip_to_screen();
}

// The boss's background: still on stages 0 and 2; on stage 1 tinted by the time flow and scrolling up.
void graph_back_boss() {
  clip_to_field();
  if (stage_index == 0) {
    graph_field_plain(0, 0, back_images[2], 1);
  } else if (stage_index == 2) {
    graph_field_plain(0, 0, back_images[4], 1);
  } else if (stage_index == 1) {
    int mode = time_flow.mode;
    if (mode < FlowNormal || mode > FlowFast) mode = FlowNormal;
    SetDrawTint(boss_back_tint[mode][0], boss_back_tint[mode][1], boss_back_tint[mode][2]);
    if (mode == FlowFrozen) {
      graph_field_plain(0, 0, back_images[0], 1);
    } else {
      int m = (-scroll_frames()) % BOSS_BACK_SCROLL_PERIOD;
      graph_field_plain(0, m, back_images[0], 0);
      graph_field_plain(0, m + BOSS_BACK_SCROLL_PERIOD, back_images[0], 0);
    }
  }
  SetDrawTint(255, 255, 255);
  clip_to_screen();
}

// ---- items, boss, enemies ----

// Each item: its glow turning one way, a smaller glow turning the other, the core on top.
void graph_items() {
  double theta = spin_angle();
  for (const Item &item : items) {
    if (item.active != 1 || item.kind < 0 || item.kind >= ITEM_KIND_COUNT) continue;
    const i32 *cells = item_cells[(int)item.kind];
    graph_field_rotated(item.x, item.y, item.scale, theta, cells[1], 1, 0);
    graph_field_rotated(item.x, item.y, 0.8 * item.scale, -theta, cells[1], 1, 0);
    graph_field_rotated(item.x, item.y, item.scale, 0, cells[0], 1, 0);
  }
}

// The boss and its HP bar: a row of one-pixel column images, 377 at full HP, none at 0.
void graph_boss() {
  if (boss.presence == BossAbsent) return;
  if (boss.stage >= 0 && boss.stage < 8) graph_field_rotated(boss.x, boss.y, 1, 0, boss_cells[boss.stage], 1, 0);
  if (boss.hp_max == 0) {
    PrintScreenConsole("関数graph_boss内0^-1発生");
    return;
  }
  bool boss_bar = boss.spell >= 0 && boss.spell < SPELL_SLOT_COUNT && boss.bar_flags[(int)boss.spell] == 1;
  int column = boss_bar ? boss_hp_bar_image : hp_bar_image;
  double columns = boss.hp * HP_BAR_COLUMNS / boss.hp_max;
  for (int i = 0; i < columns; i++) graph_field_plain(i + HP_BAR_LEFT, HP_BAR_TOP, column, 0);
}

void graph_enemies() {
  for (const Enemy &enemy : enemies) {
    if (enemy.state != 1 || enemy.cell < 0 || enemy.cell >= 9) continue;
    graph_field_rotated(enemy.x, enemy.y, 1, 0, enemy_cells[enemy.cell], 1, 0);
  }
}

// ---- beams, shots and options ----

// Option k's beam: the texture running up a 20 px column from the field's top down to the options.
void graph_option_beam(int k) {
  double x = player.options[k].x;
  double y = player.options[0].y;  // both options share one height
  int left = FIELD_LEFT + screen_shake.offset_x;
  int top = FIELD_TOP + screen_shake.offset_y;
  SetClipRectangle((int)(left + x - BEAM_HALF_WIDTH), top, (int)(left + x + BEAM_HALF_WIDTH), (int)(top + y));
  int r = (-BEAM_SPEED * frame_count) % BEAM_PERIOD;
  graph_field_rotated(x, r, 1, 0, shot_images[3], 1, 0);
  graph_field_rotated(x, r + BEAM_PERIOD, 1, 0, shot_images[3], 1, 0);
  clip_to_screen();
}

// Shots point along their flight; the two options spin in opposite senses, a turn every 232 frames.
void graph_shots() {
  for (const Shot &shot : shots) {
    if (shot.active != 1 || shot.kind < 0 || shot.kind >= 5) continue;
    graph_field_rotated(shot.x, shot.y, 1, shot.angle + HALF_PI, shot_images[(int)shot.kind], 1, 0);
  }
  for (int i = 0; i < 2; i++) {
    const Option &option = player.options[i];
    if (option.shown <= 0) continue;
    int sense = i == 0 ? 1 : -1;
    graph_field_rotated(option.x, option.y, 1, sense * frame_count * GAME_PI / 116, option.image, 1, 0);
  }
}

// ---- player ----

// The ship and its hit point; while invulnerable it shows on even counts only, so it blinks.
void graph_player() {
  if (player.invulnerable % 2 != 0) return;
  if (player.cell >= 0 && player.cell < 12)
    graph_field_rotated(player.x, player.y, 1, 0, player_cells[player.cell], 1, 0);
  graph_field_rotated(player.x, player.y, 1, spin_angle(), hit_point_image, 1, 0);
}

// ---- bullets ----

// A bullet draws the cell of its image kind and colour; a pair outside the table, which a spawn
// script can supply, draws nothing.
static void graph_bullet(const Bullet &bullet, double extra_angle) {
  if (bullet.image_kind < 0 || bullet.image_kind >= BULLET_KIND_COUNT) return;
  if (bullet.colour < 0 || bullet.colour >= BULLET_COLOUR_COUNT) return;
  int cell = bullet_cells[(int)bullet.image_kind][(int)bullet.colour];
  graph_field_rotated(bullet.x, bullet.y, 1, bullet.angle + HALF_PI + extra_angle, cell, 1, 0);
}

// Barrage bullets, then the boss's bullets and emitters, all with bilinear filtering.
void graph_bullets() {
  SetImageFiltering(1);
  for (const Barrage &barrage : barrages) {
    if (barrage.state <= 0) continue;
    for (const Bullet &bullet : barrage.bullets)
      if (bullet.active != 0) graph_bullet(bullet, 0);
  }
  if (boss_shots.state > 0) {
    for (const Bullet &bullet : boss_shots.bullets)
      if (bullet.active != 0) graph_bullet(bullet, 0);
    for (int i = 0; i < EMITTER_COUNT; i++)
      if (boss_shots.emitters[i].active != 0) graph_bullet(boss_shots.emitters[i], boss_shots.emitter_spin[i]);
  }
  SetImageFiltering(0);
}

// ---- effects, board, flash ----

// Effects with blend 1 are added to the picture with their alpha; any other blend draws plain.
void graph_effects() {
  for (const Effect &effect : effects) {
    if (effect.active <= 0) continue;
    if (effect.blend == 1) SetBlendMode(BlendAdd, effect.alpha);
    graph_field_rotated(effect.x, effect.y, effect.scale, effect.rotation, effect.image, 1, 0);
    if (effect.blend == 1) SetBlendMode(BlendNone, 0);
  }
}

// The stage title board fading in and out; its peak alpha of 256 is passed on as it is.
void graph_board() {
  if (stage_board.active <= 0) return;
  SetBlendMode(BlendAlpha, stage_board.alpha);
  graph_field_plain(0, STAGE_BOARD_TOP, stage_board.image, 1);
  SetBlendMode(BlendNone, 0);
}

// A white box over the whole field, fixed on the screen (the shake does not move it).
void graph_flash() {
  if (flash.active <= 0) return;
  SetBlendMode(BlendAlpha, (int)flash.value);
  DrawRectangle(FIELD_LEFT, FIELD_TOP, FIELD_LEFT + FIELD_WIDTH, FIELD_TOP + FIELD_HEIGHT, colours[0], 1);
  SetBlendMode(BlendNone, 0);
}
