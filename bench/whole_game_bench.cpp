// A whole two-stage game simulated headless without drawing: the title, both stages with their talks,
// waves and bosses, the end screen. The ship sits below the field's centre firing all the way and is
// kept alive; spells fall to its shots or run out their timers, as in a real game.
// Run from build/bin: ./game_bench --benchmark_filter=WholeGame
#include <benchmark/benchmark.h>

#include "core/main_loop.h"
#include "core/records.h"
#include "kit.h"
#include "kit_test.h"
#include "zero_world.h"

namespace {

enum { KeyEnter = 28, KeyZ = 44 };

struct GameTally {
  long play_passes = 0;
  long all_passes = 0;
  bool ended = false;
};

void play_whole_game(GameTally &tally) {
  zero_world();
  int end_refreshes = 0;
  KitTestConfig cfg;
  cfg.seed = 11;
  cfg.close_after_flips = 0;
  cfg.record_calls = false;
  cfg.draw = false;
  cfg.input = [&](int refresh, KitInput &in) {
    tally.all_passes++;
    if (refresh > 60 * 60 * 15) kit_test_close_window();  // a stuck game ends after 15 minutes
    switch (game_state) {
      case Title: in.keys[KeyZ] = 1; break;
      case TalkOpen:
      case Talk: in.keys[KeyEnter] = refresh % 2; break;
      case EndScreen:
        tally.ended = true;
        if (++end_refreshes == 3) kit_test_close_window();
        break;
      default:
        tally.play_passes++;
        player.lives = 5;
        in.keys[KeyZ] = 1;
        break;
    }
  };
  kit_test_begin(cfg);
  run_game();
  kit_test_end();
}

void BM_WholeGameHeadless(benchmark::State &state) {
  GameTally tally;
  for (auto _ : state) {
    tally = GameTally{};
    play_whole_game(tally);
  }
  state.counters["play_passes"] = double(tally.play_passes);
  state.counters["play_minutes"] = double(tally.play_passes) / 3600.0;
  state.counters["reached_end"] = tally.ended ? 1 : 0;
  state.counters["us_per_pass"] =
      benchmark::Counter(double(tally.all_passes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WholeGameHeadless)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
