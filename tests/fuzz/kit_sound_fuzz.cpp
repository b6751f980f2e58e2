// Any bytes as a sound file held in memory, decoded to the mixer's format the way the kit loads every
// clip. Built once per decoder: SOUND_DECODER names it (decode_wav or decode_mp3).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kit_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  kit::Clip clip;
  std::string why;
  if (kit::SOUND_DECODER(data, size, clip, why)) {
    if (clip.samples.size() % 2 != 0) abort();  // whole stereo frames only
  } else if (why.empty()) {
    abort();  // every refusal says why
  }
  return 0;
}
