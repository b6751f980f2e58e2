// The whole game under random play: menus, movement, shot, slow, bomb, Escape and talk presses from a
// fixed seed, for many passes, with every pool checked after each pass and the kit's handles and the
// process's memory compared from one new game to the next.
// SOAK_FRAMES=<n> sets the length (default 100000 passes).
#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "whole/whole_fixture.h"

namespace {

using namespace whole;

// One key of the random player: held or not, flipping with its own odds each refresh.
struct RandomKey {
  int code;
  double press;    // chance per refresh that a released key goes down
  double release;  // chance per refresh that a held key comes up
  bool held = false;
};

struct SoakStats {
  long passes = 0;
  int programs = 0;
  int new_games = 0;
  int stage1_reached = 0;
  int boss_fights = 0;
  int end_screens = 0;
  int talks = 0;
  std::vector<int> handles_at_new_game;
  std::vector<long> kib_at_new_game;
  std::vector<long> allocated_at_new_game;
  std::vector<int> program_of_new_game;  // which program run each new game belongs to
  std::string first_fault;
};

long soak_length() {
  const char *env = std::getenv("SOAK_FRAMES");
  long n = env ? std::atol(env) : 0;
  return n > 0 ? n : 100000;
}

TEST(Soak, RandomPlayKeepsEveryPoolSaneAndTheFootprintFlat) {
  const long total = soak_length();
  std::mt19937 chance(20261214);  // the player's own dice; the game's stream stays the kit's
  auto roll = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(chance) < p; };

  std::vector<RandomKey> play_keys = {
      {KeyUp, 0.06, 0.10},    {KeyDown, 0.06, 0.10},  {KeyLeft, 0.08, 0.10}, {KeyRight, 0.08, 0.10},
      {KeyZ, 0.30, 0.03},     {KeyX, 0.004, 0.40},    {KeyShift, 0.02, 0.05}, {KeyEnter, 0.15, 0.50},
      {KeyEsc, 0.0004, 0.15},
  };
  // In the menus: start games far more often than quitting the program.
  std::vector<RandomKey> menu_keys = {
      {KeyZ, 0.10, 0.30}, {KeyEnter, 0.05, 0.30}, {KeyDown, 0.01, 0.40}, {KeyUp, 0.02, 0.40}, {KeyEsc, 0.001, 0.50},
  };

  SoakStats st;
  bool immortal = false;  // every other game the ship's lives are topped up, so the run reaches the later stages
  int last_state = -1;
  int last_presence = BossAbsent;
  while (st.passes < total && st.first_fault.empty()) {
    KitTestConfig cfg;
    cfg.seed = 7 + st.programs;
    cfg.close_after_flips = 0;
    cfg.close_after_refreshes = 0;
    cfg.record_calls = false;
    cfg.draw = false;
    cfg.input = [&](int, KitInput &in) {
      if (st.first_fault.empty()) {
        std::string fault = check_world();
        if (!fault.empty()) st.first_fault = fault;
      }
      if (game_state == LoadStage && last_state != LoadStage) {
        st.new_games++;
        immortal = st.new_games % 2 == 0;
        st.handles_at_new_game.push_back(kit_test_live_handles());
        st.kib_at_new_game.push_back(resident_kib());
        st.allocated_at_new_game.push_back(allocated_kib());
        st.program_of_new_game.push_back(st.programs);
      }
      if (game_state == TalkOpen && last_state != TalkOpen) st.talks++;
      if (game_state == EndScreen && last_state != EndScreen) st.end_screens++;
      if (game_state == NextStage && last_state != NextStage) st.stage1_reached++;
      if (boss.presence == BossPresent && last_presence != BossPresent) st.boss_fights++;
      last_state = game_state;
      last_presence = boss.presence;
      if (immortal && player.lives < 3) player.lives = 3;

      const bool in_menu = game_state == Title || game_state == EndScreen;
      for (RandomKey &k : in_menu ? menu_keys : play_keys) {
        k.held = k.held ? !roll(k.release) : roll(k.press);
        if (k.held) in.keys[k.code] = 1;
      }
      if (roll(0.01)) in.pad = int(chance() & 0xFFFF);  // now and then a burst of pad bits
      if (++st.passes >= total || !st.first_fault.empty()) kit_test_close_window();
    };
    run_fresh_program(cfg);
    kit_test_end();
    st.programs++;
  }

  std::printf("soak: %ld passes, %d program runs, %d new games, %d stage changes, %d boss entries, %d talks, "
              "%d end screens\n",
              st.passes, st.programs, st.new_games, st.stage1_reached, st.boss_fights, st.talks, st.end_screens);
  // Within one program run, from its second new game on: the largest rise of a footprint series.
  auto worst_rise = [&](const std::vector<long> &series) {
    long worst = 0;
    for (size_t i = 0; i < series.size(); i++) {
      size_t first = i;  // the run's first new game
      while (first > 0 && st.program_of_new_game[first - 1] == st.program_of_new_game[i]) first--;
      if (i >= first + 2) worst = std::max(worst, series[i] - series[first + 1]);
    }
    return worst;
  };
  const long resident_rise = worst_rise(st.kib_at_new_game), allocated_rise = worst_rise(st.allocated_at_new_game);
  std::printf("soak: live kit handles at each new game %d..%d; largest rise within a run: allocated %ld KiB, "
              "resident %ld KiB\n",
              *std::min_element(st.handles_at_new_game.begin() + 1, st.handles_at_new_game.end()),
              *std::max_element(st.handles_at_new_game.begin() + 1, st.handles_at_new_game.end()), allocated_rise,
              resident_rise);
  EXPECT_EQ(st.first_fault, "");
  EXPECT_GE(st.new_games, 3);

  // The kit holds the same handles at every new game: images, sounds and fonts are reloaded, not added.
  ASSERT_GE(st.handles_at_new_game.size(), 3u);
  const int first = st.handles_at_new_game[1];
  for (size_t i = 1; i < st.handles_at_new_game.size(); i++)
    EXPECT_EQ(st.handles_at_new_game[i], first) << "new game " << i;

#if !defined(__SANITIZE_ADDRESS__)
  // From a run's second new game on, what the program holds from the allocator stays flat (a leak would
  // grow it by every new game's pictures and sounds). The resident size also counts what the allocator
  // keeps in reserve after the 12 MB music tracks are freed, so it only has to stay within one track.
  // Under AddressSanitizer freed memory sits in its quarantine, so these run only without it.
  EXPECT_LT(allocated_rise, 1024);
  EXPECT_LT(resident_rise, 32768);
#endif
}

}  // namespace
