// The mixer without a device: clips from WAV and MP3, looping back to the loop start, levels, halt, release, bad
// files, and MP3s that go on decoding on their worker while they already play.
#include <lame/lame.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "kit_fixture.h"
#include "kit_internal.h"

namespace {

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
  // A rising tone of the given length as an MP3 with its gapless tag.
  std::string mp3(const std::string &name, int frames, int rate) {
    std::string p = path(name);
    lame_global_flags *lame = lame_init();
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, 2);
    lame_set_brate(lame, 128);
    lame_init_params(lame);
    std::vector<int16_t> pcm;
    for (int i = 0; i < frames; ++i) {
      int16_t v = int16_t(8000 * std::sin(i * (0.05 + i * 1e-7)));
      pcm.push_back(v);
      pcm.push_back(v);
    }
    std::vector<unsigned char> out(size_t(frames) * 2 + 7200);
    FILE *fp = fopen(p.c_str(), "w+b");
    int n = lame_encode_buffer_interleaved(lame, pcm.data(), frames, out.data(), int(out.size()));
    fwrite(out.data(), 1, size_t(n), fp);
    n = lame_encode_flush(lame, out.data(), int(out.size()));
    fwrite(out.data(), 1, size_t(n), fp);
    lame_mp3_tags_fid(lame, fp);
    fclose(fp);
    lame_close(lame);
    return p;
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
    return clip.samples;
  }
  // The Log.txt lines about sound files.
  static std::vector<std::string> load_log() {
    std::vector<std::string> out;
    for (const std::string &line : kit_test_log())
      if (line.find("LoadSoundClip") != std::string::npos) out.push_back(line);
    return out;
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
  EXPECT_EQ(kit_test_sound_length(sound), length) << "the stream's length is known at once";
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
  EXPECT_EQ(load_log(), std::vector<std::string>{});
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
      EXPECT_EQ(kit_test_decodes_running(), 0) << "a release stops the worker";
      EXPECT_EQ(kit_test_live_handles(), 0);
      EXPECT_EQ(ReleaseSound(sound, 0), -1);
    }
  }
  kit_test_hold_decodes(-1);
  EXPECT_EQ(load_log(), std::vector<std::string>{});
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
  ASSERT_EQ(load_log().size(), 1u);
  EXPECT_NE(load_log()[0].find(cut + ": truncated"), std::string::npos) << load_log()[0];
  EXPECT_EQ(kit_test_sound_length(sound), int(part.size() / 2));
  StartSound(sound, PlayInBackground, 1);
  std::vector<int16_t> out = mix(int(part.size() / 2) + 10);
  out.resize(part.size() + 20);
  EXPECT_TRUE(std::equal(part.begin(), part.end(), out.begin()));
  EXPECT_EQ(out[part.size()], 0);
  EXPECT_FALSE(kit_test_sound_playing(sound));
  for (int i = 0; i < 3; ++i) PumpWindowMessages();
  EXPECT_EQ(load_log().size(), 1u) << "logged once";
}

// A decode stopped part-way by a release or a shut-down is no fault of the file: nothing is logged.
TEST_F(KitSoundBehind, AWholeDecodeStoppedPartWayLogsNothing) {
  const std::string low = mp3("long_low.mp3", 20 * 32000, 32000);
  for (bool shut_down : {false, true}) {
    SCOPED_TRACE(shut_down ? "shut down" : "release");
    int sound = LoadSoundClip(low.c_str(), 3, -1);
    ASSERT_GT(sound, 0);
    EXPECT_EQ(shut_down ? ShutDownKit() : ReleaseSound(sound, 0), 0);
    EXPECT_EQ(kit_test_decodes_running(), 0);
    EXPECT_EQ(load_log(), std::vector<std::string>{});
    if (shut_down) ASSERT_EQ(StartUpKit(), 0);
  }
}

TEST_F(KitSoundBehind, OtherRatesDecodeWholeOnTheWorkerAsBefore) {
  const std::string low = mp3("low.mp3", 16000, 32000);
  const std::vector<int16_t> whole = whole_decode(low);
  kit_test_hold_decodes(0);
  int sound = LoadSoundClip(low.c_str(), 3, -1);
  EXPECT_NEAR(kit_test_sound_length(sound), 22050, 64) << "the stream's length at the mixer's rate";
  StartSound(sound, PlayInBackground, 1);
  std::vector<int16_t> out = mix(100);
  EXPECT_EQ(std::count(out.begin(), out.end(), 0), 200) << "silent until decoded";
  kit_test_finish_decodes();
  EXPECT_EQ(kit_test_sound_length(sound), int(whole.size() / 2));
  StartSound(sound, PlayInBackground, 1);
  out = mix(int(whole.size() / 2));
  EXPECT_EQ(out, whole);
}

}  // namespace
