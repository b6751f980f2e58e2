// The spawn-script reader against small files: separators, comments, line ends, the end byte,
// long fields, number conversion, a truncated header, a missing file and an over-long script.
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "stage/stage_fixture.h"

namespace {

// Two header lines, each ended by LF. The reader skips two LF-ended lines before its first field,
// so a case built on HEADER has its first field in row 0, column 0.
const std::string HEADER = "frame,pattern,kind,x,y,speed,fire,barrage,colour,hp,bullet,wait,drops\n"
                           "header line two\n";
// Fields are filled through an i8 cast, so 9 fits every field, narrow or wide.
const double UNTOUCHED = 9;  // every field of the table holds this before a read

// The value a column of a row holds, whatever its width.
double column_value(const SpawnEntry &row, int column) {
  // Columns follow the file's field order, where bullet colour (8) comes before bullet kind (10).
  // Column 12 and up index drops, so column 17 of an 18-field row reads drops[5].
  switch (column) {
    case 0: return row.frame;
    case 1: return row.pattern;
    case 2: return row.kind;
    case 3: return row.x;
    case 4: return row.y;
    case 5: return row.speed;
    case 6: return row.fire_frame;
    case 7: return row.barrage_pattern;
    case 8: return row.bullet_colour;
    case 9: return row.hp;
    case 10: return row.bullet_kind;
    case 11: return row.wait;
    default: return row.drops[column - 12];
  }
}

// Takes an i8 so that one value fits in every field of every row of spawn_table.
void fill_table(i8 v) {
  for (SpawnEntry &row : spawn_table) {
    row.frame = row.pattern = row.fire_frame = row.hp = row.wait = v;
    row.kind = row.barrage_pattern = row.bullet_kind = row.bullet_colour = v;
    row.x = row.y = row.speed = v;
    for (i8 &d : row.drops) d = v;
  }
}

// One row of 18 fields: the given ones, then zeros.
std::string row_of(std::vector<std::string> fields) {
  // Pads with "0" up to 18 fields and cuts longer lists to 18. For example, {"10"} becomes "10"
  // followed by seventeen ",0" and then LF.
  fields.resize(18, "0");
  std::string s;
  for (size_t i = 0; i < fields.size(); i++) s += (i ? "," : "") + fields[i];
  return s + "\n";
}

// One expected value: the row and column of spawn_table to check, and the double it must equal
// exactly.
struct Cell {
  int row, column;
  double value;
};

// A named input: the exact bytes written as the script, and the cells checked after one load.
// Cells that are not listed are not checked.
struct ReaderCase {
  const char *name;
  std::string bytes;
  std::vector<Cell> expect;
};

std::string rows_counting_to(int n) {
  std::string s = HEADER;
  // Row r gets frame r and pattern r % 16. So the 500th row (index 499) holds frame 500 and
  // pattern 4, and a 501st row would show up as frame 501.
  for (int r = 1; r <= n; r++) s += row_of({std::to_string(r), std::to_string(r % 16)});
  return s;
}

// Worked cases. In "1,2,3/ three is dropped\n4,5\n" the slash discards "3", and the line end after
// the comment ends no field, so 4 and 5 land in columns 2 and 3. Sixty zeros plus "1234567890"
// ends after 64 bytes, reading 1234, and "567890" becomes column 1. Integers keep low bits: 200 in
// an 8-bit field reads -56, -129 reads 127, 256 reads 0, 4294967297 in hp reads 1, and 2147483648
// reads INT_MIN. Among the reals, 1e999 saturates to DBL_MAX, while nan, inf and 0x10 read 0.
const ReaderCase READER_CASES[] = {
    {"every column, colour before kind",
     HEADER + "100,3,1,12.5,-40.25,0.5,30,4,7,250,11,60,-1,0,2,4,5,-1\n",
     {{0, 0, 100}, {0, 1, 3}, {0, 2, 1}, {0, 3, 12.5}, {0, 4, -40.25}, {0, 5, 0.5}, {0, 6, 30}, {0, 7, 4},
      {0, 8, 7}, {0, 9, 250}, {0, 10, 11}, {0, 11, 60}, {0, 12, -1}, {0, 13, 0}, {0, 14, 2}, {0, 15, 4},
      {0, 16, 5}, {0, 17, -1}, {1, 0, UNTOUCHED}}},
    {"a comment line between rows takes no field",
     HEADER + row_of({"1", "2"}) + "/ a comment, with commas, 5, 6\n" + "7,8\n",
     {{0, 1, 2}, {1, 0, 7}, {1, 1, 8}, {1, 2, UNTOUCHED}}},
    {"a slash drops the text of its field only",
     HEADER + "1,2,3/ three is dropped\n4,5\n",
     {{0, 0, 1}, {0, 1, 2}, {0, 2, 4}, {0, 3, 5}, {0, 4, UNTOUCHED}}},
    {"a slash after some bytes of a field restarts it", HEADER + "12/x\n34\n", {{0, 0, 34}, {0, 1, UNTOUCHED}}},
    {"an empty line is one empty field", HEADER + "1\n\n2\n", {{0, 0, 1}, {0, 1, 0}, {0, 2, 2}}},
    {"a comma before the line end adds an empty field", HEADER + "1,\n2\n", {{0, 0, 1}, {0, 1, 0}, {0, 2, 2}}},
    {"CR LF line ends read as LF ones", "head\r\nhead\r\n1,2.5,3\r\n4.5\r\n-6\r\n",
     {{0, 0, 1}, {0, 1, 2}, {0, 2, 3}, {0, 3, 4.5}, {0, 4, -6}, {0, 5, UNTOUCHED}}},
    {"a last field without a separator is lost", HEADER + "1,2,3", {{0, 0, 1}, {0, 1, 2}, {0, 2, UNTOUCHED}}},
    {"0xFF in the fields ends the read", HEADER + "1,2,\xff" "3,4\n", {{0, 1, 2}, {0, 2, UNTOUCHED}, {0, 3, UNTOUCHED}}},
    {"0xFF in a header line or a comment is skipped", "h\xff\nh\n/\xff\n5\n", {{0, 0, 5}, {0, 1, UNTOUCHED}}},
    {"a 70-byte field is split after 64 bytes", HEADER + std::string(60, '0') + "1234" + "567890\n",
     {{0, 0, 1234}, {0, 1, 567890}, {0, 2, UNTOUCHED}}},
    {"a comma right after 64 bytes ends an empty next field", HEADER + std::string(62, '0') + "12" + ",3\n",
     {{0, 0, 12}, {0, 1, 0}, {0, 2, 3}, {0, 3, UNTOUCHED}}},
    {"integers keep their low 32 or 8 bits",
     HEADER + row_of({"12345678901234567890123", "-12345678901234567890123", "200", "0", "0", "0", "2147483648", "-129",
                      "256", "4294967297", "-1", "12abc", "12345678901234567890123", "  +7", "x5"}),
     {{0, 0, 1900168395}, {0, 1, -1900168395}, {0, 2, -56}, {0, 6, INT_MIN}, {0, 7, 127}, {0, 8, 0}, {0, 9, 1},
      {0, 10, -1}, {0, 11, 12}, {0, 12, -53}, {0, 13, 7}, {0, 14, 0}}},
    {"reals take sign, digits, point and exponent only",
     HEADER + row_of({"0", "0", "0", "nan", "inf", "0x10"}) + row_of({"0", "0", "0", "1e999", "-1e999", " -2.5e1xyz"}) +
         row_of({"0", "0", "0", ".5", "1e", "+3.25E-2"}),
     {{0, 3, 0}, {0, 4, 0}, {0, 5, 0}, {1, 3, DBL_MAX}, {1, 4, -DBL_MAX}, {1, 5, -25}, {2, 3, 0.5}, {2, 4, 1},
      {2, 5, 0.0325}}},
    {"the end inside a comment keeps the fields before it", HEADER + "1,/ to the end", {{0, 0, 1}, {0, 1, UNTOUCHED}}},
    {"a header without its second line end reads nothing", "only one line\nand no end", {{0, 0, UNTOUCHED}}},
    {"nothing but the header leaves the table", HEADER, {{0, 0, UNTOUCHED}, {499, 17, UNTOUCHED}}},
    {"rows past the 500th are read and dropped", rows_counting_to(501),
     {{0, 0, 1}, {0, 1, 1}, {1, 0, 2}, {499, 0, 500}, {499, 1, 500 % 16}}},
};

class SpawnScriptTest : public StageTest {
 protected:
  // Runs from <tmp>/bin so the reader finds "../dat/csv/story<n>" in the test's own folder.
  void SetUp() override {
    StageTest::SetUp();
    // mkdtemp rewrites the XXXXXX in place, so root gets the created directory's real name.
    char tmpl[] = "/tmp/spawn_script_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    // bin becomes the working directory and dat/csv its sibling, which matches the reader's
    // "../dat/csv" path.
    ASSERT_EQ(system(("mkdir -p " + root + "/bin " + root + "/dat/csv").c_str()), 0);
    ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
    ASSERT_EQ(chdir((root + "/bin").c_str()), 0);
  }
  void TearDown() override {
    // Return to the saved directory before deleting root, so the process is not left inside a
    // removed directory.
    EXPECT_EQ(chdir(old_cwd), 0);
    EXPECT_EQ(system(("rm -rf " + root).c_str()), 0);
    StageTest::TearDown();
  }
  void write_script(int stage, const std::string &bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // load_stage_script opens the file. Binary mode writes CR and 0xFF bytes as given.
    std::ofstream(root + "/dat/csv/story" + std::to_string(stage), std::ios::binary) << bytes;
  }
  std::string root;
  char old_cwd[4096];
};

TEST_F(SpawnScriptTest, ReadsEachSmallFileAsWorkedOut) {
  for (const ReaderCase &c : READER_CASES) {
    SCOPED_TRACE(c.name);
    // The same stage-3 file is rewritten and the table refilled for every case, so a cell the
    // case's bytes never reach must still read 9.
    fill_table((i8)UNTOUCHED);
    write_script(3, c.bytes);
    load_stage_script(3);
    for (const Cell &cell : c.expect)
      EXPECT_EQ(column_value(spawn_table[cell.row], cell.column), cell.value) << "row " << cell.row << " column " << cell.column;
  }
  // No case may print "read error", and every file the reader opened must be closed, however its
  // read ended.
  EXPECT_TRUE(kit_test_console().empty());
  EXPECT_EQ(kit_test_live_handles(), 0);  // every file was closed
}

TEST_F(SpawnScriptTest, MissingFileSaysReadErrorAndLeavesTheTable) {
  fill_table((i8)UNTOUCHED);
  // Stage 4's file is never written, so the open fails.
  load_stage_script(4);
  EXPECT_EQ(kit_test_console(), std::vector<std::string>{"read error"});
  EXPECT_EQ(spawn_table[0].frame, UNTOUCHED);
}

// Whether a script logs that it gave no enemy rows: only a file with bytes in it but not one field.
TEST_F(SpawnScriptTest, AFileWithBytesButNoFieldIsLoggedOnce) {
  const struct {
    const char *name;
    std::string bytes;
    bool logged;
  } cases[] = {
      {"lines ended by CR alone read as all header", "head\rhead\r1,2,3\r4,5,6\r", true},
      {"nothing but the header", HEADER, true},
      {"a header cut short", "only one line\n", true},
      {"only comments after the header", HEADER + "/ a wave to come\n", true},
      {"an empty file", "", false},
      {"one row", HEADER + row_of({"10"}), false},
      {"one field short of a row", HEADER + "10\n", false},
  };
  int stage = 10;  // a file of its own for each case: the log counts a repeated line instead of writing it
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    stage++;
    write_script(stage, c.bytes);
    // Earlier cases' lines stay in the log, so only the lines this load adds are checked.
    const size_t before = kit_test_log().size();
    load_stage_script(stage);
    const std::vector<std::string> log(kit_test_log().begin() + before, kit_test_log().end());
    if (!c.logged) {
      // The streamed message is built only when the check fails, that is when the log is not
      // empty, so front() always has an element.
      EXPECT_TRUE(log.empty()) << log.front();
      continue;
    }
    ASSERT_EQ(log.size(), 1u);
    // A substring match lets the log put whatever prefix it adds before the path.
    EXPECT_NE(log[0].find("../dat/csv/story" + std::to_string(stage) + ": no enemy rows"), std::string::npos) << log[0];
  }
  EXPECT_TRUE(kit_test_console().empty());
}

}  // namespace
