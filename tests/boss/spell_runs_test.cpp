// Whole spells of the later stages and of the three attacks beside the table, each run in the real
// game: a game started from the title is moved to the spell's stage just before its boss enters, and
// the boss's first spell runs its full 30 seconds (an attack beside the table borrows that slot).
// With SAVE_FRAMES=<dir> set, one frame of each spell is written there as PNG to look at.
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

#include "boss_fixture.h"
#include "core/main_loop.h"

namespace {

enum { KeyZ = 44 };
const int HANDLER_CALLS = 1739;  // of a 30-second spell the player does not shorten

struct SpellRun {
  const char *name;
  int stage;
  SpellHandler handler;  // lent to the stage's first slot
  int picture_at;        // spell counter of the saved frame
  const char *line1, *line2;  // the spell-name lines, UTF-8
};

const SpellRun RUNS[] = {
    {"ex_ilim_erion", 2, run_spell_ex_ilim_erion, 170, "sys.Ex_iLim", "　& sys.Ex_Erion"},
    {"counter_spin_rings", 3, run_spell_counter_spin_rings, 200, "", ""},
    {"wall_walkers", 4, run_spell_wall_walkers, 230, "", ""},
    {"freeze_scatter", 5, run_spell_freeze_scatter, 290, "", ""},
    {"thorn_tentacles", 2, run_spell_thorn_tentacles, 420, "棘触手", ""},
    {"homing_shots", 2, run_spell_homing_shots, 300, "追☆尾☆弾", ""},
    {"world_madness", 2, run_spell_world_madness, 240, "全世界狂気混乱", ""},
};

void PrintTo(const SpellRun &run, std::ostream *os) { *os << run.name; }

// What the run saw of the spell.
struct Seen {
  int last_counter = -1;        // the spell counter at the start of the frame that ends the spell
  int pictured_bullets = -1;    // live boss bullets at the picture
  int bad_bullets = 0;          // live bullets with a position or motion that is not a number
  std::string line1, line2;
  bool next_spell_began = false;
  int flow_after = -1;
};

class SpellRunTest : public ::testing::TestWithParam<SpellRun> {
 protected:
  void SetUp() override {
    zero_world();  // as at program start: no handles of an earlier run
    saved = spell_table[GetParam().stage][0];
  }
  void TearDown() override { spell_table[GetParam().stage][0] = saved; }
  SpellHandler saved = nullptr;
};

TEST_P(SpellRunTest, WholeSpellRunsInTheGameAndEndsOnItsTimer) {
  const SpellRun run = GetParam();
  const char *save_dir = std::getenv("SAVE_FRAMES");
  bool moved = false;
  Seen seen;

  KitTestConfig cfg;
  cfg.seed = 15;
  cfg.close_after_flips = 0;
  cfg.close_after_refreshes = 10000;
  cfg.draw = false;  // only the pictured frame is drawn
  cfg.record_calls = false;
  cfg.input = [&](int, KitInput &in) {
    if (game_state == Title) {
      in.keys[KeyZ] = 1;
      return;
    }
    if (game_state != Play) return;
    if (!moved) {
      // The first Play frame: go to the spell's stage, one frame before its boss comes.
      moved = true;
      stage_index = run.stage;
      load_stage_params(run.stage);
      spell_table[run.stage][0] = run.handler;
      stage_frame = boss.appear_frame;
    }
    player.invulnerable = 1;  // the ship stands still, never hit and never firing
    if (boss.spell == 1) {
      seen.next_spell_began = true;
      seen.flow_after = time_flow.mode;
      kit_test_close_window();
      return;
    }
    if (boss.spell != 0 || boss.spell_state != SpellRunning) return;

    seen.last_counter = boss_shots.counter;
    int live = 0;
    for (const Bullet &b : boss_shots.bullets) {
      if (b.active <= 0) continue;
      live++;
      if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.angle) || !std::isfinite(b.speed))
        seen.bad_bullets++;
    }
    if (boss_shots.counter == run.picture_at - 1) kit_test_set_drawing(true);
    if (boss_shots.counter == run.picture_at) {
      // The frame just shown is the one whose handler ran with counter picture_at - 1.
      seen.pictured_bullets = live;
      seen.line1 = boss.name_line1;
      seen.line2 = boss.name_line2;
      if (save_dir)
        kit_test_save_png(kit_test_last_frame(), 640, 480, std::string(save_dir) + "/spell_" + run.name + ".png");
      kit_test_set_drawing(false);
    }
  };
  kit_test_begin(cfg);
  EXPECT_EQ(run_game(), 0);
  kit_test_end();

  EXPECT_TRUE(seen.next_spell_began);
  EXPECT_EQ(seen.last_counter, HANDLER_CALLS);  // the handler ran with counters 0 to 1738
  EXPECT_GT(seen.pictured_bullets, 0);
  EXPECT_EQ(seen.bad_bullets, 0);
  EXPECT_EQ(seen.line1, BossTest::sjis(run.line1));
  EXPECT_EQ(seen.line2, BossTest::sjis(run.line2));
  EXPECT_EQ(seen.flow_after, FlowNormal);
}

INSTANTIATE_TEST_SUITE_P(LaterAndExtraSpells, SpellRunTest, ::testing::ValuesIn(RUNS),
                         [](const ::testing::TestParamInfo<SpellRun> &info) { return std::string(info.param.name); });

}  // namespace
