// make_sounds: writes the game's sound effects (se/*.wav) and music (music/*.mp3) into a data folder.
//
//   make_sounds <dat_dir>                  everything
//   make_sounds <dat_dir> --effects-only   the effects alone (quick)
//   make_sounds <dat_dir> --song 0_1.mp3   the effects and one song
//
// The output depends on nothing but this program: same bytes on every run.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "sound_set.h"

static bool make_dir(const std::string &path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_sounds <dat_dir> [--effects-only | --song <file>]\n");
    return 2;
  }
  const std::string dat = argv[1];
  bool effects_only = argc == 3 && std::strcmp(argv[2], "--effects-only") == 0;
  const char *only_song = argc == 4 && std::strcmp(argv[2], "--song") == 0 ? argv[3] : nullptr;
  bool known_song = false;
  for (int s = 0; s < song_count() && only_song; s++) known_song |= std::strcmp(only_song, song_file_name(s)) == 0;
  if ((argc >= 3 && !effects_only && !only_song) || (only_song && !known_song)) {
    std::fprintf(stderr, "make_sounds: unknown option or song; the songs are:");
    for (int s = 0; s < song_count(); s++) std::fprintf(stderr, " %s", song_file_name(s));
    std::fprintf(stderr, "\n");
    return 2;
  }

  if (!make_dir(dat) || !make_dir(dat + "/se") || !make_dir(dat + "/music")) {
    std::fprintf(stderr, "make_sounds: cannot create the folders under %s\n", dat.c_str());
    return 1;
  }
  bool ok = make_effects(dat);
  if (effects_only) return ok ? 0 : 1;

  // The songs are independent of each other: render them on two threads, each taking every
  // second song, which halves the wall time on a two-core machine.
  std::vector<char> song_ok(song_count(), 0);
  auto make_every_second = [&](int first) {
    for (int s = first; s < song_count(); s += 2) {
      if (only_song && std::strcmp(only_song, song_file_name(s)) != 0) {
        song_ok[s] = true;
        continue;
      }
      song_ok[s] = make_song(dat, s);
    }
  };
  std::thread second(make_every_second, 1);
  make_every_second(0);
  second.join();
  for (int s = 0; s < song_count(); s++) ok = ok && song_ok[s];
  return ok ? 0 : 1;
}
