// Both stages in test mode from the title: the ship weaves across the field with its shot held,
// the script's enemies come in at their frames, fire, fall to the shots and leave their items.
// With STAGE_SHEET=<png> set, a frame every few seconds of each stage is laid out in one picture;
// with STAGE_FRAMES=<dir> set, those frames are also saved whole.
#include <cstdlib>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "core/world.h"
#include "stage/stage_fixture.h"

namespace {

enum { KeyZ = 44, KeyLeft = 203, KeyRight = 205 };

const int SHIP_ROW = 400;       // the ship keeps to this height
const int STEER_DEADBAND = 6;   // px: close enough to its target
const double WEAVE_WIDTH = 140; // px each side of the centre
const int WEAVE_PERIOD = 420;   // frames for one sweep there and back
const int FIELD_LEFT = 32, FIELD_TOP = 16, FIELD_W = 384, FIELD_H = 448;

// What one stage's run saw.
struct StageSeen {
  std::vector<int> first_seen;  // stage frame at which each spawned enemy was first seen, in spawn order
  int kills = 0, enemy_bullets_peak = 0, drops_seen = 0, fired_barrages = 0;
  int boss_entry = -1;
  std::vector<std::vector<uint32_t>> pictures;  // the field at the sheet frames
};

// Plays stage `stage` from a new game until its boss enters; pictures at `sheet_frames`.
StageSeen play_stage(int stage, const std::vector<int> &sheet_frames) {
  zero_world();  // a fresh process: the title comes first
  StageSeen seen;
  int last_frame = 0;
  i8 was_live[ENEMY_COUNT] = {};
  i32 was_counter[ENEMY_COUNT] = {};
  KitTestConfig cfg;
  cfg.seed = 7;
  cfg.close_after_flips = 0;
  cfg.close_after_refreshes = 20000;
  cfg.draw = false;
  cfg.record_calls = false;
  cfg.input = [&](int refresh, KitInput &in) {
    if (game_state == Title) {
      in.keys[KeyZ] = 1;
      return;
    }
    if (game_state == LoadStage && stage_index != stage) {
      stage_index = stage;  // straight into the stage under test
      load_stage_params(stage);
    }
    if (game_state == TalkOpen || game_state == Talk) {
      in.keys[KeyZ] = refresh % 2;  // a fresh press every other refresh steps the talk on
      return;
    }
    if (game_state != Play) return;
    if (boss.presence != BossAbsent || stage_frame >= boss_appear_frame[stage] + 2) {
      if (seen.boss_entry < 0) seen.boss_entry = stage_frame - 1;
      kit_test_close_window();
      return;
    }
    player.lives = 5;  // the run goes on whatever hits the ship
    if (stage_frame != last_frame) {
      last_frame = stage_frame;
      for (int i = 0; i < ENEMY_COUNT; i++) {
        // A spawn shows as count 1 a frame later, also when the shots took it in that frame.
        const Enemy &e = enemies[i];
        bool stale = e.state == 0 && !was_live[i] && was_counter[i] == 1;
        bool spawned = e.counter == 1 && !stale;
        if (spawned) seen.first_seen.push_back(stage_frame - 1);
        if ((was_live[i] || spawned) && e.state == 0 && e.hp <= 0) seen.kills++;
        was_live[i] = e.state;
        was_counter[i] = e.counter;
      }
      int bullets = 0, fired = 0;
      for (const Barrage &b : barrages) {
        fired += b.state != BarrageFree;
        for (const Bullet &x : b.bullets) bullets += x.active == 1;
      }
      seen.enemy_bullets_peak = std::max(seen.enemy_bullets_peak, bullets);
      seen.fired_barrages = std::max(seen.fired_barrages, fired);
      for (const Item &it : items) seen.drops_seen += it.active && it.kind == ItemBigPower && it.vy < -3.4;
      for (int f : sheet_frames) {
        if (stage_frame == f) kit_test_set_drawing(true);
        if (stage_frame == f + 1) {
          std::vector<uint32_t> field;
          const std::vector<uint32_t> &frame = kit_test_last_frame();
          for (int y = 0; y < FIELD_H; y++)
            field.insert(field.end(), frame.begin() + (FIELD_TOP + y) * 640 + FIELD_LEFT,
                         frame.begin() + (FIELD_TOP + y) * 640 + FIELD_LEFT + FIELD_W);
          seen.pictures.push_back(field);
          if (const char *dir = std::getenv("STAGE_FRAMES"))
            kit_test_save_png(frame, 640, 480,
                              std::string(dir) + "/stage" + std::to_string(stage) + "_" + std::to_string(f) + ".png");
          kit_test_set_drawing(false);
        }
      }
    }
    // Weaving across the field, shot held all the way.
    in.keys[KeyZ] = 1;
    double target = 192 + WEAVE_WIDTH * sin(2 * GAME_PI * stage_frame / WEAVE_PERIOD);
    if (player.x < target - STEER_DEADBAND) in.keys[KeyRight] = 1;
    if (player.x > target + STEER_DEADBAND) in.keys[KeyLeft] = 1;
    if (player.y < SHIP_ROW) in.keys[208] = 1;
  };
  kit_test_begin(cfg);
  EXPECT_EQ(run_game(), 0);
  kit_test_end();
  return seen;
}

// The spawn frames the script gives, in row order within a frame.
std::vector<int> script_frames(int stage) {
  memset(spawn_table, 0, sizeof spawn_table);
  load_stage_script(stage);
  std::vector<int> frames;
  for (const SpawnEntry &row : spawn_table)
    if (row.frame != 0) frames.push_back(row.frame);
  std::stable_sort(frames.begin(), frames.end());
  memset(spawn_table, 0, sizeof spawn_table);
  return frames;
}

// Half-size tiles of the pictured fields, `columns` to a row, on a dark ground.
void save_sheet(const std::vector<std::vector<uint32_t>> &tiles, int columns, const std::string &path) {
  const int tw = FIELD_W / 2, th = FIELD_H / 2, gap = 4;
  int rows = ((int)tiles.size() + columns - 1) / columns;
  int w = columns * (tw + gap) + gap, h = rows * (th + gap) + gap;
  std::vector<uint32_t> sheet(w * h, 0xFF202028);
  for (size_t t = 0; t < tiles.size(); t++) {
    int ox = gap + (int)(t % columns) * (tw + gap), oy = gap + (int)(t / columns) * (th + gap);
    for (int y = 0; y < th; y++)
      for (int x = 0; x < tw; x++) {
        uint32_t sum[4] = {};
        for (int k = 0; k < 4; k++) {
          uint32_t p = tiles[t][(2 * y + k / 2) * FIELD_W + 2 * x + k % 2];
          for (int c = 0; c < 4; c++) sum[c] += (p >> (8 * c)) & 0xFF;
        }
        uint32_t out = 0;
        for (int c = 0; c < 4; c++) out |= (sum[c] / 4) << (8 * c);
        sheet[(oy + y) * w + ox + x] = out;
      }
  }
  kit_test_save_png(sheet, w, h, path);
}

TEST(StageRun, EnemiesOfBothScriptsComeOnTimeFireFallToShotsAndDropItems) {
  const std::vector<int> sheet0 = {150, 330, 480, 700, 900, 1100, 1300, 1480, 1640, 1820, 1960};
  const std::vector<int> sheet1 = {60, 200, 330, 480, 620, 760, 900};
  const struct {
    int stage;
    std::vector<int> sheet;
    int min_kills;
  } stages[] = {{0, sheet0, 20}, {1, sheet1, 10}};
  std::vector<std::vector<uint32_t>> tiles;
  for (const auto &s : stages) {
    SCOPED_TRACE(testing::Message() << "stage " << s.stage);
    std::vector<int> due = script_frames(s.stage);
    StageSeen seen = play_stage(s.stage, s.sheet);
    EXPECT_EQ(seen.first_seen, due) << "every row spawned at its own frame";
    EXPECT_GE(seen.kills, s.min_kills);
    EXPECT_GT(seen.drops_seen, 0) << "a guard's big power item";
    EXPECT_GT(seen.enemy_bullets_peak, 100);
    EXPECT_GT(seen.fired_barrages, 3);
    EXPECT_EQ(seen.boss_entry, boss_appear_frame[s.stage]);
    EXPECT_EQ(seen.pictures.size(), s.sheet.size());
    tiles.insert(tiles.end(), seen.pictures.begin(), seen.pictures.end());
  }
  if (const char *sheet = std::getenv("STAGE_SHEET")) save_sheet(tiles, 6, sheet);
}

}  // namespace
