// Any bytes as a talk file: the scene reads at most its table's lines, keeps each display line
// within its 63 bytes, closes its file, and steps through every message to its end.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/input.h"
#include "core/records.h"
#include "kit_internal.h"
#include "stage/stage.h"

namespace {

std::string talk_path;

bool terminated(const char *text, size_t size) { return memchr(text, 0, size) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char root[] = "/tmp/talk_lines_fuzz_XXXXXX";
  if (!mkdtemp(root)) abort();
  talk_path = std::string(root) + "/line0_0";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *fp = fopen(talk_path.c_str(), "wb");
  if (!fp) abort();
  if (size && fwrite(data, 1, size, fp) != size) abort();
  fclose(fp);
  memset(talk_lines, 0, sizeof talk_lines);
  load_talk_lines(talk_path.c_str());
  if (!kit::state().files.empty()) abort();  // the file was closed
  if (talk_lines[TALK_LINE_COUNT - 1][0] != 0) abort();  // the closing entry always fits

  game_state = TalkOpen;
  key_hold[KeyEnter] = 0;
  run_talk(0);
  key_hold[KeyEnter] = 1;  // a fresh press in every later pass
  for (int pass = 0; game_state == Talk; pass++) {
    if (pass > TALK_LINE_COUNT) abort();  // every scene ends by its closing entry
    if (!terminated(talk_scene.text1, sizeof talk_scene.text1) || !terminated(talk_scene.text2, sizeof talk_scene.text2))
      abort();
    run_talk(1);
  }
  key_hold[KeyEnter] = 0;
  if (game_state != Play) abort();
  return 0;
}
