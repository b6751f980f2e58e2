// The player's weapons over a dense barrage, in normal and in slow movement: ten enemies fire real
// barrage patterns in every bullet colour while the ship holds its shot, then one frame is drawn;
// a third frame shows the bomb's shots a moment into a bomb.
// The player's shots, options and beams must stay quiet under the bullets: the frame drawn with them
// differs from the same frame drawn without them only faintly and on a small share of the field.
//
// SHOT_FRAMES=<dir> saves the frames; the README's pictures come from
//   SHOT_FRAMES=../../docs ./draw_tests --gtest_filter='ShotShowcase*'     (run in build/bin)
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "draw_fixture.h"
#include "field/field.h"
#include "player/player.h"
#include "stage/stage.h"

namespace {

const int WIDTH = 640, HEIGHT = 480;
const int FIELD_X = 32, FIELD_Y = 16, FIELD_W = 384, FIELD_H = 448;
const int HUGE_HP = 1000000000;  // the enemies stand and fire for the whole run
const int RUN_FRAMES = 150;      // long enough for every pattern to fill the field
const int BOMB_FRAMES = 30;      // a bomb's frames into its darkening

// An enemy standing at (x, y) firing barrage `pattern` in its bullet kind and colour.
struct Gunner {
  double x, y;
  int pattern, kind, colour;
};
const Gunner GUNNERS[] = {
    {70, 80, 9, 8, 4},     // dense curling rings: the stage's violet rice
    {314, 70, 7, 7, 2},    // orbit rings: green and violet
    {192, 50, 4, 1, 5},    // aimed rings of cyan orbs
    {130, 140, 5, 12, 8},  // white pellets
    {260, 130, 5, 3, 0},   // a random spread of red kunai
    {110, 40, 6, 9, 3},    // a slowing spread of yellow arrowheads
    {290, 30, 5, 12, 6},   // orange pellets
    {40, 180, 6, 8, 7},    // pink rice
    {340, 170, 4, 13, 1},  // blue hollow orbs
    {200, 190, 5, 10, 9},  // shadow dots
};
const int GUNNER_COUNT = sizeof GUNNERS / sizeof GUNNERS[0];

class ShotShowcase : public ArtTest {
 protected:
  void SetUp() override {
    ArtTest::SetUp();
    stage_index = 0;
    place_player(192, 390);
    player.power = 245;
    for (int i = 0; i < GUNNER_COUNT; i++) {
      const Gunner &g = GUNNERS[i];
      Enemy &e = enemies[i];
      e.state = 1;
      e.hp = HUGE_HP;
      e.x = g.x;
      e.y = g.y;
      e.cell = 3 + i % 3;  // facing down, each at its own wing beat
      e.bullet_kind = g.kind;
      e.bullet_colour = g.colour;
      barrages[i].state = BarrageActive;
      barrages[i].pattern = (i8)g.pattern;
      barrages[i].owner = i;
    }
  }

  // The run with the shot held (slow: homing shots), the enemies firing and the shots hitting them;
  // the ship stands still and is never hit.
  void run(int slow, int frames = RUN_FRAMES) {
    player.slow = (i8)slow;
    player.cell = 0;
    for (int f = 0; f < frames; f++) {
      frame_count++;
      pad_hold[PadShot]++;
      update_shots();
      run_barrages();
      apply_player_attacks();
      update_bomb();  // while a bomb runs: bullets into items, the field dark, homing volleys
      update_items();
    }
  }

  static std::vector<uint32_t> draw() {
    ClearDrawTarget();
    graph_frame();
    return kit_test_back_buffer();
  }

  // The same frame without the player's weapons: no shots, options or beams.
  static std::vector<uint32_t> draw_without_weapons() {
    Shot kept[SHOT_COUNT];
    memcpy(kept, shots, sizeof shots);
    Option options[2] = {player.options[0], player.options[1]};
    int held = pad_hold[PadShot];
    memset(shots, 0, sizeof shots);
    player.options[0].shown = player.options[1].shown = 0;
    pad_hold[PadShot] = 0;
    std::vector<uint32_t> frame = draw();
    memcpy(shots, kept, sizeof shots);
    player.options[0] = options[0];
    player.options[1] = options[1];
    pad_hold[PadShot] = held;
    return frame;
  }

  static int live_shots(int kind) {
    int n = 0;
    for (const Shot &s : shots) n += s.active == 1 && s.kind == kind;
    return n;
  }

  static std::set<int> bullet_colours_in_flight(int &count) {
    std::set<int> colours;
    count = 0;
    for (const Barrage &b : barrages)
      for (const Bullet &x : b.bullets)
        if (x.active == 1 && x.y >= 0 && x.y < FIELD_H && x.x >= 0 && x.x < FIELD_W) {
          colours.insert(x.colour);
          count++;
        }
    return colours;
  }

  // How much the weapons change the field: the share of field pixels that differ by more than a
  // faint tint, and the mean change over those pixels (the largest channel difference, 0..255).
  struct Change {
    double share, mean;
  };
  static Change weapons_change(const std::vector<uint32_t> &with, const std::vector<uint32_t> &without) {
    int changed = 0;
    double sum = 0;
    for (int y = FIELD_Y; y < FIELD_Y + FIELD_H; y++)
      for (int x = FIELD_X; x < FIELD_X + FIELD_W; x++) {
        uint32_t a = with[y * WIDTH + x], b = without[y * WIDTH + x];
        int d = 0;
        for (int shift = 0; shift <= 16; shift += 8)
          d = std::max(d, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
        if (d > FAINT) {
          changed++;
          sum += d;
        }
      }
    return {changed / double(FIELD_W * FIELD_H), changed ? sum / changed : 0};
  }
  static const int FAINT = 16;

  static void save(const std::vector<uint32_t> &frame, const char *name) {
    if (const char *dir = std::getenv("SHOT_FRAMES"))
      EXPECT_TRUE(kit_test_save_png(frame, WIDTH, HEIGHT, std::string(dir) + "/" + name + ".png"));
  }

  // Bright opaque weapons changed 7 % (normal) and 13 % (slow) of this field, by 107 and 138.
  static void expect_quiet(Change c) {
    EXPECT_GT(c.share, 0.005) << "the weapons must still be seen";
    EXPECT_LT(c.share, 0.05) << "share of the field the weapons change";
    EXPECT_LT(c.mean, 80) << "their mean change there";
  }

  // The run in normal (slow 0) or slow movement over a dense barrage of every bullet colour, its
  // frame saved as `name`.
  void expect_weapons_quiet(int slow, int kind, const char *name) {
    run(slow);
    int bullets = 0;
    std::set<int> colours = bullet_colours_in_flight(bullets);
    EXPECT_GT(bullets, 400) << "a dense barrage";
    EXPECT_EQ(colours.size(), 10u) << "every bullet colour in flight";
    EXPECT_GT(live_shots(kind), 20);
    std::vector<uint32_t> frame = draw();
    save(frame, name);
    expect_quiet(weapons_change(frame, draw_without_weapons()));
  }
};

TEST_F(ShotShowcase, NormalMovementNeedlesAndBeamsStayFaintUnderTheBullets) {
  expect_weapons_quiet(0, ShotMain, "shots_normal");
}

TEST_F(ShotShowcase, SlowMovementHomingShotsStayFaintUnderTheBullets) {
  expect_weapons_quiet(1, ShotHoming, "shots_slow");
}

TEST_F(ShotShowcase, BombShotsSprayWhileTheFieldDarkens) {
  run(0);
  start_bomb();
  run(0, BOMB_FRAMES);
  EXPECT_GT(live_shots(ShotBomb), 40);
  player.invulnerable = 2;  // the ship shows on even counts of its blinking
  save(draw(), "shots_bomb");
}

}  // namespace
