// Sound: WAV and MP3 clips decoded whole, and a small mixer with one voice per handle on SDL's audio callback.
#include <mpg123.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "kit_internal.h"

namespace kit {

namespace {

constexpr int kDeviceBufferFrames = 1024;
constexpr size_t kMaxSoundFileBytes = size_t(128) << 20;
constexpr size_t kRiffHeaderBytes = 12;       // "RIFF", its length, "WAVE"
constexpr size_t kRiffChunkHeaderBytes = 8;   // a chunk's name and length
constexpr double kTruncatedShare = 0.9;  // an MP3 decoding to less than this share of its declared length is cut off
constexpr int kMinRate = 4000, kMaxRate = 192000;  // sample rates outside this are a corrupt header
constexpr size_t kMaxClipFrames = size_t(kMixRate) * 60 * 30;  // half an hour: longer decodes are refused

// The audio thread reads the voices: every change from the game goes through this lock.
struct MixerLock {
  MixerLock() {
    if (state().audio_device) SDL_LockAudioDevice(state().audio_device);
  }
  ~MixerLock() {
    if (state().audio_device) SDL_UnlockAudioDevice(state().audio_device);
  }
};

// Stereo 16-bit frames at another rate to kMixRate by linear interpolation, keeping the clip's whole length
// (SDL's own resampler drops the tail of a clip).
std::vector<int16_t> resample(const std::vector<int16_t> &in, int rate) {
  const size_t in_frames = in.size() / 2;
  if (rate == kMixRate || in_frames == 0) return in;
  const size_t out_frames = size_t((uint64_t(in_frames) * kMixRate + uint64_t(rate) / 2) / uint64_t(rate));
  std::vector<int16_t> out(out_frames * 2);
  const double step = double(rate) / kMixRate;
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

// Any PCM to the mixer's stereo 16-bit frames at kMixRate: SDL converts sample format and channels, we resample.
bool convert_pcm(const void *data, int bytes, SDL_AudioFormat format, int channels, int rate, Clip &clip,
                 std::string &why) {
  if (rate < kMinRate || rate > kMaxRate || channels <= 0 || channels > 255) {
    why = "unsupported format (" + std::to_string(channels) + " channels at " + std::to_string(rate) + " Hz)";
    return false;
  }
  // The length at the mixer's rate, checked before anything that size is made.
  const uint64_t frame_bytes = uint64_t(SDL_AUDIO_BITSIZE(format) / 8) * uint64_t(channels);
  const uint64_t in_frames = frame_bytes ? uint64_t(bytes) / frame_bytes : 0;
  if (in_frames * kMixRate / uint64_t(rate) > kMaxClipFrames) {
    why = "too long";
    return false;
  }
  SDL_AudioStream *stream = SDL_NewAudioStream(format, Uint8(channels), rate, AUDIO_S16SYS, 2, rate);
  if (!stream) {
    why = SDL_GetError();
    return false;
  }
  bool ok = SDL_AudioStreamPut(stream, data, bytes) == 0 && SDL_AudioStreamFlush(stream) == 0;
  std::vector<int16_t> stereo;
  int16_t buffer[4096];
  while (ok) {
    int got = SDL_AudioStreamGet(stream, buffer, sizeof buffer);
    if (got < 0) ok = false;
    if (got <= 0) break;
    stereo.insert(stereo.end(), buffer, buffer + got / 2);
  }
  SDL_FreeAudioStream(stream);
  if (stereo.size() % 2) stereo.pop_back();
  if (ok)
    clip.samples = resample(stereo, rate);
  else
    why = SDL_GetError();
  return ok;
}

uint32_t read_le32(const uint8_t *p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// mpg123 reads the clip from memory through these, as from a file.
struct MemoryReader {
  const uint8_t *data;
  size_t size;
  size_t at;
};

mpg123_ssize_t read_memory(void *handle, void *out, size_t bytes) {
  auto *m = static_cast<MemoryReader *>(handle);
  const size_t n = std::min(bytes, m->size - m->at);
  if (n > 0) memcpy(out, m->data + m->at, n);
  m->at += n;
  return mpg123_ssize_t(n);
}

off_t seek_memory(void *handle, off_t offset, int whence) {
  auto *m = static_cast<MemoryReader *>(handle);
  const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(m->at) : int64_t(m->size);
  const int64_t to = base + int64_t(offset);
  if (to < 0 || to > int64_t(m->size)) return -1;
  m->at = size_t(to);
  return off_t(to);
}

}  // namespace

bool decode_wav(const uint8_t *data, size_t size, Clip &clip, std::string &why) {
  // Every chunk must lie inside the file, so no declared size can ask for more memory than the file holds.
  if (size < kRiffHeaderBytes || memcmp(data, "RIFF", 4) != 0 || memcmp(data + 8, "WAVE", 4) != 0) {
    why = "not a WAV file";
    return false;
  }
  for (size_t at = kRiffHeaderBytes; size - at >= kRiffChunkHeaderBytes;) {
    const uint32_t length = read_le32(data + at + 4);
    if (length > size - at - kRiffChunkHeaderBytes) {
      why = "chunk '" + std::string(reinterpret_cast<const char *>(data + at), 4) + "' of " + std::to_string(length) +
            " bytes runs past the end of the file (" + std::to_string(size) + " bytes)";
      return false;
    }
    at += kRiffChunkHeaderBytes + length + (length & 1);  // chunks are padded to an even length
    if (at > size) break;
  }
  SDL_AudioSpec wav_format;
  Uint8 *buffer = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(data, int(size)), 1, &wav_format, &buffer, &length)) {
    why = SDL_GetError();
    return false;
  }
  bool ok = convert_pcm(buffer, int(length), wav_format.format, wav_format.channels, wav_format.freq, clip, why);
  SDL_FreeWAV(buffer);
  return ok;
}

bool decode_mp3(const uint8_t *data, size_t size, Clip &clip, std::string &why) {
#if MPG123_API_VERSION < 46
  mpg123_init();
#endif
  int err = MPG123_OK;
  mpg123_handle *mh = mpg123_new(nullptr, &err);
  if (!mh) {
    why = mpg123_plain_strerror(err);
    return false;
  }
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
  mpg123_format_none(mh);
  const long *rates = nullptr;
  size_t rate_count = 0;
  mpg123_rates(&rates, &rate_count);
  for (size_t i = 0; i < rate_count; ++i) mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);

  std::vector<int16_t> pcm;
  long rate = 0;
  int channels = 0, encoding = 0;
  MemoryReader reader{data, size, 0};
  bool ok = mpg123_replace_reader_handle(mh, read_memory, seek_memory, nullptr) == MPG123_OK &&
            mpg123_open_handle(mh, &reader) == MPG123_OK &&
            mpg123_getformat(mh, &rate, &channels, &encoding) == MPG123_OK;
  if (!ok) why = mpg123_strerror(mh);
  off_t declared = ok ? mpg123_length(mh) : 0;
  while (ok) {
    unsigned char buffer[16384];
    size_t done = 0;
    int rc = mpg123_read(mh, buffer, sizeof buffer, &done);
    pcm.insert(pcm.end(), reinterpret_cast<int16_t *>(buffer), reinterpret_cast<int16_t *>(buffer + done));
    if (rc == MPG123_DONE) break;
    if (channels > 0 && pcm.size() / size_t(channels) > kMaxClipFrames) {
      why = "too long";
      ok = false;
      break;
    }
    if (rc == MPG123_NEW_FORMAT) {
      long r;
      int c, e;
      mpg123_getformat(mh, &r, &c, &e);
      if (r != rate || c != channels) {
        why = "the stream changes its format";
        ok = false;
      }
      continue;
    }
    if (rc != MPG123_OK) {
      why = mpg123_strerror(mh);
      ok = false;
    }
  }
  mpg123_close(mh);
  mpg123_delete(mh);
  if (!ok) return false;
  size_t frames = channels > 0 ? pcm.size() / size_t(channels) : 0;
  if (frames == 0) {
    why = "no audio frames";
    return false;
  }
  if (declared > 0 && double(frames) < kTruncatedShare * double(declared)) {
    why = "truncated (" + std::to_string(frames) + " of " + std::to_string(declared) + " samples)";
    return false;
  }
  return convert_pcm(pcm.data(), int(pcm.size() * 2), AUDIO_S16SYS, channels, int(rate), clip, why);
}

namespace {

bool has_suffix(const char *path, const char *suffix) {
  size_t n = strlen(path), m = strlen(suffix);
  return n >= m && strcasecmp(path + n - m, suffix) == 0;
}

std::shared_ptr<Clip> load_clip(const char *path) {
  const char *op = "LoadSoundClip";
  std::vector<uint8_t> bytes;
  if (!read_whole_file(op, path, kMaxSoundFileBytes, bytes)) return nullptr;
  const uint8_t *head = bytes.data();
  const size_t size = bytes.size();
  auto clip = std::make_shared<Clip>();
  std::string why;
  bool ok;
  if (size >= kRiffHeaderBytes && memcmp(head, "RIFF", 4) == 0 && memcmp(head + 8, "WAVE", 4) == 0)
    ok = decode_wav(head, size, *clip, why);
  else if (has_suffix(path, ".mp3") || (size >= 3 && memcmp(head, "ID3", 3) == 0) ||
           (size >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0))
    ok = decode_mp3(head, size, *clip, why);
  else {
    ok = false;
    why = "neither WAV nor MP3";
  }
  if (ok && clip->frames() == 0) {
    ok = false;
    why = "no audio frames";
  }
  if (!ok) {
    log_line("%s: %s: %s", op, path, why.c_str());
    return nullptr;
  }
  return clip;
}

Voice *find_voice(int sound) {
  auto it = state().sounds.find(sound);
  return it == state().sounds.end() ? nullptr : &it->second;
}

// Adds every playing voice into the mixing buffer and moves it on; a looped voice wraps to its loop start.
void mix_voices(int16_t *out, int frames) {
  std::vector<int32_t> &acc = state().mix_sum;
  acc.assign(size_t(frames) * 2, 0);
  for (auto &entry : state().sounds) {
    Voice &v = entry.second;
    if (!v.playing || !v.clip) continue;
    const int length = v.clip->frames();
    const int16_t *data = v.clip->samples.data();
    int done = 0;
    while (done < frames && v.playing) {
      if (v.position >= length) {
        if (v.looped && length > 0) {
          v.position = v.loop_start < length ? v.loop_start : 0;
        } else {
          v.playing = false;
          break;
        }
      }
      int n = std::min(frames - done, length - v.position);
      for (int i = 0; i < n; ++i) {
        acc[size_t(done + i) * 2] += data[size_t(v.position + i) * 2] * v.level / 255;
        acc[size_t(done + i) * 2 + 1] += data[size_t(v.position + i) * 2 + 1] * v.level / 255;
      }
      done += n;
      v.position += n;
    }
    if (v.playing && !v.looped && v.position >= length) v.playing = false;
  }
  for (size_t i = 0; i < acc.size(); ++i) out[i] = int16_t(std::max(-32768, std::min(32767, acc[i])));
}

void SDLCALL audio_callback(void *, Uint8 *stream, int bytes) {
  mix_voices(reinterpret_cast<int16_t *>(stream), bytes / 4);
}

}  // namespace

void sound_open_device() {
  State &s = state();
  if (s.test_mode || s.audio_device) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log_line("no sound: %s", SDL_GetError());
    return;
  }
  SDL_AudioSpec want = {};
  want.freq = kMixRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kDeviceBufferFrames;
  want.callback = audio_callback;
  SDL_AudioSpec have;
  s.audio_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!s.audio_device) {
    log_line("no sound device: %s", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  SDL_PauseAudioDevice(s.audio_device, 0);
}

void sound_close() {
  State &s = state();
  if (s.audio_device) {
    SDL_CloseAudioDevice(s.audio_device);
    s.audio_device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  s.sounds.clear();
}

void sound_mix(int16_t *out, int frames) {
  MixerLock lock;
  mix_voices(out, frames);
}

}  // namespace kit

using namespace kit;

int LoadSoundClip(const char *path, int buffers, int) {
  State &s = state();
  record("LoadSoundClip", {double(buffers)}, path ? path : "");
  std::shared_ptr<Clip> clip = load_clip(path);
  if (!clip) return -1;
  int handle = next_handle();
  MixerLock lock;
  Voice voice;
  voice.clip = clip;
  s.sounds[handle] = voice;
  return handle;
}

int StartSound(int sound, int type, int from_start) {
  record("StartSound", {double(sound), double(type), double(from_start)});
  MixerLock lock;
  Voice *v = find_voice(sound);
  if (!v || (type != PlayInBackground && type != PlayLooped)) return -1;
  if (from_start || v->position >= v->clip->frames()) v->position = 0;
  v->looped = type == PlayLooped;
  v->playing = true;
  return 0;
}

int HaltSound(int sound) {
  record("HaltSound", {double(sound)});
  MixerLock lock;
  Voice *v = find_voice(sound);
  if (!v) return -1;
  v->playing = false;
  return 0;
}

int ReleaseSound(int sound, int) {
  record("ReleaseSound", {double(sound)});
  MixerLock lock;
  return state().sounds.erase(sound) ? 0 : -1;
}

int SetSoundLevel(int volume, int sound) {
  record("SetSoundLevel", {double(volume), double(sound)});
  MixerLock lock;
  Voice *v = find_voice(sound);
  if (!v) return -1;
  v->level = volume < 0 ? 0 : volume > 255 ? 255 : volume;
  return 0;
}

int SetSoundLoopStart(int ms, int sound) {
  record("SetSoundLoopStart", {double(ms), double(sound)});
  MixerLock lock;
  Voice *v = find_voice(sound);
  if (!v) return -1;
  // A loop start past the clip's end loops to its beginning; clamping also keeps the frame count in range.
  const int64_t frame = ms <= 0 ? 0 : int64_t(ms) * kMixRate / 1000;
  v->loop_start = frame < v->clip->frames() ? int(frame) : 0;
  return 0;
}
