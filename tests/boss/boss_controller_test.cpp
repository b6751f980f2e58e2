// The boss controller: entry, pre-spell wait, spell timer, spell end with its bonuses and items,
// defeat and hand-over.
#include <algorithm>
#include <cstring>

#include "boss_fixture.h"
#include "field/field.h"

namespace {

// These short names for the two item kinds make the expected (kind, x, y) rows below easier to
// read.
const int POINT = ItemPoint, POWER = ItemPower;

struct BossControllerTest : BossTest {
  // One Play frame as far as the boss is concerned.
  static void boss_frame() {
    // sound() reads only this frame's requests, because the array is zeroed before each update.
    memset(sound_requests, 0, sizeof sound_requests);
    update_boss();
    // stage_frame is advanced after the update, so update_boss sees the frame number of the frame
    // it is running.
    stage_frame += 1;
  }
  static void boss_frames(int n) {
    for (int i = 0; i < n; i++) boss_frame();
  }
  static bool sound(int slot) { return sound_requests[slot] == 1; }

  // The counter each call of the recording handler saw.
  static std::vector<int> handler_counters;
  static void recording_handler() { handler_counters.push_back(boss_shots.counter); }
  void SetUp() override {
    BossTest::SetUp();
    // The static vector outlives each fixture, so it must be emptied here or calls from earlier
    // tests or cases would remain.
    handler_counters.clear();
  }
};
std::vector<int> BossControllerTest::handler_counters;

TEST_F(BossControllerTest, BossEntersOnlyAtItsFrameWhileAbsent) {
  struct Case {
    const char *name;
    int stage, frame;
    i8 presence;
    bool enters;
  } cases[] = {
      {"stage 0 at 2000", 0, 2000, BossAbsent, true},
      {"stage 0 a frame early", 0, 1999, BossAbsent, false},
      {"stage 1 at 1000", 1, 1000, BossAbsent, true},
      {"a defeated boss does not come back", 0, 2000, BossDefeated, false},
  };
  for (const Case &c : cases) {
    SetUp();
    stage_index = c.stage;
    load_stage_params(c.stage);
    stage_frame = c.frame;
    boss.presence = c.presence;
    // An enemy and a live barrage bullet are seeded so the entry case can show that both are
    // cleared, while a non-entry case leaves the enemy alone.
    enemies[3].state = 1;
    barrages[7].state = BarrageActive;
    barrages[7].bullets[10].active = 1;
    update_boss();
    if (!c.enters) {
      // spell stays at -1 when the boss does not enter, and the seeded enemy survives.
      EXPECT_EQ(boss.spell, -1) << c.name;
      EXPECT_EQ(enemies[3].state, 1) << c.name;
      continue;
    }
    EXPECT_EQ(boss.presence, BossPresent) << c.name;
    EXPECT_EQ(boss.spell, 0) << c.name;
    EXPECT_EQ(boss.spell_state, SpellWaiting) << c.name;
    EXPECT_EQ(boss.stage, c.stage) << c.name;
    EXPECT_EQ(boss.wait_frames, 1) << c.name;      // the entry frame is the first wait frame
    EXPECT_EQ(boss.phase_frames, 1) << c.name;
    // time_left is 1799 in the entry frame, then falls by one a frame: 1740 after F59, 1738 at
    // F60, and 0 after 1738 more frames.
    EXPECT_EQ(boss.time_left, 1799) << c.name;
    EXPECT_EQ(boss.x, 192) << c.name;              // the glide's first step leaves it above the field
    EXPECT_EQ(boss.y, -30) << c.name;
    EXPECT_EQ(boss.glide.frames, 60) << c.name;
    EXPECT_EQ(enemies[3].state, 0) << c.name;       // enemies and their bullets vanish
    EXPECT_EQ(barrages[7].state, 0) << c.name;
    EXPECT_EQ(barrages[7].bullets[10].active, 0) << c.name;
    EXPECT_EQ(live_items(), 0) << c.name;
  }
}

TEST_F(BossControllerTest, ThirtySecondSpellRunsItsHandler1739TimesThenEnds) {
  // recording_handler is placed in stage 0's spell slot 0, so every call the controller makes to
  // that spell records the shot counter it saw.
  SpellSlotSwap swap(0, 0, recording_handler);
  stage_frame = 2000;
  boss_frame();  // F0: the entry
  EXPECT_EQ(boss.time_left, 1799);
  boss_frames(59);  // F1..F59
  EXPECT_EQ(boss.time_left, 1740);
  EXPECT_EQ(boss.spell_state, SpellWaiting);
  EXPECT_EQ(boss.name_line1[0], 0);
  EXPECT_GT(boss_shots.counter, 0);  // the counter runs through the wait
  boss_frame();  // F60: the 61st wait call begins the spell; the handler runs with counter 0
  ASSERT_EQ(handler_counters, std::vector<int>{0});
  EXPECT_EQ(boss.spell_state, SpellRunning);
  EXPECT_EQ(boss.wait_frames, 0);
  // hp and hp_max are both set from the slot's table value when the spell begins.
  EXPECT_EQ(boss.hp, 100000);
  EXPECT_EQ(boss.hp_max, 100000);
  EXPECT_EQ(boss_shots.state, 1);
  EXPECT_EQ(boss.time_left, 1738);
  // phase_frames has counted every frame from the entry, F0 through F60, giving 61.
  EXPECT_EQ(boss.phase_frames, 61);

  boss_frames(1738);  // F61..F1798
  EXPECT_EQ(boss.time_left, 0);
  EXPECT_EQ(boss.spell, 0);
  boss_frame();  // F1799: the end test finds 0
  // The handler runs from F60 to F1798, which is 1739 calls, with the counter going 0, 1, …, 1738.
  EXPECT_EQ(handler_counters.size(), 1739u);
  EXPECT_EQ(handler_counters.back(), 1738);
  EXPECT_EQ(boss.spell, 1);
  EXPECT_EQ(boss.spell_state, SpellWaiting);
  EXPECT_EQ(player.score, 20000000);
}

struct EndCase {
  const char *name;
  int hp, time_left;
  bool ends;
};

TEST_F(BossControllerTest, SpellEndsAtTheNextBossUpdateOnceHpOrTimeRunOut) {
  const EndCase cases[] = {
      {"hp left, time left", 1, 1, false},
      {"hp exactly 0", 0, 500, true},
      {"hp below 0", -2500, 500, true},
      {"timer at 0", 700, 0, true},
  };
  for (const EndCase &c : cases) {
    SetUp();
    SpellSlotSwap swap(0, 1, recording_handler);
    // The boss is put in stage 0's spell 1 at (150, 200), the position the glide home is checked
    // to start from.
    put_boss_in_spell(0, 1, 150, 200);
    boss.hp = c.hp;
    boss.time_left = c.time_left;
    boss.phase_frames = 400;
    // time_flow is set as {mode, count, duration}; the spell's end puts back only the mode.
    time_flow = {FlowSlow, 30, 200};
    flash.active = 1;
    strcpy(boss.name_line1, "x");
    update_boss();
    if (!c.ends) {
      EXPECT_EQ(handler_counters.size(), 1u) << c.name;
      EXPECT_EQ(player.score, 0) << c.name;
      continue;
    }
    EXPECT_EQ(player.score, 20000000) << c.name;
    EXPECT_EQ(time_flow.mode, FlowNormal) << c.name;
    EXPECT_EQ(time_flow.count, 30) << c.name;  // count and duration stay
    EXPECT_EQ(time_flow.duration, 200) << c.name;
    // A spell that is not the last requests sounds 1, 11 and 10; the final-spell test below
    // expects 9 in place of 10.
    EXPECT_TRUE(sound(1) && sound(11) && sound(10)) << c.name;
    EXPECT_FALSE(sound(9)) << c.name;
    EXPECT_EQ(flash.active, 0) << c.name;
    EXPECT_EQ(boss.hp, 0) << c.name;
    EXPECT_EQ(boss.name_line1[0], 0) << c.name;
    // The next spell's wait starts in the same frame.
    EXPECT_EQ(boss.presence, BossPresent) << c.name;
    EXPECT_EQ(boss.spell, 2) << c.name;
    EXPECT_EQ(boss.spell_state, SpellWaiting) << c.name;
    EXPECT_EQ(boss.wait_frames, 1) << c.name;
    EXPECT_EQ(boss.phase_frames, 1) << c.name;
    EXPECT_EQ(boss.time_left, 1799) << c.name;
    EXPECT_TRUE(handler_counters.empty()) << c.name;
    // The 60-frame glide home replaced the 30-frame one, and has not stepped yet.
    EXPECT_EQ(boss.glide.frames, 60) << c.name;
    EXPECT_EQ(boss.glide.frame, 0) << c.name;
    EXPECT_DOUBLE_EQ(boss.glide.start_x, 150) << c.name;
    EXPECT_DOUBLE_EQ(boss.glide.start_y, 200) << c.name;
  }
}

TEST_F(BossControllerTest, SpellEndTurnsEveryLiveBulletIntoItemsWithOneDrawEach) {
  const int BULLETS = 40;
  // upcoming_draws gives the next 40 results of the random draw that the end will use; a draw of 1
  // adds a power item beside the point item, and the ASSERT makes sure that branch is exercised.
  const std::vector<int> draws = upcoming_draws(BULLETS, 20);
  ASSERT_NE(std::count(draws.begin(), draws.end(), 1), 0) << "the seed must give a power item";
  put_boss_in_spell(0, 0);
  for (int j = 0; j < BULLETS; j++) {
    // Bullets go in odd slots 1, 3, …, 79, so the conversion has to skip holes.
    Bullet &b = place_bullet(2 * j + 1, 10 + j, 300 - j, 1.0, 3);  // odd slots, leaving holes
    b.age = 50;
  }
  bullet_glides[1].active = 1;  // glides are left for the next begin, like the block
  boss.hp = 0;
  update_boss();

  std::vector<std::vector<double>> expected, made;
  for (int j = 0; j < BULLETS; j++) {
    expected.push_back({(double)POINT, 10.0 + j, 300.0 - j});
    if (draws[j] == 1) expected.push_back({(double)POWER, 10.0 + j, 300.0 - j});
  }
  for (const Item &it : items)
    if (it.active) made.push_back({(double)it.kind, it.x, it.y});
  // An exact match shows one point item per bullet in slot order, each followed by its power item
  // when its draw was 1, at the bullet's own x and y.
  EXPECT_EQ(made, expected);
  for (const Bullet &b : boss_shots.bullets) ASSERT_EQ(b.active, 0);
  EXPECT_EQ(boss_shots.bullets[1].x, 0);  // each record is zeroed whole
  EXPECT_EQ(boss_shots.bullets[1].age, 0);
}

TEST_F(BossControllerTest, FullItemPoolStillRemovesEveryBulletAndDraws) {
  const std::vector<int> draws = upcoming_draws(6, 20);
  put_boss_in_spell(0, 0);
  for (Item &it : items) it.active = 1;
  for (int j = 0; j < 5; j++) place_bullet(j, 100, 100);
  boss.hp = 0;
  update_boss();
  EXPECT_EQ(live_boss_bullets(), 0);
  // With the item pool full, no items can be made, yet all five bullets go and five draws are
  // used, so the next draw is the sixth previewed one, draws[5].
  EXPECT_EQ(DrawRandomUpTo(20), draws[5]);  // five draws were taken, one per bullet
}

TEST_F(BossControllerTest, WaitEndsWithNameLinesOfTheSlotsHandlerAndRecalledItems) {
  struct Case {
    int stage, spell;
    const char *line1, *line2;
  } cases[] = {
      {0, 0, "", ""},
      {0, 1, "リング・リムーブ", ""},
      {0, 4, "Flame-ice Fusion", ""},
      {1, 3, "キリ-サメ", "斬雨　参"},
      {1, 4, "シューティングスター", "　　・スラッシュ"},
      {2, 5, "sys.Ex_iLim", "　& sys.Ex_Erion"},
      {4, 7, "", ""},
  };
  for (const Case &c : cases) {
    SetUp();
    stage_index = c.stage;
    load_stage_params(c.stage);
    boss.presence = BossPresent;
    boss.spell = c.spell;
    boss.spell_state = SpellWaiting;
    // Starting at 59 makes the next call the 60th, still waiting, and the call after it the 61st,
    // which begins the spell.
    boss.wait_frames = 59;
    items[4].active = 1;
    boss_shots.counter = 77;
    update_spell_wait();  // the 60th call: still waiting
    EXPECT_EQ(boss.spell_state, SpellWaiting);
    EXPECT_EQ(items[4].auto_collect, 0);
    update_spell_wait();  // the 61st
    EXPECT_EQ(boss.spell_state, SpellRunning);
    EXPECT_EQ(items[4].auto_collect, 1);
    EXPECT_EQ(boss_shots.counter, 0);
    // The starting hp comes from boss_hp_table for that stage and spell, and the names are
    // compared after sjis() converts the expected UTF-8 text.
    EXPECT_EQ(boss.hp, boss_hp_table[c.stage][c.spell]);
    EXPECT_EQ(boss.name_line1, sjis(c.line1)) << c.stage << "/" << c.spell;
    EXPECT_EQ(boss.name_line2, sjis(c.line2)) << c.stage << "/" << c.spell;
  }
}

TEST_F(BossControllerTest, EmptySpellSlotShowsNoNameAndRunsOnItsTimerAlone) {
  SpellSlotSwap swap(0, 0, nullptr);
  stage_frame = 2000;
  // The entry at F0 plus 60 more frames starts the spell with no handler; 1739 more frames run the
  // timer out and move the boss to spell 1.
  boss_frames(61);
  EXPECT_EQ(boss.spell_state, SpellRunning);
  EXPECT_EQ(boss.name_line1[0], 0);
  EXPECT_EQ(boss.time_left, 1738);
  boss_frames(1739);
  EXPECT_EQ(boss.spell, 1);
}

TEST_F(BossControllerTest, FinalSpellPaysShakesAndHandsOverIn120Calls) {
  struct Case {
    int stage;
    int score;
    int next_state;
  } cases[] = {
      {0, 40000000, NextStage},
      {1, 40000000, EndScreen},
      {5, 140000000, NextStage},
  };
  for (const Case &c : cases) {
    SetUp();
    // boss_final_spell gives each stage's last spell, so hp 0 there leads to defeat instead of the
    // next wait. Stage 5 expects 140000000 where stages 0 and 1 expect 40000000.
    put_boss_in_spell(c.stage, boss_final_spell[c.stage], 192, 200);
    stage_frame = 5000;
    // A bullet, a bullet glide, a laser and an item are seeded so the defeat frame can be shown to
    // clear the first three and recall the item.
    place_bullet(12, 50, 60);
    bullet_glides[12].active = 1;
    lasers[2].active = 1;
    items[9].active = 1;
    strcpy(boss.name_line2, "x");
    boss.hp = 0;
    boss_frame();
    EXPECT_EQ(player.score, c.score) << c.stage;
    EXPECT_TRUE(sound(1) && sound(11) && sound(9)) << c.stage;
    EXPECT_FALSE(sound(10)) << c.stage;
    EXPECT_EQ(boss.presence, BossDefeated) << c.stage;
    EXPECT_EQ(boss.spell_state, SpellIdle) << c.stage;
    EXPECT_EQ(boss.phase_frames, 1) << c.stage;
    EXPECT_EQ(boss.name_line2[0], 0) << c.stage;
    EXPECT_EQ(boss_shots.state, 0) << c.stage;
    EXPECT_EQ(bullet_glides[12].active, 0) << c.stage;
    EXPECT_EQ(lasers[2].active, 0) << c.stage;
    EXPECT_EQ(screen_shake.active, 1) << c.stage;
    EXPECT_EQ(screen_shake.amplitude, 10) << c.stage;
    EXPECT_EQ(screen_shake.duration, 40) << c.stage;
    EXPECT_EQ(items[9].auto_collect, 1) << c.stage;  // the bullet's point item too
    // The glide home after defeat takes 30 frames, against 60 after an ordinary spell.
    EXPECT_EQ(boss.glide.frames, 30) << c.stage;

    boss_frames(118);  // calls 2..119
    // Through call 119 the game stays in Play and the boss stays defeated.
    EXPECT_EQ(game_state, Play) << c.stage;
    EXPECT_EQ(boss.presence, BossDefeated) << c.stage;
    // The 30-frame glide home stopped one step short: 112 + 88 / 30^2.
    EXPECT_DOUBLE_EQ(boss.y, 112 + 88.0 / 900) << c.stage;
    boss_frame();  // call 120
    // Call 120 hands over to the stage's next state, and presence and phase_frames go back to
    // their values for an absent boss.
    EXPECT_EQ(game_state, c.next_state) << c.stage;
    EXPECT_EQ(boss.presence, BossAbsent) << c.stage;
    EXPECT_EQ(boss.phase_frames, 0) << c.stage;
  }
}

}  // namespace
