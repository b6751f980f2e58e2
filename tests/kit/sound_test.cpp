// The mixer without a device: clips from WAV and MP3, looping back to the loop start, levels, halt, release, bad
// files, and MP3s that go on decoding on their worker while they already play.
#include <lame/lame.h>
#include <mpg123.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "kit_fixture.h"
#include "kit_internal.h"
#include "lame_tracks.h"

namespace {

using lame_tracks::encode;
using lame_tracks::encoder;
using lame_tracks::tone;

class KitSound : public KitTest {
 protected:
  // A stereo clip at the mixer's rate whose left and right samples both hold the frame index + 1.
  int ramp_clip(int frames) {
    std::vector<int16_t> samples;
    for (int i = 0; i < frames; ++i) {
      samples.push_back(int16_t(i + 1));
      samples.push_back(int16_t(i + 1));
    }
    return LoadSoundClip(wav("ramp.wav", samples, 2, kit_test_mix_rate()).c_str(), 3, -1);
  }
  std::vector<int16_t> mix(int frames) {
    std::vector<int16_t> out(size_t(frames) * 2, -1);
    kit_test_mix(out.data(), frames);
    return out;
  }
  // A rising tone of the given length as an MP3 with its gapless tag (mono: the left side only; a stereo
  // track's right side is a fainter, shifted copy, so a mix-up of the sides shows).
  std::string mp3(const std::string &name, int frames, int rate, int channels = 2) {
    std::string p = path(name);
    FILE *fp = fopen(p.c_str(), "w+b");
    lame_global_flags *lame = encoder(rate, channels, 128);
    std::vector<unsigned char> out = encode(lame, tone(frames, channels));
    fwrite(out.data(), 1, out.size(), fp);
    lame_mp3_tags_fid(lame, fp);
    fclose(fp);
    lame_close(lame);
    return p;
  }
  // A long MP3 made cheaply: ten seconds encoded once, without the bit reservoir (so every frame stands
  // alone) and without a tag, written again and again, to at most the given length (and within 11 s of
  // it). Its length comes from its size, as for any untagged constant-rate file.
  std::string long_mp3(const std::string &name, double minutes, int rate, int channels, int kbps) {
    const std::string p = path(name);
    EXPECT_TRUE(lame_tracks::write_long_mp3(p, minutes, rate, channels, kbps));
    return p;
  }
  // `frames` of the tone (or of silence) encoded without a tag and without the bit reservoir: pieces of one
  // rate and channel count, at any bit rates, join into one valid untagged stream, as two encodes joined or a
  // stream cut from a broadcast are.
  static std::string untagged_piece(int rate, int channels, int kbps, int frames, bool silent = false) {
    lame_global_flags *lame = encoder(rate, channels, kbps, false);
    const std::vector<unsigned char> out =
        encode(lame, silent ? std::vector<int16_t>(size_t(frames) * size_t(channels), 0) : tone(frames, channels));
    lame_close(lame);
    return std::string(out.begin(), out.end());
  }
  // The bytes of an MP3 whose first frame is a Xing/Info frame (as lame writes it), with the frame count it
  // declares changed to `frames`.
  static std::string with_declared_frames(std::string bytes, uint32_t frames) {
    const std::string head = bytes.substr(0, 64);
    const size_t tag = std::min(head.find("Xing"), head.find("Info"));
    EXPECT_NE(tag, std::string::npos) << "no Xing/Info frame first";
    if (tag == std::string::npos) return bytes;
    EXPECT_TRUE(bytes[tag + 7] & 1) << "the frame count is there";
    for (int i = 0; i < 4; ++i) bytes[tag + 8 + size_t(i)] = char(frames >> (24 - 8 * i));  // big-endian
    return bytes;
  }
  // An ID3v2.4 tag of `bytes` in all: a title, then padding (room a tag editor leaves to grow into).
  static std::string id3v2_tag(size_t bytes) {
    auto syncsafe = [](size_t n) {
      std::string out;
      for (int shift : {21, 14, 7, 0}) out += char((n >> shift) & 0x7F);
      return out;
    };
    const std::string title = std::string(1, '\0') + "Stage 1";  // ISO-8859-1, then the text
    std::string tag = std::string("ID3\x04\x00\x00", 6) + syncsafe(bytes - 10);
    tag += "TIT2" + syncsafe(title.size()) + std::string(2, '\0') + title;
    tag.resize(bytes, '\0');
    return tag;
  }
  static std::string bytes_of(const std::string &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

TEST_F(KitSound, LoopedClipReturnsToItsLoopStartSampleExactly) {
  int sound = ramp_clip(1000);
  ASSERT_GT(sound, 0);
  ASSERT_EQ(kit_test_sound_length(sound), 1000);
  ASSERT_EQ(SetSoundLoopStart(10, sound), 0);  // 10 ms = frame 441
  ASSERT_EQ(StartSound(sound, PlayLooped, 1), 0);
  std::vector<int16_t> out = mix(2500);
  struct Case {
    int frame, value;
  } cases[] = {{0, 1}, {999, 1000}, {1000, 442}, {1001, 443}, {1558, 1000}, {1559, 442}, {2499, 442 + 940 - 559}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.frame);
    EXPECT_EQ(out[size_t(c.frame) * 2], c.value);
    EXPECT_EQ(out[size_t(c.frame) * 2 + 1], c.value);
  }
  EXPECT_TRUE(kit_test_sound_playing(sound));
}

TEST_F(KitSound, LoopStartAtOrPastTheEndLoopsToTheBeginning) {
  int sound = ramp_clip(1000);
  struct Case {
    int ms, first_after_wrap;
  } cases[] = {{0, 1}, {-5, 1}, {22, 971}, {23, 1}, {60000000, 1}, {2147483647, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.ms);
    ASSERT_EQ(SetSoundLoopStart(c.ms, sound), 0);
    StartSound(sound, PlayLooped, 1);
    std::vector<int16_t> out = mix(1002);
    EXPECT_EQ(out[999 * 2], 1000);
    EXPECT_EQ(out[1000 * 2], c.first_after_wrap);
    EXPECT_EQ(out[1001 * 2], c.first_after_wrap + 1);
  }
}

TEST_F(KitSound, LoopingAcrossManySmallMixesStaysExact) {
  int sound = ramp_clip(300);
  SetSoundLoopStart(5, sound);  // frame 220
  StartSound(sound, PlayLooped, 1);
  std::vector<int16_t> joined;
  for (int i = 0; i < 100; ++i) {
    std::vector<int16_t> part = mix(7);
    joined.insert(joined.end(), part.begin(), part.end());
  }
  for (int f = 0; f < 700; ++f) {
    int want = f < 300 ? f + 1 : 221 + (f - 300) % 80;
    ASSERT_EQ(joined[size_t(f) * 2], want) << f;
  }
}

TEST_F(KitSound, BackgroundClipPlaysOnceThenFallsSilent) {
  int sound = ramp_clip(100);
  StartSound(sound, PlayInBackground, 1);
  std::vector<int16_t> out = mix(150);
  EXPECT_EQ(out[99 * 2], 100);
  EXPECT_EQ(out[100 * 2], 0);
  EXPECT_EQ(out[149 * 2 + 1], 0);
  EXPECT_FALSE(kit_test_sound_playing(sound));
  StartSound(sound, PlayInBackground, 0);  // at its end it starts over
  EXPECT_EQ(mix(1)[0], 1);
}

struct LevelCase {
  int level, want;  // the mix of a full-scale 20000 sample
};

const LevelCase kLevels[] = {{255, 20000}, {128, 20000 * 128 / 255}, {20, 20000 * 20 / 255}, {0, 0},
                             {300, 20000}, {-4, 0}};

TEST_F(KitSound, LevelScalesTheVoice) {
  std::vector<int16_t> samples(200, 20000);
  int sound = LoadSoundClip(wav("flat.wav", samples, 2, kit_test_mix_rate()).c_str(), 3, -1);
  for (const LevelCase &c : kLevels) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(SetSoundLevel(c.level, sound), 0);
    StartSound(sound, PlayInBackground, 1);
    EXPECT_EQ(mix(1)[0], c.want);
  }
}

TEST_F(KitSound, VoicesAddUpAndSaturate) {
  std::vector<int16_t> loud(200, 30000);
  int a = LoadSoundClip(wav("a.wav", loud, 2, kit_test_mix_rate()).c_str(), 3, -1);
  int b = LoadSoundClip(wav("b.wav", loud, 2, kit_test_mix_rate()).c_str(), 3, -1);
  StartSound(a, PlayInBackground, 1);
  StartSound(b, PlayInBackground, 1);
  EXPECT_EQ(mix(1)[0], 32767);
  SetSoundLevel(64, a);
  SetSoundLevel(64, b);
  EXPECT_EQ(mix(1)[0], 2 * (30000 * 64 / 255));
}

TEST_F(KitSound, HaltStopsAndStartResumesOrRewinds) {
  int sound = ramp_clip(1000);
  StartSound(sound, PlayLooped, 1);
  mix(100);
  ASSERT_EQ(HaltSound(sound), 0);
  EXPECT_FALSE(kit_test_sound_playing(sound));
  EXPECT_EQ(mix(10)[0], 0) << "halted: silent";
  EXPECT_EQ(kit_test_sound_position(sound), 100);
  StartSound(sound, PlayLooped, 0);
  EXPECT_EQ(mix(1)[0], 101) << "from_start 0 resumes";
  StartSound(sound, PlayLooped, 1);
  EXPECT_EQ(mix(1)[0], 1) << "from_start 1 rewinds";
}

TEST_F(KitSound, ReleasedAndInvalidHandlesAreRejected) {
  int sound = ramp_clip(100);
  StartSound(sound, PlayLooped, 1);
  ASSERT_EQ(ReleaseSound(sound, 0), 0);
  EXPECT_EQ(mix(1)[0], 0) << "a released voice is gone";
  int again = ramp_clip(100);
  EXPECT_NE(again, sound);
  for (int bad : {0, -1, sound, 4242424}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(StartSound(bad, PlayInBackground, 1), -1);
    EXPECT_EQ(HaltSound(bad), -1);
    EXPECT_EQ(SetSoundLevel(100, bad), -1);
    EXPECT_EQ(SetSoundLoopStart(100, bad), -1);
    EXPECT_EQ(ReleaseSound(bad, 0), -1);
    EXPECT_EQ(kit_test_sound_length(bad), -1);
  }
  EXPECT_FALSE(kit_test_sound_playing(again));
  EXPECT_EQ(StartSound(again, 2, 1), -1) << "only background and looped play";
}

TEST_F(KitSound, SoundCallsAreRecordedInOrder) {
  int sound = ramp_clip(10);
  kit_test_clear_calls();
  HaltSound(sound);
  StartSound(sound, PlayInBackground, 1);
  SetSoundLevel(140, sound);
  auto calls = kit_test_calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].op, "HaltSound");
  EXPECT_EQ(calls[1].op, "StartSound");
  EXPECT_EQ(calls[1].args, (std::vector<double>{double(sound), 1, 1}));
  EXPECT_EQ(calls[2].args, (std::vector<double>{140, double(sound)}));
}

TEST_F(KitSound, OtherRatesAndMonoAreConverted) {
  std::vector<int16_t> mono(11025, 1000);  // half a second at 22050 Hz
  int sound = LoadSoundClip(wav("mono.wav", mono, 1, 22050).c_str(), 3, -1);
  ASSERT_GT(sound, 0);
  EXPECT_NEAR(kit_test_sound_length(sound), 22050, 64);
  StartSound(sound, PlayInBackground, 1);
  std::vector<int16_t> out = mix(1000);
  EXPECT_EQ(out[500 * 2], out[500 * 2 + 1]) << "both sides";
  EXPECT_NEAR(out[500 * 2], 1000, 2);
}

TEST_F(KitSound, Mp3DecodesWholeWithoutItsEncoderPadding) {
  int sound = LoadSoundClip(mp3("tune.mp3", 22050, 44100).c_str(), 3, -1);
  ASSERT_GT(sound, 0);
  EXPECT_NEAR(kit_test_sound_length(sound), 22050, 2);
  int other = LoadSoundClip(mp3("low.mp3", 16000, 32000).c_str(), 3, -1);
  ASSERT_GT(other, 0);
  EXPECT_NEAR(kit_test_sound_length(other), 22050, 64) << "resampled to the mixer's rate";
}

TEST_F(KitSound, BadSoundFilesAreRefusedAndLogged) {
  std::string good_wav = wav("good.wav", std::vector<int16_t>(2000, 5), 2, 44100);
  std::string wav_bytes = bytes_of(good_wav);
  std::string bad_format = wav_bytes;
  bad_format[20] = 77;  // an unknown sample format
  std::string huge_data = wav_bytes;  // the data chunk claims 3 GB of a file of 8 KB
  huge_data.replace(40, 4, std::string("\0\0\0\xC0", 4));
  std::string noise;
  for (int i = 0; i < 5000; ++i) noise += char((i * 7919) >> 3);
  std::filesystem::create_directories(path("folder.wav"));
  struct Case {
    const char *name;
    std::string path;
    const char *reason;
  } cases[] = {
      {"missing", path("missing.wav"), "No such file"},
      {"a directory", path("folder.wav"), "is a directory"},
      {"WAV cut in its header", file("cut.wav", wav_bytes.substr(0, 30)), ""},
      {"WAV of an unknown format", file("format.wav", bad_format), ""},
      {"WAV whose data chunk claims 3 GB", file("huge.wav", huge_data), "'data' of 3221225472 bytes runs past the end"},
      {"WAV of an absurd rate", wav("slow.wav", std::vector<int16_t>(200000, 5), 1, 1), "unsupported"},
      {"neither WAV nor MP3", file("noise.ogg", noise), "neither"},
      {"MP3 of noise", file("noise.mp3", noise), ""},
      {"empty MP3", file("empty.mp3", ""), ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadSoundClip(c.path.c_str(), 3, -1), -1);
    ASSERT_FALSE(kit_test_log().empty());
    EXPECT_NE(kit_test_log().back().find(c.path), std::string::npos) << kit_test_log().back();
    EXPECT_NE(kit_test_log().back().find(c.reason), std::string::npos) << kit_test_log().back();
  }
  EXPECT_EQ(kit_test_live_handles(), 0);
}

// MP3s decoding on their worker behind LoadSoundClip, as in a real run. The reference is the kit's whole
// decode of the same bytes, as every MP3 was loaded before.
class KitSoundBehind : public KitSound {
 protected:
  void SetUp() override {
    KitSound::SetUp();
    KitTestConfig config;
    config.sounds_decode_behind = true;
    begin(config);
  }
  static std::vector<int16_t> whole_decode(const std::string &p) {
    std::string bytes = bytes_of(p), why;
    kit::Clip clip;
    kit::decode_mp3(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), clip, why);
    return std::vector<int16_t>(clip.samples.begin(), clip.samples.end());
  }
  // An MP3 converted as the kit did before it converted while decoding: decoded whole at its own rate, SDL
  // making stereo 16-bit frames of it in one pass, then stretched to the mixer's rate by linear
  // interpolation. Converted clips must play exactly this.
  static std::vector<int16_t> whole_conversion(const std::string &p) {
    mpg123_handle *mh = mpg123_new(nullptr, nullptr);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    mpg123_format_none(mh);
    const long *rates = nullptr;
    size_t rate_count = 0;
    mpg123_rates(&rates, &rate_count);
    for (size_t i = 0; i < rate_count; ++i) mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    long rate = 0;
    int channels = 0, encoding = 0;
    std::vector<int16_t> pcm;
    if (mpg123_open(mh, p.c_str()) == MPG123_OK && mpg123_getformat(mh, &rate, &channels, &encoding) == MPG123_OK) {
      unsigned char buffer[16384];
      size_t got = 0;
      int rc;
      do {
        rc = mpg123_read(mh, buffer, sizeof buffer, &got);
        pcm.insert(pcm.end(), reinterpret_cast<int16_t *>(buffer), reinterpret_cast<int16_t *>(buffer + got));
      } while (rc == MPG123_OK || rc == MPG123_NEW_FORMAT);
    }
    mpg123_close(mh);
    mpg123_delete(mh);
    return whole_conversion(pcm, channels, rate);
  }
  static std::vector<int16_t> whole_conversion(const std::vector<int16_t> &pcm, int channels, long rate) {
    SDL_AudioStream *stream = SDL_NewAudioStream(AUDIO_S16SYS, Uint8(channels), int(rate), AUDIO_S16SYS, 2, int(rate));
    SDL_AudioStreamPut(stream, pcm.data(), int(pcm.size() * 2));
    SDL_AudioStreamFlush(stream);
    std::vector<int16_t> in(pcm.size() / size_t(channels) * 2);
    in.resize(size_t(std::max(0, SDL_AudioStreamGet(stream, in.data(), int(in.size() * 2)))) / 2);
    SDL_FreeAudioStream(stream);
    const size_t in_frames = in.size() / 2;
    if (rate == 44100 || in_frames == 0) return in;
    const size_t out_frames = size_t((uint64_t(in_frames) * 44100 + uint64_t(rate) / 2) / uint64_t(rate));
    std::vector<int16_t> out(out_frames * 2);
    const double step = double(rate) / 44100;
    for (size_t j = 0; j < out_frames; ++j) {
      double at = double(j) * step;
      size_t i0 = std::min(size_t(at), in_frames - 1);
      size_t i1 = std::min(i0 + 1, in_frames - 1);
      double frac = at - double(i0);
      for (size_t ch = 0; ch < 2; ++ch)
        out[j * 2 + ch] = int16_t(std::lround(in[i0 * 2 + ch] * (1.0 - frac) + in[i1 * 2 + ch] * frac));
    }
    return out;
  }
  // Waits until every worker has ended: a release only tells its worker to stop, and does not wait for it.
  static void wait_workers_ended() {
    for (int i = 0; i < 100000 && kit_test_decodes_running() > 0; ++i)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    ASSERT_EQ(kit_test_decodes_running(), 0);
  }
  // Waits until the worker has made `frames` of the clip hearable (a hold stops it there).
  static void wait_decoded(int sound, int frames) {
    for (int i = 0; i < 20000 && kit_test_sound_decoded(sound) < frames; ++i)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    ASSERT_GE(kit_test_sound_decoded(sound), frames);
  }
};

TEST_F(KitSoundBehind, LoadReturnsBeforeTheDecodeAndPlaysWhatItGaveBitForBitThroughTheLoop) {
  const std::string song = mp3("song.mp3", 3 * 44100, 44100);
  const std::vector<int16_t> whole = whole_decode(song);
  const int length = int(whole.size() / 2);
  ASSERT_GT(length, 3 * 44100 - 2);
  kit_test_hold_decodes(0);
  int sound = LoadSoundClip(song.c_str(), 3, -1);
  ASSERT_GT(sound, 0);
  EXPECT_EQ(kit_test_decodes_running(), 1);
  EXPECT_EQ(kit_test_sound_decoded(sound), 0);
  EXPECT_EQ(kit_test_sound_length(sound), length) << "the length its Info frame declares is there at once";
  // The loop point lies beyond everything decoded so far.
  ASSERT_EQ(SetSoundLoopStart(2500, sound), 0);
  const int loop = 2500 * 44100 / 1000;
  ASSERT_EQ(SetSoundLevel(255, sound), 0);
  ASSERT_EQ(StartSound(sound, PlayLooped, 1), 0);
  // Decoding stays a little ahead of play, held step by step; play runs through the loop point twice.
  const int step = 4410;
  for (int played = 0; played < length + 2 * (length - loop); played += step) {
    const int at = played < length ? played : loop + (played - loop) % (length - loop);
    const int need = std::min(length, std::max(at, loop) + 2 * step);
    kit_test_hold_decodes(need);
    wait_decoded(sound, need);
    std::vector<int16_t> out = mix(step);
    for (int f = 0; f < step; ++f) {
      const int p = played + f;
      const int src = p < length ? p : loop + (p - loop) % (length - loop);
      ASSERT_EQ(out[size_t(f) * 2], whole[size_t(src) * 2]) << "frame " << p;
      ASSERT_EQ(out[size_t(f) * 2 + 1], whole[size_t(src) * 2 + 1]) << "frame " << p;
    }
  }
  kit_test_finish_decodes();
  EXPECT_EQ(kit_test_decodes_running(), 0);
  EXPECT_EQ(kit_test_sound_decoded(sound), length);
  EXPECT_EQ(sound_load_log(), std::vector<std::string>{});
}

TEST_F(KitSoundBehind, PlayPastTheDecodeIsSilentAndMovesOnThenTheMusicComesInOnTime) {
  const std::string song = mp3("song.mp3", 2 * 44100, 44100);
  const std::vector<int16_t> whole = whole_decode(song);
  const int length = int(whole.size() / 2);
  const int held = 10000;
  kit_test_hold_decodes(held);
  int sound = LoadSoundClip(song.c_str(), 3, -1);
  wait_decoded(sound, held);
  EXPECT_EQ(kit_test_sound_decoded(sound), held);
  SetSoundLoopStart(1000, sound);  // frame 44100, not decoded yet when play first wraps
  StartSound(sound, PlayLooped, 1);
  std::vector<int16_t> out = mix(length + 1000);
  for (int f : {0, 1, held - 1})
    EXPECT_EQ(out[size_t(f) * 2], whole[size_t(f) * 2]) << f;
  for (int f = held; f < length + 1000; ++f) ASSERT_EQ(out[size_t(f) * 2], 0) << f;
  EXPECT_EQ(kit_test_sound_position(sound), 44100 + 1000) << "wrapped to the loop point through the silence";
  EXPECT_TRUE(kit_test_sound_playing(sound));
  kit_test_finish_decodes();
  out = mix(500);
  for (int f = 0; f < 500; ++f) ASSERT_EQ(out[size_t(f) * 2 + 1], whole[size_t(44100 + 1000 + f) * 2 + 1]) << f;
}

// A ten-minute track whose Info frame says it holds 2 frames (under a thousand samples once its encoder's
// delay and padding are cut). Until its scan has given the true length, a voice started at once neither
// ends nor wraps at the declared one: it waits, silent, where the decode is. Once the decode is done it
// plays the track from its first frame, and the length is the whole one.
TEST_F(KitSoundBehind, AVoiceWaitsAtALengthNoScanHasConfirmedInsteadOfEndingOrWrapping) {
  std::string bytes = with_declared_frames(bytes_of(mp3("start.mp3", 4410, 44100)), 2);
  const std::string ten_seconds = untagged_piece(44100, 2, 64, 10 * 44100);
  for (int i = 0; i < 60; ++i) bytes += ten_seconds;
  const std::string song = file("says_2_frames.mp3", bytes);
  const std::vector<int16_t> whole = whole_decode(song);
  const int length = int(whole.size() / 2);
  ASSERT_NEAR(length, 600 * 44100, 3 * 44100);  // each joined piece adds its encoder's delay and padding
  const int heard = 2 * 44100;
  for (int type : {PlayInBackground, PlayLooped}) {
    SCOPED_TRACE(type == PlayLooped ? "looped" : "in the background");
    [&] {
      kit_test_hold_decodes(0);  // the length stays the declared one, nothing hearable
      int sound = LoadSoundClip(song.c_str(), 3, -1);
      ASSERT_GT(sound, 0);
      ASSERT_EQ(StartSound(sound, type, 1), 0);
      std::vector<int16_t> out = mix(17640);  // 400 ms
      EXPECT_TRUE(kit_test_sound_playing(sound)) << "ended at the declared length";
      EXPECT_EQ(kit_test_sound_position(sound), 0) << "moved on from where the decode is";
      EXPECT_EQ(std::count(out.begin(), out.end(), 0), ptrdiff_t(out.size())) << "nothing decoded is hearable";
      kit_test_finish_decodes();
      EXPECT_EQ(kit_test_sound_length(sound), length);
      out = mix(heard);
      const auto differ = std::mismatch(out.begin(), out.end(), whole.begin());
      EXPECT_EQ(differ.first, out.end()) << "differs from the track at frame " << (differ.first - out.begin()) / 2;
      EXPECT_TRUE(kit_test_sound_playing(sound));
      EXPECT_EQ(kit_test_sound_position(sound), heard);
      EXPECT_EQ(ReleaseSound(sound, 0), 0);
    }();
  }
  EXPECT_EQ(sound_load_log(), std::vector<std::string>{});
}

// A loop start set at once, while the length is still the guess an untagged file's start gives (here its
// first frame is large, so the guess is far too short), is kept: play wraps to it once the decode is done.
TEST_F(KitSoundBehind, ALoopStartPastTheGuessedLengthIsKeptUntilTheTrueLengthIsKnown) {
  std::string bytes;
  for (int kbps : {320, 32}) {
    lame_global_flags *lame = encoder(44100, 2, kbps, false);
    const std::vector<unsigned char> piece = encode(lame, tone(kbps == 320 ? 22050 : 120 * 44100, 2));
    lame_close(lame);
    bytes.append(piece.begin(), piece.end());
  }
  const std::string song = file("guessed.mp3", bytes);
  int sound = LoadSoundClip(song.c_str(), 3, -1);
  ASSERT_GT(sound, 0);
  ASSERT_EQ(SetSoundLoopStart(60000, sound), 0);  // frame 2646000
  kit_test_finish_decodes();
  const int length = kit_test_sound_length(sound);
  ASSERT_GT(length, 100 * 44100);
  StartSound(sound, PlayLooped, 1);
  mix(length + 1000);
  EXPECT_EQ(kit_test_sound_position(sound), 2646000 + 1000) << "wrapped to the loop start";
  EXPECT_EQ(sound_load_log(), std::vector<std::string>{});
}

TEST_F(KitSoundBehind, EveryCallRightAfterTheLoadWorksAtOnceInAnyOrder) {
  const std::string song = mp3("song.mp3", 44100, 44100);
  struct Case {
    const char *name;
    std::function<void(int)> calls;
  } cases[] = {
      {"level, loop, start, halt, release",
       [](int s) {
         EXPECT_EQ(SetSoundLevel(20, s), 0);
         EXPECT_EQ(SetSoundLoopStart(900, s), 0);
         EXPECT_EQ(StartSound(s, PlayLooped, 1), 0);
         EXPECT_EQ(HaltSound(s), 0);
         EXPECT_EQ(ReleaseSound(s, 0), 0);
       }},
      {"release at once", [](int s) { EXPECT_EQ(ReleaseSound(s, 0), 0); }},
      {"start, release while playing",
       [](int s) {
         EXPECT_EQ(StartSound(s, PlayInBackground, 1), 0);
         EXPECT_EQ(ReleaseSound(s, 0), 0);
       }},
      {"halt before start, start, loop, level, release",
       [](int s) {
         EXPECT_EQ(HaltSound(s), 0);
         EXPECT_EQ(StartSound(s, PlayLooped, 0), 0);
         EXPECT_EQ(SetSoundLoopStart(100, s), 0);
         EXPECT_EQ(SetSoundLevel(255, s), 0);
         EXPECT_EQ(ReleaseSound(s, 0), 0);
       }},
  };
  for (int hold : {0, 3000, -1}) {  // held before anything decoded, part-way, and running free
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", held at " + std::to_string(hold));
      kit_test_hold_decodes(hold);
      int sound = LoadSoundClip(song.c_str(), 3, -1);
      ASSERT_GT(sound, 0);
      c.calls(sound);
      mix(256);
      wait_workers_ended();  // a release stops the worker
      EXPECT_EQ(kit_test_live_handles(), 0);
      EXPECT_EQ(ReleaseSound(sound, 0), -1);
    }
  }
  kit_test_hold_decodes(-1);
  EXPECT_EQ(sound_load_log(), std::vector<std::string>{});
}

TEST_F(KitSoundBehind, ShutDownWithDecodesInFlightStopsThemAll) {
  const std::string song = mp3("song.mp3", 44100, 44100);
  for (int hold : {0, 2000, -1}) {
    SCOPED_TRACE(hold);
    kit_test_hold_decodes(hold);
    int a = LoadSoundClip(song.c_str(), 3, -1), b = LoadSoundClip(song.c_str(), 3, -1);
    StartSound(a, PlayLooped, 1);
    mix(100);
    EXPECT_GT(b, a);
    EXPECT_EQ(ShutDownKit(), 0);
    EXPECT_EQ(kit_test_decodes_running(), 0);
    EXPECT_EQ(kit_test_live_handles(), 0);
    kit_test_hold_decodes(-1);
    ASSERT_EQ(StartUpKit(), 0);
  }
}

TEST_F(KitSoundBehind, AFileDamagedPartWayIsLoggedOnceAndPlaysWhatDecoded) {
  const std::string bytes = bytes_of(mp3("good.mp3", 2 * 44100, 44100));
  const std::string cut = file("cut.mp3", bytes.substr(0, bytes.size() / 2));
  const std::vector<int16_t> part = whole_decode(cut);  // a whole decode refuses it, but keeps what came
  ASSERT_GT(part.size(), 44100u / 2);
  int sound = LoadSoundClip(cut.c_str(), 3, -1);
  ASSERT_GT(sound, 0);
  kit_test_finish_decodes();
  ASSERT_EQ(sound_load_log().size(), 1u);
  EXPECT_NE(sound_load_log()[0].find(cut + ": truncated"), std::string::npos) << sound_load_log()[0];
  EXPECT_EQ(kit_test_sound_length(sound), int(part.size() / 2));
  StartSound(sound, PlayInBackground, 1);
  std::vector<int16_t> out = mix(int(part.size() / 2) + 10);
  out.resize(part.size() + 20);
  EXPECT_TRUE(std::equal(part.begin(), part.end(), out.begin()));
  EXPECT_EQ(out[part.size()], 0);
  EXPECT_FALSE(kit_test_sound_playing(sound));
  for (int i = 0; i < 3; ++i) PumpWindowMessages();
  EXPECT_EQ(sound_load_log().size(), 1u) << "logged once";
}

// A fault the decode found before its track was released is still logged, once. A stream whose format
// changes at its third second ends its decode there with that fault; its last frames (an 8 kHz stream's
// last frames at the mixer's rate wait for the end of its input) are published only after, and the track
// is released while they are held. A file cut in half is released once its worker has ended, before any
// frame of the game reaped it.
TEST_F(KitSoundBehind, AFaultFoundBeforeTheReleaseIsStillLoggedOnce) {
  const std::string changes =
      file("changes_format.mp3", untagged_piece(8000, 1, 8, 3 * 8000) + untagged_piece(8000, 2, 16, 2 * 8000));
  const std::string good = bytes_of(mp3("good.mp3", 2 * 44100, 44100));
  const std::string cut = file("cut.mp3", good.substr(0, good.size() / 2));
  struct Case {
    const char *name;
    std::string path;
    const char *reason;
    bool released_at_its_last_frames;  // else once its worker has ended
  } cases[] = {
      {"format changes at 3 s", changes, "the stream changes its format", true},
      {"cut in half", cut, "truncated", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    [&] {
      const int decoded = int(whole_decode(c.path).size() / 2);  // what came before the fault
      ASSERT_GT(decoded, 44100 / 2);
      const size_t lines = sound_load_log().size();
      kit_test_hold_decodes(c.released_at_its_last_frames ? decoded - 1 : -1);
      int sound = LoadSoundClip(c.path.c_str(), 3, -1);
      ASSERT_GT(sound, 0);
      if (c.released_at_its_last_frames)
        wait_decoded(sound, decoded - 1);  // only the publishing of the last frames reaches this
      else
        wait_workers_ended();
      EXPECT_EQ(ReleaseSound(sound, 0), 0);
      kit_test_hold_decodes(-1);
      wait_workers_ended();
      for (int i = 0; i < 3; ++i) PumpWindowMessages();
      ASSERT_EQ(sound_load_log().size(), lines + 1);
      EXPECT_NE(sound_load_log().back().find(c.path + ": " + c.reason), std::string::npos) << sound_load_log().back();
    }();
  }
  EXPECT_EQ(kit_test_live_handles(), 0);
}

// A decode stopped part-way by a release or a shut-down is no fault of the file: nothing is logged.
TEST_F(KitSoundBehind, AWholeDecodeStoppedPartWayLogsNothing) {
  const std::string low = mp3("long_low.mp3", 20 * 32000, 32000);
  for (bool shut_down : {false, true}) {
    SCOPED_TRACE(shut_down ? "shut down" : "release");
    int sound = LoadSoundClip(low.c_str(), 3, -1);
    ASSERT_GT(sound, 0);
    EXPECT_EQ(shut_down ? ShutDownKit() : ReleaseSound(sound, 0), 0);
    wait_workers_ended();
    EXPECT_EQ(sound_load_log(), std::vector<std::string>{});
    if (shut_down) ASSERT_EQ(StartUpKit(), 0);
  }
}

// Other rates and mono are converted as they decode: each plays at once, and plays exactly what the whole
// conversion made of it, its last frames included.
TEST_F(KitSoundBehind, OtherRatesAndMonoPlayWhileDecodingExactlyAsTheWholeConversion) {
  struct Case {
    const char *name;
    int rate, channels;
  } cases[] = {{"48 kHz stereo", 48000, 2}, {"22.05 kHz mono", 22050, 1}, {"8 kHz mono", 8000, 1},
               {"44.1 kHz mono", 44100, 1}, {"32 kHz stereo", 32000, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string song = mp3(std::to_string(c.rate) + "_" + std::to_string(c.channels) + ".mp3", c.rate * 3 + 7, c.rate,
                                 c.channels);
    const std::vector<int16_t> whole = whole_conversion(song);
    const int length = int(whole.size() / 2);
    ASSERT_GT(length, 3 * 44100);
    kit_test_hold_decodes(0);
    int sound = LoadSoundClip(song.c_str(), 3, -1);
    ASSERT_GT(sound, 0);
    EXPECT_EQ(kit_test_sound_length(sound), length) << "the converted length is known at once";
    ASSERT_EQ(StartSound(sound, PlayInBackground, 1), 0);
    const int step = 4410;
    for (int played = 0; played < length; played += step) {
      const int need = std::min(length, played + step);
      kit_test_hold_decodes(need);
      wait_decoded(sound, need);
      if (played == 0) EXPECT_EQ(kit_test_decodes_running(), 1) << "heard while it decodes";
      std::vector<int16_t> out = mix(step);
      for (int f = 0; f < step && played + f < length; ++f) {
        const int p = played + f;
        ASSERT_EQ(out[size_t(f) * 2], whole[size_t(p) * 2]) << "frame " << p << " of " << length;
        ASSERT_EQ(out[size_t(f) * 2 + 1], whole[size_t(p) * 2 + 1]) << "frame " << p << " of " << length;
      }
    }
    kit_test_finish_decodes();
    EXPECT_EQ(kit_test_sound_length(sound), length);
    EXPECT_FALSE(kit_test_sound_playing(sound));
    EXPECT_EQ(ReleaseSound(sound, 0), 0);
  }
  EXPECT_EQ(sound_load_log(), std::vector<std::string>{});
}

// The conversion a run at a time gives what the whole conversion gives for every mono sample value and any
// length (the last frames that do not fill a group of four included), in runs of any size.
TEST_F(KitSoundBehind, ConvertingARunAtATimeGivesTheWholeConversionForEverySample) {
  std::vector<int16_t> every;
  for (int v = -32768; v <= 32767; ++v) every.push_back(int16_t(v * 7919));  // all values, mixed up
  for (int v : {-32768, 32767, -1}) every.push_back(int16_t(v));
  struct Case {
    int channels;
    long rate;
  } cases[] = {{1, 44100}, {1, 22050}, {1, 8000}, {2, 48000}, {2, 11025}, {1, 48000}};
  for (const Case &c : cases) {
    for (size_t cut : {0, 1, 2, 3, 4}) {
      SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate) + ", " + std::to_string(cut) + " cut");
      const size_t frames = every.size() / size_t(c.channels) - cut;
      const std::vector<int16_t> in(every.begin(), every.begin() + ptrdiff_t(frames * size_t(c.channels)));
      const std::vector<int16_t> want = whole_conversion(in, c.channels, c.rate);
      kit::MixerFormat format(c.channels, c.rate);
      std::vector<int16_t> got;
      for (size_t at = 0, run = 1; at < in.size() / size_t(c.channels); at += run, run = run * 3 % 4099 + 1) {
        run = std::min(run, in.size() / size_t(c.channels) - at);
        format.put(in.data() + at * size_t(c.channels), run, got);
      }
      format.finish(got);
      ASSERT_EQ(got.size(), want.size());
      ASSERT_EQ(got.size() / 2, kit::MixerFormat::frames_at_mix_rate(in.size() / size_t(c.channels), c.rate));
      for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "sample " << i << " of " << want.size();
    }
  }
}

// A converted track is heard from its first frames while the rest is not decoded yet: a track cut short
// near its end, held at its first tenth of a second, plays that exactly, and a release then logs nothing
// (the decode never came near the cut); decoded to its end, the cut is logged once.
TEST_F(KitSoundBehind, AConvertedTrackIsHeardBeforeTheRestIsDecoded) {
  for (int channels : {2, 1}) {
    SCOPED_TRACE(channels);
    const std::string bytes = bytes_of(mp3("whole" + std::to_string(channels) + ".mp3", 10 * 48000, 48000, channels));
    const std::string cut = file("cut" + std::to_string(channels) + ".mp3", bytes.substr(0, bytes.size() * 6 / 10));
    const std::vector<int16_t> whole = whole_conversion(cut);
    ASSERT_GT(whole.size(), 2u * 5 * 44100);
    kit_test_hold_decodes(4410);
    int sound = LoadSoundClip(cut.c_str(), 3, -1);
    ASSERT_GT(sound, 0);
    wait_decoded(sound, 4410);
    EXPECT_EQ(kit_test_decodes_running(), 1);
    StartSound(sound, PlayInBackground, 1);
    std::vector<int16_t> out = mix(4410);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), whole.begin()));
    EXPECT_EQ(ReleaseSound(sound, 0), 0);
    wait_workers_ended();
    EXPECT_EQ(sound_load_log(), std::vector<std::string>{}) << "released before the decode reached the cut";
    kit_test_hold_decodes(-1);
    sound = LoadSoundClip(cut.c_str(), 3, -1);
    kit_test_finish_decodes();
    ASSERT_EQ(sound_load_log().size(), 1u);
    EXPECT_NE(sound_load_log()[0].find(cut + ": truncated"), std::string::npos) << sound_load_log()[0];
    EXPECT_EQ(kit_test_sound_length(sound), int(whole.size() / 2));
    EXPECT_EQ(ReleaseSound(sound, 0), 0);
    ShutDownKit();  // a new Log.txt for the next case
    ASSERT_EQ(StartUpKit(), 0);
  }
}

// Wherever a long decode and its conversion are when the track is released or the kit shut down, the
// worker stops and is joined, and nothing is logged.
TEST_F(KitSoundBehind, AReleaseOrShutDownStopsALongDecodeWhereverItIs) {
  struct Track {
    const char *name;
    int rate, channels;
  } tracks[] = {{"48 kHz stereo", 48000, 2}, {"22.05 kHz mono", 22050, 1}, {"44.1 kHz stereo", 44100, 2}};
  for (const Track &t : tracks) {
    const std::string song = long_mp3(std::to_string(t.rate) + ".mp3", 20, t.rate, t.channels, t.rate == 22050 ? 32 : 64);
    for (int moment = 0; moment < 6; ++moment) {  // at the load, then held part-way, then running free a while
      for (bool shut_down : {false, true}) {
        SCOPED_TRACE(std::string(t.name) + ", moment " + std::to_string(moment) + (shut_down ? ", shut down" : ", release"));
        kit_test_hold_decodes(moment == 0 ? 0 : moment == 1 ? 50000 : -1);
        int sound = LoadSoundClip(song.c_str(), 3, -1);
        ASSERT_GT(sound, 0);
        StartSound(sound, PlayLooped, 1);
        if (moment == 1) wait_decoded(sound, 50000);
        if (moment > 2) std::this_thread::sleep_for(std::chrono::milliseconds(moment == 3 ? 2 : moment == 4 ? 20 : 200));
        mix(1024);
        EXPECT_EQ(shut_down ? ShutDownKit() : ReleaseSound(sound, 0), 0);
        wait_workers_ended();
        EXPECT_EQ(kit_test_live_handles(), 0);
        if (shut_down) ASSERT_EQ(StartUpKit(), 0);
      }
    }
  }
  kit_test_hold_decodes(-1);
  EXPECT_EQ(sound_load_log(), std::vector<std::string>{});
}

// An untagged stream's length is only guessed at its load, from the file's size over its first frame's
// size: a second of quiet at 32 kbps before music at 320 kbps makes the guess ten times too long, and so
// does a large ID3v2 tag before a constant-rate stream. The guess neither refuses a track nor makes it
// "truncated": each loads, logs nothing, and plays whole as the whole decode gives it, ending at its end.
TEST_F(KitSoundBehind, AGuessedLengthNeitherRefusesAnUntaggedTrackNorCutsItShort) {
  const std::string quiet_second = untagged_piece(44100, 2, 32, 44100, true);
  const std::string ten_loud_seconds = untagged_piece(44100, 2, 320, 10 * 44100);
  const std::string ten_seconds = untagged_piece(44100, 2, 128, 10 * 44100);
  std::string twenty_loud_pieces;
  for (int i = 0; i < 20; ++i) twenty_loud_pieces += ten_loud_seconds;
  struct Case {
    const char *name;
    std::string path;
    double seconds;
  } cases[] = {
      {"1 s at 32 kbps, then 200 s at 320 kbps", file("quiet_start_201s.mp3", quiet_second + twenty_loud_pieces), 201},
      {"1 s at 32 kbps, then 20 s at 320 kbps",
       file("quiet_start_21s.mp3", quiet_second + ten_loud_seconds + ten_loud_seconds), 21},
      {"10 s at 128 kbps behind a 1 MiB ID3v2 tag", file("behind_id3.mp3", id3v2_tag(1 << 20) + ten_seconds), 10},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    [&] {
      const std::vector<int16_t> whole = whole_decode(c.path);
      const int length = int(whole.size() / 2);
      ASSERT_NEAR(length, c.seconds * 44100, 44100);
      int sound = LoadSoundClip(c.path.c_str(), 3, -1);
      ASSERT_GT(sound, 0) << (kit_test_log().empty() ? "" : kit_test_log().back());
      kit_test_finish_decodes();
      for (const std::string &line : sound_load_log()) EXPECT_EQ(line.find(c.path), std::string::npos) << line;
      ASSERT_EQ(kit_test_sound_length(sound), length);
      ASSERT_EQ(StartSound(sound, PlayInBackground, 1), 0);
      std::vector<int16_t> out = mix(length - 1);
      const auto differ = std::mismatch(out.begin(), out.end(), whole.begin());
      EXPECT_EQ(differ.first, out.end()) << "differs at frame " << (differ.first - out.begin()) / 2 << " of " << length;
      EXPECT_TRUE(kit_test_sound_playing(sound));
      out = mix(100);  // the last frame, then silence
      EXPECT_EQ(out[0], whole[whole.size() - 2]);
      EXPECT_EQ(out[1], whole[whole.size() - 1]);
      EXPECT_EQ(std::count(out.begin() + 2, out.end(), 0), ptrdiff_t(out.size() - 2));
      EXPECT_FALSE(kit_test_sound_playing(sound));
      EXPECT_EQ(ReleaseSound(sound, 0), 0);
    }();
  }
}

// Tracks that only their scan finds over half an hour at the mixer's rate: an untagged 31-minute 8 kHz
// file, a 44.1 kHz one whose Info frame says 2 frames, and an untagged one whose first second at 64 kbps
// makes the guess 4 minutes. Wherever the worker is when the game goes on, the load gives a handle; the
// track then plays nothing, one line says it is too long, its worker ends by itself and is reaped at the
// next frame, and its release leaves nothing behind.
TEST_F(KitSoundBehind, ATrackItsScanFindsOverHalfAnHourLoadsButPlaysNothingAndIsLoggedOnce) {
  const std::string says_2_frames = with_declared_frames(bytes_of(mp3("start.mp3", 4410, 44100)), 2);
  const std::string loud_second = untagged_piece(8000, 1, 64, 8000);
  const std::string untagged_8k = long_mp3("untagged_31min_8k.mp3", 31, 8000, 1, 8);
  struct Case {
    const char *name;
    std::string path;
  } cases[] = {
      {"untagged, 31 minutes at 8 kHz", untagged_8k},
      {"Info frame says 2 frames, 31 minutes at 44.1 kHz",
       file("says_2_frames_31min.mp3", says_2_frames + bytes_of(long_mp3("31min_44k.mp3", 31, 44100, 2, 32)))},
      {"untagged, 1 s at 64 kbps, then 31 minutes at 8 kbps",
       file("loud_start_31min_8k.mp3", loud_second + bytes_of(untagged_8k))},
  };
  struct Moment {
    const char *name;
    int hold;
  } moments[] = {{"held before its scan's length is kept", 0}, {"held at 4410 frames", 4410}, {"running free", -1}};
  for (const Case &c : cases) {
    for (const Moment &m : moments) {
      SCOPED_TRACE(std::string(c.name) + ", " + m.name);
      ShutDownKit();  // a new Log.txt: a line repeated is written once
      ASSERT_EQ(StartUpKit(), 0);
      [&] {
        kit_test_hold_decodes(m.hold);
        int sound = LoadSoundClip(c.path.c_str(), 3, -1);
        ASSERT_GT(sound, 0) << (kit_test_log().empty() ? "" : kit_test_log().back());
        ASSERT_EQ(StartSound(sound, PlayLooped, 1), 0);  // the game starts its music at once
        std::vector<int16_t> out = mix(4410);
        EXPECT_EQ(std::count(out.begin(), out.end(), 0), ptrdiff_t(out.size()));
        kit_test_hold_decodes(-1);
        wait_workers_ended();
        PumpWindowMessages();
        ASSERT_EQ(sound_load_log().size(), 1u);
        EXPECT_NE(sound_load_log()[0].find(c.path + ": too long"), std::string::npos) << sound_load_log()[0];
        EXPECT_EQ(kit_test_sound_length(sound), 0);
        out = mix(4410);
        EXPECT_EQ(std::count(out.begin(), out.end(), 0), ptrdiff_t(out.size()));
        EXPECT_FALSE(kit_test_sound_playing(sound));
        StartSound(sound, PlayInBackground, 1);
        out = mix(4410);
        EXPECT_EQ(std::count(out.begin(), out.end(), 0), ptrdiff_t(out.size()));
        EXPECT_FALSE(kit_test_sound_playing(sound));
        EXPECT_EQ(ReleaseSound(sound, 0), 0);
        PumpWindowMessages();
        EXPECT_EQ(sound_load_log().size(), 1u) << "logged once";
        EXPECT_EQ(kit_test_live_handles(), 0);
      }();
    }
  }
}

// The half-hour bound counts the mixer's frames: a file whose Info frame declares 31 minutes at 8 kHz is
// refused at its load, with one line in Log.txt; an untagged one of 29.5 minutes loads.
TEST_F(KitSoundBehind, ATrackDeclaredOverHalfAnHourAtTheMixersRateIsRefusedAtItsLoad) {
  kit_test_hold_decodes(0);
  // 26000 frames of 576 samples at 8 kHz: 31.2 minutes.
  const std::string over =
      file("declared_over.mp3", with_declared_frames(bytes_of(mp3("short.mp3", 8000, 8000, 1)), 26000));
  EXPECT_EQ(LoadSoundClip(over.c_str(), 3, -1), -1);
  ASSERT_EQ(sound_load_log().size(), 1u);
  EXPECT_NE(sound_load_log()[0].find(over + ": too long"), std::string::npos) << sound_load_log()[0];
  EXPECT_EQ(kit_test_decodes_running(), 0);
  const std::string under = long_mp3("under.mp3", 29.5, 8000, 1, 8);
  int sound = LoadSoundClip(under.c_str(), 3, -1);
  ASSERT_GT(sound, 0);
  EXPECT_NEAR(kit_test_sound_length(sound), 29.5 * 60 * 44100, 11 * 44100);
  EXPECT_EQ(ReleaseSound(sound, 0), 0);
  kit_test_hold_decodes(-1);
  EXPECT_EQ(sound_load_log().size(), 1u);
  EXPECT_EQ(kit_test_live_handles(), 0);
}

}  // namespace
