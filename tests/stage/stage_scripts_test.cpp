// Our two spawn scripts, linted: their text shape, every value within its table, every enemy on
// the field after its first step and off it in the end, and never more than the pools hold.
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "stage/stage_fixture.h"

namespace {

// Stages 0 and 1 are the scripts these tests check.
const int PLAYED_STAGES = 2;
const int FIELD_WIDTH = 384, FIELD_HEIGHT = 448;
const int ENEMY_KINDS = 4;      // the kinds with a hit radius
const int STEP_LIMIT = 6000;    // an enemy still on the field after this many steps never leaves

std::string script_path(int stage) { return "../dat/csv/story" + std::to_string(stage); }

// A missing file yields an empty string, which the text test's first assertion reports.
std::string read_bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// True only when the whole string parses as one number. >> skips leading spaces, but any byte left
// after the number, a trailing space included, stops peek() short of EOF. For example, "12abc" is
// rejected even though the reader would take 12.
bool is_number(const std::string &s) {
  std::istringstream in(s);
  double v;
  return !s.empty() && (in >> v) && in.peek() == EOF;
}

class StageScriptsTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    ASSERT_EQ(StartUpKit(), 0);
    // Resources are loaded after the kit has started, since TearDown shuts the kit down in reverse
    // order.
    load_resources();  // the bullet grids: a drawable kind and colour has a cell
  }
  void TearDown() override {
    ShutDownKit();
    StageTest::TearDown();
  }

  // The rows the game reads from stage s.
  std::vector<SpawnEntry> rows_of(int s) {
    // Zeroing first makes every row the script does not fill read frame 0, so only rows that were
    // read are kept. A script row with frame 0 would be dropped too, which the row count in the
    // text test catches.
    memset(spawn_table, 0, sizeof spawn_table);
    load_stage_script(s);
    std::vector<SpawnEntry> rows;
    for (const SpawnEntry &row : spawn_table)
      if (row.frame != 0) rows.push_back(row);
    return rows;
  }
};

TEST_F(StageScriptsTest, TextHasTwoHeaderLinesThenRowsOfEighteenNumbers) {
  for (int s = 0; s < PLAYED_STAGES; s++) {
    SCOPED_TRACE(script_path(s));
    std::string bytes = read_bytes(script_path(s));
    ASSERT_FALSE(bytes.empty());
    // The reader loses a last field that has no separator after it, so the file must end with LF.
    EXPECT_EQ(bytes.back(), '\n');
    // A 0xFF byte would end the read early, and a CR without its LF would hide the later rows in
    // the header.
    EXPECT_EQ(bytes.find('\xff'), std::string::npos);
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    std::istringstream in(bytes);
    std::string line;
    int number = 0, rows = 0;
    while (std::getline(in, line)) {
      number++;
      // The first two lines are the header, which the reader skips.
      if (number <= 2) continue;
      SCOPED_TRACE(testing::Message() << "line " << number << ": " << line);
      ASSERT_FALSE(line.empty()) << "a blank line shifts every later field";
      if (line[0] == '/') continue;
      EXPECT_EQ(line.find('/'), std::string::npos) << "a comment after values drops a field";
      std::vector<std::string> fields;
      std::istringstream cells(line);
      std::string cell;
      while (std::getline(cells, cell, ',')) fields.push_back(cell);
      // getline on ',' drops a trailing empty field, so a line ending in a comma could still split
      // into 18 fields. This check catches the extra empty field the reader would add.
      EXPECT_NE(line.back(), ',');
      ASSERT_EQ(fields.size(), 18u);
      for (const std::string &f : fields) EXPECT_TRUE(is_number(f)) << "'" << f << "'";
      rows++;
    }
    // Each text row must come out as one read row. A blank, shifted or frame-0 row changes the
    // count.
    EXPECT_EQ((int)rows_of(s).size(), rows) << "every row read, none with frame 0";
  }
}

TEST_F(StageScriptsTest, ValuesLieWithinTheirTables) {
  for (int s = 0; s < PLAYED_STAGES; s++) {
    int r = 0;
    for (const SpawnEntry &row : rows_of(s)) {
      SCOPED_TRACE(testing::Message() << script_path(s) << " row " << r++ << " frame " << row.frame);
      EXPECT_GE(row.frame, 1);
      // A frame must lie from 1 up to one before the stage's boss frame.
      EXPECT_LT(row.frame, boss_appear_frame[s]);
      EXPECT_TRUE(row.pattern >= 0 && row.pattern < 16);
      EXPECT_TRUE(row.kind >= 0 && row.kind < ENEMY_KINDS);
      EXPECT_GT(row.hp, 0);
      EXPECT_GE(row.fire_frame, 1);
      EXPECT_TRUE(row.barrage_pattern >= 0 && row.barrage_pattern < 10);
      bool fixed_look = row.barrage_pattern >= 7;  // rings of their own kind and colour
      if (!fixed_look) {
        ASSERT_TRUE(row.bullet_kind >= 0 && row.bullet_kind < BULLET_KIND_COUNT);
        ASSERT_TRUE(row.bullet_colour >= 0 && row.bullet_colour < BULLET_COLOUR_COUNT);
        // A zero cell means this kind and colour pair has no bullet grid cell to draw from.
        EXPECT_NE(bullet_cells[row.bullet_kind][row.bullet_colour], 0) << "kind " << (int)row.bullet_kind
                                                                        << " colour " << (int)row.bullet_colour;
      }
      for (i8 d : row.drops) EXPECT_TRUE(d == -1 || d == ItemPower || d == ItemPoint || d == ItemBigPower);
    }
  }
}

TEST_F(StageScriptsTest, EveryEnemyStartsOnTheFieldAndLeavesIt) {
  for (int s = 0; s < PLAYED_STAGES; s++) {
    int r = 0;
    for (const SpawnEntry &row : rows_of(s)) {
      SCOPED_TRACE(testing::Message() << script_path(s) << " row " << r++ << " frame " << row.frame);
      // Each row runs alone, against a zeroed enemy pool and a one-row table.
      memset(enemies, 0, sizeof enemies);
      memset(spawn_table, 0, sizeof spawn_table);
      spawn_table[0] = row;
      stage_frame = row.frame;
      // Setting stage_frame to the row's frame lets update_enemies spawn it. The next assertion
      // requires that it lands in slot 0.
      update_enemies();
      const Enemy &e = enemies[0];
      ASSERT_EQ(e.state, 1);
      EXPECT_TRUE(e.x >= 0 && e.x <= FIELD_WIDTH && e.y >= 0 && e.y <= FIELD_HEIGHT) << e.x << ", " << e.y;
      // The update_enemies pass counts as step 1, so at most STEP_LIMIT - 1 calls to move_enemies
      // follow.
      int steps = 1;
      while (e.state == 1 && steps < STEP_LIMIT) move_enemies(), steps++;
      EXPECT_EQ(e.state, 0) << "still at " << e.x << ", " << e.y;
    }
  }
}

// The whole stage up to the boss with nobody shooting: every row finds a free enemy slot and
// every fire frame a free barrage.
TEST_F(StageScriptsTest, PoolsNeverRunOutBeforeTheBoss) {
  for (int s = 0; s < PLAYED_STAGES; s++) {
    SCOPED_TRACE(script_path(s));
    memset(enemies, 0, sizeof enemies);
    memset(barrages, 0, sizeof barrages);
    memset(spawn_table, 0, sizeof spawn_table);
    load_stage_script(s);
    int peak_enemies = 0, peak_barrages = 0, lost_rows = 0, lost_barrages = 0;
    // The frames run from 1 to one before boss_appear_frame, the same range the value test allows
    // for a row's frame.
    for (stage_frame = 1; stage_frame < boss_appear_frame[s]; stage_frame++) {
      int due = 0, free_slots = 0;
      for (const SpawnEntry &row : spawn_table) due += row.frame == stage_frame;
      for (const Enemy &e : enemies) free_slots += e.state == 0;
      // Rows due beyond the free slots counted before spawning are counted as lost. For example, 3
      // rows due with 1 free slot adds 2.
      lost_rows += due > free_slots ? due - free_slots : 0;
      spawn_enemies();
      int firing = 0;
      // Counted before move_enemies: an enemy whose counter is one short of its fire_frame starts
      // its barrage during this move.
      for (const Enemy &e : enemies) firing += e.state == 1 && e.fire_frame == e.counter + 1;
      move_enemies();
      int started = 0, in_use = 0, live = 0;
      // Counter 0 on an active barrage is taken as started in this move, before run_barrages
      // advances it. Fewer of these than firing enemies means some found no free barrage.
      for (const Barrage &b : barrages) started += b.state == BarrageActive && b.counter == 0;
      lost_barrages += firing - started;
      run_barrages();
      for (const Barrage &b : barrages) in_use += b.state != BarrageFree;
      for (const Enemy &e : enemies) live += e.state == 1;
      peak_enemies = std::max(peak_enemies, live);
      peak_barrages = std::max(peak_barrages, in_use);
    }
    EXPECT_EQ(lost_rows, 0);
    EXPECT_EQ(lost_barrages, 0);
    EXPECT_LE(peak_enemies, ENEMY_COUNT);
    EXPECT_LE(peak_barrages, BARRAGE_COUNT);
  }
}

}  // namespace
