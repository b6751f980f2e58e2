// The real game in a real window, played by a script through both stages: Z held (it starts the game and
// shoots), Enter tapped through the talks, the ship swaying, its lives kept up so both bosses are reached.
// It closes 4 s after the second stage's boss has entered. bench/measure_pacing.sh runs it under Xvfb with
// KIT_FLIP_TIMES, where the kit marks each music load beside the frame times.
#include "core/input.h"
#include "core/main_loop.h"
#include "core/records.h"
#include "kit.h"
#include "kit_test.h"

namespace {

constexpr int kTalkTapEvery = 20;        // refreshes between two taps of Enter
constexpr int kSwayRefreshes = 40;       // the ship moves left this long, then right as long
constexpr int kAfterLastBossEntry = 240;  // refreshes played after the second stage's boss enters
constexpr int kGiveUpAfter = 60 * 60 * 10;  // ten minutes of refreshes

}  // namespace

int main() {
  int last_boss_seen_at = -1;
  kit_window_script([&](int refresh, KitInput &in) {
    if (player.lives < 3) player.lives = 3;
    in.keys[KeyZ] = 1;
    in.keys[KeyEnter] = refresh % kTalkTapEvery == 0;
    in.keys[(refresh / kSwayRefreshes) % 2 ? KeyRight : KeyLeft] = 1;
    if (last_boss_seen_at < 0 && stage_index == 1 && game_state == Play && stage_frame >= boss.appear_frame)
      last_boss_seen_at = refresh;
    if (last_boss_seen_at >= 0 && refresh - last_boss_seen_at > kAfterLastBossEntry) return false;
    return refresh < kGiveUpAfter;
  });
  return run_game() == 0 ? 0 : 1;
}
