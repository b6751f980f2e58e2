// The whole program run headless with scripted input: title menu, Escape, end screen, stage
// change, window closing and start-up failure; frame pacing and the per-pass sound requests.
#include "core/main_loop.h"

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "core/input.h"
#include "core_fixture.h"

namespace {

const int CURSOR_TOP_Y = 270, CURSOR_BOTTOM_Y = 370;

// run_game under the test mode; the kit's records stay readable until the test ends.
class GameRun : public ::testing::Test {
 protected:
  void SetUp() override { zero_world(); }
  void TearDown() override { kit_test_end(); }

  int run(int close_after_flips) {
    KitTestConfig cfg;
    cfg.input = script.input();
    cfg.close_after_flips = close_after_flips;
    cfg.close_after_refreshes = 5000;
    kit_test_begin(cfg);
    return run_game();
  }

  // The title cursor pictures drawn: at x 150, on one of the two rows, with the transparent flag.
  static std::vector<int> cursor_rows_drawn() {
    std::vector<int> rows;
    for (const KitCall &c : calls_with("DrawImage", {150}))
      if ((c.args[1] == CURSOR_TOP_Y || c.args[1] == CURSOR_BOTTOM_Y) && c.args[3] == 1) rows.push_back((int)c.args[1]);
    return rows;
  }
  static int last_cursor_y() {
    std::vector<int> rows = cursor_rows_drawn();
    return rows.empty() ? -1 : rows.back();
  }

  Script script;
};

// Refresh 0 is the first pass's own; title turn t reads refresh t, so a key pressed at refresh
// a acts at refresh a + 2, its third. A started game is in its first talk scene 60 flips later.
TEST_F(GameRun, TitleMenuCursorAndChoices) {
  struct Case {
    const char *what;
    std::vector<Hold> holds;
    int end_state, cursor_y, flips, lives;
  } cases[] = {
      {"Z starts", {{KeyZ, 1, 4}}, Talk, CURSOR_TOP_Y, 60, 5},
      {"Enter starts", {{KeyEnter, 1, 4}}, Talk, CURSOR_TOP_Y, 60, 5},
      {"Down then Z quits", {{KeyDown, 1, 4}, {KeyZ, 6, 9}}, Quit, CURSOR_BOTTOM_Y, 8, 5},
      {"Down twice wraps to start", {{KeyDown, 1, 4}, {KeyDown, 6, 9}, {KeyZ, 11, 14}}, Talk, CURSOR_TOP_Y, 60, 5},
      {"Up wraps to quit", {{KeyUp, 1, 4}, {KeyZ, 6, 9}}, Quit, CURSOR_BOTTOM_Y, 8, 5},
      {"Down and Up together stay", {{KeyDown, 1, 4}, {KeyUp, 1, 4}, {KeyZ, 6, 9}}, Talk, CURSOR_TOP_Y, 60, 5},
      {"Down, then both, stay on quit",
       {{KeyDown, 1, 4}, {KeyDown, 6, 9}, {KeyUp, 6, 9}, {KeyZ, 11, 14}}, Quit, CURSOR_BOTTOM_Y, 13, 5},
      {"Down let go before its third refresh does nothing", {{KeyDown, 1, 2}, {KeyZ, 6, 9}}, Talk, CURSOR_TOP_Y, 60, 5},
      {"Down held long steps once", {{KeyDown, 1, 40}, {KeyZ, 42, 45}}, Quit, CURSOR_BOTTOM_Y, 44, 5},
      {"Escape quits without a reset", {{KeyEscape, 1, 4}}, Quit, CURSOR_TOP_Y, 3, 2},
  };
  for (const Case &c : cases) {
    zero_world();
    player.lives = 2;
    script = Script{};
    script.holds = c.holds;
    EXPECT_EQ(run(60), 0) << c.what;
    EXPECT_EQ(game_state, c.end_state) << c.what;
    EXPECT_EQ(last_cursor_y(), c.cursor_y) << c.what;
    EXPECT_EQ(kit_test_flip_count(), c.flips) << c.what;
    EXPECT_EQ(player.lives, c.lives) << c.what;
    kit_test_end();
  }
}

TEST_F(GameRun, EscapeHeldInPlayReturnsToTitleOnItsFifthPassOnly) {
  // Z at refreshes 1-3 starts; pass 1 (refresh 4) loads the stage; Play from refresh 5.
  // Escape held through refreshes 10-40 returns at 14, its fifth. Still held, it neither quits
  // the title nor sends the game started by Z at 20-22 back again.
  script.holds = {{KeyZ, 1, 4}, {KeyEscape, 10, 40}, {KeyZ, 20, 23}};
  script.close_at = 60;
  EXPECT_EQ(run(0), 0);
  ASSERT_EQ(script.states.size(), 61u);
  for (int r = 5; r <= 14; r++) EXPECT_EQ(script.states[r], Play) << r;
  for (int r = 15; r <= 22; r++) EXPECT_EQ(script.states[r], Title) << r;
  EXPECT_EQ(script.states[23], LoadStage);
  // The second game's stage frame 10 opens the first talk scene.
  for (int r = 24; r <= 33; r++) EXPECT_EQ(script.states[r], Play) << r;
  EXPECT_EQ(script.states[34], TalkOpen);
  for (int r = 35; r <= 60; r++) EXPECT_EQ(script.states[r], Talk) << r;
  // Two title menus: turns 1-3 and 15-22, one cursor picture each.
  EXPECT_EQ(cursor_rows_drawn(), std::vector<int>(3 + 8, CURSOR_TOP_Y));
}

TEST_F(GameRun, MusicOfALostGamePlaysOnInTheTitleUntilAChoice) {
  game_state = Title;  // as after a game over, which leaves the music playing
  stage_music.handle = 321;
  script.holds = {{KeyZ, 20, 23}};  // acts at title turn 22
  EXPECT_EQ(run(40), 0);
  int flips = 0, flips_before_halt = -1;
  for (const KitCall &c : kit_test_calls()) {
    if (c.op == "FlipToScreen") flips++;
    if (c.op == "HaltSound" && flips_before_halt < 0) {
      EXPECT_EQ(c.args[0], 321);
      flips_before_halt = flips;
    }
  }
  EXPECT_EQ(flips_before_halt, 22);
}

TEST_F(GameRun, StoppingTheMusicForgetsItsHandle) {
  KitTestConfig cfg;
  kit_test_begin(cfg);
  ASSERT_EQ(StartUpKit(), 0);
  stage_music.handle = 1234;
  stop_stage_music();
  stop_stage_music();
  EXPECT_EQ(stage_music.handle, 0);
  std::vector<KitCall> halts = kit_test_calls_named("HaltSound"), releases = kit_test_calls_named("ReleaseSound");
  ASSERT_EQ(halts.size(), 2u);
  ASSERT_EQ(releases.size(), 2u);
  EXPECT_EQ(halts[0].args[0], 1234);
  EXPECT_EQ(releases[0].args[0], 1234);
  EXPECT_EQ(halts[1].args[0], 0);
  EXPECT_EQ(releases[1].args[0], 0);
}

TEST_F(GameRun, EndScreenStopsTheMusicAndAKeyLeadsToAFreshTitle) {
  game_state = EndScreen;
  stage_music.handle = 555;
  player.lives = 1;
  // End-screen turns read refreshes 1, 2: Z's third refresh is 2. Its fourth, in the next pass,
  // does nothing; Escape at 10-12 quits from the title.
  script.holds = {{KeyZ, 0, 3}, {KeyEscape, 10, 13}};
  EXPECT_EQ(run(0), 0);
  EXPECT_EQ(game_state, Quit);
  EXPECT_EQ(script.states[2], EndScreen);
  EXPECT_EQ(script.states[3], Title);
  EXPECT_EQ(player.lives, 5);
  ASSERT_FALSE(kit_test_calls_named("HaltSound").empty());
  EXPECT_EQ(kit_test_calls_named("HaltSound")[0].args[0], 555);
  EXPECT_EQ(kit_test_calls_named("ReleaseSound")[0].args[0], 555);
  EXPECT_EQ(stage_music.handle, 0);
}

TEST_F(GameRun, ClosingTheWindowEndsWithZeroInEveryState) {
  struct Case {
    const char *what;
    int start_state;
    std::vector<Hold> holds;
    int close_after_flips, end_state, flips, lives;
  } cases[] = {
      {"title menu", Title, {}, 5, Quit, 5, 2},
      {"play", Title, {{KeyZ, 1, 4}}, 12, Play, 12, 5},
      {"end screen", EndScreen, {}, 1, Quit, 1, 2},  // closed without the reset of leaving it
      {"stage loading", LoadStage, {}, 1, Play, 1, 2},
  };
  for (const Case &c : cases) {
    zero_world();
    player.lives = 2;
    game_state = c.start_state;
    script = Script{};
    script.holds = c.holds;
    EXPECT_EQ(run(c.close_after_flips), 0) << c.what;
    EXPECT_EQ(game_state, c.end_state) << c.what;
    EXPECT_EQ(kit_test_flip_count(), c.flips) << c.what;
    EXPECT_EQ(player.lives, c.lives) << c.what;
    EXPECT_LT(kit_test_refresh_count(), 100) << c.what;
    kit_test_end();
  }
}

TEST_F(GameRun, StartUpFailureEndsWithMinusOne) {
  KitTestConfig cfg;
  cfg.fail_start_up = true;
  kit_test_begin(cfg);
  EXPECT_EQ(run_game(), -1);
  EXPECT_EQ(kit_test_flip_count(), 0);
}

TEST_F(GameRun, SecondCopyOfTheGameRefusesToStart) {
  char path[] = "/tmp/core_lock_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);  // the first copy holds the lock
  KitTestConfig cfg;
  cfg.lock_path = path;
  kit_test_begin(cfg);
  EXPECT_EQ(run_game(), -1);
  close(fd);
  unlink(path);
}

TEST_F(GameRun, NewStageKeepsTheFieldAndZeroesThePower) {
  game_state = NextStage;
  stage_index = 0;
  stage_frame = 3000;
  frame_count = 2999;
  player.power = 80;
  player.lives = 2;
  player.score = 12345;
  enemies[3].state = 1;
  boss_shots.bullets[7].active = 1;
  items[4].active = 1;
  stage_music.state = MusicBossPlaying;
  spawn_table[499].frame = 5;
  EXPECT_EQ(run(1), 0);
  EXPECT_EQ(game_state, Play);
  EXPECT_EQ(stage_index, 1);
  EXPECT_EQ(stage_frame, 1);
  EXPECT_EQ(frame_count, 2);  // 1, then the pass's own step
  EXPECT_EQ(player.power, 0);
  EXPECT_EQ(player.lives, 2);
  EXPECT_EQ(player.score, 12345);
  EXPECT_EQ(enemies[3].state, 1);
  EXPECT_EQ(boss_shots.bullets[7].active, 1);
  EXPECT_EQ(items[4].active, 1);
  EXPECT_EQ(stage_music.state, MusicLoadOpening);
  EXPECT_EQ(boss.spell, -1);
  EXPECT_EQ(boss.hp_max, 300000);
  EXPECT_EQ(boss.appear_frame, 1000);
  EXPECT_EQ(spawn_table[499].frame, 0);
}

TEST_F(GameRun, TalkPassLeavesTheStageFrameStanding) {
  game_state = TalkOpen;
  stage_frame = 77;
  EXPECT_EQ(run(1), 0);
  EXPECT_EQ(stage_frame, 77);
  EXPECT_EQ(frame_count, 1);
}

TEST_F(GameRun, FrameRateReadoutAppearsAfterTheFirstSixtyPasses) {
  // Three title turns, then one flip per pass: passes 0-59 fill the first window.
  script.holds = {{KeyZ, 1, 4}};
  EXPECT_EQ(run(3 + 65), 0);
  std::vector<int> flips_before;
  std::vector<std::string> texts;
  int flips = 0;
  for (const KitCall &c : kit_test_calls()) {
    if (c.op == "FlipToScreen") flips++;
    if (c.op == "DrawTextFormatWithFont" && c.args[0] == 0 && c.args[1] == 465) {
      flips_before.push_back(flips);
      texts.push_back(c.text);
    }
  }
  EXPECT_EQ(flips_before, (std::vector<int>{63, 64, 65, 66, 67}));
  // The first window: the very first pass enters no time, passes 1-59 take 983 ms.
  EXPECT_EQ(texts, std::vector<std::string>(5, "[61.0]"));
}

// ---- frame pacing, one call at a time on the virtual clock ----

class PacingTest : public KitTest {};

TEST_F(PacingTest, WaitsFollowTheWindowSchedule) {
  struct Case {
    const char *what;
    int index, start, last, clock;
    int sleep;  // 0: no sleep
    int new_start, duration;
  } cases[] = {
      {"first call", 0, 0, 0, 1000, 0, 1000, 0},
      {"pass 1 on time", 1, 1000, 1000, 1004, 12, 1000, 16},
      {"pass 2 on time", 2, 1000, 1016, 1020, 13, 1000, 17},
      {"pass 3 on time", 3, 1000, 1033, 1040, 10, 1000, 17},
      {"late pass", 5, 1000, 1066, 1090, 0, 1000, 24},
      {"after a late pass", 6, 1000, 1090, 1090, 10, 1000, 10},
      {"next window on time", 0, 1000, 1983, 1990, 10, 2000, 17},
      {"overrun window", 0, 1000, 1983, 2030, 0, 2030, 47},
      {"pass after a clock reading of 0", 1, 0, 0, 5, 11, 0, 16},
  };
  for (const Case &c : cases) {
    memset(&frame_pacer, 0, sizeof frame_pacer);
    frame_pacer.index = c.index;
    frame_pacer.start = c.start;
    frame_pacer.last = c.last;
    kit_test_set_clock(c.clock);
    size_t sleeps_before = kit_test_sleeps().size();
    wait_frame();
    std::vector<int> slept(kit_test_sleeps().begin() + sleeps_before, kit_test_sleeps().end());
    EXPECT_EQ(slept, c.sleep ? std::vector<int>{c.sleep} : std::vector<int>{}) << c.what;
    EXPECT_EQ(frame_pacer.start, c.new_start) << c.what;
    EXPECT_EQ(frame_pacer.durations[c.index], c.duration) << c.what;
    EXPECT_EQ(frame_pacer.last, kit_test_clock()) << c.what;
    EXPECT_EQ(frame_pacer.index, c.index + 1) << c.what;
    EXPECT_EQ(frame_pacer.mean, 0) << c.what;
  }
}

TEST_F(PacingTest, LastPassOfAWindowSetsTheMean) {
  frame_pacer.index = 59;
  frame_pacer.start = 1000;
  frame_pacer.last = 1966;
  for (int i = 0; i < 59; i++) frame_pacer.durations[i] = 16;
  kit_test_set_clock(1980);
  wait_frame();
  EXPECT_EQ(kit_test_sleeps(), std::vector<int>{3});  // due at 1000 + trunc(983.33)
  EXPECT_EQ(frame_pacer.durations[59], 17);
  EXPECT_DOUBLE_EQ(frame_pacer.mean, 961 / 60.0);
  EXPECT_EQ(frame_pacer.index, 0);
}

TEST_F(PacingTest, ReadoutShowsTheRateOnlyOnceAMeanExists) {
  reset_game();
  graph_fps(0, 465);
  EXPECT_TRUE(kit_test_calls_named("DrawTextFormatWithFont").empty());
  frame_pacer.mean = 1000 / 59.94;
  graph_fps(0, 465);
  std::vector<KitCall> shown = kit_test_calls_named("DrawTextFormatWithFont");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "[59.9]");
  EXPECT_EQ(shown[0].args[3], fonts[0]);
}

// ---- sound requests ----

class SoundRequestTest : public KitTest {};

TEST_F(SoundRequestTest, RaisedSlotsRestartOncePerPassExceptSlotEight) {
  for (int slot = 0; slot < SOUND_SLOT_COUNT; slot++) sound_handles[slot] = 100 + slot;
  // Pass 1: slot 3 raised twice, slot 8 and slot 99 once.
  clear_sound_requests();
  sound_requests[3] = 1;
  sound_requests[8] = 1;
  sound_requests[3] = 1;
  sound_requests[99] = 1;
  play_sound_requests();
  // Pass 2: slot 3 again, while it may still sound.
  clear_sound_requests();
  sound_requests[3] = 1;
  play_sound_requests();

  std::vector<std::vector<double>> got;
  for (const KitCall &c : kit_test_calls())
    if (c.op == "HaltSound" || c.op == "StartSound") {
      std::vector<double> row = c.args;
      row.insert(row.begin(), c.op == "HaltSound" ? 0 : 1);
      got.push_back(row);
    }
  std::vector<std::vector<double>> expected = {
      {0, 103}, {1, 103, PlayInBackground, 1}, {0, 199}, {1, 199, PlayInBackground, 1},
      {0, 103}, {1, 103, PlayInBackground, 1},
  };
  EXPECT_EQ(got, expected);
}

}  // namespace
