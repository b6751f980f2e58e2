// Golden frames: scenes built in the records, drawn by graph_frame with our data set, compared with
// reference pictures in tests/draw/golden/ (a small tolerance absorbs filtering differences).
//
// When the art changes, look at the new pictures and regenerate the references (and the README's
// screenshots docs/title.png and docs/play.png) with:
//   UPDATE_GOLDEN=1 ./draw_tests --gtest_filter='Golden*'     (run in build/bin)
// A failing comparison writes the frame it drew to build/golden-actual/<name>.png.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "core/records.h"
#include "draw/draw.h"
#include "draw_fixture.h"
#include "kit.h"
#include "kit_test.h"

namespace {

const double PI = 3.14159265359;
const int WIDTH = 640, HEIGHT = 480;
const int CHANNEL_TOLERANCE = 24;          // per colour channel
const double PIXEL_SHARE_TOLERANCE = 0.002;  // pixels allowed beyond it

bool updating() {
  const char *update = getenv("UPDATE_GOLDEN");
  return update && strcmp(update, "0") != 0;
}

std::string golden_path(const std::string &name) {
  return std::string(TEST_SOURCE_DIR) + "/draw/golden/" + name + ".png";
}
std::string docs_path(const std::string &name) { return std::string(TEST_SOURCE_DIR) + "/../docs/" + name + ".png"; }

// Compares a frame with its reference, or writes the reference when updating.
void expect_matches_golden(const std::vector<uint32_t> &frame, const std::string &name) {
  ASSERT_EQ(frame.size(), size_t(WIDTH * HEIGHT));
  if (updating()) {
    ASSERT_TRUE(kit_test_save_png(frame, WIDTH, HEIGHT, golden_path(name)));
    return;
  }
  std::vector<uint32_t> reference;
  int w = 0, h = 0;
  ASSERT_TRUE(kit_test_load_png(golden_path(name), reference, w, h))
      << "no reference " << golden_path(name) << "; make it with UPDATE_GOLDEN=1";
  ASSERT_EQ(w, WIDTH);
  ASSERT_EQ(h, HEIGHT);
  int differing = 0;
  for (size_t i = 0; i < frame.size(); i++) {
    for (int shift = 0; shift <= 16; shift += 8) {
      int a = (frame[i] >> shift) & 0xff, b = (reference[i] >> shift) & 0xff;
      if (std::abs(a - b) > CHANNEL_TOLERANCE) {
        differing++;
        break;
      }
    }
  }
  if (differing > PIXEL_SHARE_TOLERANCE * WIDTH * HEIGHT) {
    std::string actual = std::string(TEST_BINARY_DIR) + "/golden-actual-" + name + ".png";
    kit_test_save_png(frame, WIDTH, HEIGHT, actual);
    ADD_FAILURE() << name << ": " << differing << " pixels differ from the reference; this frame is in " << actual;
  }
}

// The world as a new game leaves it, with the data set loaded and the two fonts made.
class GoldenTest : public ArtTest {
 protected:
  void SetUp() override {
    ArtTest::SetUp();
    place_player(192, 400);
    strcpy(stage_music.title, "\x81\x99 Opening Theme");  // "☆" in Shift-JIS
  }

  std::vector<uint32_t> draw() {
    ClearDrawTarget();
    graph_frame();
    return kit_test_back_buffer();
  }
};

Bullet make_bullet(int kind, int colour, double x, double y, double angle) {
  Bullet b = {};
  b.active = 1;
  b.image_kind = kind;
  b.colour = colour;
  b.x = x;
  b.y = y;
  b.angle = angle;
  return b;
}

// A ring of n bullets of one kind around (cx, cy), pointing outward.
void ring(Bullet *pool, int &next, int n, int kind, int colour, double cx, double cy, double radius) {
  for (int i = 0; i < n; i++) {
    double a = 2 * PI * i / n;
    pool[next++] = make_bullet(kind, colour, cx + radius * cos(a), cy + radius * sin(a), a);
  }
}

void add_enemy(int i, double x, double y, int facing, int frame) {
  enemies[i].state = 1;
  enemies[i].x = x;
  enemies[i].y = y;
  enemies[i].cell = frame + 3 * facing;
}

void add_item(int i, int kind, double x, double y) {
  const double scale_by_kind[6] = {0.6, 0.6, 1.0, 0, 1.0, 0};
  items[i] = Item{1, (int8_t)kind, 0, 0, x, y, scale_by_kind[kind]};
}

TEST_F(GoldenTest, TitleScreenShowsItsPictureAndCursor) {
  ClearDrawTarget();
  DrawImage(0, 0, title_image, 0);  // as the title menu draws it
  DrawImage(150, 270, cursor_image, 1);
  std::vector<uint32_t> frame = kit_test_back_buffer();
  expect_matches_golden(frame, "title");
  if (updating()) kit_test_save_png(frame, WIDTH, HEIGHT, docs_path("title"));
}

TEST_F(GoldenTest, MidGameFieldWithItemsEnemiesBulletsShotsOptionsAndBeams) {
  frame_count = 300;
  stage_index = 0;
  pad_hold[PadShot] = 12;  // shooting: beams on
  player.score = 1234560;
  player.power = 245;
  player.graze = 87;
  player.cell = 1;
  add_enemy(0, 80, 120, 1, 0);
  add_enemy(1, 300, 90, 0, 1);
  add_enemy(2, 190, 60, 2, 2);
  add_item(0, 0, 120, 250);
  add_item(1, 1, 150, 280);
  add_item(2, 2, 240, 260);
  add_item(3, 4, 270, 300);
  barrages[0].state = BarrageActive;
  int next = 0;
  ring(barrages[0].bullets, next, 16, 1, 2, 80, 120, 40);
  ring(barrages[0].bullets, next, 12, 4, 5, 300, 90, 60);
  ring(barrages[0].bullets, next, 10, 8, 0, 190, 60, 90);
  ring(barrages[0].bullets, next, 8, 3, 2, 190, 200, 50);
  ring(barrages[0].bullets, next, 6, 0, 3, 100, 330, 30);
  for (int i = 0; i < 8; i++)
    shots[i] = Shot{1, ShotMain, 0, 0, 172.0 + 40 * (i % 2), 360.0 - 40 * (i / 2), -PI / 2, 0};
  shots[8] = Shot{1, ShotHoming, 0, 0, 160, 240, -PI / 2 - 0.4, 0};
  shots[9] = Shot{1, ShotHoming, 0, 0, 225, 230, -PI / 2 + 0.3, 0};
  std::vector<uint32_t> frame = draw();
  expect_matches_golden(frame, "mid_game");
  if (updating()) kit_test_save_png(frame, WIDTH, HEIGHT, docs_path("play"));
}

TEST_F(GoldenTest, DyingPlayerInADarkenedShakingField) {
  frame_count = 777;
  stage_index = 0;
  field_brightness = 80;
  screen_shake = ScreenShake{1, 3, 40, 10, 6, -4};
  player.state = PlayerDying;
  player.score = 98765;
  player.power = 88;
  player.lives = 1;
  player.bombs = 0;
  add_enemy(0, 100, 100, 1, 1);
  barrages[3].state = BarrageOrphaned;
  int next = 0;
  ring(barrages[3].bullets, next, 20, 7, 1, 192, 380, 50);
  for (int i = 0; i < 3; i++) {
    Effect &e = effects[i];
    e.active = 1;
    e.type = EffectHitFlash;
    e.blend = 2;
    e.alpha = 255;
    e.image = hit_effect_cells[i + 1];
    e.x = player.x + 10 * i - 10;
    e.y = player.y - 5 * i;
    e.scale = 0.3 + 0.25 * i;
    e.rotation = i;
  }
  Effect &puff = effects[5];  // a death burst's puff, added to the picture
  puff.active = 1;
  puff.blend = 1;
  puff.alpha = 160;
  puff.image = hit_effect_cells[0];
  puff.x = 300;
  puff.y = 150;
  puff.scale = 0.8;
  expect_matches_golden(draw(), "dying");
}

TEST_F(GoldenTest, StageOneBossInSlowTimeWithHpBarNamesSpellAndTimer) {
  frame_count = 1234;
  stage_index = 1;
  time_flow.mode = FlowSlow;
  boss.presence = BossPresent;
  boss.stage = 1;
  boss.x = 192;
  boss.y = 112;
  boss.spell = 2;
  boss.spell_state = SpellRunning;
  boss.hp = 6000;
  boss.hp_max = 10000;
  boss.time_left = 1738;
  strcpy(boss.name_line1, "\x8e\x9e\x8a\xd4\x95\x84");  // a spell-name line in Shift-JIS
  strcpy(boss.name_line2, "Slow Blade Storm");
  player.score = 45000000;
  player.power = 1111;
  player.graze = 1000123;
  boss_shots.state = 1;
  int next = 0;
  ring(boss_shots.bullets, next, 24, 13, 4, 192, 112, 90);
  ring(boss_shots.bullets, next, 12, 11, 1, 192, 112, 150);
  ring(boss_shots.bullets, next, 8, 16, 6, 192, 260, 60);
  for (int i = 0; i < 4; i++)
    boss_shots.emitters[i] = make_bullet(17, i, 192 + 120 * cos(i * PI / 2), 112 + 60 * sin(i * PI / 2), i);
  expect_matches_golden(draw(), "boss_slow");
}

TEST_F(GoldenTest, StageBoardAtItsPeakAlpha) {
  frame_count = 330;
  stage_index = 0;
  stage_board.active = 1;
  stage_board.alpha = 256;
  stage_board.count = 200;
  stage_board.image = LoadImageFile("../dat/img/board/subject0.png", 0);
  expect_matches_golden(draw(), "board");
}

}  // namespace
