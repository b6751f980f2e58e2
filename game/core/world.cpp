// World set-up: the stage tables, the defaults, the new-game reset, per-stage parameters and roll_signed.
#include "core/world.h"

#include <cstring>

#include "boss/boss.h"
#include "field/field.h"
#include "kit.h"

// ---- stage tables (stages 0..5; spell slots 0..49) ----

// The spell handler of each boss spell; empty slots hold no function.
SpellHandler spell_table[STAGE_COUNT][SPELL_SLOT_COUNT] = {
    {run_spell_gap_ring_slow, run_spell_ring_remove, run_spell_double_ring, run_spell_gap_ring_fast,
     run_spell_flame_ice_fusion},
    {run_spell_spread_contract, run_spell_slash_rain_1, run_spell_slash_rain_2, run_spell_slash_rain_3,
     run_spell_shooting_star_slash, run_spell_storm_raining},
    {run_spell_ex_ilim_erion, run_spell_ex_ilim_erion, run_spell_ex_ilim_erion, run_spell_ex_ilim_erion,
     run_spell_ex_ilim_erion, run_spell_ex_ilim_erion},
    {run_spell_counter_spin_rings, run_spell_counter_spin_rings, run_spell_counter_spin_rings,
     run_spell_counter_spin_rings, run_spell_counter_spin_rings, run_spell_counter_spin_rings,
     run_spell_counter_spin_rings},
    {run_spell_wall_walkers, run_spell_wall_walkers, run_spell_wall_walkers, run_spell_wall_walkers,
     run_spell_wall_walkers, run_spell_wall_walkers, run_spell_wall_walkers, run_spell_wall_walkers},
    {run_spell_freeze_scatter, run_spell_freeze_scatter, run_spell_freeze_scatter, run_spell_freeze_scatter,
     run_spell_freeze_scatter, run_spell_freeze_scatter, run_spell_freeze_scatter, run_spell_freeze_scatter,
     run_spell_freeze_scatter},
};

// Seconds on each spell's timer: 30 for the first six slots of every stage.
#define THIRTY_SECONDS_X6 {30, 30, 30, 30, 30, 30}
const i32 spell_seconds[STAGE_COUNT][SPELL_SLOT_COUNT] = {
    THIRTY_SECONDS_X6, THIRTY_SECONDS_X6, THIRTY_SECONDS_X6,
    THIRTY_SECONDS_X6, THIRTY_SECONDS_X6, THIRTY_SECONDS_X6,
};
#undef THIRTY_SECONDS_X6

// HP of each spell; slots 8..49 are 0.
#define HP_300K_X8 {300000, 300000, 300000, 300000, 300000, 300000, 300000, 300000}
const i32 boss_hp_table[STAGE_COUNT][SPELL_SLOT_COUNT] = {
    {100000, 300000, 200000, 100000, 500000, 300000, 300000, 300000},
    HP_300K_X8, HP_300K_X8, HP_300K_X8, HP_300K_X8, HP_300K_X8,
};
#undef HP_300K_X8

const i8 boss_final_spell[STAGE_COUNT] = {4, 5, 2, 2, 2, 2};
const i32 boss_appear_frame[STAGE_COUNT] = {2000, 1000, 1500, 1500, 1500, 60};
const i32 board_appear_frame[STAGE_COUNT] = {200, 200, 200, 200, 200, 1};

// ---- defaults ----

static const ButtonConfig default_buttons = {PadLeft, PadUp, PadRight, PadDown, PadShot,
                                             PadBomb, PadSlow, PadEscape,  PadCtrl};

// Hit radius in px by bullet image kind.
static const f64 default_bullet_radius[BULLET_KIND_COUNT] = {17, 4, 2.5, 2, 2, 3.5, 2, 2.5, 1.5,
                                                             2,  2, 4,   2, 3, 17,  2, 3, 3.5};

const double START_X = 192, START_Y = 336;
const int START_LIVES = 5, START_BOMBS = 3;
const int SMALL_FONT_PX = 12, LARGE_FONT_PX = 20;
const int OPTION_PICTURE = 2;  // shot_images slot of the options' picture
const int RANDOM_STEPS = 10000;

// Written once, before the kit starts.
void set_defaults() {
  buttons = default_buttons;
  memcpy(bullet_radius, default_bullet_radius, sizeof bullet_radius);
  enemy_body_radius[0] = 9;
  boss_body_radius[0] = 30;
  stage_index = 0;
}

// The kit's default face at size px, every other parameter the kit's default.
static int create_font(int size) { return CreateFontToHandle(nullptr, size, -1, -1, -1, -1, 0, -1, -1); }

// The new-game reset. The fonts are made by the first reset and kept after it, so that repeated
// games never use up the kit's fonts.
void reset_game() {
  if (fonts[0] <= 0) fonts[0] = create_font(SMALL_FONT_PX);
  if (fonts[1] <= 0) fonts[1] = create_font(LARGE_FONT_PX);

  stage_index = 0;
  stage_frame = 1;
  frame_count = 1;

  memset(talk_lines, 0, sizeof talk_lines);
  release_stage_board();  // frees a board picture still shown and clears the board
  memset(spawn_table, 0, sizeof spawn_table);
  memset(enemies, 0, sizeof enemies);
  memset(barrages, 0, sizeof barrages);
  memset(&player, 0, sizeof player);

  player.lives = START_LIVES;
  player.bombs = START_BOMBS;
  player.x = START_X;
  player.y = START_Y;
  player.options[0].image = shot_images[OPTION_PICTURE];
  player.options[1].image = shot_images[OPTION_PICTURE];

  memset(shots, 0, sizeof shots);
  memset(&bomb, 0, sizeof bomb);
  field_brightness = 255;
  memset(&screen_shake, 0, sizeof screen_shake);
  memset(effects, 0, sizeof effects);
  memset(bursts, 0, sizeof bursts);
  memset(items, 0, sizeof items);
  memset(&time_flow, 0, sizeof time_flow);
  memset(&stage_music, 0, sizeof stage_music);
  memset(&boss, 0, sizeof boss);
  memset(&boss_shots, 0, sizeof boss_shots);

  load_stage_params(0);
}

// The stage's board time and boss values; a stage outside the tables changes nothing.
void load_stage_params(int stage) {
  if (stage < 0 || stage >= STAGE_COUNT) return;
  stage_board.appear_frame = board_appear_frame[stage];
  boss.appear_frame = boss_appear_frame[stage];
  boss.final_spell = boss_final_spell[stage];
  for (int i = 0; i < SPELL_SLOT_COUNT; i++) boss.spell_hp[i] = boss_hp_table[stage][i];
  boss.hp_max = boss.spell_hp[0];
  for (int i = 0; i < SPELL_SLOT_COUNT; i++) boss.bar_flags[i] = 1;
  boss.spell = -1;
}

// Uniform in [-r, r] in 10001 steps, both ends included; one draw from the kit's generator.
double roll_signed(double r) {
  int n = DrawRandomUpTo(RANDOM_STEPS);
  return -r + n * (2 * r) * 0.0001;
}
