// Text: Shift-JIS drawn and measured, printf formats, the font limit and the screen console.
#include "kit_fixture.h"

namespace {

// "テスト" and "あ", "い" as Shift-JIS bytes.
const char kTestSjis[] = "\x83\x65\x83\x58\x83\x67";
const char kA[] = "\x82\xA0";
const char kI[] = "\x82\xA2";

class KitText : public KitTest {};

// The right-most and bottom-most lit pixel of the back buffer, or -1.
struct Extent {
  // A value of -1 in either field means that no pixel of the 640 x 480 buffer had any colour bits
  // set.
  int right = -1, bottom = -1;
};
// Scans the whole back buffer row by row. The mask drops the top byte, so opaque black
// (0xFF000000) counts as unlit and only colour counts as ink.
Extent lit_extent() {
  std::vector<uint32_t> frame = kit_test_back_buffer();
  Extent e;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (frame[size_t(y) * 640 + x] & 0xFFFFFF) {
        e.right = std::max(e.right, x);
        e.bottom = std::max(e.bottom, y);
      }
  return e;
}

struct ConvertCase {
  const char *name;
  const char *sjis;
  const char *utf8;
};

// Each case pairs Shift-JIS input with the UTF-8 text that the recorded draw call must carry. The
// last case ends on a lead byte with no trail byte, and that byte must come out as '?' rather than
// be dropped.
const ConvertCase kConvertCases[] = {
    {"katakana", kTestSjis, "テスト"},
    {"backslash stays a backslash", "a\\b", "a\\b"},
    {"half-width katakana", "\xB1\xB2", "ｱｲ"},
    {"error text", "effect\x90\xDD\x92\xE8\x83\x47\x83\x89\x81\x5B", "effect設定エラー"},
    {"cut-off double-byte character", "ab\x82", "ab?"},
};

TEST_F(KitText, ShiftJisArrivesAsUtf8InDrawnText) {
  for (const ConvertCase &c : kConvertCases) {
    SCOPED_TRACE(c.name);
    // Clearing the record first makes the two draws below entries 0 and 1, so the plain path and
    // the printf path are each checked on the same input.
    kit_test_clear_calls();
    DrawTextString(0, 0, c.sjis, MakeColorValue(255, 255, 255), 0);
    // The Shift-JIS arrives here as a %s argument, not as the format string, so the conversion has
    // to act on the formatted text.
    DrawTextFormat(0, 0, MakeColorValue(255, 255, 255), "%s", c.sjis);
    ASSERT_EQ(kit_test_calls().size(), 2u);
    EXPECT_EQ(kit_test_calls()[0].text, c.utf8);
    EXPECT_EQ(kit_test_calls()[1].text, c.utf8);
  }
}

TEST_F(KitText, FormatVariantsFollowPrintf) {
  int font = CreateFontToHandle(nullptr, 12, -1, -1, -1, -1, 0, -1, -1);
  DrawTextFormat(0, 0, 0, "[%.1f]", 59.96);
  DrawTextFormatWithFont(0, 0, 0, font, "%08d|%-3s|%x", 1234, "a", 255);
  MeasureTextFormatWithFont(font, "%s%c", "x", 'y');
  // The text checks start at index 1, so one recorded call is expected ahead of the first draw.
  // The measure is recorded like a draw.
  auto calls = kit_test_calls();
  ASSERT_GE(calls.size(), 4u);
  // Under printf rounding, 59.96 rounded to one decimal gives 60.0.
  EXPECT_EQ(calls[1].text, "[60.0]");
  // %08d pads 1234 to 00001234, %-3s left-justifies a in three columns, and %x writes 255 as ff.
  EXPECT_EQ(calls[2].text, "00001234|a  |ff");
  EXPECT_EQ(calls[3].text, "xy");
}

TEST_F(KitText, MeasuredWidthIsTheDrawnWidth) {
  int font20 = CreateFontToHandle(nullptr, 20, -1, -1, -1, -1, 0, -1, -1);
  ASSERT_GT(font20, 0);
  // A Shift-JIS string, a run of digits, and the widest and narrowest Latin letters test the
  // measure at both ends of glyph width.
  for (const char *text : {kTestSjis, "Score 0123456789", "W", "i"}) {
    SCOPED_TRACE(text);
    // Each text is drawn on a cleared buffer so that lit_extent sees only its ink.
    ClearDrawTarget();
    int width = MeasureTextFormatWithFont(font20, "%s", text);
    DrawTextFormatWithFont(0, 0, MakeColorValue(255, 255, 255), font20, "%s", text);
    Extent e = lit_extent();
    EXPECT_GT(width, 0);
    // Together with the next check, this pins the rightmost lit column to width - 4 up to width -
    // 1. For example, a width of 12 allows ink that ends at columns 8 to 11.
    EXPECT_LT(e.right, width) << "nothing drawn beyond the measure";
    EXPECT_GE(e.right, width - 4) << "the measure is no wider than the ink";
  }
  // An empty string measures 0, not -1, so 0 is a real width here and not an error value.
  EXPECT_EQ(MeasureTextFormatWithFont(font20, "%s", ""), 0);
}

TEST_F(KitText, DefaultFaceDrawsJapaneseAtTheAskedSize) {
  int font = CreateFontToHandle(nullptr, 20, -1, -1, -1, -1, 0, -1, -1);
  int width = MeasureTextFormatWithFont(font, "%s", kA);
  // A full-width kana at size 20 should be about 20 px across; the range 17 to 23 leaves room for
  // side bearings.
  EXPECT_GE(width, 17);
  EXPECT_LE(width, 23);
  // Two different kana give two different pictures (a missing glyph would draw the same box).
  DrawTextStringWithFont(0, 0, kA, MakeColorValue(255, 255, 255), font, 0, 0);
  std::vector<uint32_t> a = kit_test_back_buffer();
  ClearDrawTarget();
  DrawTextStringWithFont(0, 0, kI, MakeColorValue(255, 255, 255), font, 0, 0);
  EXPECT_NE(a, kit_test_back_buffer());
  // The default 16 px font of the plain variants is smaller than the 20 px one.
  ClearDrawTarget();
  // The plain variant takes no font handle, and its kana drawn at x 0 must end between columns 12
  // and 17.
  DrawTextString(0, 0, kA, MakeColorValue(255, 255, 255), 0);
  Extent e = lit_extent();
  EXPECT_GE(e.right, 12);
  EXPECT_LE(e.right, 17);
}

TEST_F(KitText, TextTakesItsColourAndPosition) {
  DrawTextFormat(100, 200, MakeColorValue(255, 0, 0), "%s", "MMMM");
  std::vector<uint32_t> frame = kit_test_back_buffer();
  // Counts every pixel with any colour. Red text must leave green and blue at zero, and more than
  // 40 lit pixels make sure something was really drawn.
  int lit = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      Rgb p = rgb_of(frame[size_t(y) * 640 + x]);
      if (p.r || p.g || p.b) {
        ++lit;
        // Four M glyphs drawn at (100, 200) must stay inside a 100 x 30 box from that origin.
        EXPECT_TRUE(x >= 100 && y >= 200 && x < 200 && y < 230) << x << "," << y;
        EXPECT_EQ(p.g, 0);
        EXPECT_EQ(p.b, 0);
      }
    }
  EXPECT_GT(lit, 40);
}

TEST_F(KitText, FortyFontsThenNone) {
  // Each of the 40 creations must give a positive handle; the 41st returns -1.
  for (int i = 0; i < 40; ++i) ASSERT_GT(CreateFontToHandle(nullptr, 12, -1, -1, -1, -1, 0, -1, -1), 0) << i;
  EXPECT_EQ(CreateFontToHandle(nullptr, 12, -1, -1, -1, -1, 0, -1, -1), -1);
  // DrawTextString uses the default font, which is not one of the 40 handles, so it still returns
  // 0 when the table is full.
  EXPECT_EQ(DrawTextString(0, 0, "still drawn", MakeColorValue(255, 255, 255), 0), 0) << "the default font is apart";
}

TEST_F(KitText, InvalidFontDrawsAndMeasuresNothing) {
  // Zero, a negative number and a handle never given out are each refused with -1, by drawing and
  // by measuring alike.
  for (int bad : {0, -1, 999999}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(DrawTextFormatWithFont(0, 0, MakeColorValue(255, 255, 255), bad, "%s", "x"), -1);
    EXPECT_EQ(DrawTextStringWithFont(0, 0, "x", MakeColorValue(255, 255, 255), bad, 0, 0), -1);
    EXPECT_EQ(MeasureTextFormatWithFont(bad, "%s", "x"), -1);
  }
  // None of the refused calls may have put ink on the buffer.
  EXPECT_EQ(lit_extent().right, -1);
}

TEST_F(KitText, ConsoleKeepsItsLinesAndShowsThemOnEveryLaterFrame) {
  // Lines are cut at newlines. The second call has no newline, so its text joins the third call's
  // text, and the final 7 with no newline still becomes a line of its own.
  PrintScreenConsole("read error\n");
  PrintScreenConsole("%s", "effect");
  PrintScreenConsole("\x90\xDD\x92\xE8\x83\x47\x83\x89\x81\x5B\n");
  PrintScreenConsole("%d", 7);
  // The Shift-JIS of the third call is stored as UTF-8, as it is in drawn text.
  EXPECT_EQ(kit_test_console(), (std::vector<std::string>{"read error", "effect設定エラー", "7"}));
  // FlipToScreen puts the console over a cleared buffer on every frame, so each of these later
  // flips must still show ink in the top-left 100 x 48 region.
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    ClearDrawTarget();
    FlipToScreen();
    const std::vector<uint32_t> &shown = kit_test_last_frame();
    int lit = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 100; ++x) lit += (shown[size_t(y) * 640 + x] & 0xFFFFFF) != 0;
    EXPECT_GT(lit, 50);
  }
}

TEST_F(KitText, ConsoleDrawsOverWhateverStateTheGameLeft) {
  PrintScreenConsole("XXXX\n");
  // A small clip and alpha blending left by the game must not stop the console from showing at the
  // top-left, far outside that clip.
  SetClipRectangle(300, 300, 310, 310);
  SetBlendMode(BlendAlpha, 0);
  FlipToScreen();
  const std::vector<uint32_t> &shown = kit_test_last_frame();
  int lit = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) lit += (shown[size_t(y) * 640 + x] & 0xFFFFFF) != 0;
  EXPECT_GT(lit, 20);
  // The game's clip and blend stay as they were.
  ClearDrawTarget();
  // With blending off the white is exact. Only the square from 300 to 309 inside the kept clip
  // turns white, so (0, 0) stays black and (305, 305) is white.
  SetBlendMode(BlendNone, 0);
  DrawRectangle(0, 0, 640, 480, MakeColorValue(255, 255, 255), 1);
  EXPECT_TRUE(near_rgb(back(0, 0), {0, 0, 0}, 0));
  EXPECT_TRUE(near_rgb(back(305, 305), {255, 255, 255}, 0));
}

TEST_F(KitText, WithoutAnyFontTheLogSaysSoOnce) {
  // A fontconfig set-up that knows no fonts at all.
  const std::string config = file("fonts.conf", "<?xml version=\"1.0\"?><fontconfig></fontconfig>\n");
  setenv("FONTCONFIG_FILE", config.c_str(), 1);
  begin(KitTestConfig{});
  // Sixty frames of plain, formatted and console text, with failed file opens between them, must
  // still log the missing face only once.
  for (int frame = 0; frame < 60; ++frame) {
    // With no face, the plain draw returns -1.
    EXPECT_EQ(DrawTextString(0, 0, kTestSjis, 0xFFFFFF, 0), -1);
    DrawTextFormat(0, 20, 0xFFFFFF, "%d", frame);
    PrintScreenConsole("frame %d\n", frame);
    FlipToScreen();
    OpenKitFile(("missing" + std::to_string(frame)).c_str(), 0);  // other lines between the frames' text
  }
  // The variable is cleared before the restart so that the next run uses the normal font
  // configuration.
  unsetenv("FONTCONFIG_FILE");
  int no_face_lines = 0;
  for (const std::string &line : kit_test_log()) no_face_lines += line.find("no face found") != std::string::npos;
  EXPECT_EQ(no_face_lines, 1);
  ShutDownKit();
  begin(KitTestConfig{});  // a new run looks again, and finds the face
  EXPECT_EQ(DrawTextString(0, 0, kTestSjis, 0xFFFFFF, 0), 0);
}

}  // namespace
