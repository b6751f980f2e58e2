// The stage music's state machine, frame by frame, through the kit's recorded sound calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "core/records.h"
#include "core/world.h"
#include "kit.h"
#include "kit_test.h"
#include "support/shift_jis.h"
#include "support/zero_world.h"

namespace {

class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zero_world();
    KitTestConfig config;
    kit_test_begin(config);
    ASSERT_EQ(StartUpKit(), 0);
    set_defaults();
    reset_game();
  }
  void TearDown() override {
    ShutDownKit();
    kit_test_end();
  }

  // The sound calls of update_music at stage frames first..last, one line per call, with the
  // handle of the track written as "h" and any older handle as "old".
  static std::vector<std::string> run_frames(int first, int last) {
    const int old_handle = stage_music.handle;
    kit_test_clear_calls();
    for (stage_frame = first; stage_frame <= last; stage_frame++) update_music();
    std::vector<std::string> out;
    for (const KitCall &c : kit_test_calls()) {
      std::string line = c.op;
      for (double a : c.args) {
        const int v = int(a);
        line += " ";
        line += v == stage_music.handle && v > 0 ? "h" : v == old_handle && v > 0 ? "old" : std::to_string(v);
      }
      if (!c.text.empty()) line += " " + c.text;
      out.push_back(line);
    }
    return out;
  }
};

const std::vector<std::string> STARTS_STAGE_ZERO = {
    "HaltSound 0", "ReleaseSound 0",  // nothing loaded after a reset: the kit rejects handle 0
    "LoadSoundClip 3 ../dat/music/0_0.mp3", "SetSoundLevel 20 h", "SetSoundLoopStart 0 h",
    "SetSoundLevel 140 h", "StartSound h 3 1"};

TEST_F(MusicTest, OpeningTrackStartsInTheFirstPlayFrame) {
  EXPECT_EQ(run_frames(1, 1), STARTS_STAGE_ZERO);
  EXPECT_GT(stage_music.handle, 0);
  EXPECT_EQ(stage_music.state, MusicOpeningPlaying);
  EXPECT_EQ(utf8_from_sjis(stage_music.title), "＃水の國は未だ見ず");
  EXPECT_TRUE(run_frames(2, 1999).empty());
}

TEST_F(MusicTest, BossTrackReplacesTheOpeningInTheBossEntryFrame) {
  run_frames(1, 1999);
  EXPECT_EQ(run_frames(2000, 2000),
            (std::vector<std::string>{"HaltSound old", "ReleaseSound old", "LoadSoundClip 3 ../dat/music/0_1.mp3",
                                      "SetSoundLevel 20 h", "SetSoundLoopStart 0 h", "SetSoundLevel 140 h",
                                      "StartSound h 3 1"}));
  EXPECT_EQ(stage_music.state, MusicBossPlaying);
  EXPECT_EQ(utf8_from_sjis(stage_music.title), "＃形失せし水の國");
  EXPECT_TRUE(run_frames(2001, 2300).empty());  // it plays on through the defeat
}

TEST_F(MusicTest, TheNextStageReleasesTheBossTrackAndStartsItsOpening) {
  run_frames(1, 2000);
  stage_index = 1;
  load_stage_params(1);
  stage_music.state = MusicLoadOpening;
  EXPECT_EQ(run_frames(1, 1),
            (std::vector<std::string>{"HaltSound old", "ReleaseSound old", "LoadSoundClip 3 ../dat/music/1_0.mp3",
                                      "SetSoundLevel 20 h", "SetSoundLoopStart 0 h", "SetSoundLevel 140 h",
                                      "StartSound h 3 1"}));
  EXPECT_EQ(utf8_from_sjis(stage_music.title), "＃外港区―ポートフォーレン");
  EXPECT_TRUE(run_frames(2, 999).empty());
  EXPECT_EQ(run_frames(1000, 1000).size(), 7u);
  EXPECT_EQ(utf8_from_sjis(stage_music.title), "＃剣撃昇華～Sword_Sworn");
}

// A stage entered at a later frame never starts its opening; the last stage's boss track waits
// 40 frames after its entry; tracks that do not exist leave the handle at -1 and the play silent.
TEST_F(MusicTest, LateStageFramesAndMissingTracks) {
  stage_index = 5;
  load_stage_params(5);  // the boss enters at stage frame 60
  EXPECT_EQ(run_frames(2, 59).size(), 5u);  // loaded, never started
  EXPECT_EQ(stage_music.state, MusicOpeningReady);
  EXPECT_EQ(stage_music.handle, -1);

  stage_music.state = MusicOpeningPlaying;
  const std::vector<std::string> boss_load = {"HaltSound -1", "ReleaseSound -1",
                                              "LoadSoundClip 3 ../dat/music/5_1.mp3", "SetSoundLevel 20 -1",
                                              "SetSoundLoopStart 0 -1"};
  EXPECT_EQ(run_frames(60, 99), boss_load);
  EXPECT_EQ(stage_music.state, MusicBossReady);
  EXPECT_EQ(run_frames(100, 100), (std::vector<std::string>{"SetSoundLevel 140 -1", "StartSound -1 3 1"}));
  EXPECT_EQ(utf8_from_sjis(stage_music.title), "＃THE_LATE_WATERFUL");
}

TEST_F(MusicTest, AStageOutsideTheTablesNeverStartsATrack) {
  stage_index = 6;
  EXPECT_EQ(run_frames(1, 1).size(), 5u);
  EXPECT_EQ(stage_music.state, MusicOpeningReady);
  EXPECT_EQ(utf8_from_sjis(stage_music.title), "");
}

}  // namespace
