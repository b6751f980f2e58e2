// The real game in a real window, played by a script for minutes, for the long frames of play
// (bench/measure_long_frames.sh runs it under Xvfb with KIT_FLIP_TIMES). Z is held (it shoots), Enter tapped
// through the talks, the ship sways. The first game keeps no lives up, so it ends in a game over and the
// return to the title; every later game keeps its lives up and plays both stages and bosses to the end
// screen, which the script leaves for the title again. Usage: long_play <seconds> <state record>; the
// record gets a line "<steady clock ns> <what the game is doing>" at every change of it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "boss/boss.h"
#include "core/input.h"
#include "core/main_loop.h"
#include "core/records.h"
#include "kit.h"
#include "kit_test.h"

namespace {

constexpr int kTalkTapEvery = 20;   // refreshes between two taps of Enter
constexpr int kSwayRefreshes = 40;  // the ship moves left this long, then right as long
constexpr int kMenuTapEvery = 10;   // on the title and the end screen: Z and Enter up this long, then down as long

std::string doing_now() {
  char text[64];
  switch (game_state) {
    case Title: return "title";
    case LoadStage: return "loading-stage";
    case NextStage: return "next-stage";
    case EndScreen: return "end-screen";
    case TalkOpen:
    case Talk: snprintf(text, sizeof text, "talk-stage-%d", stage_index + 1); return text;
    case Play:
      snprintf(text, sizeof text, "play-stage-%d-%s", stage_index + 1,
               boss.appear_frame > 0 && stage_frame >= boss.appear_frame ? "boss" : "waves");
      return text;
    default: snprintf(text, sizeof text, "state-%d", int(game_state)); return text;
  }
}

int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: long_play <seconds> <state record>\n");
    return 2;
  }
  const int refreshes = atoi(argv[1]) * 60;
  FILE *record = fopen(argv[2], "w");
  if (!record) {
    perror(argv[2]);
    return 2;
  }
  int games_over = 0;
  std::string doing;
  kit_window_script([&](int refresh, KitInput &in) {
    const std::string now = doing_now();
    if (now != doing) {
      if (doing.rfind("play", 0) == 0 && now == "title") ++games_over;  // the game over returns to the title
      doing = now;
      fprintf(record, "%lld %s\n", static_cast<long long>(now_ns()), doing.c_str());
    }
    const bool menu = game_state == Title || game_state == EndScreen;
    if (games_over > 0 && player.lives < 3) player.lives = 3;
    in.keys[KeyZ] = menu ? (refresh / kMenuTapEvery) % 2 : 1;
    in.keys[KeyEnter] = menu ? (refresh / kMenuTapEvery) % 2 : refresh % kTalkTapEvery == 0;
    in.keys[(refresh / kSwayRefreshes) % 2 ? KeyRight : KeyLeft] = 1;
    return refresh < refreshes;
  });
  const int rc = run_game();
  fprintf(record, "%lld end\n", static_cast<long long>(now_ns()));
  fclose(record);
  return rc == 0 ? 0 : 1;
}
