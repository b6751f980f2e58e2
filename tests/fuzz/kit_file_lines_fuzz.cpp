// Any bytes read through the kit's file readers: lines into buffers of 1 to 8 bytes, mixed with byte
// reads. Every call must move on until the end is reported, no line may outgrow its buffer, and the
// readers' own count of the bytes read (which bounds a file) must agree with the stream's position.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kit_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 3) return 0;
  const int buffer_size = 1 + data[0] % 8;
  const uint8_t line_calls = data[1];  // bit k: call k (mod 8) reads a line, else a byte
  std::vector<uint8_t> bytes(data + 2, data + size);
  FILE *fp = fmemopen(bytes.data(), bytes.size(), "rb");
  if (!fp) return 0;
  const int file = kit::adopt_file(fp);
  std::vector<char> line(static_cast<size_t>(buffer_size));  // exactly the size given, so an overrun shows
  for (size_t call = 0;; ++call) {
    if (call > bytes.size()) abort();  // a call that did not move on
    const long before = ftell(fp);
    int rc;
    if (line_calls >> (call % 8) & 1) {
      rc = ReadKitFileLine(line.data(), buffer_size, file);
      if (!memchr(line.data(), 0, line.size())) abort();
    } else {
      rc = ReadKitFileByte(file);
    }
    if (ftell(fp) != kit::state().files[file].pos) abort();  // the readers' count of bytes keeps to the stream
    if (rc == -1) break;
    if (ftell(fp) <= before) abort();
  }
  if (IsKitFileAtEnd(file) != 1) abort();
  CloseKitFile(file);
  return 0;
}
