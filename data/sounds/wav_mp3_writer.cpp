// The file writers: 16-bit PCM WAV for the effects, MP3 with the gapless tag for the music.
#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "sound_set.h"
#include "synth.h"

static const int MP3_BITRATE_KBPS = 192;
static const int MP3_QUALITY = 5;       // the encoder's speed/quality trade-off: 2 best, 7 fastest
static const int ENCODE_CHUNK = 8192;   // samples a channel handed to the encoder at a time

static void put_u16(std::vector<uint8_t> &out, uint32_t v) {
  out.push_back((uint8_t)(v & 0xFF));
  out.push_back((uint8_t)(v >> 8));
}

static void put_u32(std::vector<uint8_t> &out, uint32_t v) {
  put_u16(out, v & 0xFFFF);
  put_u16(out, v >> 16);
}

static void put_tag(std::vector<uint8_t> &out, const char *tag) { out.insert(out.end(), tag, tag + 4); }

bool write_wav_mono(const std::string &path, const std::vector<float> &samples) {
  const uint32_t data_bytes = (uint32_t)samples.size() * 2;
  std::vector<uint8_t> out;
  out.reserve(44 + data_bytes);
  put_tag(out, "RIFF");
  put_u32(out, 36 + data_bytes);
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put_u32(out, 16);           // size of the format chunk
  put_u16(out, 1);            // PCM
  put_u16(out, 1);            // channels
  put_u32(out, SAMPLE_RATE);  // frames a second
  put_u32(out, SAMPLE_RATE * 2);
  put_u16(out, 2);            // bytes a frame
  put_u16(out, 16);           // bits a sample
  put_tag(out, "data");
  put_u32(out, data_bytes);
  for (float s : samples) {
    long v = std::lround(std::min(1.0f, std::max(-1.0f, s)) * 32767.0f);
    put_u16(out, (uint32_t)(uint16_t)(int16_t)v);
  }
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok;
}

bool write_mp3_stereo(const std::string &path, const std::vector<float> &left, const std::vector<float> &right) {
  if (right.size() != left.size()) return false;
  lame_global_flags *lame = lame_init();
  if (!lame) return false;
  lame_set_in_samplerate(lame, SAMPLE_RATE);
  lame_set_out_samplerate(lame, SAMPLE_RATE);
  lame_set_num_channels(lame, 2);
  lame_set_mode(lame, JOINT_STEREO);
  lame_set_brate(lame, MP3_BITRATE_KBPS);
  lame_set_quality(lame, MP3_QUALITY);
  lame_set_bWriteVbrTag(lame, 1);  // the tag frame that records the encoder delay and padding
  if (lame_init_params(lame) < 0) {
    lame_close(lame);
    return false;
  }
  // "w+b": at the end the encoder reads the file back to rewrite its first frame with the tag.
  FILE *f = std::fopen(path.c_str(), "w+b");
  if (!f) {
    lame_close(lame);
    return false;
  }
  std::vector<unsigned char> buffer(ENCODE_CHUNK * 5 / 4 + 7200);
  bool ok = true;
  for (size_t at = 0; at < left.size() && ok; at += ENCODE_CHUNK) {
    int n = (int)std::min<size_t>(ENCODE_CHUNK, left.size() - at);
    int bytes = lame_encode_buffer_ieee_float(lame, left.data() + at, right.data() + at, n, buffer.data(),
                                              (int)buffer.size());
    ok = bytes >= 0 && std::fwrite(buffer.data(), 1, bytes, f) == (size_t)bytes;
  }
  if (ok) {
    int bytes = lame_encode_flush(lame, buffer.data(), (int)buffer.size());
    ok = bytes >= 0 && std::fwrite(buffer.data(), 1, bytes, f) == (size_t)bytes;
  }
  if (ok) lame_mp3_tags_fid(lame, f);
  lame_close(lame);
  return std::fclose(f) == 0 && ok;
}
