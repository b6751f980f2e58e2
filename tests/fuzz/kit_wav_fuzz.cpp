// Any bytes as a WAV file held in memory, decoded to the mixer's format the way the kit loads every clip.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kit_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  kit::Clip clip;
  std::string why;
  if (kit::decode_wav(data, size, clip, why)) {
    if (clip.samples.size() % 2 != 0) abort();  // whole stereo frames only
  } else if (why.empty()) {
    abort();  // every refusal says why
  }
  return 0;
}
