// Any bytes as a music file, loaded the way the game loads its tracks: the load reads the stream's start
// from the file, the worker reads, scans, decodes and converts the rest. The track is then played through
// its end and a loop point and released. Every refusal must be a -1 with nothing left behind.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit.h"
#include "kit_test.h"

namespace {

const std::string &music_path() {
  static const std::string path = "fuzz_music_" + std::to_string(getpid()) + ".mp3";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *file = fopen(music_path().c_str(), "wb");
  if (!file) abort();
  if (size > 0 && fwrite(data, 1, size, file) != size) abort();
  fclose(file);
  KitTestConfig config;
  config.record_calls = false;
  config.draw = false;
  kit_test_begin(config);
  if (StartUpKit() != 0) abort();
  const int sound = LoadSoundClip(music_path().c_str(), 3, -1);  // waits for its decode in test mode
  if (sound > 0) {
    const int length = kit_test_sound_length(sound);
    if (length < 0 || kit_test_sound_decoded(sound) > length) abort();
    SetSoundLoopStart(10, sound);
    StartSound(sound, PlayLooped, 1);
    std::vector<int16_t> out(2 * 4096);
    for (int i = 0; i < 4; ++i) kit_test_mix(out.data(), 4096);
    if (ReleaseSound(sound, 0) != 0) abort();
  }
  ShutDownKit();
  if (kit_test_live_handles() != 0) abort();
  kit_test_end();
  return 0;
}
