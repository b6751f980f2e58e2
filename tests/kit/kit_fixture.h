// Shared by the kit tests: a test-mode run per test, a scratch folder, and small PNG and WAV writers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kit.h"
#include "kit_test.h"

// Packs 0xAARRGGBB with alpha opaque by default; argb(255, 0, 0) is 0xFFFF0000. Each channel is
// expected in 0..255, since a larger value spills into the channel above.
inline uint32_t argb(int r, int g, int b, int a = 255) {
  return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

// Channels of a 0xAARRGGBB pixel.
struct Rgb {
  int r, g, b;
};
// Drops the alpha byte.
inline Rgb rgb_of(uint32_t p) { return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}; }

// Each channel is compared separately, and a difference equal to the tolerance still passes.
// Because it returns an AssertionResult, a failing EXPECT_TRUE prints both colours.
inline ::testing::AssertionResult near_rgb(uint32_t pixel, Rgb want, int tolerance = 1) {
  Rgb got = rgb_of(pixel);
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                                       << want.r << ", " << want.g << ", " << want.b << ")";
}

// The lines about sound files among log lines.
inline std::vector<std::string> sound_lines(const std::vector<std::string> &lines) {
  std::vector<std::string> out;
  for (const std::string &line : lines)
    if (line.find("LoadSoundClip") != std::string::npos) out.push_back(line);
  return out;
}

// The Log.txt lines about sound files.
inline std::vector<std::string> sound_load_log() { return sound_lines(kit_test_log()); }

// Each test gets its own scratch folder and its own test-mode run of the kit; both are torn down
// afterwards.
class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep concurrent runs and different tests out of each other's
    // folders. remove_all clears anything left by an earlier run with the same name.
    dir_ = std::filesystem::temp_directory_path() /
           ("kit_test_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    begin(KitTestConfig{});
  }
  void TearDown() override {
    // The kit's run is ended before its files are removed.
    kit_test_end();
    std::filesystem::remove_all(dir_);
  }
  void begin(const KitTestConfig &config) {
    kit_test_begin(config);
    ASSERT_EQ(StartUpKit(), 0);
  }
  std::string path(const std::string &name) const { return (dir_ / name).string(); }

  // A PNG of w x h whose pixels come from fill(x, y) as 0xAARRGGBB.
  std::string png(const std::string &name, int w, int h, const std::function<uint32_t(int, int)> &fill) {
    // Pixels are stored row-major, y * w + x. size_t keeps w * h from overflowing int.
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels[size_t(y) * w + x] = fill(x, y);
    std::string p = path(name);
    EXPECT_TRUE(kit_test_save_png(pixels, w, h, p));
    return p;
  }
  std::string solid_png(const std::string &name, int w, int h, uint32_t colour) {
    return png(name, w, h, [colour](int, int) { return colour; });
  }

  // A 16-bit PCM WAV of the given interleaved samples.
  std::string wav(const std::string &name, const std::vector<int16_t> &samples, int channels, int rate) {
    std::string p = path(name);
    FILE *fp = fopen(p.c_str(), "wb");
    auto u32 = [fp](uint32_t v) { fwrite(&v, 4, 1, fp); };
    auto u16 = [fp](uint16_t v) { fwrite(&v, 2, 1, fp); };
    uint32_t data_bytes = uint32_t(samples.size() * 2);
    fwrite("RIFF", 1, 4, fp);
    // The RIFF size counts everything after its own field: 4 bytes for "WAVE", 24 for the fmt
    // chunk and 8 for the data header, plus the samples. For 100 mono samples that is 36 + 200 =
    // 236.
    u32(36 + data_bytes);
    fwrite("WAVEfmt ", 1, 8, fp);
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    // Byte rate and block align follow from 2-byte samples; at 44100 Hz stereo they come to 176400
    // and 4.
    u32(uint32_t(rate * channels * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    fwrite("data", 1, 4, fp);
    u32(data_bytes);
    fwrite(samples.data(), 2, samples.size(), fp);
    fclose(fp);
    return p;
  }

  // Writes the given bytes exactly as they are, for files the kit must read or refuse.
  std::string file(const std::string &name, const std::string &bytes) {
    std::string p = path(name);
    FILE *fp = fopen(p.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), fp);
    fclose(fp);
    return p;
  }

  // Treats the frame as row-major and 640 pixels wide.
  static uint32_t pixel(const std::vector<uint32_t> &frame, int x, int y) { return frame[size_t(y) * 640 + x]; }
  static uint32_t back(int x, int y) { return pixel(kit_test_back_buffer(), x, y); }

  // This test's scratch folder; it is set in SetUp and removed in TearDown.
  std::filesystem::path dir_;
};
