// The talk scene: its triggers, reading a talk file, splitting messages, stepping and drawing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/input.h"
#include "core/records.h"
#include "core/world.h"
#include "kit.h"
#include "kit_test.h"
#include "stage/stage.h"
#include "support/zero_world.h"

namespace {

// A talk file of the test's own: CTest runs the cases side by side.
std::string fixture_path() {
  // The test's name is appended so that cases running side by side each write their own file.
  // TearDown removes it.
  return std::string(TEST_BINARY_DIR) + "/talk_test_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

class TalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zero_world();
    KitTestConfig cfg;
    kit_test_begin(cfg);
    ASSERT_EQ(StartUpKit(), 0);
    set_defaults();
    reset_game();
    // Fixed colours let the drawing tests match the colour arguments of draw calls against
    // colours[0] and colours[1].
    colours[0] = MakeColorValue(255, 255, 255);
    colours[1] = MakeColorValue(0, 0, 0);
    game_state = Play;
  }
  void TearDown() override {
    ShutDownKit();
    kit_test_end();
    // The file is removed after the kit's test session ends, once the case has finished with it.
    std::remove(fixture_path().c_str());
  }

  // Writes the lines, each ended by CR LF, and loads them as a scene.
  static void load(const std::vector<std::string> &lines) {
    std::ofstream out(fixture_path(), std::ios::binary);
    // Each line ends with CR LF, the same ending the shipped talk files are checked for at the
    // end.
    for (const std::string &l : lines) out << l << "\r\n";
    out.close();
    load_talk_lines(fixture_path().c_str());
  }

  // One Talk pass with Enter held for `enter_hold` refreshes (0: up).
  static void talk_pass(int enter_hold, signed char started = 1) {
    // A hold count of 1 is a fresh press. Higher counts are a key held down and do not step the
    // scene, as the stepping test shows.
    key_hold[KeyEnter] = enter_hold;
    run_talk(started);
    // Cleared so that the next pass starts with Enter up.
    key_hold[KeyEnter] = 0;
  }

  // Opens the scene and steps to message `index` with fresh presses of Enter.
  static void show(int index) {
    // The opening pass runs with started 0 and Enter up, so it shows message 0. A press here would
    // skip that message instead.
    talk_pass(0, 0);
    for (int i = 0; i < index; i++) talk_pass(1);
  }
};

// ---- splitting a message ----

struct ParseCase {
  const char *name;
  std::string line;
  int index;  // 0: the scene's first message, 1: a later one
  std::string want_text1, want_text2;
  int want_big_font;
};

// 63 bytes is the most a display line keeps.
const std::string A63(63, 'a');
const std::string HIRAGANA_A = "\x82\xA0";  // a double-byte character
const std::string KANJI_A = "\x88\x9F";     // its second byte looks like a first byte
std::string repeat(const std::string &s, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

TEST_F(TalkTest, MessagesSplitAtTheirControlLetters) {
  // Cut cases worked out: "ab" plus 32 pairs would put the 31st pair across byte 63, so only 30
  // pairs (62 bytes) stay. "a" plus 31 pairs ends exactly at byte 63 and is kept whole. After a
  // cut, the rest is skipped for text, but N and M are still obeyed, so "def" and the big font
  // survive.
  const ParseCase cases[] = {
      {"two_lines", "abcNdef,ghi", 0, "abc", "def", 0},
      {"comma_ends_the_message", "abc,Ndef", 0, "abc", "", 0},
      {"F_big_in_the_first_line", "xFyz", 0, "xyz", "", 1},
      {"M_shown_in_the_first_line", "xMyz", 0, "xMyz", "", 0},
      {"M_big_in_a_later_line", "xMyNz", 1, "xy", "z", 1},
      {"F_shown_in_a_later_line", "xFyz", 1, "xFyz", "", 0},
      {"second_byte_N_splits", "\x92N\x82\xA0", 0, "\x92", HIRAGANA_A, 0},
      {"second_byte_M_big_in_a_later_line", "\x94Mx", 1, "\x94x", "", 1},
      {"long_line_cut_at_63", A63 + "bcdef", 0, A63, "", 0},
      {"cut_keeps_reading_letters", A63 + "bcNdeMf", 1, A63, "def", 1},
      {"cut_never_splits_a_pair", "ab" + repeat(HIRAGANA_A, 32) + "Nx", 0, "ab" + repeat(HIRAGANA_A, 30), "x", 0},
      {"pair_that_just_fits", repeat(HIRAGANA_A, 31) + "b", 0, repeat(HIRAGANA_A, 31) + "b", "", 0},
      {"pair_ending_at_the_cut_kept_whole", "a" + repeat(KANJI_A, 31) + "bc", 0, "a" + repeat(KANJI_A, 31), "", 0},
      {"second_line_cut_too", "aN" + A63 + "z", 0, "a", A63, 0},
  };
  for (const ParseCase &c : cases) {
    SCOPED_TRACE(c.name);
    // Filling the scene with 0x55 first makes any text left unterminated by the parser show up as
    // a mismatch.
    memset(&talk_scene, 0x55, sizeof talk_scene);  // stale bytes must not show through
    if (c.index == 0) load({c.line});
    else load({"first", c.line});
    show(c.index);
    EXPECT_EQ(std::string(talk_scene.text1), c.want_text1);
    EXPECT_EQ(std::string(talk_scene.text2), c.want_text2);
    EXPECT_EQ(talk_scene.big_font, c.want_big_font);
  }
}

// ---- measuring and drawing ----

TEST_F(TalkTest, CursorStandsAfterTheLastDisplayLine) {
  load({"abcNdef,", "one line"});
  kit_test_clear_calls();
  frame_count = 1;  // the cursor's visible half
  show(0);
  // The width is that of the last display line, "def", not of the first one.
  const int def_width = MeasureTextFormatWithFont(fonts[0], "%s", "def");
  EXPECT_EQ(talk_scene.width, def_width);
  EXPECT_EQ(talk_scene.cursor_offset, 20);
  auto cursor = kit_test_calls_named("DrawTextFormat");
  ASSERT_EQ(cursor.size(), 1u);
  // 50 is the 40 px text left edge plus the 10 px indent of a second display line. 440 is 420 plus
  // the 20 px cursor_offset.
  EXPECT_EQ(cursor[0].args[0], 50 + def_width);
  EXPECT_EQ(cursor[0].args[1], 440);
  EXPECT_EQ(cursor[0].text, ".");
  auto text = kit_test_calls_named("DrawTextFormatWithFont");
  ASSERT_EQ(text.size(), 2u);
  // The arguments are x, y, colour and font of the first display line.
  EXPECT_EQ(text[0].args, (std::vector<double>{40, 420, double(colours[0]), double(fonts[0])}));
  EXPECT_EQ(text[0].text, "abc");
  EXPECT_EQ(text[1].args[1], 440);
  EXPECT_EQ(text[1].text, "def");

  kit_test_clear_calls();
  frame_count = 15;  // the hidden half: no cursor
  talk_pass(1);
  // The next message is "one line", with no second display line, so the cursor offset falls back
  // to 0.
  EXPECT_EQ(talk_scene.cursor_offset, 0);
  EXPECT_TRUE(kit_test_calls_named("DrawTextFormat").empty());
  EXPECT_EQ(kit_test_calls_named("DrawTextFormatWithFont").size(), 1u);
}

TEST_F(TalkTest, BigMessagesAreMeasuredByTheirOwnFontOnlyWhenFirst) {
  // F marks a message big only when it is the scene's first, and M only in a later message.
  load({"Fbig", "Mbig"});
  show(0);
  EXPECT_EQ(talk_scene.width, MeasureTextFormatWithFont(fonts[1], "%s", "big"));
  talk_pass(1);
  EXPECT_EQ(talk_scene.big_font, 1);
  EXPECT_EQ(talk_scene.width, MeasureTextFormatWithFont(fonts[0], "%s", "big"));  // inside the 20 px text
  EXPECT_LT(talk_scene.width, MeasureTextFormatWithFont(fonts[1], "%s", "big"));
}

TEST_F(TalkTest, WindowDimsTheFieldAndRestoresTheBlend) {
  load({"x"});
  kit_test_clear_calls();
  show(0);
  std::vector<std::string> ops;
  for (const KitCall &c : kit_test_calls())
    if (c.op == "SetBlendMode" || c.op == "DrawRectangle") ops.push_back(c.op);
  // The blend is set before both rectangles and reset after them, so the text drawn next is not
  // blended.
  EXPECT_EQ(ops, (std::vector<std::string>{"SetBlendMode", "DrawRectangle", "DrawRectangle", "SetBlendMode"}));
  auto blends = kit_test_calls_named("SetBlendMode");
  EXPECT_EQ(blends[0].args, (std::vector<double>{BlendAlpha, 80}));
  EXPECT_EQ(blends[1].args, (std::vector<double>{BlendNone, 0}));
  auto boxes = kit_test_calls_named("DrawRectangle");
  // The dimmed field spans 32,16 to 416,464. The text box above starts at y 410, just over the
  // first text line at 420.
  EXPECT_EQ(boxes[0].args, (std::vector<double>{32, 16, 416, 464, double(colours[1]), 1}));
  EXPECT_EQ(boxes[1].args, (std::vector<double>{32, 410, 416, 464, double(colours[0]), 1}));
}

// ---- stepping through a scene ----

TEST_F(TalkTest, EachFreshPressShowsTheNextMessageAndTheLastEndsTheScene) {
  load({"one", "two", "three"});
  game_state = TalkOpen;
  talk_pass(0, 0);
  EXPECT_EQ(game_state, Talk);
  EXPECT_STREQ(talk_scene.text1, "one");

  // Enter held on: no repeat.
  for (int hold = 2; hold <= 40; hold++) talk_pass(hold);
  EXPECT_STREQ(talk_scene.text1, "one");

  talk_pass(1);
  EXPECT_STREQ(talk_scene.text1, "two");
  pad_hold[buttons.shot] = 1;  // the shot button's fresh press advances too
  // A pad hold of 1 steps to "three". The next pass, at hold 2, must not step again.
  talk_pass(0);
  pad_hold[buttons.shot] = 2;
  talk_pass(0);
  EXPECT_STREQ(talk_scene.text1, "three");
  EXPECT_EQ(game_state, Talk);

  pad_hold[buttons.shot] = 0;
  kit_test_clear_calls();
  talk_pass(1);
  EXPECT_EQ(game_state, Play);
  // After the scene ends, line stands one past the last message.
  EXPECT_EQ(talk_scene.line, 3);
  // Ending the scene clears every entry of talk_lines.
  for (const auto &line : talk_lines) EXPECT_EQ(std::string(line, TALK_LINE_SIZE), std::string(TALK_LINE_SIZE, 0));
  // The closing pass still draws the window, without text.
  EXPECT_EQ(kit_test_calls_named("DrawRectangle").size(), 2u);
  auto text = kit_test_calls_named("DrawTextFormatWithFont");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].text, "");
}

TEST_F(TalkTest, APressInTheOpeningPassSkipsTheFirstMessage) {
  load({"one", "two"});
  // A fresh press during the opening pass steps straight on to message 1.
  talk_pass(1, 0);
  EXPECT_STREQ(talk_scene.text1, "two");
  EXPECT_EQ(talk_scene.line, 1);
}

TEST_F(TalkTest, AnEmptyLineEndsTheSceneThere) {
  load({"one", "", "never shown"});
  show(0);
  talk_pass(1);
  EXPECT_EQ(game_state, Play);
  // The empty line ended the scene and the table was cleared, so the third line is gone too.
  EXPECT_EQ(talk_lines[2][0], 0);
}

TEST_F(TalkTest, AnEmptyFirstLineShowsAnEmptyWindow) {
  load({"", "two"});
  show(0);
  // An empty first message still opens the window. Only an empty later line ends the scene.
  EXPECT_EQ(game_state, Talk);
  EXPECT_STREQ(talk_scene.text1, "");
  talk_pass(1);
  EXPECT_STREQ(talk_scene.text1, "two");
}

// ---- reading the file ----

TEST_F(TalkTest, AMissingFileOpensAnEmptySceneThatOnePressEnds) {
  load_talk_lines("../dat/csv/no_such_talk");
  EXPECT_EQ(kit_test_console(), (std::vector<std::string>{"read error"}));
  frame_count = 0;
  kit_test_clear_calls();
  show(0);
  EXPECT_EQ(game_state, Talk);
  auto cursor = kit_test_calls_named("DrawTextFormat");
  ASSERT_EQ(cursor.size(), 1u);
  // With no text the width is 0, so the cursor stands at the left edge, 40, on the first line's
  // height, 420.
  EXPECT_EQ(cursor[0].args[0], 40);
  EXPECT_EQ(cursor[0].args[1], 420);
  talk_pass(1);
  EXPECT_EQ(game_state, Play);
}

TEST_F(TalkTest, ALongFileKeepsFortyNineLinesAndTheClosingEntry) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 60; i++) lines.push_back("line " + std::to_string(i));
  load(lines);
  EXPECT_STREQ(talk_lines[0], "line 1");
  EXPECT_STREQ(talk_lines[48], "line 49");
  EXPECT_EQ(talk_lines[49][0], 0);
  show(48);
  EXPECT_STREQ(talk_scene.text1, "line 49");
  talk_pass(1);
  EXPECT_EQ(game_state, Play);
}

TEST_F(TalkTest, ALineOverAnEntryGoesOnAsTheNextMessage) {
  // 131 bytes: an entry keeps 127 of them, and the last four go on as the next entry.
  const std::string long_line = std::string(127, 'x') + "tail";
  load({long_line, "next"});
  EXPECT_EQ(std::string(talk_lines[0]), std::string(127, 'x'));
  EXPECT_STREQ(talk_lines[1], "tail");
  EXPECT_STREQ(talk_lines[2], "next");
}

TEST_F(TalkTest, FiveMessagesShowInOrderWhateverTheirLineEnds) {
  // "twoNsecond" splits into two display lines. "four" is followed by a lone lead byte right at
  // its line end, and "five" must still come out as its own message.
  const std::vector<std::string> messages = {"one", "twoNsecond", "\x82\xA0three", "four\x82", "five"};
  const struct {
    const char *name;
    std::vector<std::string> ends;  // after each message in turn
  } cases[] = {
      {"CR LF", {"\r\n", "\r\n", "\r\n", "\r\n", "\r\n"}},
      {"LF", {"\n", "\n", "\n", "\n", "\n"}},
      {"mixed, the last line without an end", {"\n", "\r\n", "\n", "\r\n", ""}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // This loop calls load_talk_lines directly, so it clears the table itself.
    memset(talk_lines, 0, sizeof talk_lines);
    {
      std::ofstream out(fixture_path(), std::ios::binary);
      for (size_t i = 0; i < messages.size(); i++) out << messages[i] << c.ends[i];
    }
    load_talk_lines(fixture_path().c_str());
    game_state = TalkOpen;
    std::vector<std::string> shown;
    talk_pass(0, 0);
    // Capped at 10 messages, so a scene that never ends fails the comparison instead of looping
    // forever.
    while (game_state == Talk && shown.size() < 10) {
      shown.push_back(std::string(talk_scene.text1) + "|" + talk_scene.text2);
      talk_pass(1);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"one|", "two|second", "\x82\xA0three|", "four\x82|", "five|"}));
    EXPECT_EQ(game_state, Play);
  }
}

// ---- the triggers ----

TEST_F(TalkTest, ScenesOpenAtTheirStageFramesAndAfterTheStageZeroDefeat) {
  struct Case {
    int stage, frame, presence, phase_frames;
    const char *want_file;  // nullptr: no scene
  } cases[] = {
      {0, 10, BossAbsent, 0, "line0_0"},
      {0, 9, BossAbsent, 0, nullptr},
      {0, 11, BossAbsent, 0, nullptr},
      {0, 2020, BossPresent, 20, "line0_1"},
      {0, 2200, BossDefeated, 30, "line0_2"},
      {0, 2200, BossDefeated, 29, nullptr},
      {0, 2200, BossPresent, 30, nullptr},
      {1, 10, BossAbsent, 0, "line1_0"},
      {1, 1020, BossPresent, 20, "line1_1"},
      {1, 2020, BossPresent, 20, nullptr},
      {1, 1200, BossDefeated, 30, nullptr},
      {2, 10, BossAbsent, 0, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "stage " << c.stage << " frame " << c.frame << " phase " << c.phase_frames);
    memset(talk_lines, 0, sizeof talk_lines);
    game_state = Play;
    stage_index = c.stage;
    stage_frame = c.frame;
    boss.presence = c.presence;
    boss.phase_frames = c.phase_frames;
    // Worked from the cases: a scene opens only at exactly frame 10, at boss phase frame 20 on
    // stage 0's frame 2020 or stage 1's frame 1020, and after a defeat only on stage 0 at phase
    // 30. Phase 29, a present boss at phase 30, and stage 2 open nothing.
    trigger_talk();
    if (!c.want_file) {
      EXPECT_EQ(game_state, Play);
      EXPECT_EQ(talk_lines[0][0], 0);
      continue;
    }
    EXPECT_EQ(game_state, TalkOpen);
    std::ifstream in(std::string("../dat/csv/") + c.want_file, std::ios::binary);
    std::string first;
    std::getline(in, first);
    ASSERT_FALSE(first.empty());
    // The shipped lines end with CR LF, and getline stops at the LF, leaving the CR behind.
    first.pop_back();  // the CR
    EXPECT_EQ(std::string(talk_lines[0]), first);
  }
}

// ---- our talk files ----

bool is_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
// A trail byte may fall in the ASCII letter range, which is how an N, F or M byte can sit inside a
// double-byte character.
bool is_trail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Every talk file shows what its writer meant: Shift-JIS lines ended by CR LF, no control letter
// hidden in a double-byte character, no comma, and each display line fits the text window.
TEST_F(TalkTest, OurTalkFilesKeepToTheFormatAndFitTheWindow) {
  const int window_right = 416;
  // The cursor dot is drawn after the last display line, so its width counts toward the fit.
  const int dot_width = MeasureTextFormatWithFont(fonts[0], "%s", ".");
  for (const char *name : {"line0_0", "line0_1", "line0_2", "line1_0", "line1_1"}) {
    std::ifstream in(std::string(TEST_SOURCE_DIR) + "/../data/csv/" + name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 2u) << name;
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << name;

    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(bytes.substr(start, end - start));
    // Fewer lines than TALK_LINE_COUNT keeps the file from running past the table.
    EXPECT_LT(lines.size(), size_t(TALK_LINE_COUNT)) << name;

    for (size_t n = 0; n < lines.size(); n++) {
      SCOPED_TRACE(testing::Message() << name << " line " << n + 1);
      const std::string &line = lines[n];
      ASSERT_FALSE(line.empty());  // an empty line would end the scene early
      // Shorter than TALK_LINE_SIZE, so the reader never splits the line into a second entry.
      ASSERT_LT(line.size(), size_t(TALK_LINE_SIZE));
      // As in the parser, F marks the first message big and M marks later ones.
      const char big_letter = n == 0 ? 'F' : 'M';
      std::string shown[2];
      int display = 0, big = 0;
      for (size_t i = 0; i < line.size(); i++) {
        const unsigned char c = line[i];
        EXPECT_NE(c, '\r');
        EXPECT_NE(c, '\n');
        EXPECT_NE(c, ',');
        if (is_lead(c)) {
          ASSERT_LT(i + 1, line.size());
          const unsigned char t = line[i + 1];
          EXPECT_TRUE(is_trail(t)) << "byte " << i;
          // The parser obeys a control letter even right after a lead byte, as the
          // second_byte_N_splits case shows, so such a character would be broken apart.
          EXPECT_TRUE(t != 'N' && t != big_letter) << "a control letter inside a character at byte " << i;
          shown[display] += line.substr(i, 2);
          i++;
        } else if (c == 'N') {
          EXPECT_EQ(display, 0) << "one N at most";
          display = 1;
        } else if (c == big_letter) {
          big = 1;
        } else {
          shown[display] += char(c);
        }
      }
      for (int d = 0; d < 2; d++) {
        // 63 bytes is where the parser cuts a display line.
        EXPECT_LE(shown[d].size(), 63u);
        const int width = MeasureTextFormatWithFont(fonts[big], "%s", shown[d].c_str());
        // The cursor's right edge is the 40 px left edge, plus the 10 px indent of a second
        // display line, plus the text width and the dot width. It must stay within 416, the text
        // box's right side.
        EXPECT_LE(40 + width + (d == 1 ? 10 : 0) + dot_width, window_right) << "display line " << d + 1;
      }
    }
  }
}

}  // namespace
