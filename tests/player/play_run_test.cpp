// A whole new game in test mode: the ship flies left, then up and right, then slowly down with
// homing fire, drops a bomb, and the stage board comes at stage frame 200.
// With SAVE_FRAMES=<dir> set, a few frames are written there as PNG to look at.
#include <cstdlib>
#include <map>
#include <string>

#include "core/main_loop.h"
#include "player/world_fixture.h"

namespace {

enum { KeyEnter = 28, KeyZ = 44, KeyX = 45, KeyShift = 42, KeyUp = 200, KeyLeft = 203, KeyRight = 205, KeyDown = 208 };

// What the script saw at the start of the Play pass of a given stage frame (so the picture last
// shown is the frame before it).
struct Seen {
  double x, y;
  int main_shots, homing_shots, bomb_shots;
  int bombs, bomb_active, brightness;
  int board_active, board_alpha;
  int option0_dx, option0_dy;
};

int count_shots(int kind) {
  int n = 0;
  for (const Shot &s : shots) n += s.active && s.kind == kind;
  return n;
}

TEST(PlayRun, ShipFliesFiresBombsAndTheStageBoardFadesIn) {
  const char *save_dir = std::getenv("SAVE_FRAMES");
  const std::map<int, std::string> snapshots = {
      {41, "flying_left"}, {110, "homing_fire"}, {133, "bomb_start"}, {170, "bomb_dark"},
      {240, "board_fading_in"}, {340, "board_shown"}};
  std::map<int, Seen> seen;

  KitTestConfig cfg;
  cfg.seed = 3;
  cfg.close_after_flips = 0;
  cfg.input = [&](int refresh, KitInput &in) {
    if (game_state == Title) {
      in.keys[KeyZ] = 1;  // start the game
      return;
    }
    if (game_state == TalkOpen || game_state == Talk) {
      in.keys[KeyEnter] = refresh % 2 == 0;  // step through the opening talk
      return;
    }
    if (game_state != Play) return;
    int f = stage_frame;
    if (!seen.count(f)) {
      int dx = (int)(player.options[0].x - player.x), dy = (int)(player.options[0].y - player.y);
      seen[f] = Seen{player.x, player.y, count_shots(ShotMain), count_shots(ShotHoming), count_shots(ShotBomb),
                     player.bombs, bomb.active, field_brightness, stage_board.active, stage_board.alpha, dx, dy};
      auto it = snapshots.find(f);
      if (save_dir && it != snapshots.end())
        kit_test_save_png(kit_test_last_frame(), 640, 480, std::string(save_dir) + "/" + it->second + ".png");
    }
    in.keys[KeyZ] = 1;  // fire all the way
    if (f <= 40) in.keys[KeyLeft] = 1;
    if (f > 40 && f <= 80) in.keys[KeyRight] = 1, in.keys[KeyUp] = 1;
    if (f > 80 && f <= 120) in.keys[KeyShift] = 1, in.keys[KeyDown] = 1;
    if (f >= 130 && f <= 133) in.keys[KeyX] = 1;
    if (f >= 345) kit_test_close_window();
  };
  kit_test_begin(cfg);
  EXPECT_EQ(run_game(), 0);
  kit_test_end();

  ASSERT_TRUE(seen.count(340));
  // Forty frames of left from x 192 at 4 px a frame.
  EXPECT_EQ(seen[41].x, 32);
  EXPECT_EQ(seen[41].y, 336);
  EXPECT_GT(seen[41].main_shots, 0);
  EXPECT_EQ(seen[41].homing_shots, 0);
  EXPECT_EQ(seen[41].option0_dx, -45);
  // Diagonal up and right.
  EXPECT_GT(seen[81].x, seen[41].x);
  EXPECT_LT(seen[81].y, seen[41].y);
  // Slow movement: options tucked in, homing volleys.
  EXPECT_EQ(seen[110].option0_dx, -10);
  EXPECT_EQ(seen[110].option0_dy, 40);
  EXPECT_GT(seen[110].homing_shots, 0);
  // The bomb: pressed at frame 130, darkening from 250, bomb shots spraying.
  EXPECT_EQ(seen[130].bomb_active, 0);
  EXPECT_EQ(seen[131].bomb_active, 1);
  EXPECT_EQ(seen[131].brightness, 250);
  EXPECT_EQ(seen[131].bombs, 2);
  EXPECT_EQ(seen[170].brightness, 60);
  EXPECT_GT(seen[170].bomb_shots, 0);
  EXPECT_EQ(seen[262].brightness, 255);
  EXPECT_EQ(seen[262].bomb_active, 0);
  // The stage board from stage frame 200.
  EXPECT_EQ(seen[200].board_active, 0);
  EXPECT_EQ(seen[201].board_active, 1);
  EXPECT_EQ(seen[201].board_alpha, 2);
  EXPECT_EQ(seen[340].board_alpha, 256);
}

}  // namespace
