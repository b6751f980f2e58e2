// Every file of the data set in turn missing, empty, cut in half and replaced by random bytes, and
// each text file a named pipe, a link to /dev/zero or a 1 GiB file: the game still runs from the title
// through both stages to the end screen and back, and the log names the broken file at most once
// (exactly once where the kit cannot load it).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "whole/whole_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace whole;

enum Damage { Missing, Empty, Truncated, RandomBytes, NamedPipe, LinkToDevZero, Huge };
const char *const damage_names[] = {"Missing", "Empty", "Truncated", "RandomBytes", "NamedPipe", "LinkToDevZero", "Huge"};

bool is_text_file(const std::string &rel) { return rel.rfind("csv/", 0) == 0; }

struct BrokenFile {
  std::string rel;  // path below dat/
  Damage damage;
};

// The data set the build made, read when the tests are listed.
fs::path data_set() { return fs::path(TEST_BINARY_DIR) / "dat"; }

void PrintTo(const BrokenFile &c, std::ostream *os) { *os << c.rel << " " << damage_names[c.damage]; }

std::vector<BrokenFile> all_cases() {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(data_set(), ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::string rel = fs::relative(it->path(), data_set()).string();
    if (rel.find(".stamp") == std::string::npos) files.push_back(rel);
  }
  std::sort(files.begin(), files.end());
  std::vector<BrokenFile> cases;
  for (const std::string &f : files) {
    for (Damage d : {Missing, Empty, Truncated, RandomBytes}) cases.push_back({f, d});
    // The kit's whole-file readers meet these in its own tests; a whole game is played on the text files.
    if (is_text_file(f))
      for (Damage d : {NamedPipe, LinkToDevZero, Huge}) cases.push_back({f, d});
  }
  return cases;
}

std::string case_name(const ::testing::TestParamInfo<BrokenFile> &info) {
  std::string name = info.param.rel + "_" + damage_names[info.param.damage];
  for (char &c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// Whether the kit refuses the file in this state (so the log must name it once), or may accept it
// (text files are read whatever they hold; a cut MP3 or WAV may still decode).
bool kit_must_refuse(const BrokenFile &c) {
  const bool text = is_text_file(c.rel);
  if (c.damage == Missing || c.damage >= NamedPipe) return true;
  if (text) return false;
  if (c.damage == Truncated) return c.rel.size() > 4 && (c.rel.substr(c.rel.size() - 4) == ".png" ||
                                                         c.rel.substr(c.rel.size() - 4) == ".PNG");
  return true;
}

class BrokenData : public ::testing::TestWithParam<BrokenFile> {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("broken_data_" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
    // Every file but the broken one is a link into the real data set.
    for (auto it = fs::recursive_directory_iterator(data_set()); it != fs::recursive_directory_iterator(); ++it) {
      fs::path rel = fs::relative(it->path(), data_set());
      if (it->is_directory()) {
        fs::create_directories(root_ / "dat" / rel);
      } else if (rel != fs::path(GetParam().rel)) {
        fs::create_symlink(it->path(), root_ / "dat" / rel);
      }
    }
    break_file(fs::path(data_set()) / GetParam().rel, root_ / "dat" / GetParam().rel);
    old_dir_ = fs::current_path();
    fs::current_path(root_ / "bin");
  }
  void TearDown() override {
    kit_test_end();
    fs::current_path(old_dir_);
    fs::remove_all(root_);
  }

  void break_file(const fs::path &from, const fs::path &to) {
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    switch (GetParam().damage) {
      case Missing: return;
      case NamedPipe: ASSERT_EQ(mkfifo(to.c_str(), 0600), 0); return;
      case LinkToDevZero: fs::create_symlink("/dev/zero", to); return;
      case Huge:  // sparse: cheap on disk however large
        std::ofstream(to, std::ios::binary).close();
        fs::resize_file(to, uintmax_t(1) << 30);
        return;
      case Empty: bytes.clear(); break;
      case Truncated: bytes.resize(bytes.size() / 2); break;
      case RandomBytes: {
        std::mt19937 gen(uint32_t(std::hash<std::string>()(GetParam().rel)));
        for (char &c : bytes) c = char(gen() & 0xFF);
        break;
      }
    }
    std::ofstream(to, std::ios::binary) << bytes;
  }

  fs::path root_, old_dir_;
};

TEST_P(BrokenData, TheGameStillRunsToTheEndScreenAndTheLogNamesTheFileOnce) {
  WholeGameRun run;
  KitTestConfig cfg;
  cfg.seed = 5;
  cfg.close_after_flips = 0;
  cfg.record_calls = false;
  cfg.draw = false;
  cfg.input = run.input();
  alarm(300);  // a read that blocks (on a named pipe, say) ends the test program instead of the suite waiting
  EXPECT_EQ(run_fresh_program(cfg), 0);
  alarm(0);

  EXPECT_EQ(run.first_fault, "");
  EXPECT_TRUE(run.reached_stage1);
  EXPECT_TRUE(run.reached_end_screen);
  EXPECT_EQ(game_state, Title);

  const std::string name = GetParam().rel;
  int naming = 0;
  for (const std::string &line : kit_test_log()) naming += line.find(name) != std::string::npos;
  if (kit_must_refuse(GetParam()))
    EXPECT_EQ(naming, 1) << "log lines naming " << name;
  else
    EXPECT_LE(naming, 1) << "log lines naming " << name;
}

INSTANTIATE_TEST_SUITE_P(EveryDataFile, BrokenData, ::testing::ValuesIn(all_cases()), case_name);

}  // namespace
