// The sound generator's parts as main() sees them: the effects, the songs, and the file writers.
#pragma once

#include <string>
#include <vector>

// Writes every sound effect into <dat_dir>/se/; false if a file could not be written.
bool make_effects(const std::string &dat_dir);

// How many songs there are, the file name of each ("0_0.mp3" ...), and rendering one into
// <dat_dir>/music/; false if the file could not be written.
int song_count();
const char *song_file_name(int song);
bool make_song(const std::string &dat_dir, int song);

// 16-bit PCM WAV, 44100 Hz, one channel; samples in [-1, 1] (clamped).
bool write_wav_mono(const std::string &path, const std::vector<float> &samples);
// Constant-bit-rate stereo MP3 with the encoder's gapless tag, so a gapless decoder returns exactly
// left.size() samples a channel: a loop comes back as it was rendered, with no silence added.
bool write_mp3_stereo(const std::string &path, const std::vector<float> &left, const std::vector<float> &right);
