// The talk scene: its triggers, its file, and the message window over the dimmed field.
#include <cstring>

#include "core/input.h"
#include "core/records.h"
#include "kit.h"
#include "stage/stage.h"

// ---- tables ----

// When each scene opens: by stage, at a stage frame, or some frames after the boss's defeat.
struct TalkTrigger {
  i32 stage;
  i32 stage_frame;         // -1: not by stage frame
  i32 frames_after_defeat;  // -1: not by the boss's defeat
  const char *path;
};
static const TalkTrigger talk_triggers[] = {
    {0, 10, -1, "../dat/csv/line0_0"},
    {0, 2020, -1, "../dat/csv/line0_1"},
    {0, -1, 30, "../dat/csv/line0_2"},
    {1, 10, -1, "../dat/csv/line1_0"},
    {1, 1020, -1, "../dat/csv/line1_1"},
};

const char END_MESSAGE = ',';
const char NEXT_DISPLAY_LINE = 'N';
const char BIG_FONT_IN_FIRST_LINE = 'F';
const char BIG_FONT_IN_LATER_LINES = 'M';
const int DISPLAY_LINE_SIZE = sizeof talk_scene.text1;  // 63 bytes of text and the terminator
const int TALK_LINES_READ = TALK_LINE_COUNT - 1;         // the last entry is kept for the closing zero

const int ENTER_KEY = KeyEnter;
const int TEXT_X = 40, TEXT_Y = 420, SECOND_LINE_Y = 440;
const int TWO_LINE_CURSOR_OFFSET = 20;
const int CURSOR_BLINK_PERIOD = 30, CURSOR_SHOWN_FRAMES = 15;
const int FIELD_DIM_ALPHA = 80;
const int FIELD_LEFT = 32, FIELD_TOP = 16, FIELD_RIGHT = 416, FIELD_BOTTOM = 464;
const int WINDOW_TOP = 410;

// ---- the trigger, once per Play frame ----

void trigger_talk() {
  for (const TalkTrigger &t : talk_triggers) {
    if (t.stage != stage_index) continue;
    const bool due = t.stage_frame >= 0 ? stage_frame == t.stage_frame
                                        : boss.presence == BossDefeated && boss.phase_frames == t.frames_after_defeat;
    if (!due) continue;
    load_talk_lines(t.path);
    game_state = TalkOpen;
    return;
  }
}

// One message a line. At most 49 lines are read, so the closing entry always fits the table.
void load_talk_lines(const char *path) {
  const int file = OpenKitFile(path, 0);
  if (file == 0) {
    PrintScreenConsole("read error\n");
    return;
  }
  int i = 0;
  while (IsKitFileAtEnd(file) == 0 && i < TALK_LINES_READ) {
    ReadKitFileLine(talk_lines[i], TALK_LINE_SIZE, file);
    i += 1;
  }
  talk_lines[i][0] = 0;
  CloseKitFile(file);
}

// ---- one message ----

static bool is_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Splits a line into its two display lines, byte by byte: the control letters act wherever they
// stand, also as the second byte of a double-byte character. A display line keeps at most 63
// bytes; a double-byte character that would not fit whole is left out, with all that follows it
// on that display line, while the letters after it still act.
static void parse_message(const char *line, char big_font_letter) {
  char *dest = talk_scene.text1;
  int pos = 0;
  bool full = false;
  bool next_is_second = false;  // a second byte may fall in the first-byte range, so pairs are tracked
  for (int i = 0; line[i] != 0 && line[i] != END_MESSAGE; i++) {
    const char c = line[i];
    const bool is_lead = !next_is_second && is_lead_byte((unsigned char)c);
    next_is_second = is_lead;
    if (c == big_font_letter) {
      talk_scene.big_font = 1;
    } else if (c == NEXT_DISPLAY_LINE) {
      dest[pos] = 0;
      dest = talk_scene.text2;
      pos = 0;
      full = false;
    } else if (!full) {
      const int room = DISPLAY_LINE_SIZE - 1 - pos;
      const char next = line[i + 1];
      const bool pair_follows = is_lead && next != 0 && next != END_MESSAGE;
      if (room < (pair_follows ? 2 : 1)) {
        full = true;
      } else {
        dest[pos++] = c;
      }
    }
  }
  dest[pos] = 0;
}

// The cursor stands after the last non-empty display line.
static void measure_message(int font) {
  if (talk_scene.text2[0] == 0) {
    talk_scene.width = MeasureTextFormatWithFont(font, "%s", talk_scene.text1);
    talk_scene.cursor_offset = 0;
  } else {
    talk_scene.width = MeasureTextFormatWithFont(font, "%s", talk_scene.text2);
    talk_scene.cursor_offset = TWO_LINE_CURSOR_OFFSET;
  }
}

static bool advance_pressed() { return get_key_hold(ENTER_KEY) == 1 || CheckStatePad(buttons.shot) == 1; }

static void draw_talk_window() {
  SetBlendMode(BlendAlpha, FIELD_DIM_ALPHA);
  DrawRectangle(FIELD_LEFT, FIELD_TOP, FIELD_RIGHT, FIELD_BOTTOM, colours[1], 1);
  DrawRectangle(FIELD_LEFT, WINDOW_TOP, FIELD_RIGHT, FIELD_BOTTOM, colours[0], 1);
  SetBlendMode(BlendNone, 0);
  DrawTextFormatWithFont(TEXT_X, TEXT_Y, colours[0], fonts[talk_scene.big_font], "%s", talk_scene.text1);
  if (talk_scene.text2[0] != 0)
    DrawTextFormatWithFont(TEXT_X, SECOND_LINE_Y, colours[0], fonts[talk_scene.big_font], "%s", talk_scene.text2);
  if (frame_count % CURSOR_BLINK_PERIOD < CURSOR_SHOWN_FRAMES)
    DrawTextFormat(TEXT_X + talk_scene.width + talk_scene.cursor_offset / 2, TEXT_Y + talk_scene.cursor_offset,
                   colours[0], ".");
}

// ---- the scene, once per TalkOpen and Talk pass ----

void run_talk(signed char started) {
  if (started == 0) {
    talk_scene.line = 0;
    talk_scene.big_font = 0;
    talk_scene.text1[0] = 0;
    talk_scene.text2[0] = 0;
    parse_message(talk_lines[0], BIG_FONT_IN_FIRST_LINE);
    game_state = Talk;
    measure_message(fonts[talk_scene.big_font]);
  }

  if (advance_pressed()) {
    talk_scene.text1[0] = 0;
    talk_scene.text2[0] = 0;
    talk_scene.line += 1;
    talk_scene.big_font = 0;
    if (talk_scene.line < TALK_LINE_COUNT && talk_lines[talk_scene.line][0] != 0) {
      parse_message(talk_lines[talk_scene.line], BIG_FONT_IN_LATER_LINES);
      measure_message(fonts[0]);  // later messages are measured in the 12 px font, whatever they are drawn in
    } else {
      memset(talk_lines, 0, sizeof talk_lines);
      game_state = Play;
    }
  }

  draw_talk_window();
}
