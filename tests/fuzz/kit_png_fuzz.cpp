// Any bytes as a PNG file held in memory, decoded the way the kit loads every image.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  kit::PixelBuffer pixels;
  int width = 0, height = 0;
  std::string why;
  if (kit::decode_png(data, size, pixels, width, height, why)) {
    if (width <= 0 || height <= 0 || width > kit::kMaxImageSide || height > kit::kMaxImageSide ||
        pixels.size() != size_t(width) * size_t(height))
      abort();
  } else if (why.empty()) {
    abort();  // every refusal says why
  }
  return 0;
}
