// MP3s made for the kit's tests with libmp3lame: a rising tone, an encoder with or without its gapless tag,
// and a long untagged track made cheaply from one short piece written again and again.
#pragma once

#include <lame/lame.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace lame_tracks {

// A rising tone (mono: the left side only; a stereo track's right side is a fainter, shifted copy, so a
// mix-up of the sides shows).
inline std::vector<int16_t> tone(int frames, int channels) {
  std::vector<int16_t> pcm;
  for (int i = 0; i < frames; ++i) {
    const int16_t v = int16_t(8000 * std::sin(i * (0.05 + i * 1e-7)));
    pcm.push_back(v);
    if (channels == 2) pcm.push_back(int16_t(3000 * std::sin(i * 0.031 + 1)));
  }
  return pcm;
}

// Untagged streams are made without the bit reservoir, so every frame stands alone and pieces can be joined.
inline lame_global_flags *encoder(int rate, int channels, int kbps, bool tagged = true) {
  lame_global_flags *lame = lame_init();
  lame_set_in_samplerate(lame, rate);
  lame_set_out_samplerate(lame, rate);
  lame_set_num_channels(lame, channels);
  lame_set_mode(lame, channels == 2 ? JOINT_STEREO : MONO);
  lame_set_brate(lame, kbps);
  lame_set_bWriteVbrTag(lame, tagged);
  lame_set_disable_reservoir(lame, !tagged);
  lame_init_params(lame);
  return lame;
}

inline std::vector<unsigned char> encode(lame_global_flags *lame, const std::vector<int16_t> &pcm) {
  const int channels = lame_get_num_channels(lame);
  const int frames = int(pcm.size()) / channels;
  std::vector<unsigned char> out(size_t(frames) * 2 + 2 * 7200);
  int n = channels == 2 ? lame_encode_buffer_interleaved(lame, const_cast<int16_t *>(pcm.data()), frames, out.data(),
                                                         int(out.size()))
                        : lame_encode_buffer(lame, pcm.data(), pcm.data(), frames, out.data(), int(out.size()));
  n += lame_encode_flush(lame, out.data() + n, int(out.size()) - n);
  out.resize(size_t(n));
  return out;
}

// A long MP3 at `path`: ten seconds encoded once without a tag, written again and again, to at most the
// given length (and within 11 s of it). Its length comes from its size, as for any untagged constant-rate
// file. False if the file cannot be written.
inline bool write_long_mp3(const std::string &path, double minutes, int rate, int channels, int kbps) {
  lame_global_flags *lame = encoder(rate, channels, kbps, false);
  const std::vector<unsigned char> piece = encode(lame, tone(rate * 10, channels));
  const double piece_seconds = double(lame_get_frameNum(lame)) * lame_get_framesize(lame) / rate;
  lame_close(lame);
  FILE *fp = fopen(path.c_str(), "wb");
  if (!fp) return false;
  const int pieces = int(minutes * 60 / piece_seconds);  // at most that long
  bool ok = true;
  for (int i = 0; i < pieces && ok; ++i) ok = fwrite(piece.data(), 1, piece.size(), fp) == piece.size();
  return fclose(fp) == 0 && ok;
}

}  // namespace lame_tracks
