// The program's control flow: the main loop and its states, frame pacing, sound requests and the readout.
#include "core/main_loop.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "assets/assets.h"
#include "boss/boss.h"
#include "core/input.h"
#include "core/records.h"
#include "core/world.h"
#include "draw/draw.h"
#include "field/field.h"
#include "kit.h"
#include "player/player.h"
#include "stage/stage.h"

// ---- constants ----
const int ESCAPE_TO_TITLE_HOLD = 5;  // Escape held this many refreshes returns to the title
const int MENU_PRESS_HOLD = 3;       // the title menu and end screen act in this refresh of a hold
const int CURSOR_X = 150, CURSOR_Y = 270, CURSOR_STEP = 100;
const int FPS_X = 0, FPS_Y = 465;
const int UNPLAYED_SOUND_SLOT = 8;  // requests of this slot are never played
const int PACING_WINDOW = 60;       // passes per pacing window, laid against one second
const double FRAME_MS = 16.666666666666668;
const int WINDOW_MS = 1000;
const int END_SCREEN_POLL_MS = 1;  // rest between key polls on the end screen, so it does not spin

// Wrap-around arithmetic of the free-running 32-bit clock.
static i32 clock_diff(int64_t a, int64_t b) { return (i32)(uint32_t)(uint64_t)(a - b); }

// ---- one pass: its start, its sounds, its pacing ----

int begin_frame() {
  if (PumpWindowMessages() != 0) return -1;
  if (ClearDrawTarget() != 0) return -1;
  update_keys();
  update_pad();
  return 0;
}

void clear_sound_requests() { memset(sound_requests, 0, sizeof sound_requests); }

// Halts and releases the stage track; the handle is forgotten so a later stop cannot reach a
// handle that a newer load received.
void stop_stage_music() {
  HaltSound(stage_music.handle);
  ReleaseSound(stage_music.handle, 0);
  stage_music.handle = 0;
}

// ---- the states that run a loop of their own ----

static bool pressed(int code) { return get_key_hold(code) == MENU_PRESS_HOLD; }

// The whole title menu runs inside one pass: start a game or quit.
static void run_title_menu() {
  load_resources();
  int cursor = 0;
  for (;;) {
    if (PumpWindowMessages() != 0) {  // the window was closed on the title
      game_state = Quit;
      return;
    }
    DrawImage(0, 0, title_image, 0);
    DrawImage(CURSOR_X, CURSOR_Y + CURSOR_STEP * cursor, cursor_image, 1);
    FlipToScreen();
    update_keys();
    update_pad();

    if (pressed(KeyZ) || pressed(KeyEnter)) {
      if (cursor == 0) {
        game_state = LoadStage;
        stop_stage_music();
        reset_game();
      } else {
        stop_stage_music();
        game_state = Quit;
        reset_game();
      }
      return;
    }
    if (pressed(KeyEscape)) {
      game_state = Quit;
      stop_stage_music();
      return;
    }
    if (pressed(KeyDown)) {
      cursor += 1;
      if (cursor > 1) cursor = 0;
    }
    if (pressed(KeyUp)) {
      cursor -= 1;
      if (cursor < 0) cursor = 1;
    }
  }
}

// One picture, then wait for Z, Enter or Escape; back to the title with a fresh world.
static void run_end_screen() {
  stop_stage_music();
  DrawImage(0, 0, end_image, 0);
  FlipToScreen();
  for (;;) {
    if (PumpWindowMessages() != 0) {  // the window was closed on the end screen
      game_state = Quit;
      return;
    }
    update_keys();
    update_pad();
    if (pressed(KeyZ) || pressed(KeyEnter) || pressed(KeyEscape)) break;
    SleepMilliseconds(END_SCREEN_POLL_MS);
  }
  game_state = Title;
  reset_game();
}

// ---- the states of the main loop ----

static void run_play_frame() {
  update_player_state();
  move_player();
  update_shots();
  update_enemies();
  run_barrages();
  update_boss();
  run_collisions();
  update_fx_and_bomb();
  update_extras();
  trigger_talk();
  graph_frame();
  graph_fps(FPS_X, FPS_Y);
  update_music();
  stage_frame += 1;
}

// Within a talk scene only the player moves; started is 0 for the opening pass, 1 after.
static void run_talk_frame(signed char started) {
  update_player_state();
  move_player();
  graph_frame();
  run_talk(started);
  graph_fps(FPS_X, FPS_Y);
}

// Into the next stage: everything on the field carries over.
static void change_stage() {
  player.power = 0;
  stage_index += 1;
  frame_count = 1;
  stage_frame = 1;
  stage_music.state = MusicLoadOpening;
  game_state = Play;
  load_stage_params(stage_index);
  memset(spawn_table, 0, sizeof spawn_table);
  load_stage_script(stage_index);
}

static void dispatch_state() {
  switch (game_state) {
    case Title: run_title_menu(); break;
    case LoadStage:
      load_stage_script(stage_index);
      game_state = Play;
      break;
    case Play: run_play_frame(); break;
    case TalkOpen: run_talk_frame(0); break;
    case Talk: run_talk_frame(1); break;
    case NextStage: change_stage(); break;
    case EndScreen: run_end_screen(); break;
    default: break;  // Quit and unknown values do nothing
  }
}

int run_game() {
  ChangeWindowMode(0);
  set_defaults();
  if (StartUpKit() != 0) {
    ShutDownKit();
    return -1;
  }
  if (SetDrawTarget(DrawTargetBack) != 0) {
    ShutDownKit();
    return -1;
  }

  while (begin_frame() == 0) {
    clear_sound_requests();
    if (get_key_hold(KeyEscape) == ESCAPE_TO_TITLE_HOLD) {
      game_state = Title;
      stop_stage_music();
    }
    dispatch_state();
    if (game_state == Quit) break;
    wait_frame();
    play_sound_requests();
    FlipToScreen();
    frame_count += 1;
  }

  ShutDownKit();
  return 0;
}

// ---- the end of a pass ----

// Pass n of a window of 60 is released at start + trunc(n x 16.67) ms, the next window at
// start + 1000: a late pass shortens the rest of its window, an overrun window starts the next late.
void wait_frame() {
  FramePacer &p = frame_pacer;
  const int n = p.index;
  const bool first_call = n == 0 && p.last == 0;  // no earlier clock reading yet
  int wait = 0;
  if (n != 0) {
    int now = ReadMillisecondClock(0);
    int64_t due = (int64_t)std::trunc(p.start + n * FRAME_MS);
    wait = clock_diff(due, now);
  } else if (!first_call) {
    int now = ReadMillisecondClock(0);
    wait = clock_diff((int64_t)p.start + WINDOW_MS, now);
  }
  if (wait > 0) SleepMilliseconds(wait);

  int now = ReadMillisecondClock(0);
  if (n == 0) p.start = now;
  // The very first call enters no time; every later one the time since the call before, even
  // when that call read the clock at 0.
  p.durations[n] = first_call ? 0 : clock_diff(now, p.last);
  p.last = now;
  if (n == PACING_WINDOW - 1) {
    double sum = 0;
    for (int i = 0; i < PACING_WINDOW; i++) sum += p.durations[i];
    p.mean = sum * (1.0 / 60);
  }
  p.index = (n + 1) % PACING_WINDOW;
}

// Every raised slot but the unplayed one restarts from its beginning, once per pass.
void play_sound_requests() {
  for (int slot = 0; slot < SOUND_SLOT_COUNT; slot++) {
    if (sound_requests[slot] != 1 || slot == UNPLAYED_SOUND_SLOT) continue;
    HaltSound(sound_handles[slot]);
    StartSound(sound_handles[slot], PlayInBackground, 1);
  }
}

// The frame rate of the last complete window, in the 12 px font; nothing before the first.
void graph_fps(int x, int y) {
  if (frame_pacer.mean != 0) DrawTextFormatWithFont(x, y, colours[0], fonts[0], "[%.1f]", 1000 / frame_pacer.mean);
}
