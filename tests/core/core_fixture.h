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
#include "support/zero_world.h"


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
    zero_world();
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
