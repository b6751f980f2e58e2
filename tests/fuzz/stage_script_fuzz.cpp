// Any bytes as a stage spawn script: the reader must stay inside its table, close its file, and
// store only finite reals, however the fields, comments and numbers run.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/records.h"
#include "kit_internal.h"
#include "stage/stage.h"

namespace {

const int FUZZ_STAGE = 0;

// A folder of its own with bin/ and dat/csv/; the reader runs from bin/ as the game does.
std::string script_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char root[] = "/tmp/stage_script_fuzz_XXXXXX";
  if (!mkdtemp(root)) abort();
  std::string bin = std::string(root) + "/bin", csv = std::string(root) + "/dat";
  if (mkdir(bin.c_str(), 0700) != 0 || mkdir(csv.c_str(), 0700) != 0) abort();
  csv += "/csv";
  if (mkdir(csv.c_str(), 0700) != 0 || chdir(bin.c_str()) != 0) abort();
  script_path = csv + "/story" + std::to_string(FUZZ_STAGE);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *fp = fopen(script_path.c_str(), "wb");
  if (!fp) abort();
  if (size && fwrite(data, 1, size, fp) != size) abort();
  fclose(fp);
  memset(spawn_table, 0, sizeof spawn_table);
  load_stage_script(FUZZ_STAGE);
  if (!kit::state().files.empty()) abort();  // the script's file was closed
  for (const SpawnEntry &row : spawn_table)
    if (!std::isfinite(row.x) || !std::isfinite(row.y) || !std::isfinite(row.speed)) abort();
  return 0;
}
