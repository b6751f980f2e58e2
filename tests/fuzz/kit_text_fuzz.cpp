// Any bytes as Shift-JIS text: drawn with the default font and an edged font, measured, and printed
// on the screen console, in the kit's test mode.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kit.h"
#include "kit_test.h"

namespace {

constexpr int kInputsPerFlip = 16;

int edged_font() {
  static int font = [] {
    KitTestConfig config;
    config.record_calls = false;
    config.close_after_flips = 0;
    kit_test_begin(config);
    StartUpKit();
    atexit(kit_test_end);  // fonts and textures are freed before the leak check at exit
    return CreateFontToHandle(nullptr, 24, -1, 0, 0, 2, 0, 0, 0);
  }();
  return font;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const int font = edged_font();
  const std::string text(reinterpret_cast<const char *>(data), size);  // cut at the first 0 byte, as C text is
  DrawTextString(10, 10, text.c_str(), 0xFFFFFF, 0);
  DrawTextStringWithFont(-20, 400, text.c_str(), 0xFFFF00, font, 0x0000FF, 0);
  MeasureTextFormatWithFont(font, "%s", text.c_str());
  PrintScreenConsole("%s\n", text.c_str());
  static int inputs = 0;
  if (++inputs % kInputsPerFlip == 0) FlipToScreen();  // draws the console (a flip also copies the frame: slow)
  return 0;
}
