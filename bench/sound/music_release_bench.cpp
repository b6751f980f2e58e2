// How long the main thread waits on music: LoadSoundClip of a track, ReleaseSound of a track still decoding
// at many moments after its load, ShutDownKit with decodes in flight, and when a track is first heard.
// Tracks of 5 and 20 minutes at 44.1 kHz stereo, 48 kHz stereo, 22.05 kHz mono and 8 kHz mono, made here
// with libmp3lame (ten seconds encoded once without the bit reservoir, repeated). The kit runs in its test
// mode with decodes behind the load, as in a real run, without an audio device.
//   music_release_bench [folder for the tracks, default /tmp] [repeats of each moment, default 3]
#include <lame/lame.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "kit.h"
#include "kit_test.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

std::string make_track(const std::string &folder, int minutes, int rate, int channels) {
  const std::string path = folder + "/music_bench_" + std::to_string(minutes) + "min_" + std::to_string(rate) + "_" +
                           std::to_string(channels) + ".mp3";
  lame_global_flags *lame = lame_init();
  lame_set_in_samplerate(lame, rate);
  lame_set_out_samplerate(lame, rate);
  lame_set_num_channels(lame, channels);
  lame_set_mode(lame, channels == 2 ? JOINT_STEREO : MONO);
  lame_set_brate(lame, rate >= 32000 ? 128 : 32);
  lame_set_bWriteVbrTag(lame, 0);
  lame_set_disable_reservoir(lame, 1);
  lame_init_params(lame);
  const int frames = rate * 10;
  std::vector<int16_t> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    left[size_t(i)] = int16_t(8000 * std::sin(i * (0.05 + i * 1e-7)));
    right[size_t(i)] = int16_t(3000 * std::sin(i * 0.031 + 1));
  }
  std::vector<unsigned char> piece(size_t(frames) * 2 + 16384);
  int n = lame_encode_buffer(lame, left.data(), right.data(), frames, piece.data(), int(piece.size()));
  n += lame_encode_flush(lame, piece.data() + n, int(piece.size()) - n);
  piece.resize(size_t(n));
  const double piece_seconds = double(lame_get_frameNum(lame)) * lame_get_framesize(lame) / rate;
  lame_close(lame);
  FILE *fp = fopen(path.c_str(), "wb");
  for (int i = 0, pieces = int(minutes * 60 / piece_seconds); i < pieces; ++i) fwrite(piece.data(), 1, piece.size(), fp);
  fclose(fp);
  return path;
}

struct Row {
  std::string track;
  double load_first = 0, load_median = 0, load_max = 0;  // the first load of a track, then the others
  double release_max = 0, release_max_at = 0;  // the longest release of a track still decoding, and its moment
  int releases = 0;                            // releases made while the decode ran
  double shut_down_max = 0;
  double reap_max = 0;  // the reap after a release: joining the ended worker and freeing the clip
  double first_heard = 0;  // ms from the load's start until the first frames are hearable (median)
  double decode_whole = 0;  // ms the whole decode took
};

// Waits until the kit's decodes have all ended (a whole decode runs free), for the next measurement.
void settle() {
  while (kit_test_decodes_running() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  kit_test_finish_decodes();
}

Row measure(const std::string &name, const std::string &path, int repeats) {
  Row row;
  row.track = name;
  // The load, and the first frames heard, with the file in the page cache.
  std::vector<double> loads, heard;
  for (int i = 0; i < 2 + 10 * repeats; ++i) {
    const Clock::time_point start = Clock::now();
    const int sound = LoadSoundClip(path.c_str(), 3, -1);
    const double load = ms_since(start);
    if (i == 0) row.load_first = load;
    while (kit_test_sound_decoded(sound) <= 0) std::this_thread::yield();
    const double first = ms_since(start);
    ReleaseSound(sound, 0);
    if (i < 2) continue;  // warming up
    loads.push_back(load);
    heard.push_back(first);
  }
  std::sort(loads.begin(), loads.end());
  std::sort(heard.begin(), heard.end());
  row.load_median = loads[loads.size() / 2];
  row.load_max = loads.back();
  row.first_heard = heard[heard.size() / 2];
  {
    const Clock::time_point start = Clock::now();
    const int sound = LoadSoundClip(path.c_str(), 3, -1);
    settle();
    row.decode_whole = ms_since(start);
    ReleaseSound(sound, 0);
  }
  // Releases and shut-downs at moments from the load to past the end of the decode.
  const double moments[] = {0, 0.1, 0.3, 1, 2, 5, 10, 20, 35, 50, 75, 100, 150, 200, 275, 350, 450, 550, 700,
                            850, 1000, 1200, 1400, 1700, 2000, 2500, 3000, 4000};
  for (double at : moments) {
    if (at > row.decode_whole * 1.2) break;
    for (int r = 0; r < repeats; ++r) {
      for (bool shut_down : {false, true}) {
        const Clock::time_point loaded = Clock::now();
        const int sound = LoadSoundClip(path.c_str(), 3, -1);
        StartSound(sound, PlayLooped, 1);
        while (ms_since(loaded) < at) std::this_thread::sleep_for(std::chrono::microseconds(50));
        const bool running = kit_test_decodes_running() > 0;
        const Clock::time_point start = Clock::now();
        if (shut_down)
          ShutDownKit();
        else
          ReleaseSound(sound, 0);
        const double took = ms_since(start);
        if (shut_down) StartUpKit();
        if (!running) continue;
        if (!shut_down) {
          // The release only told the worker to stop; the next frame's reap joins it and frees the clip.
          while (kit_test_decodes_running() > 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
          const Clock::time_point reap = Clock::now();
          kit_test_finish_decodes();
          row.reap_max = std::max(row.reap_max, ms_since(reap));
        }
        if (shut_down) {
          row.shut_down_max = std::max(row.shut_down_max, took);
        } else {
          ++row.releases;
          if (took > row.release_max) {
            row.release_max = took;
            row.release_max_at = at;
          }
        }
      }
    }
  }
  return row;
}

}  // namespace

int main(int argc, char **argv) {
  const std::string folder = argc > 1 ? argv[1] : "/tmp";
  const int repeats = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
  KitTestConfig config;
  config.sounds_decode_behind = true;
  config.record_calls = false;
  config.draw = false;
  kit_test_begin(config);
  if (StartUpKit() != 0) return 1;
  struct Kind {
    const char *name;
    int rate, channels;
  } kinds[] = {{"44.1 kHz stereo", 44100, 2}, {"48 kHz stereo", 48000, 2}, {"22.05 kHz mono", 22050, 1}, {"8 kHz mono", 8000, 1}};
  printf("| track | LoadSoundClip first; median / max of %d more | first frames heard | whole decode | ReleaseSound while decoding, max (at ms after load; releases) | the next reap after it, max | ShutDownKit while decoding, max |\n", 10 * repeats);
  printf("|---|---|---|---|---|---|---|\n");
  for (int minutes : {5, 20}) {
    for (const Kind &k : kinds) {
      const std::string path = make_track(folder, minutes, k.rate, k.channels);
      const Row row = measure(std::to_string(minutes) + " min " + k.name, path, repeats);
      printf("| %s | %.2f; %.2f / %.2f ms | %.2f ms | %.0f ms | %.2f ms (at %.1f ms; %d) | %.2f ms | %.2f ms |\n", row.track.c_str(),
             row.load_first, row.load_median, row.load_max, row.first_heard, row.decode_whole, row.release_max, row.release_max_at,
             row.releases, row.reap_max, row.shut_down_max);
      fflush(stdout);
      remove(path.c_str());
    }
  }
  kit_test_end();
  return 0;
}
