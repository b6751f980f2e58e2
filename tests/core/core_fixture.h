// Shared set-up of the core tests: a zeroed world as at program start, and scripted key holds.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/records.h"
#include "core/world.h"
#include "kit.h"
#include "kit_test.h"

// Every record back to its program-start zero, so each test starts like a fresh process.
inline void clear_world() {
  game_state = stage_frame = frame_count = stage_index = 0;
  memset(key_hold, 0, sizeof key_hold);
  memset(pad_hold, 0, sizeof pad_hold);
  memset(&buttons, 0, sizeof buttons);
  memset(sound_requests, 0, sizeof sound_requests);
  memset(sound_handles, 0, sizeof sound_handles);
  field_brightness = 0;
  memset(talk_lines, 0, sizeof talk_lines);
  memset(&frame_pacer, 0, sizeof frame_pacer);
  memset(fonts, 0, sizeof fonts);
  memset(shot_images, 0, sizeof shot_images);
  title_image = cursor_image = end_image = 0;
  memset(&player, 0, sizeof player);
  memset(enemies, 0, sizeof enemies);
  memset(spawn_table, 0, sizeof spawn_table);
  memset(barrages, 0, sizeof barrages);
  memset(&boss_shots, 0, sizeof boss_shots);
  memset(&boss, 0, sizeof boss);
  memset(bullet_glides, 0, sizeof bullet_glides);
  memset(shots, 0, sizeof shots);
  memset(items, 0, sizeof items);
  memset(effects, 0, sizeof effects);
  memset(bursts, 0, sizeof bursts);
  memset(&screen_shake, 0, sizeof screen_shake);
  memset(&bomb, 0, sizeof bomb);
  memset(&stage_board, 0, sizeof stage_board);
  memset(&flash, 0, sizeof flash);
  memset(&stage_music, 0, sizeof stage_music);
  memset(&time_flow, 0, sizeof time_flow);
  memset(lasers, 0, sizeof lasers);
  memset(&talk_scene, 0, sizeof talk_scene);
}

// A key (DirectInput code) held from refresh `from` through refresh `to`, both included.
struct Hold {
  int code;
  int from, to;
};

// The input script of a run: the keys of `holds`, plus the pad bits `pad` on every refresh in
// [pad_from, pad_to]. It also notes game_state at every refresh (as it was before that refresh).
struct Script {
  std::vector<Hold> holds;
  int pad = 0, pad_from = 0, pad_to = -1;
  int close_at = -1;        // the window is closed at this refresh (-1: never)
  std::vector<int> states;  // game_state seen at each refresh, by refresh number

  std::function<void(int, KitInput &)> input() {
    return [this](int refresh, KitInput &in) {
      states.push_back(game_state);
      if (refresh == close_at) kit_test_close_window();
      for (const Hold &h : holds)
        if (refresh >= h.from && refresh <= h.to) in.keys[h.code] = 1;
      if (refresh >= pad_from && refresh <= pad_to) in.pad = pad;
    };
  }
};

// Calls of one op whose numeric arguments start with `prefix`.
inline std::vector<KitCall> calls_with(const std::string &op, const std::vector<double> &prefix) {
  std::vector<KitCall> out;
  for (const KitCall &c : kit_test_calls_named(op)) {
    bool match = c.args.size() >= prefix.size();
    for (size_t i = 0; match && i < prefix.size(); i++) match = c.args[i] == prefix[i];
    if (match) out.push_back(c);
  }
  return out;
}

// A started kit in test mode around each test, with a program-start world and the defaults set.
class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_world();
    KitTestConfig cfg;
    cfg.input = script.input();
    kit_test_begin(cfg);
    ASSERT_EQ(StartUpKit(), 0);
    set_defaults();
  }
  void TearDown() override {
    ShutDownKit();
    kit_test_end();
  }
  Script script;
};
