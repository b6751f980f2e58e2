// How long the main thread waits on music: LoadSoundClip of a track, ReleaseSound of a track still decoding
// at many moments after its load, ShutDownKit with decodes in flight, and when a track is first heard.
// Tracks of 5 and 20 minutes at 44.1 kHz stereo, 48 kHz stereo, 22.05 kHz mono and 8 kHz mono, made here
// with libmp3lame (ten seconds encoded once without the bit reservoir, repeated). The kit runs in its test
// mode with decodes behind the load, as in a real run, without an audio device.
//   music_release_bench [folder for the tracks, default /tmp] [repeats of each moment, default 3]
// With --length, instead, what a track's length costs (under a minute in all): LoadSoundClip of a 3-minute
// track with and without a frame count (lame's Info frame), the worker's scan of a 10-minute 320 kbps track
// (from the load's return to its first frames heard) beside mpg123_scan alone and the whole decode, and the
// load of an untagged 201 s track whose small first frames make its size-based guess ten times too long.
//   music_release_bench --length [folder for the tracks, default /tmp]
#include <lame/lame.h>
#include <mpg123.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kit.h"
#include "kit_test.h"
#include "lame_tracks.h"

namespace {

using lame_tracks::encoder;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// `frames` of a rising tone (a fainter, shifted one on the right), from frame `from` of it on, encoded and
// appended to out; `level` scales it.
void encode_tone(lame_global_flags *lame, int from, int frames, double level, std::vector<unsigned char> &out) {
  std::vector<int16_t> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
  for (int f = 0; f < frames; ++f) {
    const double i = from + f;
    left[size_t(f)] = int16_t(level * 8000 * std::sin(i * (0.05 + i * 1e-7)));
    right[size_t(f)] = int16_t(level * 3000 * std::sin(i * 0.031 + 1));
  }
  const size_t at = out.size();
  out.resize(at + size_t(frames) * 2 + 16384);
  const int n = lame_encode_buffer(lame, left.data(), right.data(), frames, out.data() + at, int(out.size() - at));
  out.resize(at + size_t(std::max(n, 0)));
}

void flush(lame_global_flags *lame, std::vector<unsigned char> &out) {
  const size_t at = out.size();
  out.resize(at + 16384);
  const int n = lame_encode_flush(lame, out.data() + at, int(out.size() - at));
  out.resize(at + size_t(std::max(n, 0)));
}

// Ten seconds encoded once without the bit reservoir (so every frame stands alone) and without a tag, and
// how long they last.
std::vector<unsigned char> untagged_piece(int rate, int channels, int kbps, double &piece_seconds) {
  lame_global_flags *lame = encoder(rate, channels, kbps, false);
  std::vector<unsigned char> piece;
  encode_tone(lame, 0, rate * 10, 1.0, piece);
  flush(lame, piece);
  piece_seconds = double(lame_get_frameNum(lame)) * lame_get_framesize(lame) / rate;
  lame_close(lame);
  return piece;
}

std::string make_track(const std::string &folder, int minutes, int rate, int channels) {
  const std::string path = folder + "/music_bench_" + std::to_string(minutes) + "min_" + std::to_string(rate) + "_" +
                           std::to_string(channels) + ".mp3";
  double piece_seconds = 0;
  const std::vector<unsigned char> piece = untagged_piece(rate, channels, rate >= 32000 ? 128 : 32, piece_seconds);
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

// --length: what a track's length costs.

void write_file(const std::string &path, const unsigned char *bytes, size_t size) {
  FILE *fp = fopen(path.c_str(), "wb");
  fwrite(bytes, 1, size, fp);
  fclose(fp);
}

std::vector<unsigned char> read_file(const std::string &path) {
  std::vector<unsigned char> bytes;
  FILE *fp = fopen(path.c_str(), "rb");
  unsigned char buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, fp)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
  fclose(fp);
  return bytes;
}

// The first of the times, then the median and the longest of the others.
struct Spread {
  double first = 0, median = 0, max = 0;
};

Spread spread(std::vector<double> ms) {
  Spread s;
  s.first = ms.front();
  std::vector<double> others(ms.begin() + 1, ms.end());
  std::sort(others.begin(), others.end());
  if (!others.empty()) {
    s.median = others[others.size() / 2];
    s.max = others.back();
  }
  return s;
}

std::string shown(const Spread &s) {
  char text[96];
  snprintf(text, sizeof text, "%.3f; %.3f / %.3f ms", s.first, s.median, s.max);
  return text;
}

// Waits up to 20 s until the sound's first frames are hearable or its worker has ended; true if they are.
bool wait_first_frames(int sound) {
  const Clock::time_point start = Clock::now();
  while (kit_test_sound_decoded(sound) <= 0 && kit_test_decodes_running() > 0 && ms_since(start) < 20000)
    std::this_thread::yield();
  return kit_test_sound_decoded(sound) > 0;
}

// LoadSoundClip of a track `loads` times, each sound released and its worker reaped before the next load:
// the ms each load took.
std::vector<double> time_loads(const std::string &path, int loads) {
  std::vector<double> ms;
  for (int i = 0; i < loads; ++i) {
    const Clock::time_point start = Clock::now();
    const int sound = LoadSoundClip(path.c_str(), 3, -1);
    ms.push_back(ms_since(start));
    if (sound > 0) ReleaseSound(sound, 0);
    settle();
  }
  return ms;
}

// A 3-minute 44.1 kHz stereo 128 kbps track encoded once with lame's Info frame, its frame count written by
// lame_mp3_tags_fid into the file opened "w+b"; and the same frames after it without the Info frame.
// False if the Info frame is not where lame puts it.
bool make_tagged_pair(const std::string &tagged, const std::string &untagged) {
  lame_global_flags *lame = encoder(44100, 2, 128, true);
  FILE *fp = fopen(tagged.c_str(), "w+b");
  std::vector<unsigned char> out;
  for (int second = 0; second < 180; ++second) {
    out.clear();
    encode_tone(lame, second * 44100, 44100, 1.0, out);
    fwrite(out.data(), 1, out.size(), fp);
  }
  out.clear();
  flush(lame, out);
  fwrite(out.data(), 1, out.size(), fp);
  lame_mp3_tags_fid(lame, fp);
  fclose(fp);
  const size_t tag_bytes = lame_get_lametag_frame(lame, nullptr, 0);
  lame_close(lame);
  const std::vector<unsigned char> bytes = read_file(tagged);
  if (bytes.size() < tag_bytes + 4 || memcmp(bytes.data() + 36, "Info", 4) != 0 || bytes[tag_bytes] != 0xff) return false;
  write_file(untagged, bytes.data() + tag_bytes, bytes.size() - tag_bytes);
  return true;
}

// The file's bytes in memory, read by mpg123 through a reader of our own.
struct Bytes {
  const std::vector<unsigned char> *data;
  size_t at = 0;
};

mpg123_ssize_t read_bytes(void *handle, void *out, size_t size) {
  auto *b = static_cast<Bytes *>(handle);
  const size_t n = std::min(size, b->data->size() - b->at);
  memcpy(out, b->data->data() + b->at, n);
  b->at += n;
  return mpg123_ssize_t(n);
}

off_t seek_bytes(void *handle, off_t offset, int whence) {
  auto *b = static_cast<Bytes *>(handle);
  const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(b->at) : off_t(b->data->size());
  if (base + offset < 0 || base + offset > off_t(b->data->size())) return -1;
  b->at = size_t(base + offset);
  return base + offset;
}

// mpg123_scan alone with a plain handle, on the file through mpg123's own reader (which reads each frame's
// header and body with a read call of its own) or, given its bytes, from memory: ms, and the frames found.
double time_plain_scan(const std::string &path, const std::vector<unsigned char> *in_memory, off_t &frames) {
  mpg123_handle *mh = mpg123_new(nullptr, nullptr);
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  double ms = -1;
  frames = -1;
  Bytes bytes{in_memory};
  const int opened = in_memory ? (mpg123_replace_reader_handle(mh, read_bytes, seek_bytes, nullptr) == MPG123_OK
                                      ? mpg123_open_handle(mh, &bytes)
                                      : MPG123_ERR)
                               : mpg123_open(mh, path.c_str());
  if (opened == MPG123_OK) {
    const Clock::time_point start = Clock::now();
    if (mpg123_scan(mh) == MPG123_OK) ms = ms_since(start);
    frames = mpg123_length(mh);
    mpg123_close(mh);
  }
  mpg123_delete(mh);
  return ms;
}

// The length mpg123 gives once a file is opened, before any scan, as the load sees it: the frame count its
// Info frame declares, or a guess from its size and first frame.
long long length_at_open(const std::string &path) {
  mpg123_handle *mh = mpg123_new(nullptr, nullptr);
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
  long long frames = -1;
  if (mpg123_open(mh, path.c_str()) == MPG123_OK) {
    long rate;
    int channels, encoding;
    mpg123_getformat(mh, &rate, &channels, &encoding);
    frames = mpg123_length(mh);
    mpg123_close(mh);
  }
  mpg123_delete(mh);
  return frames;
}

int length_section(const std::string &folder) {
  const Clock::time_point section_start = Clock::now();
#if MPG123_API_VERSION < 46
  mpg123_init();
#endif
  printf("### LoadSoundClip of a 3-minute 44.1 kHz stereo 128 kbps track, with and without its frame count\n\n");
  const std::string tagged = folder + "/music_bench_3min_info.mp3", untagged = folder + "/music_bench_3min_untagged.mp3";
  if (!make_tagged_pair(tagged, untagged)) {
    fprintf(stderr, "lame's Info frame is not where it was looked for\n");
    return 1;
  }
  // The kit's own first-load costs (its converter, the first worker thread) go to another track, not to a row.
  double piece_seconds = 0;
  const std::vector<unsigned char> piece = untagged_piece(44100, 2, 320, piece_seconds);
  const std::string warm_up = folder + "/music_bench_warm_up.mp3";
  write_file(warm_up, piece.data(), piece.size());
  time_loads(warm_up, 1);
  remove(warm_up.c_str());
  const int kLoads = 101;
  printf("| track | length at open (frames) | LoadSoundClip first; median / max of %d more |\n|---|---|---|\n", kLoads - 1);
  for (const auto &[name, path] : {std::pair<const char *, std::string>{"with a frame count (lame's Info frame)", tagged},
                                   {"without one (the same frames, no Info frame)", untagged}}) {
    const long long at_open = length_at_open(path);
    printf("| %s, %.2f MB | %lld | %s |\n", name, read_file(path).size() / 1e6, at_open,
           shown(spread(time_loads(path, kLoads))).c_str());
    fflush(stdout);
    remove(path.c_str());
  }

  printf("\n### The worker's scan of a 10-minute 44.1 kHz stereo 320 kbps track without a frame count\n\n");
  const std::string long_track = folder + "/music_bench_10min_320.mp3";
  {
    FILE *fp = fopen(long_track.c_str(), "wb");
    for (long i = 0, pieces = lround(600 / piece_seconds); i < pieces; ++i) fwrite(piece.data(), 1, piece.size(), fp);
    fclose(fp);
  }
  const int kScans = 11;
  std::vector<double> heard, plain;
  for (int i = 0; i < kScans; ++i) {
    const int sound = LoadSoundClip(long_track.c_str(), 3, -1);
    const Clock::time_point returned = Clock::now();
    if (sound > 0 && wait_first_frames(sound)) heard.push_back(ms_since(returned));
    if (sound > 0) ReleaseSound(sound, 0);
    settle();
  }
  off_t scanned_frames = -1, scanned_in_memory = -1;
  for (int i = 0; i < kScans; ++i) plain.push_back(time_plain_scan(long_track, nullptr, scanned_frames));
  const std::vector<unsigned char> long_bytes = read_file(long_track);
  std::vector<double> in_memory;
  for (int i = 0; i < kScans; ++i) in_memory.push_back(time_plain_scan(long_track, &long_bytes, scanned_in_memory));
  std::vector<double> whole;
  int decoded_length = -1;
  for (int i = 0; i < 5; ++i) {
    const Clock::time_point start = Clock::now();
    const int sound = LoadSoundClip(long_track.c_str(), 3, -1);
    while (kit_test_decodes_running() > 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    whole.push_back(ms_since(start));
    decoded_length = kit_test_sound_length(sound);
    if (sound > 0) ReleaseSound(sound, 0);
    settle();
  }
  printf("| %.1f s, %.2f MB | first; median / max of the others |\n|---|---|\n", double(scanned_frames) / 44100,
         long_bytes.size() / 1e6);
  printf("| LoadSoundClip's return to its first frames heard (the worker's scan; %zu of %d heard) | %s |\n", heard.size(),
         kScans, heard.empty() ? "never" : shown(spread(heard)).c_str());
  printf("| mpg123_scan alone, plain handle on the file (%lld frames) | %s |\n", (long long)scanned_frames,
         shown(spread(plain)).c_str());
  printf("| mpg123_scan alone, plain handle on the file's bytes in memory (%lld frames) | %s |\n",
         (long long)scanned_in_memory, shown(spread(in_memory)).c_str());
  printf("| whole decode, LoadSoundClip's start to its worker's end (%d frames) | %s |\n", decoded_length,
         shown(spread(whole)).c_str());
  fflush(stdout);
  remove(long_track.c_str());

  printf("\n### An untagged track whose first second is quiet 32 kbps frames and the rest 320 kbps\n\n");
  std::vector<unsigned char> bytes;
  double quiet_seconds = 0;
  {
    lame_global_flags *lame = encoder(44100, 2, 32, false);
    encode_tone(lame, 0, 44100, 0.02, bytes);
    flush(lame, bytes);
    quiet_seconds = double(lame_get_frameNum(lame)) * lame_get_framesize(lame) / 44100;
    lame_close(lame);
  }
  const int loud_pieces = int(lround(200 / piece_seconds));
  for (int i = 0; i < loud_pieces; ++i) bytes.insert(bytes.end(), piece.begin(), piece.end());
  const std::string mixed = folder + "/music_bench_quiet_start.mp3";
  write_file(mixed, bytes.data(), bytes.size());
  const size_t log_before = kit_test_log().size();
  const Clock::time_point start = Clock::now();
  const int sound = LoadSoundClip(mixed.c_str(), 3, -1);
  const double first_load = ms_since(start);
  std::string heard_at = "-", whole_at = "-", length = "-";
  if (sound > 0) {
    const Clock::time_point returned = Clock::now();
    char text[32];
    if (wait_first_frames(sound)) {
      snprintf(text, sizeof text, "%.2f ms", ms_since(returned));
      heard_at = text;
    }
    while (kit_test_decodes_running() > 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    snprintf(text, sizeof text, "%.0f ms", ms_since(start));
    whole_at = text;
    length = std::to_string(kit_test_sound_length(sound)) + " frames";
    ReleaseSound(sound, 0);
  }
  settle();
  std::string lines;
  for (size_t i = log_before; i < kit_test_log().size(); ++i) lines += (lines.empty() ? "" : "; ") + kit_test_log()[i];
  std::vector<double> loads = time_loads(mixed, 21);
  loads.front() = first_load;
  printf("| %.1f s (%.1f s quiet + %.1f s), %.2f MB | |\n|---|---|\n", quiet_seconds + loud_pieces * piece_seconds,
         quiet_seconds, loud_pieces * piece_seconds, bytes.size() / 1e6);
  printf("| length at open (mpg123's guess from its size) | %lld frames |\n", length_at_open(mixed));
  printf("| LoadSoundClip's answer | %d |\n", sound);
  printf("| LoadSoundClip first; median / max of %zu more | %s |\n", loads.size() - 1, shown(spread(loads)).c_str());
  printf("| Log.txt from the first load to its worker's end | %s |\n", lines.empty() ? "(nothing)" : lines.c_str());
  printf("| its return to its first frames heard | %s |\n", heard_at.c_str());
  printf("| whole decode, LoadSoundClip's start to its worker's end | %s |\n", whole_at.c_str());
  printf("| its length once decoded | %s |\n", length.c_str());
  remove(mixed.c_str());
  printf("\n(section took %.1f s)\n", ms_since(section_start) / 1000);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  const bool length = argc > 1 && std::string(argv[1]) == "--length";
  if (length) {
    --argc;
    ++argv;
  }
  const std::string folder = argc > 1 ? argv[1] : "/tmp";
  const int repeats = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
  KitTestConfig config;
  config.sounds_decode_behind = true;
  config.record_calls = false;
  config.draw = false;
  kit_test_begin(config);
  if (StartUpKit() != 0) return 1;
  if (length) {
    const int failed = length_section(folder);
    kit_test_end();
    return failed;
  }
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
