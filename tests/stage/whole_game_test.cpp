// A whole game in test mode: the title, stage 0 with its three talk scenes, waves and boss, stage 1
// with its two scenes, waves and the six spells of its boss, the end screen and back to the title.
// The ship weaves with its shot held and is kept from harm; each spell is ended by lowering the
// boss's HP once it has shown its pattern. Only the pictured frames are drawn; with
// SAVE_FRAMES=<dir> set they are written there as PNG to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "core/records.h"
#include "kit.h"
#include "kit_test.h"
#include "support/shift_jis.h"
#include "support/zero_world.h"

namespace {

enum { KeyEnter = 28, KeyZ = 44, KeyLeft = 203, KeyRight = 205, KeyUp = 200, KeyDown = 208 };

const int CLOSE_AFTER_REFRESHES = 30000;  // far beyond a game's length: a stuck run ends and fails
const double SHIP_ROW = 400, STEER_DEADBAND = 6, WEAVE_WIDTH = 140;
const int WEAVE_PERIOD = 420;

// The spell counter at which each spell is ended (and pictured, on stage 1).
const int SPELL_END_AT[2][6] = {{120, 120, 120, 120, 120}, {150, 150, 150, 160, 200, 360}};
const char *const STAGE1_SPELLS[6] = {"spread_contract", "slash_rain_1", "slash_rain_2",
                                      "slash_rain_3", "shooting_star_slash", "storm_raining"};
const char *const TALK_FILES[5] = {"line0_0", "line0_1", "line0_2", "line1_0", "line1_1"};

std::vector<std::string> file_lines(const std::string &name) {
  std::ifstream in("../dat/csv/" + name, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.size() - 1));  // less the CR
  return lines;
}

struct SceneSeen {
  int stage, opened_at_frame;
  std::string first_line;  // talk_lines[0] as loaded
  int messages = 0;        // messages shown, the first included
  bool boss_present;
};

struct TitleSeen {
  int stage, frame;  // first stage frame at which the panel's title was seen
  std::string title;
  bool playing;
};

struct GameSeen {
  std::vector<SceneSeen> scenes;
  std::vector<TitleSeen> titles;
  std::vector<std::string> spell_names;  // "stage.spell line1 / line2" as each spell began
  std::vector<std::string> pictures;
  std::vector<int> states;  // every distinct game_state in order of change
  int boss_entry[2] = {-1, -1};
  int stage1_first_frame_power = -1;
  int score_at_boss0 = -1;  // what the shots earned on stage 0's waves
  bool music_stopped_at_end = false;
  bool fresh_title = false;
};

class WholeGame {
 public:
  GameSeen seen;

  void input(int refresh, KitInput &in) {
    save_pending_picture();
    if (seen.states.empty() || seen.states.back() != game_state) seen.states.push_back(game_state);
    note_music();
    switch (game_state) {
      case Title: on_title(in); break;
      case TalkOpen:
      case Talk: on_talk(refresh, in); break;
      case Play: on_play(in); break;
      case EndScreen: on_end_screen(in); break;
      default: break;
    }
  }

 private:
  std::string pending_picture;
  int last_spell_seen[2] = {-1, -1};
  int talk_refresh = 0, last_talk_line = -1;
  int end_handle = 0;
  bool been_to_end = false, title_again_requested = false;

  // The next pass is drawn and shown; the callback after it keeps the picture.
  void picture(const std::string &name) {
    kit_test_set_drawing(true);
    pending_picture = name;
  }
  void save_pending_picture() {
    if (pending_picture.empty()) return;
    if (const char *dir = std::getenv("SAVE_FRAMES"))
      kit_test_save_png(kit_test_last_frame(), 640, 480, std::string(dir) + "/game_" + pending_picture + ".png");
    seen.pictures.push_back(pending_picture);
    pending_picture.clear();
    kit_test_set_drawing(false);
  }

  void note_music() {
    if (game_state != Play) return;
    const std::string title = utf8_from_sjis(stage_music.title);
    if (seen.titles.empty() || seen.titles.back().title != title)
      seen.titles.push_back({stage_index, stage_frame, title, kit_test_sound_playing(stage_music.handle)});
  }

  void on_title(KitInput &in) {
    if (been_to_end) {  // back from the end screen: a fresh world; once pictured, the window closes
      if (!title_again_requested) {
        title_again_requested = true;
        picture("title_again");
        return;
      }
      seen.fresh_title = stage_index == 0 && player.lives == 5 && player.score == 0 && boss.presence == BossAbsent;
      kit_test_close_window();
      return;
    }
    if (seen.pictures.empty() && pending_picture.empty()) picture("title");
    in.keys[KeyZ] = 1;
  }

  // Enter on every other refresh, never in the opening pass; the shot stays held throughout.
  void on_talk(int, KitInput &in) {
    in.keys[KeyZ] = 1;
    if (game_state == TalkOpen) {
      talk_refresh = 0;
      last_talk_line = -1;
      seen.scenes.push_back({stage_index, stage_frame, talk_lines[0], 0, boss.presence != BossAbsent});
      picture("talk_" + std::string(TALK_FILES[seen.scenes.size() - 1]));
      return;
    }
    if (talk_scene.line != last_talk_line) {
      seen.scenes.back().messages += 1;
      last_talk_line = talk_scene.line;
    }
    in.keys[KeyEnter] = ++talk_refresh % 2 == 0;
  }

  void on_play(KitInput &in) {
    player.invulnerable = 1;  // kept from harm between frames
    const int stage = stage_index;
    if (stage == 1 && seen.stage1_first_frame_power < 0) seen.stage1_first_frame_power = player.power;
    if (boss.presence != BossAbsent && seen.boss_entry[stage] < 0) {
      seen.boss_entry[stage] = stage_frame - 1;
      if (stage == 0) seen.score_at_boss0 = player.score;
    }
    const int wave_picture_frame = stage == 0 ? 600 : 500;
    if (stage_frame == wave_picture_frame) picture("waves_stage" + std::to_string(stage));
    steer(in);
    if (boss.spell_state != SpellRunning || boss.spell < 0) return;

    if (boss.spell != last_spell_seen[stage]) {
      last_spell_seen[stage] = boss.spell;
      seen.spell_names.push_back(std::to_string(stage) + "." + std::to_string(boss.spell) + " " +
                                 utf8_from_sjis(boss.name_line1) + " / " + utf8_from_sjis(boss.name_line2));
    }
    const int end_at = SPELL_END_AT[stage][boss.spell];
    if (stage == 1 && boss_shots.counter == end_at - 1) picture(std::string("boss1_") + STAGE1_SPELLS[boss.spell]);
    if (stage == 0 && boss.spell == 4 && boss_shots.counter == end_at - 1) picture("boss0_flame_ice_fusion");
    if (boss_shots.counter == end_at) boss.hp = 0;  // ended at this pass's boss update
  }

  // Weaving across the field below the waves; under the boss once it is there.
  void steer(KitInput &in) {
    in.keys[KeyZ] = 1;
    const double target = boss.presence != BossAbsent
                              ? boss.x
                              : 192 + WEAVE_WIDTH * sin(2 * GAME_PI * stage_frame / WEAVE_PERIOD);
    if (player.x < target - STEER_DEADBAND) in.keys[KeyRight] = 1;
    if (player.x > target + STEER_DEADBAND) in.keys[KeyLeft] = 1;
    if (player.y < SHIP_ROW) in.keys[KeyDown] = 1;
    if (player.y > SHIP_ROW + STEER_DEADBAND) in.keys[KeyUp] = 1;
  }

  void on_end_screen(KitInput &in) {
    if (!been_to_end) {
      been_to_end = true;
      end_handle = stage_music.handle;
      picture("end_screen");
      return;
    }
    seen.music_stopped_at_end = stage_music.handle == 0 && !kit_test_sound_playing(end_handle);
    in.keys[KeyZ] = 1;
  }
};

TEST(WholeGame, TitleThroughBothStagesTalksAndBossesToTheEndScreenAndBack) {
  zero_world();
  WholeGame game;
  KitTestConfig cfg;
  cfg.seed = 5;
  cfg.close_after_flips = 0;
  cfg.close_after_refreshes = CLOSE_AFTER_REFRESHES;
  cfg.draw = false;
  cfg.record_calls = false;
  cfg.input = [&](int refresh, KitInput &in) { game.input(refresh, in); };
  kit_test_begin(cfg);
  EXPECT_EQ(run_game(), 0);
  const int refreshes = kit_test_refresh_count();
  kit_test_end();
  const GameSeen &seen = game.seen;
  ASSERT_LT(refreshes, CLOSE_AFTER_REFRESHES) << "the game got stuck";

  EXPECT_EQ(seen.states, (std::vector<int>{Title, LoadStage, Play, TalkOpen, Talk, Play, TalkOpen, Talk, Play,
                                           TalkOpen, Talk, Play, NextStage, Play, TalkOpen, Talk, Play, TalkOpen,
                                           Talk, Play, EndScreen, Title}));

  // Five scenes, each opening in the pass after its trigger and showing every line of its file.
  ASSERT_EQ(seen.scenes.size(), 5u);
  const int opened_at[5] = {11, 2021, -1, 11, 1021};
  for (int i = 0; i < 5; i++) {
    SCOPED_TRACE(TALK_FILES[i]);
    const std::vector<std::string> lines = file_lines(TALK_FILES[i]);
    EXPECT_EQ(seen.scenes[i].stage, i < 3 ? 0 : 1);
    if (opened_at[i] > 0) EXPECT_EQ(seen.scenes[i].opened_at_frame, opened_at[i]);
    EXPECT_EQ(seen.scenes[i].first_line, lines[0]);
    EXPECT_EQ(seen.scenes[i].messages, (int)lines.size());
    EXPECT_EQ(seen.scenes[i].boss_present, i == 1 || i == 2 || i == 4);
  }
  EXPECT_EQ(seen.boss_entry[0], 2000);
  EXPECT_EQ(seen.boss_entry[1], 1000);

  // The panel's music titles: each new one is first seen in the frame after its track started.
  ASSERT_EQ(seen.titles.size(), 5u);
  const TitleSeen want_titles[5] = {{0, 1, "", false},
                                    {0, 2, "＃水の國は未だ見ず", true},
                                    {0, 2001, "＃形失せし水の國", true},
                                    {1, 2, "＃外港区―ポートフォーレン", true},
                                    {1, 1001, "＃剣撃昇華～Sword_Sworn", true}};
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(seen.titles[i].stage, want_titles[i].stage) << i;
    EXPECT_EQ(seen.titles[i].frame, want_titles[i].frame) << i;
    EXPECT_EQ(seen.titles[i].title, want_titles[i].title) << i;
    EXPECT_EQ(seen.titles[i].playing, want_titles[i].playing) << i;
  }
  EXPECT_TRUE(seen.music_stopped_at_end);

  // Every spell of both bosses ran, with its name lines.
  ASSERT_EQ(seen.spell_names.size(), 11u);
  const char *const stage1_names[6] = {"拡散収縮 / ", "キリ-サメ / 斬雨　壱", "キリ-サメ / 斬雨　弐",
                                       "キリ-サメ / 斬雨　参", "シューティングスター / 　　・スラッシュ",
                                       "ストーム・レイニング / "};
  for (int i = 0; i < 6; i++)
    EXPECT_EQ(seen.spell_names[5 + i], "1." + std::to_string(i) + " " + stage1_names[i]);

  EXPECT_EQ(seen.stage1_first_frame_power, 0);  // the power starts over in the new stage
  EXPECT_GT(seen.score_at_boss0, 0);
  EXPECT_TRUE(seen.fresh_title);
  EXPECT_EQ(seen.pictures,
            (std::vector<std::string>{"title", "talk_line0_0", "waves_stage0", "talk_line0_1",
                                      "boss0_flame_ice_fusion", "talk_line0_2", "talk_line1_0", "waves_stage1",
                                      "talk_line1_1", "boss1_spread_contract", "boss1_slash_rain_1",
                                      "boss1_slash_rain_2", "boss1_slash_rain_3", "boss1_shooting_star_slash",
                                      "boss1_storm_raining", "end_screen", "title_again"}));
}

// A game lost in the very pass whose stage frame opens a talk: the talk, set later in the pass,
// wins; in the talk's own passes the lost game sets the title again before the scene runs, and
// from its first pass without a press of its own the title stays.
TEST(WholeGame, ATalkDueInTheGameOverPassOpensAndTheTitleFollows) {
  zero_world();
  std::vector<int> states;
  KitTestConfig cfg;
  cfg.close_after_flips = 4;  // three passes, then one turn of the title menu
  cfg.input = [&](int, KitInput &) { states.push_back(game_state); };
  kit_test_begin(cfg);
  game_state = Play;
  stage_frame = 10;
  player.lives = -1;
  player.invulnerable = 20;  // the game is over once it passes 20, in this pass's player update
  EXPECT_EQ(run_game(), 0);
  kit_test_end();
  ASSERT_GE(states.size(), 4u);
  EXPECT_EQ(std::vector<int>(states.begin(), states.begin() + 4), (std::vector<int>{Play, TalkOpen, Talk, Title}));
}

}  // namespace
