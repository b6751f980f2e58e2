// The sounds of the data set: every effect a valid short WAV, every track an MP3 that a gapless
// decoder returns at its intended length and that loops without a click, and a generator that
// writes the same bytes on every run.
#include <gtest/gtest.h>
#include <mpg123.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

const std::string DAT = TEST_BINARY_DIR "/dat";
const std::string MAKE_SOUNDS = TEST_BINARY_DIR "/tools/make_sounds";

// The effects by file, and the longest each may run. The bullet blip, the player's shot and the
// graze tick are restarted many times a second, so they must be over almost at once.
struct EffectCase {
  const char *file;
  double longest_seconds;
};
const EffectCase EFFECTS[] = {
    {"beep09.wav", 0.10}, {"cursor12.wav", 1.5}, {"byoro06.wav", 0.10}, {"cursor25.wav", 1.5},
    {"cursor06.wav", 0.10}, {"cursor29.wav", 1.5}, {"bom16.wav", 1.5},   {"crash26.wav", 1.5},
    {"bell00.wav", 1.5},    {"buble04.wav", 1.5},  {"cursor02.wav", 1.5}, {"bosu28c.wav", 1.5},
};

// The tracks by file, with the samples a channel they are rendered at: bars x 16 sixteenths x the
// samples of one sixteenth at the track's tempo.
struct TrackCase {
  const char *file;
  long samples;
};
const TrackCase TRACKS[] = {
    {"0_0.mp3", 48L * 16 * 4410},  // 150 bpm, 76.8 s
    {"0_1.mp3", 56L * 16 * 3780},  // 175 bpm, 76.8 s
    {"1_0.mp3", 52L * 16 * 3675},  // 180 bpm, 69.3 s
    {"1_1.mp3", 56L * 16 * 3500},  // 189 bpm, 71.1 s
};

// Cases print as their file names in test logs.
void PrintTo(const EffectCase &c, std::ostream *os) { *os << c.file; }
void PrintTo(const TrackCase &c, std::ostream *os) { *os << c.file; }

std::vector<uint8_t> read_file(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

uint32_t u32_at(const std::vector<uint8_t> &b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}
uint16_t u16_at(const std::vector<uint8_t> &b, size_t at) { return (uint16_t)(b[at] | b[at + 1] << 8); }

struct Wav {
  std::string error;  // empty when the file is a valid 16-bit PCM WAV
  int channels = 0, rate = 0, bits = 0;
  std::vector<int16_t> samples;  // interleaved
};

// Walks the RIFF chunks the way a strict reader does.
Wav parse_wav(const std::vector<uint8_t> &b) {
  Wav w;
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
    return w.error = "no RIFF/WAVE header", w;
  if (u32_at(b, 4) != b.size() - 8) return w.error = "RIFF size does not match the file", w;
  bool have_format = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    std::string id(b.begin() + at, b.begin() + at + 4);
    uint32_t size = u32_at(b, at + 4);
    if (at + 8 + size > b.size()) return w.error = "chunk " + id + " runs past the end", w;
    if (id == "fmt ") {
      if (size < 16 || u16_at(b, at + 8) != 1) return w.error = "not PCM", w;
      w.channels = u16_at(b, at + 10);
      w.rate = (int)u32_at(b, at + 12);
      w.bits = u16_at(b, at + 22);
      if (u16_at(b, at + 20) != w.channels * w.bits / 8) return w.error = "bad block align", w;
      have_format = true;
    } else if (id == "data") {
      if (!have_format) return w.error = "data before fmt", w;
      for (size_t i = 0; i + 1 < size; i += 2) w.samples.push_back((int16_t)u16_at(b, at + 8 + i));
    }
    at += 8 + size + (size & 1);
  }
  if (!have_format) w.error = "no fmt chunk";
  return w;
}

struct Decoded {
  std::string error;
  std::vector<int16_t> left, right;
};

Decoded decode_mp3(const std::string &path) {
  Decoded d;
  mpg123_init();
  int err = 0;
  mpg123_handle *mh = mpg123_new(nullptr, &err);
  if (!mh) return d.error = "mpg123_new failed", d;
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
  mpg123_format_none(mh);
  mpg123_format(mh, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open(mh, path.c_str()) != MPG123_OK) {
    mpg123_delete(mh);
    return d.error = "cannot open " + path, d;
  }
  std::vector<unsigned char> buf(65536);
  for (;;) {
    size_t got = 0;
    int r = mpg123_read(mh, buf.data(), buf.size(), &got);
    const int16_t *s = reinterpret_cast<const int16_t *>(buf.data());
    for (size_t i = 0; i + 1 < got / 2; i += 2) {
      d.left.push_back(s[i]);
      d.right.push_back(s[i + 1]);
    }
    if (r == MPG123_DONE) break;
    if (r != MPG123_OK && r != MPG123_NEW_FORMAT) {
      d.error = std::string("decode error: ") + mpg123_plain_strerror(r);
      break;
    }
  }
  mpg123_close(mh);
  mpg123_delete(mh);
  return d;
}

// The step between neighbouring samples that `fraction` of all steps stay within.
int step_percentile(const std::vector<int16_t> &s, double fraction) {
  std::vector<int> steps(s.size() - 1);
  for (size_t i = 0; i + 1 < s.size(); i++) steps[i] = std::abs(s[i + 1] - s[i]);
  size_t k = (size_t)(fraction * (steps.size() - 1));
  std::nth_element(steps.begin(), steps.begin() + k, steps.end());
  return steps[k];
}

double rms(const std::vector<int16_t> &s, size_t from, size_t count) {
  double sum = 0.0;
  for (size_t i = from; i < from + count; i++) sum += (double)s[i] * s[i];
  return std::sqrt(sum / count);
}

std::string make_temp_dir() {
  char pattern[] = "/tmp/sounds_test_XXXXXX";
  return mkdtemp(pattern) ? pattern : "";
}

class EffectFile : public testing::TestWithParam<EffectCase> {};

TEST_P(EffectFile, IsAShortCleanMonoOrStereoPcmWav) {
  const EffectCase &c = GetParam();
  Wav w = parse_wav(read_file(DAT + "/se/" + c.file));
  ASSERT_EQ(w.error, "");
  EXPECT_TRUE(w.channels == 1 || w.channels == 2);
  EXPECT_EQ(w.rate, 44100);
  EXPECT_EQ(w.bits, 16);
  ASSERT_GT(w.channels, 0);
  double seconds = (double)w.samples.size() / w.channels / 44100.0;
  EXPECT_GE(seconds, 0.05);
  EXPECT_LE(seconds, c.longest_seconds);

  // Audible but never clipped, and it starts and ends at silence, so no click at either edge.
  int peak = 0;
  for (int16_t s : w.samples) peak = std::max(peak, std::abs((int)s));
  EXPECT_GT(peak, 32767 / 4);
  EXPECT_LT(peak, 32767);
  EXPECT_LT(std::abs(w.samples.front()), 300);
  EXPECT_LT(std::abs(w.samples.back()), 300);
}

INSTANTIATE_TEST_SUITE_P(EverySoundEffect, EffectFile, testing::ValuesIn(EFFECTS),
                         [](const testing::TestParamInfo<EffectCase> &i) {
                           std::string n = i.param.file;
                           return n.substr(0, n.find('.'));
                         });

TEST(WavReader, RejectsBrokenFiles) {
  std::vector<uint8_t> good = read_file(DAT + "/se/beep09.wav");
  ASSERT_EQ(parse_wav(good).error, "");
  std::vector<uint8_t> cut(good.begin(), good.end() - 10);
  EXPECT_NE(parse_wav(cut).error, "");
  std::vector<uint8_t> not_pcm = good;
  not_pcm[20] = 3;  // floating-point format code
  EXPECT_NE(parse_wav(not_pcm).error, "");
}

class MusicTrack : public testing::TestWithParam<TrackCase> {};

TEST_P(MusicTrack, DecodesGaplessToItsLengthAndLoopsWithoutAClick) {
  const TrackCase &c = GetParam();
  Decoded d = decode_mp3(DAT + "/music/" + c.file);
  ASSERT_EQ(d.error, "");
  // The gapless tag trims the encoder's delay and padding: the rendered samples come back exactly.
  EXPECT_NEAR((long)d.left.size(), c.samples, 2);
  double seconds = d.left.size() / 44100.0;
  EXPECT_GE(seconds, 60.0);
  EXPECT_LE(seconds, 120.0);
  ASSERT_GT(d.left.size(), 44100u);

  for (const std::vector<int16_t> *ch : {&d.left, &d.right}) {
    const std::vector<int16_t> &s = *ch;
    // The jump from the last sample back to the first is an ordinary step of the music.
    int wrap = std::abs(s.front() - s.back());
    EXPECT_LE(wrap, step_percentile(s, 0.99)) << "click at the loop point";
    // And the music goes on at its level across the loop point: no fade-out, no silent start.
    double end_level = rms(s, s.size() - 22050, 22050), start_level = rms(s, 0, 22050);
    EXPECT_GT(start_level, end_level / 3.0);
    EXPECT_LT(start_level, end_level * 3.0);
    // Loud, but with headroom left: nothing sits at full scale.
    int peak = 0, full_scale = 0;
    for (int16_t v : s) {
      peak = std::max(peak, std::abs((int)v));
      full_scale += v == 32767 || v == -32768;
    }
    EXPECT_GT(peak, 32767 / 2);
    EXPECT_EQ(full_scale, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryTrack, MusicTrack, testing::ValuesIn(TRACKS),
                         [](const testing::TestParamInfo<TrackCase> &i) {
                           std::string n = i.param.file;
                           return "track_" + n.substr(0, n.find('.'));
                         });

// A second run of the generator writes the very bytes of the build's data set: the effects, and
// one track (rendering all four again would double the test's time for no new finding).
TEST(SoundGenerator, WritesTheSameBytesOnEveryRun) {
  std::string dir = make_temp_dir();
  ASSERT_NE(dir, "");
  std::string cmd = MAKE_SOUNDS + " " + dir + " --song 0_1.mp3";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  for (const EffectCase &e : EFFECTS) {
    std::vector<uint8_t> again = read_file(dir + "/se/" + e.file);
    EXPECT_FALSE(again.empty()) << e.file;
    EXPECT_TRUE(again == read_file(DAT + "/se/" + e.file)) << e.file;
  }
  std::vector<uint8_t> track = read_file(dir + "/music/0_1.mp3");
  EXPECT_FALSE(track.empty());
  EXPECT_TRUE(track == read_file(DAT + "/music/0_1.mp3"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/music/0_0.mp3")) << "--song makes only the track named";
  std::filesystem::remove_all(dir);
}

TEST(SoundGenerator, RefusesCommandLinesItDoesNotKnowAndWritesNothing) {
  std::string dir = make_temp_dir();
  ASSERT_NE(dir, "");
  const std::string bad[] = {"", dir + " --everything", dir + " --song 2_0.mp3", dir + " --song"};
  for (const std::string &args : bad) {
    std::string cmd = MAKE_SOUNDS + " " + args + " 2>/dev/null";
    EXPECT_NE(std::system(cmd.c_str()), 0) << args;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  std::filesystem::remove_all(dir);
}

}  // namespace
