// Every global record, pool, table and enumeration of the game. All of it is zero at start and
// lives for the whole run; objects are slots in fixed pools taken by their leading active byte.
#pragma once

#include <cstdint>

typedef int8_t i8;
typedef int32_t i32;
typedef double f64;

const double GAME_PI = 3.14159265359;

// ---- enumerations ----
enum GameState { Title = 0, Quit = 5, LoadStage = 99, Play = 100, TalkOpen = 102, Talk = 103, NextStage = 104, EndScreen = 150 };
enum PlayerState { PlayerNormal = 0, PlayerDying = 1, PlayerReentering = 2 };
enum TimeFlowMode { FlowNormal = 0, FlowFrozen = 1, FlowSlow = 2, FlowFast = 3 };
enum ShotKind { ShotMain = 0, ShotHoming = 1, ShotBomb = 4 };
enum EffectType { EffectPuff = 0, EffectHitFlash = 4 };
enum BossPresence { BossAbsent = 0, BossPresent = 1, BossSpellEnded = 2, BossDefeated = 5 };
enum SpellState { SpellIdle = 0, SpellWaiting = 1, SpellRunning = 2 };
enum BarrageState { BarrageFree = 0, BarrageActive = 1, BarrageOrphaned = 2 };
enum MusicState { MusicLoadOpening = 0, MusicOpeningReady = 1, MusicOpeningPlaying = 2, MusicBossReady = 3, MusicBossPlaying = 4 };
enum ItemKind { ItemPower = 0, ItemPoint = 2, ItemBigPower = 4 };
// Pad slot numbers index pad_hold; the default ButtonConfig maps each action to one of these, and
// update_pad merges the action's key into that slot.
enum PadSlot { PadDown = 0, PadLeft = 1, PadRight = 2, PadUp = 3, PadBomb = 4, PadShot = 5, PadCtrl = 6, PadSlow = 11, PadEscape = 13 };

// ---- capacities ----
const int KEY_COUNT = 256;
// update_pad reads bit k of the pad state for k below 16 only; CheckStatePad returns -1 for any
// slot at or above this.
const int PAD_SLOT_COUNT = 16;
// Slot 8 is never played, however often it is requested.
const int SOUND_SLOT_COUNT = 100;
const int TALK_LINE_COUNT = 50;
const int TALK_LINE_SIZE = 128;
const int ENEMY_COUNT = 30;
const int SPAWN_ROW_COUNT = 500;
const int BARRAGE_COUNT = 30;
const int BARRAGE_BULLET_COUNT = 1000;
const int BOSS_BULLET_COUNT = 3000;
const int EMITTER_COUNT = 10;
const int SPELL_SLOT_COUNT = 50;
// load_stage_params ignores a stage outside 0..5, and the stage background lookup treats one as
// having no picture.
const int STAGE_COUNT = 6;
const int SHOT_COUNT = 200;
const int ITEM_COUNT = 100;
const int EFFECT_COUNT = 100;
const int BURST_COUNT = 30;
const int LASER_COUNT = 50;
const int BULLET_KIND_COUNT = 18;
const int BULLET_COLOUR_COUNT = 10;
const int ITEM_KIND_COUNT = 6;
const int ENEMY_KIND_RADII = 5;

struct Vec2 {
  f64 x, y;
};

// ---- main-loop words and input ----
struct ButtonConfig {
  // Each field holds a pad slot, not a key code; update_pad casts it to unsigned, so a negative or
  // too-large slot skips that key's merge.
  i32 left, up, right, down, shot, bomb, slow, escape, ctrl;
};

// index runs 0..59. The pass with index 0 sets start, and later passes are due at start plus index
// × 16.67 ms. last is the previous clock reading.
struct FramePacer {
  i32 index;
  i32 last;
  i32 start;
  i32 durations[60];
  // Set only when index 59 is entered, as the average of the 60 durations. It stays 0 until the
  // first full window, and graph_fps draws nothing until then; 60 passes of 17 ms give 17, shown
  // as 58.8.
  f64 mean;
};

// Holds GameState values; Quit ends run_game's loop, and any value without a case does nothing
// each pass.
extern i32 game_state;
extern i32 stage_frame;
// Incremented once per main-loop pass and set back to 1 by a new game or stage change; scrolling,
// spins and blinking read it.
extern i32 frame_count;
extern i32 stage_index;
// Refreshes held in a row, 0 once released, stopping at INT32_MAX. Menus act when it equals 3, so
// a long hold fires once.
extern i32 key_hold[KEY_COUNT];
// After update_pad, each slot holds the larger of the pad's own count and the counts of the keys
// mapped to it.
extern i32 pad_hold[PAD_SLOT_COUNT];
extern ButtonConfig buttons;
// Cleared at the start of each pass; entries equal to 1 are played after the pacing wait.
extern i32 sound_requests[SOUND_SLOT_COUNT];
extern i32 sound_handles[SOUND_SLOT_COUNT];
extern uint8_t field_brightness;
extern char talk_lines[TALK_LINE_COUNT][TALK_LINE_SIZE];
extern FramePacer frame_pacer;

// ---- tables filled by set_defaults, load_resources and reset_game ----
extern i32 colours[8];  // white, black, red, green, blue, yellow, cyan, magenta
extern f64 bullet_radius[BULLET_KIND_COUNT];
extern f64 enemy_body_radius[ENEMY_KIND_RADII];
extern f64 boss_body_radius[STAGE_COUNT];
// Created only while a handle is 0 or less, then kept through later resets.
extern i32 fonts[2];  // 12 px, 20 px

// Image handles (0 = never loaded).
extern i32 back_images[5];
extern i32 player_cells[12];
extern i32 enemy_cells[9];
extern i32 boss_cells[8];
extern i32 bullet_cells[BULLET_KIND_COUNT][BULLET_COLOUR_COUNT];
extern i32 shot_images[5];
extern i32 bomb_images[2];
extern i32 hit_effect_cells[5];
extern i32 item_cells[ITEM_KIND_COUNT][2];
extern i32 digit_cells[10];
extern i32 boss_back_images[3];
extern i32 panel_top_image;
extern i32 panel_left_image;
extern i32 panel_bottom_image;
extern i32 panel_side_image;
extern i32 title_image;
extern i32 cursor_image;
extern i32 end_image;
extern i32 hit_point_image;
extern i32 hp_bar_image;
extern i32 boss_hp_bar_image;
extern i32 life_icon_image;
extern i32 bomb_icon_image;

// ---- the player ----
struct Option {
  i8 shown;
  i32 image;
  f64 x, y;
};

struct Player {
  i8 state;
  i32 state_counter;
  i32 power;
  i32 hud_counter;
  i32 score;
  i8 lives;
  i8 bombs;
  // graph_player skips the ship and hit point on odd values, so a changing count makes it blink.
  i32 invulnerable;
  i32 shot_counter;
  i32 graze;
  i32 cell;
  i8 slow;
  // The beam of either option reaches down to options[0].y.
  Option options[2];
  f64 x, y;
};

extern Player player;

// ---- enemies and their script ----
struct Enemy {
  i8 state;
  i8 kind;
  i8 facing;
  i8 pattern;
  i8 colour;
  i8 drops[6];
  i32 counter;
  i32 hp;
  i32 cell;
  f64 x, y;
  f64 vx, vy;
  f64 speed;
  f64 angle;
  i32 fire_frame;
  i32 barrage_pattern;
  i32 bullet_kind;
  i32 bullet_colour;
  i32 wait;
};

struct SpawnEntry {
  i32 frame;
  i32 pattern;
  i8 kind;
  f64 x, y;
  f64 speed;
  i32 fire_frame;
  i8 barrage_pattern;
  i8 bullet_kind;
  i8 bullet_colour;
  i32 hp;
  i32 wait;
  i8 drops[6];
};

extern Enemy enemies[ENEMY_COUNT];
extern SpawnEntry spawn_table[SPAWN_ROW_COUNT];

// ---- bullets ----
struct Bullet {
  i8 active;
  i32 age;
  i8 image_kind;
  i8 colour;
  i8 state;
  i32 grace;
  f64 x, y;
  f64 drift_angle;
  f64 angle;
  f64 speed;
  f64 param;
  i8 drift_mode;
  f64 drift_side;
  f64 drift_forward;
};

struct Barrage {
  i8 state;
  i8 pattern;
  i32 counter;
  i32 owner;
  f64 stored_angle;
  // Drawn only while the barrage's state is above 0 and the bullet's active byte is nonzero.
  Bullet bullets[BARRAGE_BULLET_COUNT];
};

struct BossShotBlock {
  i8 state;
  i32 counter;
  Bullet bullets[BOSS_BULLET_COUNT];
  Bullet emitters[EMITTER_COUNT];
  // Added to emitter i's drawing angle.
  f64 emitter_spin[EMITTER_COUNT];
};

extern Barrage barrages[BARRAGE_COUNT];
extern BossShotBlock boss_shots;

// ---- the boss ----
struct GlideMove {
  i8 active;
  i32 frame;
  i32 frames;
  f64 accel_x;
  f64 speed_x;
  f64 start_x;
  f64 accel_y;
  f64 speed_y;
  f64 start_y;
};

struct Boss {
  i8 presence;
  // load_stage_params sets it to -1; graph_boss picks a bar image only for values 0..49.
  i8 spell;
  i8 spell_state;
  // Set to 1 for every slot on each stage load; a 1 at the current spell selects
  // boss_hp_bar_image.
  i8 bar_flags[SPELL_SLOT_COUNT];
  i32 phase_frames;
  i32 wait_frames;
  i32 time_left;
  i32 stage;
  i32 hp;
  // Taken from spell_hp[0]. At 0 graph_boss prints a message and draws no bar; hp 150000 of 300000
  // gives 188.16, so columns 0..188 are drawn.
  i32 hp_max;
  i32 appear_frame;
  i32 spell_hp[SPELL_SLOT_COUNT];
  i8 final_spell;
  char name_line1[32];
  char name_line2[32];
  f64 x, y;
  f64 speed, angle;
  GlideMove glide;
};

extern Boss boss;
extern GlideMove bullet_glides[BOSS_BULLET_COUNT];

// ---- the player's shots, items and effects ----
struct Shot {
  i8 active;
  i8 kind;
  i32 damage;
  i32 age;
  f64 x, y;
  f64 angle;
  f64 speed;
};

struct Item {
  i8 active;
  i8 kind;
  i8 auto_collect;
  f64 vy;
  f64 x, y;
  f64 scale;
};

struct Effect {
  i8 active;
  i32 age;
  i8 cell;
  i8 type;
  i32 image;
  i8 blend;
  i32 alpha;
  f64 x, y;
  f64 speed;
  f64 scale;
  f64 rotation;
  f64 direction;
};

struct Burst {
  i8 active;
  i32 counter;
  i8 colour;
  f64 x, y;
};

struct ScreenShake {
  i8 active;
  i32 counter;
  i32 duration;
  i32 amplitude;
  // Added to every field drawing except the flash box.
  i32 offset_x, offset_y;
};

struct BombState {
  i8 active;
  i32 counter;
};

struct StageBoard {
  i8 active;
  i32 image;
  i32 count;
  i32 alpha;
  i32 appear_frame;
};

struct FlashEffect {
  i8 active;
  i32 count;
  i8 kind;
  i32 duration;
  // Cast to int and used as the flash's alpha.
  f64 value;
};

struct StageMusic {
  i8 state;
  // Set to 0 after stop_stage_music releases the track.
  i32 handle;
  i32 loop_start[2];
  char title[64];
};

struct TimeFlow {
  // Slow halves the scroll frame count and Fast doubles it; Frozen draws the background still.
  i8 mode;
  i32 count;
  i32 duration;
};

struct Laser {
  i8 active;
  f64 half_width;
  f64 scale;
  f64 angle;
  f64 length;
  f64 x, y;
  Vec2 corners[4];
  Vec2 hit_corners[4];
};

struct TalkScene {
  i32 line;
  char text1[64];
  char text2[64];
  i32 width;
  i32 cursor_offset;
  i8 big_font;
};

extern Shot shots[SHOT_COUNT];
extern Item items[ITEM_COUNT];
extern Effect effects[EFFECT_COUNT];
extern Burst bursts[BURST_COUNT];
extern ScreenShake screen_shake;
extern BombState bomb;
extern StageBoard stage_board;
extern FlashEffect flash;
extern StageMusic stage_music;
extern TimeFlow time_flow;
extern Laser lasers[LASER_COUNT];
extern TalkScene talk_scene;
