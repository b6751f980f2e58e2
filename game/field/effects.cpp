// Effects, screen shake, death bursts, stage board, time flow and flash.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/world.h"
#include "field/field.h"
#include "kit.h"
#include "player/player.h"

// Effect types that only exist as updates: nothing in the game creates them.
enum { EffectBoomerang = 1, EffectSlowDrift = 2, EffectFaintDrift = 3, EffectFadeIn = 5, EffectSpellMark = 6 };

static const int PUFF_LIFE = 20;
static const int PUFF_FADE_AGE = 10;
static const int HIT_FLASH_LIFE = 12;
static const int BURST_LAST_COUNTER = 8;
static const int BOARD_RISE_END = 128;
static const int BOARD_FALL_START = 256;
static const int BOARD_LAST_COUNT = 384;

// ---- update_fx_and_bomb: shake, bursts, effects, bomb, hit flash ----

void start_shake(int amplitude, int duration) {
  screen_shake.active = 1;
  screen_shake.counter = 0;
  screen_shake.duration = duration;
  screen_shake.amplitude = amplitude;
}

// New offsets every frame (every fifth counter value in slow time); frozen time holds them.
void update_shake() {
  ScreenShake &s = screen_shake;
  if (s.active != 1) return;
  int mode = time_flow.mode;
  if (mode != FlowFrozen) {
    if (mode == FlowNormal || mode == FlowFast || (mode == FlowSlow && s.counter % 5 == 0)) {
      s.offset_x = (int)roll_signed(s.amplitude);
      s.offset_y = (int)roll_signed(s.amplitude);
      if (s.counter > s.duration) {
        s.active = 0;
        s.offset_x = 0;
        s.offset_y = 0;
      }
    }
  }
  s.counter += 1;
  if (mode == FlowSlow) s.counter += 1;
}

int find_free_effect() {
  for (int i = 0; i < EFFECT_COUNT; i++)
    if (effects[i].active == 0) return i;
  return -1;
}

int find_free_burst() {
  for (int i = 0; i < BURST_COUNT; i++)
    if (bursts[i].active == 0) return i;
  return -1;
}

// A burst stands where the enemy died, in the enemy's colour; it makes puffs for ten frames.
void start_burst(int i) {
  int k = find_free_burst();
  if (k == -1) return;
  Burst &b = bursts[k];
  b.active = 1;
  b.counter = 0;
  b.colour = enemies[i].colour;
  b.x = enemies[i].x;
  b.y = enemies[i].y;
}

// A puff every other frame, starting at the burst's age so that later puffs are shorter and smaller.
void update_bursts() {
  for (int i = 0; i < BURST_COUNT; i++) {
    Burst &b = bursts[i];
    if (b.active <= 0) continue;
    if (b.counter % 2 == 0) {
      int k = find_free_effect();
      if (k != -1) {
        Effect &e = effects[k];
        memset(&e, 0, sizeof e);
        e.active = 1;
        e.alpha = 255;
        e.rotation = roll_signed(GAME_PI);
        e.age = b.counter;
        e.blend = 1;
        e.image = hit_effect_cells[e.cell];  // the freshly cleared cell: every puff shows the first picture
        e.type = EffectPuff;
        e.x = b.x;
        e.y = b.y;
      }
    }
    if (b.counter > BURST_LAST_COUNTER) b.active = 0;
    b.counter += 1;
  }
}

static void move_effect(Effect &e) {
  e.x += cos(e.direction) * e.speed;
  e.y += sin(e.direction) * e.speed;
}

static void step_faint_drift(Effect &e) {
  int t = e.age;
  move_effect(e);
  if (t <= 50) e.alpha += 2;
  if (t >= 80) e.alpha -= 2;
  e.age += 1;
  if (e.age >= 130) e.active = 0;
}

// Effects run at their own pace, whatever the time flow.
void update_effects() {
  for (int i = 0; i < EFFECT_COUNT; i++) {
    Effect &e = effects[i];
    if (e.active <= 0) continue;
    int t = e.age;
    switch (e.type) {
      case EffectPuff:
        e.age += 1;
        e.scale += 0.08;
        if (e.age > PUFF_FADE_AGE) e.alpha -= 25;
        if (e.age > PUFF_LIFE) e.active = 0;
        break;
      case EffectBoomerang:  // flies out, stops with a thud at 60, then flies back ever faster
        move_effect(e);
        if (t > 60) e.speed -= 0.2 + t * t / 3000.0;
        if (t == 60) {
          e.speed = 0;
          sound_requests[15] = 1;
          start_shake(11, 20);
        }
        e.scale += 0.015;
        if (t <= 50) e.alpha += 5;
        if (t >= 60) {
          e.scale += 0.04;
          e.alpha -= 8;
        }
        e.age += 1;
        if (e.age >= 90) e.active = 0;
        break;
      case EffectSlowDrift:  // its own step, then a faint drift's step: twice the motion and ageing
        move_effect(e);
        if (t <= 50) e.alpha += 4;
        if (t >= 80) e.alpha -= 4;
        e.age += 1;
        if (e.age >= 130) e.active = 0;
        step_faint_drift(e);
        break;
      case EffectFaintDrift:
        step_faint_drift(e);
        break;
      case EffectHitFlash:
        if (t >= 6) e.alpha -= 42;
        e.scale += 0.12;
        e.age += 1;
        if (e.age >= HIT_FLASH_LIFE || player.state != PlayerDying) e.active = 0;
        break;
      case EffectFadeIn:
        e.alpha += 25;
        e.age += 1;
        break;
      case EffectSpellMark:
        e.age += 1;
        if (e.age > 300 || boss.presence != BossSpellEnded) e.active = 0;
        break;
      default:
        PrintScreenConsole("effect設定エラー\n");
        break;
    }
  }
}

// Flashes around a dying ship, every other frame of the death.
void emit_hit_flash() {
  if (player.state != PlayerDying || player.state_counter % 2 != 0) return;
  int k = find_free_effect();
  if (k == -1) return;
  Effect &e = effects[k];
  e.active = 1;
  e.age = 0;
  e.type = EffectHitFlash;
  e.alpha = 255;
  e.rotation = roll_signed(GAME_PI);
  e.speed = 0;
  e.scale = 0;
  e.blend = 2;
  e.image = hit_effect_cells[DrawRandomUpTo(4)];
  e.x = player.x;
  e.y = player.y;
}

void update_fx_and_bomb() {
  update_shake();
  update_bursts();
  update_effects();
  update_bomb();
  emit_hit_flash();
}

// ---- update_extras: stage board, items, flash, time flow, lasers ----

// The stage's title board fades in over 128 frames, holds, fades out, and gives its picture back.
void update_stage_board() {
  StageBoard &b = stage_board;
  if (b.appear_frame == stage_frame) {
    char path[64];
    snprintf(path, sizeof path, "../dat/img/board/subject%d.png", stage_index);
    b.active = 1;
    b.image = LoadImageFile(path, 0);
  }
  if (!b.active) return;
  if (b.count < BOARD_RISE_END) b.alpha += 2;
  if (b.count > BOARD_FALL_START) b.alpha -= 2;
  if (b.count > BOARD_LAST_COUNT) {
    b.count = 0;
    b.alpha = 0;
    b.active = 0;
    ReleaseImage(b.image, 0);
  } else {
    b.count += 1;
  }
}

void release_stage_board() {
  if (stage_board.active) ReleaseImage(stage_board.image, 0);
  memset(&stage_board, 0, sizeof stage_board);
}

// The white field flash: kind 0 rises to full and falls back, kind 1 falls from full; a flash
// without a positive duration ends at once.
void update_flash() {
  FlashEffect &f = flash;
  if (f.active <= 0) return;
  if (f.duration <= 0) {
    f.active = 0;
    return;
  }
  if (f.kind == 0) {
    if (f.count == 0) f.value = 0;
    if (f.duration / 2 > f.count)
      f.value += 510.0 / f.duration;
    else
      f.value -= 510.0 / f.duration;
  } else if (f.kind == 1) {
    if (f.count == 0) f.value = 255;
    f.value -= 255.0 / f.duration;
  }
  if (f.value < 0) f.value = 0;
  if (f.value > 255) f.value = 255;
  f.count += 1;
  if (f.count > f.duration) f.active = 0;
}

// A slow, frozen or fast spell of time ends after its duration; 0 or less lasts until changed.
void update_time_flow() {
  if (time_flow.mode <= FlowNormal) return;
  time_flow.count += 1;
  if (time_flow.duration > 0 && time_flow.count > time_flow.duration) time_flow.mode = FlowNormal;
}

void update_extras() {
  update_stage_board();
  update_items();
  update_flash();
  update_time_flow();
  update_lasers();
}
