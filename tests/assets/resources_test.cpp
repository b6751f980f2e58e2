// Resource loading: paths, grid shapes, sound volumes, the tables it fills, and no growth on reload.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "core/records.h"
#include "kit.h"
#include "kit_test.h"

namespace {

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KitTestConfig config;
    kit_test_begin(config);
    ASSERT_EQ(StartUpKit(), 0);
    // Clearing the log after StartUpKit keeps the kit's own start-up calls out of the runs, paths
    // and traces that the tests below compare whole.
    kit_test_clear_calls();
  }
  void TearDown() override {
    ShutDownKit();
    kit_test_end();
  }
};

std::vector<KitCall> calls_named(const std::string &op) { return kit_test_calls_named(op); }

// A table entry counts as live only if it is neither 0, the value a never-filled slot keeps, nor
// -1, the handle a failed load leaves, as with a missing track in the music tests.
bool valid(int handle) { return handle != 0 && handle != -1; }

// The load calls grouped into runs: every picture, then every grid, then the effects and their volumes.
TEST_F(ResourcesTest, LoadsPicturesThenGridsThenSoundsThenVolumes) {
  load_resources();
  std::vector<std::string> runs;
  // count is the length of the current run; it is appended to that run's name when a different op
  // starts and once more after the loop for the last run. Example: ops A, A, B give "A*2", "B*1".
  int count = 0;
  for (const KitCall &call : kit_test_calls()) {
    if (!runs.empty() && runs.back() == call.op) {
      count++;
      continue;
    }
    if (!runs.empty()) runs.back() += "*" + std::to_string(count);
    runs.push_back(call.op);
    count = 1;
  }
  if (!runs.empty()) runs.back() += "*" + std::to_string(count);
  // Any interleaving, such as a grid loaded between two pictures, would split a run and add
  // entries, so this one vector checks both the order and the counts: 27, 27, 12, 12.
  EXPECT_EQ(runs, (std::vector<std::string>{"LoadImageFile*27", "LoadImageGrid*27", "LoadSoundClip*12",
                                            "SetSoundLevel*12"}));
}

TEST_F(ResourcesTest, LoadsEverySinglePictureByItsExactPathInOrder) {
  load_resources();
  std::vector<std::string> paths;
  // LoadImageFile carries its path in text, not in args, so the expected list compares full
  // relative paths, including the case of the upper-case ".PNG".
  for (const KitCall &call : calls_named("LoadImageFile")) paths.push_back(call.text);
  const std::string img = "../dat/img/";
  EXPECT_EQ(paths, (std::vector<std::string>{
                       img + "back/0.png", img + "back/1.png", img + "back/2.png", img + "back/3.png",
                       img + "back/4.png", img + "board/10.png", img + "board/11.png", img + "board/12.png",
                       img + "board/title.png", img + "board/cursor.png", img + "board/end.png",
                       img + "board/20_1.png", img + "char/bl_00.png", img + "char/bl_01.png", img + "char/ball.png",
                       img + "char/lazer_00.png", img + "char/bl_02.png", img + "effect/bom0.png",
                       img + "effect/bom1_mine.PNG", img + "char/atari.png", img + "enemy/hp.png",
                       img + "enemy/bossback.png", img + "enemy/bossback3.png", img + "enemy/bossback4.png",
                       img + "enemy/hp_boss.png", img + "char/life_mine.png", img + "char/bomb_mine.png",
                   }));
}

TEST_F(ResourcesTest, CutsEveryGridWithItsShape) {
  load_resources();
  std::vector<KitCall> grids = calls_named("LoadImageGrid");
  // Asserting the size first keeps grids[c.index] below in range; the cases then check a sample of
  // indices rather than all 27.
  ASSERT_EQ(grids.size(), 27u);
  const struct {
    int index;
    const char *path;
    std::vector<double> shape;  // count, columns, rows, width, height
  } cases[] = {
      {0, "../dat/img/char/0_mine.png", {12, 4, 3, 73, 73}},
      {1, "../dat/img/enemy/0.png", {9, 3, 3, 32, 32}},
      {2, "../dat/img/enemy/hit_effect.png", {5, 5, 1, 140, 140}},
      {3, "../dat/img/char/boss0.png", {8, 8, 1, 100, 100}},
      {4, "../dat/img/num/2.png", {10, 10, 1, 16, 18}},
      {5, "../dat/img/item/p0.png", {2, 2, 1, 35, 35}},
      {7, "../dat/img/item/p2_mine.png", {2, 2, 1, 15, 15}},
      {8, "../dat/img/item/p4.png", {2, 2, 1, 35, 35}},
      {9, "../dat/img/bullet/b0.png", {5, 5, 1, 76, 76}},
      {11, "../dat/img/bullet/b2.png", {10, 10, 1, 5, 120}},
      {25, "../dat/img/bullet/b16.png", {8, 4, 2, 64, 64}},
      {26, "../dat/img/bullet/b17.png", {8, 8, 1, 30, 30}},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(grids[c.index].text, c.path);
    EXPECT_EQ(grids[c.index].args, c.shape) << c.path;
  }
}

TEST_F(ResourcesTest, LoadsTwelveEffectsThenSetsTheirVolumes) {
  load_resources();
  std::vector<std::string> trace;
  for (const KitCall &call : kit_test_calls()) {
    // substr(10) drops the first ten characters of each clip's path, leaving the file name; its
    // first argument, 3 for every effect, is appended after a slash.
    if (call.op == "LoadSoundClip") trace.push_back(call.text.substr(10) + "/" + std::to_string(int(call.args[0])));
    if (call.op == "SetSoundLevel") trace.push_back("level " + std::to_string(int(call.args[0])));
  }
  EXPECT_EQ(trace, (std::vector<std::string>{
                       "beep09.wav/3", "cursor12.wav/3", "byoro06.wav/3", "cursor25.wav/3", "cursor06.wav/3",
                       "cursor29.wav/3", "bom16.wav/3", "crash26.wav/3", "bell00.wav/3", "buble04.wav/3",
                       "cursor02.wav/3", "bosu28c.wav/3", "level 30", "level 30", "level 20", "level 30",
                       "level 10", "level 30", "level 30", "level 30", "level 30", "level 30", "level 30",
                       "level 30",
                   }));
  // These are the twelve sound slots that get effects, in ascending order. The loop walks every
  // slot with n as a cursor into this list. Example: at slot 5, n is 5 after slots 0..4, and
  // loaded_slots[5] is 8, so slot 5 must stay 0.
  const int loaded_slots[] = {0, 1, 2, 3, 4, 8, 9, 10, 14, 34, 50, 51};
  for (int slot = 0, n = 0; slot < SOUND_SLOT_COUNT; slot++) {
    // The n < 12 test keeps the read inside the array once slot 51 has been matched.
    bool loaded = n < 12 && loaded_slots[n] == slot;
    if (loaded) n++;
    EXPECT_EQ(sound_handles[slot] != 0, loaded) << slot;
  }
}

TEST_F(ResourcesTest, MakesTheEightColours) {
  load_resources();
  const int rgb[8][3] = {{255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 255, 0},
                         {0, 0, 255},     {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
  for (int i = 0; i < 8; i++) EXPECT_EQ(colours[i], MakeColorValue(rgb[i][0], rgb[i][1], rgb[i][2])) << i;
}

// Needs the data set in ../dat (built by the dat target).
TEST_F(ResourcesTest, FillsTheTablesWithLiveHandlesAndLeavesCellsWithoutAPictureEmpty) {
  load_resources();
  for (int i = 0; i < 5; i++) EXPECT_TRUE(valid(back_images[i])) << i;
  for (int i = 0; i < 12; i++) EXPECT_TRUE(valid(player_cells[i])) << i;
  for (int i = 0; i < 10; i++) EXPECT_TRUE(valid(digit_cells[i])) << i;
  EXPECT_TRUE(valid(bomb_images[1]));  // the upper-case .PNG
  EXPECT_TRUE(valid(panel_side_image));
  // Cells beyond a bullet grid's count and the item kinds without pictures stay 0.
  const int bullet_counts[BULLET_KIND_COUNT] = {5, 6, 10, 5, 10, 3, 3, 9, 10, 3, 8, 8, 10, 10, 3, 10, 8, 8};
  for (int k = 0; k < BULLET_KIND_COUNT; k++)
    for (int c = 0; c < BULLET_COLOUR_COUNT; c++)
      EXPECT_EQ(valid(bullet_cells[k][c]), c < bullet_counts[k]) << k << "/" << c;
  for (int k = 0; k < ITEM_KIND_COUNT; k++) {
    bool has_cells = k != 3 && k != 5;
    EXPECT_EQ(valid(item_cells[k][0]) && valid(item_cells[k][1]), has_cells) << k;
    // The OR of the two cells is 0 only when both are 0, so one check rules out a -1 or a stray
    // value in either cell.
    if (!has_cells) EXPECT_EQ(item_cells[k][0] | item_cells[k][1], 0) << k;
  }
  for (int slot : {0, 1, 2, 3, 4, 8, 9, 10, 14, 34, 50, 51}) EXPECT_TRUE(valid(sound_handles[slot])) << slot;
}

TEST_F(ResourcesTest, HundredReturnsToTheTitleKeepTheLiveHandleCountFlat) {
  load_resources();
  // This counts the handles still alive after one load. Matching that count after 100 reloads
  // means every reload frees as many handles as it makes.
  int after_first = kit_test_live_handles();
  int first_back = back_images[0];
  for (int i = 0; i < 100; i++) load_resources();
  EXPECT_EQ(kit_test_live_handles(), after_first);
  // A different handle after reloading shows the tables are rewritten with the new load's handles,
  // not left pointing at freed ones.
  EXPECT_NE(back_images[0], first_back);  // the tables hold the latest load's handles
  EXPECT_EQ(DrawImage(0, 0, title_image, 0), 0);  // and they still draw
}

TEST_F(ResourcesTest, ReloadFreesTheEarlierHandlesAndNeverKeepsAStaleOne) {
  load_resources();
  int old_sound = sound_handles[0];
  int old_cell = bullet_cells[0][0];
  // The stray value sits past the grid's five cells, so it goes back to 0 only if a reload clears
  // the whole table and not just the cells the grid fills.
  bullet_cells[0][7] = 123456;  // a stray value in a slot the grid does not fill
  kit_test_clear_calls();
  load_resources();
  std::vector<double> released_images, released_sounds;
  for (const KitCall &call : calls_named("ReleaseImage")) released_images.push_back(call.args[0]);
  for (const KitCall &call : calls_named("ReleaseSound")) released_sounds.push_back(call.args[0]);
  EXPECT_NE(std::find(released_images.begin(), released_images.end(), old_cell), released_images.end());
  EXPECT_NE(std::find(released_sounds.begin(), released_sounds.end(), old_sound), released_sounds.end());
  EXPECT_EQ(bullet_cells[0][7], 0);
  // Every release comes before the first load.
  const std::vector<KitCall> &calls = kit_test_calls();
  // first_load starts at calls.size() to mean "none yet", so only the first matching index is
  // kept; last_release ends on the index of the final release.
  size_t last_release = 0, first_load = calls.size();
  for (size_t i = 0; i < calls.size(); i++) {
    if (calls[i].op == "ReleaseImage" || calls[i].op == "ReleaseSound") last_release = i;
    // rfind with position 0 is a prefix test, matching LoadImageFile, LoadImageGrid and
    // LoadSoundClip.
    if (calls[i].op.rfind("Load", 0) == 0 && first_load == calls.size()) first_load = i;
  }
  EXPECT_LT(last_release, first_load);
}

}  // namespace
