// The boss controller: entry, spell sequence, timers and defeat.
#include <cstring>

#include "boss/boss.h"
#include "core/world.h"
#include "field/field.h"
#include "kit.h"

// ---- tables ----

// The spell-name lines shown on the status panel, chosen by the handler a spell slot holds, so a
// handler that fills several slots shows the same lines in each. Any other handler: two empty lines.
struct SpellName {
  SpellHandler handler;
  const char *line1;
  const char *line2;
};
static const SpellName spell_names[] = {
    {run_spell_gap_ring_slow, "", ""},
    {run_spell_ring_remove, "リング・リムーブ", ""},
    {run_spell_double_ring, "", ""},
    {run_spell_gap_ring_fast, "", ""},
    {run_spell_flame_ice_fusion, "Flame-ice Fusion", ""},
    {run_spell_spread_contract, "拡散収縮", ""},
    {run_spell_slash_rain_1, "キリ-サメ", "斬雨　壱"},
    {run_spell_slash_rain_2, "キリ-サメ", "斬雨　弐"},
    {run_spell_slash_rain_3, "キリ-サメ", "斬雨　参"},
    {run_spell_shooting_star_slash, "シューティングスター", "　　・スラッシュ"},
    {run_spell_storm_raining, "ストーム・レイニング", ""},
    {run_spell_ex_ilim_erion, "sys.Ex_iLim", "　& sys.Ex_Erion"},
    {run_spell_counter_spin_rings, "", ""},
    {run_spell_wall_walkers, "", ""},
    {run_spell_freeze_scatter, "", ""},
    {run_spell_thorn_tentacles, "棘触手", ""},
    {run_spell_homing_shots, "追☆尾☆弾", ""},
    {run_spell_world_madness, "全世界狂気混乱", ""},
};

const double BOSS_ENTRY_X = 192, BOSS_ENTRY_Y = -30;  // above the field
const double BOSS_HOME_X = 192, BOSS_HOME_Y = 112;
const int SPELL_GLIDE_FRAMES = 60;      // back home before every spell
const int SPELL_END_GLIDE_FRAMES = 30;  // shows only after the defeat
const int SPELL_WAIT_FRAMES = 60;       // wait calls before a spell begins
const int HAND_OVER_FRAMES = 120;       // calls from the defeat to the next stage
const int FRAMES_PER_SECOND = 60;
const int SPELL_BONUS = 20000000;
const int DEFEAT_BONUS = 20000000;
const int LAST_STAGE = 5;
const int LAST_STAGE_BONUS = 100000000;
const int POWER_ITEM_ODDS = 20;  // a bullet also leaves a power item when DrawRandomUpTo(20) is 1
const int DEFEAT_SHAKE_AMPLITUDE = 10, DEFEAT_SHAKE_FRAMES = 40;
const int FINAL_STAGE = 1;  // its defeat leads to the end screen

// Sound slots the controller raises.
const int SOUND_SPELL_END = 1, SOUND_SPELL_END_2 = 11, SOUND_DEFEAT = 9, SOUND_NEXT_SPELL = 10;

static const i8 point_item[] = {ItemPoint};
static const i8 power_item[] = {ItemPower};

// ---- helpers ----

static void copy_line(char (&line)[32], const char *text) {
  strncpy(line, text, sizeof line - 1);
  line[sizeof line - 1] = 0;
}

static void empty_name_lines() {
  boss.name_line1[0] = 0;
  boss.name_line2[0] = 0;
}

static SpellHandler current_handler() { return spell_table[stage_index][boss.spell]; }

static void recall_items() {
  for (Item &it : items)
    if (it.active > 0) it.auto_collect = 1;
}

static void clear_boss_fire() {
  memset(&boss_shots, 0, sizeof boss_shots);
  memset(bullet_glides, 0, sizeof bullet_glides);
  memset(lasers, 0, sizeof lasers);
}

// ---- the controller, in frame order ----

void advance_boss_spell(i8 entry) {
  if (entry == 0) {
    // Enemy bullets vanish with their barrages, leaving no items.
    memset(enemies, 0, sizeof enemies);
    memset(barrages, 0, sizeof barrages);
    boss.x = BOSS_ENTRY_X;
    boss.y = BOSS_ENTRY_Y;
    boss.spell = -1;
  }
  boss.presence = BossPresent;
  boss.spell += 1;
  boss.time_left = spell_seconds[stage_index][boss.spell] * FRAMES_PER_SECOND;
  boss.spell_state = SpellWaiting;
  boss.phase_frames = 0;
  boss.wait_frames = 0;
  boss.stage = stage_index;
  start_boss_glide(BOSS_HOME_X, BOSS_HOME_Y, SPELL_GLIDE_FRAMES);
}

// Every live bullet becomes a point item, and now and then a power item as well.
static void turn_bullets_into_items() {
  for (Bullet &b : boss_shots.bullets) {
    if (b.active != 1) continue;
    spawn_items(b.x, b.y, point_item, 1);
    if (DrawRandomUpTo(POWER_ITEM_ODDS) == 1) spawn_items(b.x, b.y, power_item, 1);
    memset(&b, 0, sizeof b);
  }
}

static void defeat_boss() {
  player.score += DEFEAT_BONUS;
  if (stage_index == LAST_STAGE) player.score += LAST_STAGE_BONUS;
  empty_name_lines();
  clear_boss_fire();
  boss.presence = BossDefeated;
  boss.phase_frames = 0;
  boss.spell_state = SpellIdle;
  start_shake(DEFEAT_SHAKE_AMPLITUDE, DEFEAT_SHAKE_FRAMES);
  sound_requests[SOUND_DEFEAT] = 1;
  recall_items();
}

static void end_boss_spell() {
  player.score += SPELL_BONUS;
  time_flow.mode = FlowNormal;
  sound_requests[SOUND_SPELL_END] = 1;
  sound_requests[SOUND_SPELL_END_2] = 1;
  boss.hp = 0;
  boss.presence = BossSpellEnded;
  start_boss_glide(BOSS_HOME_X, BOSS_HOME_Y, SPELL_END_GLIDE_FRAMES);
  flash.active = 0;
  turn_bullets_into_items();
  if (boss.spell == boss.final_spell) {
    defeat_boss();
  } else {
    empty_name_lines();
    sound_requests[SOUND_NEXT_SPELL] = 1;
    advance_boss_spell(1);  // its 60-frame glide replaces the 30-frame one
  }
}

void begin_boss_spell() {
  clear_boss_fire();
  boss_shots.state = 1;
  boss.wait_frames = 0;
  boss.spell_state = SpellRunning;
  boss.hp = boss.hp_max = boss.spell_hp[boss.spell];
}

void update_spell_wait() {
  boss.wait_frames += 1;
  update_boss_bullets();  // bullets fly on and the timer counts through the wait
  if (boss.wait_frames <= SPELL_WAIT_FRAMES) return;
  recall_items();
  const SpellHandler handler = current_handler();
  empty_name_lines();
  for (const SpellName &name : spell_names) {
    if (handler == nullptr || name.handler != handler) continue;
    copy_line(boss.name_line1, name.line1);
    copy_line(boss.name_line2, name.line2);
    break;
  }
  begin_boss_spell();
}

void update_boss() {
  if (stage_frame == boss.appear_frame && boss.presence == BossAbsent) advance_boss_spell(0);
  if (boss.presence == BossAbsent) return;
  if (boss.glide.active == 1) step_boss_glide();
  if (boss.spell_state == SpellRunning && (boss.hp <= 0 || boss.time_left <= 0)) end_boss_spell();
  if (boss.spell_state == SpellWaiting) update_spell_wait();
  if (boss.spell_state == SpellRunning) {
    // A slot with no handler runs on its timer alone.
    const SpellHandler handler = current_handler();
    if (handler != nullptr) handler();
    update_boss_bullets();
  }
  boss.phase_frames += 1;
  if (boss.presence == BossDefeated && boss.spell == boss.final_spell && boss.phase_frames == HAND_OVER_FRAMES) {
    game_state = stage_index == FINAL_STAGE ? EndScreen : NextStage;
    boss.presence = BossAbsent;
    boss.phase_frames = 0;
  }
}
