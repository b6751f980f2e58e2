// Sound: WAV clips decoded whole at load, the conversion of any clip to the mixer's format, and a small mixer
// with one voice per handle on SDL's audio callback. MP3s decode on worker threads (kit_mp3.cpp).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit_internal.h"

namespace kit {

namespace {

constexpr int kDeviceBufferFrames = 1024;
constexpr size_t kMaxSoundFileBytes = size_t(128) << 20;
constexpr size_t kRiffHeaderBytes = 12;       // "RIFF", its length, "WAVE"
constexpr size_t kRiffChunkHeaderBytes = 8;   // a chunk's name and length
constexpr int kMinRate = 4000, kMaxRate = 192000;  // sample rates outside this are a corrupt header

// The audio thread reads the voices: every change from the game goes through this lock.
struct MixerLock {
  MixerLock() {
    if (state().audio_device) SDL_LockAudioDevice(state().audio_device);
  }
  ~MixerLock() {
    if (state().audio_device) SDL_UnlockAudioDevice(state().audio_device);
  }
};

// What SDL says went wrong, with its out of memory in the kit's words. Out of memory, SDL may have had no
// room for its text and give none.
const char *sdl_error() {
  const char *text = SDL_GetError();
  return text && *text && strcmp(text, "Out of memory") != 0 ? text : "out of memory";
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
  // The two largest buffers are asked for first, whole, so on a machine short of memory the load is most
  // likely refused before SDL's converter is fed (the resampler still holds a copy of its input).
  SampleBuffer stereo, out;
  stereo.reserve(size_t(in_frames) * 2);
  out.reserve(MixerFormat::frames_at_mix_rate(in_frames, rate) * 2);
  std::unique_ptr<SDL_AudioStream, void (*)(SDL_AudioStream *)> stream(
      SDL_NewAudioStream(format, Uint8(channels), rate, AUDIO_S16SYS, 2, rate), SDL_FreeAudioStream);
  if (!stream) {
    why = sdl_error();
    return false;
  }
  bool ok = SDL_AudioStreamPut(stream.get(), data, bytes) == 0 && SDL_AudioStreamFlush(stream.get()) == 0;
  int16_t buffer[4096];
  while (ok) {
    int got = SDL_AudioStreamGet(stream.get(), buffer, sizeof buffer);
    if (got < 0) ok = false;
    if (got <= 0) break;
    stereo.insert(stereo.end(), buffer, buffer + got / 2);
  }
  stream.reset();
  if (ok) {
    MixerFormat to_mix_rate(2, rate);
    to_mix_rate.put(stereo.data(), stereo.size() / 2, out);
    to_mix_rate.finish(out);
    clip.samples = std::move(out);
    clip.publish_whole();
  } else
    why = sdl_error();
  return ok;
}

uint32_t read_le32(const uint8_t *p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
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
  SDL_RWops *bytes = SDL_RWFromConstMem(data, int(size));
  if (!bytes) throw std::bad_alloc();  // SDL's reader of bytes in memory fails only for want of memory
  if (!SDL_LoadWAV_RW(bytes, 1, &wav_format, &buffer, &length)) {
    why = sdl_error();
    return false;
  }
  const std::unique_ptr<Uint8, void (*)(Uint8 *)> samples(buffer, SDL_FreeWAV);  // freed also when memory runs out
  return convert_pcm(buffer, int(length), wav_format.format, wav_format.channels, wav_format.freq, clip, why);
}

namespace {

// How SDL's converter makes 16 bits of a mono sample by way of float, asked of SDL itself once: which code it
// runs depends on the machine. Its vector code takes whole groups of four frames (rounding on x86-64,
// truncating on ARM); its plain code takes the frames left over, or all of them where it has no vector code,
// and truncates. Five samples of 1 show both: 1 / 32768 * 32767 rounds to 1 and truncates to 0. SDL can only
// fail to answer for want of memory: that is thrown, and the next load asks again. Asked on the game's
// thread before any worker that reads the answer is started.
struct MonoRounding {
  bool grouped = true, rest = false;
};
const MonoRounding &sdl_mono_rounding() {
  static MonoRounding rounding;
  static std::atomic<bool> known{false};
  if (known.load(std::memory_order_acquire)) return rounding;
  const int16_t ones[5] = {1, 1, 1, 1, 1};
  int16_t out[10] = {};
  SDL_AudioStream *stream = SDL_NewAudioStream(AUDIO_S16SYS, 1, kMixRate, AUDIO_S16SYS, 2, kMixRate);
  const bool answered = stream && SDL_AudioStreamPut(stream, ones, sizeof ones) == 0 &&
                        SDL_AudioStreamFlush(stream) == 0 && SDL_AudioStreamGet(stream, out, sizeof out) >= 0;
  if (stream) SDL_FreeAudioStream(stream);
  if (!answered) throw std::bad_alloc();
  rounding.grouped = out[0] == 1;
  rounding.rest = out[8] == 1;
  known.store(true, std::memory_order_release);
  return rounding;
}

}  // namespace

MixerFormat::MixerFormat(int channels, long rate)
    : channels_(channels), rate_(rate), step_(double(rate) / kMixRate) {
  if (channels == 1) {
    grouped_rounded_ = sdl_mono_rounding().grouped;
    rest_rounded_ = sdl_mono_rounding().rest;
  }
}

void MixerFormat::prepare() { sdl_mono_rounding(); }

size_t MixerFormat::frames_at_mix_rate(uint64_t frames, long rate) {
  return rate <= 0 ? 0 : size_t((frames * kMixRate + uint64_t(rate) / 2) / uint64_t(rate));
}

namespace {

// A mono sample as SDL's converter gives it, by way of float: rounded to the nearest, or truncated (keeping
// -1.0 as -32768).
int16_t mono_rounded(int16_t x) { return int16_t(lrintf(float(x) * (1.0f / 32768.0f) * 32767.0f)); }
int16_t mono_truncated(int16_t x) {
  const float f = float(x) * (1.0f / 32768.0f);
  return f <= -1.0f ? int16_t(-32768) : int16_t(f * 32767.0f);
}
int16_t mono_sample(int16_t x, bool rounded) { return rounded ? mono_rounded(x) : mono_truncated(x); }

}  // namespace

template <class Out>
void MixerFormat::put(const int16_t *in, size_t frames, Out &out) {
  if (channels_ == 2) return put_stereo(in, frames, out);
  // Mono in whole groups of four; the rest waits, since the last frames of all are truncated instead.
  const size_t total = mono_held_ + frames;
  const size_t grouped = total / 4 * 4;
  scratch_.resize(grouped * 2);
  for (size_t i = 0; i < grouped; ++i) {
    const int16_t v = mono_sample(i < mono_held_ ? mono_[i] : in[i - mono_held_], grouped_rounded_);
    scratch_[i * 2] = scratch_[i * 2 + 1] = v;
  }
  int16_t rest[3];
  for (size_t i = grouped; i < total; ++i) rest[i - grouped] = i < mono_held_ ? mono_[i] : in[i - mono_held_];
  std::copy(rest, rest + (total - grouped), mono_);
  mono_held_ = total - grouped;
  put_stereo(scratch_.data(), grouped, out);
}

template <class Out>
void MixerFormat::put_stereo(const int16_t *in, size_t frames, Out &out) {
  frames_in_ += frames;
  if (rate_ == kMixRate) {
    out.insert(out.end(), in, in + frames * 2);
    frames_out_ += frames;
    return;
  }
  held_.insert(held_.end(), in, in + frames * 2);
  // Output frame j lies between input frames floor(j * step) and the next; it is given once both are here
  // (one at the very end is given by finish, which knows where the input ends).
  const size_t owed = frames_at_mix_rate(frames_in_, rate_);
  while (frames_out_ < owed && size_t(double(frames_out_) * step_) + 1 < frames_in_) emit(frames_out_++, out);
  if (frames_in_ == 0) return;
  const size_t needed_from = std::min(size_t(double(frames_out_) * step_), frames_in_ - 1);
  if (needed_from > held_from_) {
    held_.erase(held_.begin(), held_.begin() + ptrdiff_t((needed_from - held_from_) * 2));
    held_from_ = needed_from;
  }
}

template <class Out>
void MixerFormat::emit(size_t j, Out &out) {
  const double at = double(j) * step_;
  const size_t i0 = std::min(size_t(at), frames_in_ - 1);
  const size_t i1 = std::min(i0 + 1, frames_in_ - 1);
  const double frac = at - double(i0);
  const int16_t *a = &held_[(i0 - held_from_) * 2], *b = &held_[(i1 - held_from_) * 2];
  for (size_t ch = 0; ch < 2; ++ch) out.push_back(int16_t(std::lround(a[ch] * (1.0 - frac) + b[ch] * frac)));
}

template <class Out>
void MixerFormat::finish(Out &out) {
  if (mono_held_ > 0) {
    scratch_.resize(mono_held_ * 2);
    for (size_t i = 0; i < mono_held_; ++i) scratch_[i * 2] = scratch_[i * 2 + 1] = mono_sample(mono_[i], rest_rounded_);
    const size_t n = mono_held_;
    mono_held_ = 0;
    put_stereo(scratch_.data(), n, out);
  }
  if (rate_ == kMixRate || frames_in_ == 0) return;
  for (const size_t owed = frames_at_mix_rate(frames_in_, rate_); frames_out_ < owed;) emit(frames_out_++, out);
}

template void MixerFormat::put(const int16_t *, size_t, std::vector<int16_t> &);
template void MixerFormat::put(const int16_t *, size_t, SampleBuffer &);
template void MixerFormat::finish(std::vector<int16_t> &);
template void MixerFormat::finish(SampleBuffer &);

namespace {

bool has_suffix(const char *path, const char *suffix) {
  size_t n = strlen(path), m = strlen(suffix);
  return n >= m && strcasecmp(path + n - m, suffix) == 0;
}

std::shared_ptr<Clip> load_clip(const char *path, std::string &why) {
  const char *op = "LoadSoundClip";
  size_t size = 0;
  std::unique_ptr<FILE, int (*)(FILE *)> file(open_regular_file(op, path, kMaxSoundFileBytes, &size), fclose);
  if (!file) return nullptr;
  uint8_t head[kRiffHeaderBytes] = {};
  const size_t got = fread(head, 1, sizeof head, file.get());
  if (got >= kRiffHeaderBytes && memcmp(head, "RIFF", 4) == 0 && memcmp(head + 8, "WAVE", 4) == 0) {
    // Sound effects: small, decoded whole here.
    std::vector<uint8_t> bytes;
    if (!read_open_file(op, path, file.release(), size, kMaxSoundFileBytes, bytes)) return nullptr;
    auto clip = std::make_shared<Clip>();
    if (!decode_wav(bytes.data(), bytes.size(), *clip, why)) {
      if (why.empty()) why = "cannot be decoded";
      return nullptr;
    }
    if (clip->frames() == 0) why = "no audio frames";
    return clip->frames() == 0 ? nullptr : clip;
  }
  if (has_suffix(path, ".mp3") || (got >= 3 && memcmp(head, "ID3", 3) == 0) ||
      (got >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0)) {
    // Music: only the stream's start is read here; its worker reads and decodes the rest. Whatever the worker
    // finds later (a stream over the bound, no frames at all) is its to log: the answer here never depends on
    // how far it got.
    return start_mp3_decode(path, file.release(), size, why);
  }
  why = "neither WAV nor MP3";
  return nullptr;
}

Voice *find_voice(int sound) {
  auto it = state().sounds.find(sound);
  return it == state().sounds.end() ? nullptr : &it->second;
}

// Adds `n` frames of the clip from the voice's position into the mixing buffer from frame `at` on.
void add_frames(std::vector<int32_t> &acc, int at, const Voice &v, const int16_t *data, int n) {
  for (int i = 0; i < n; ++i) {
    acc[size_t(at + i) * 2] += data[size_t(v.position + i) * 2] * v.level / 255;
    acc[size_t(at + i) * 2 + 1] += data[size_t(v.position + i) * 2 + 1] * v.level / 255;
  }
}

// Adds every playing voice into the mixing buffer and moves it on; a looped voice wraps to its loop start.
// Frames of a clip that are not decoded yet play as silence, and the voice moves on through them. While a
// clip's length is still provisional the voice instead waits at the frames decoded so far: it neither ends
// nor wraps at a length that may be wrong.
void mix_voices(int16_t *out, int frames) {
  std::vector<int32_t> &acc = state().mix_sum;
  acc.assign(size_t(frames) * 2, 0);
  for (auto &entry : state().sounds) {
    Voice &v = entry.second;
    if (!v.playing || !v.clip) continue;
    if (!v.clip->length_known()) {
      const int ready = v.clip->frames_ready();
      const int heard = std::max(0, std::min(frames, ready - v.position));
      if (heard > 0) add_frames(acc, 0, v, v.clip->samples.data(), heard);
      v.position += heard;
      continue;
    }
    const int length = v.clip->frames();
    const int ready = std::min(v.clip->frames_ready(), length);
    const int16_t *data = ready > 0 ? v.clip->samples.data() : nullptr;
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
      const int n = std::min(frames - done, length - v.position);
      const int heard = std::max(0, std::min(n, ready - v.position));
      if (heard > 0) add_frames(acc, done, v, data, heard);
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
  try {
    s.mix_sum.reserve(size_t(std::max<int>(have.samples, kDeviceBufferFrames)) * 2);  // the callback never allocates
  } catch (const std::bad_alloc &) {
    log_line("no sound: out of memory");
    SDL_CloseAudioDevice(s.audio_device);
    s.audio_device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  SDL_PauseAudioDevice(s.audio_device, 0);
}

// Decodes still running stop where they are; what any decode found wrong is logged.
void sound_close() {
  State &s = state();
  sound_stop_decodes();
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
  PhaseTimer timed(PhaseSound);
  sound_reap_decodes();
  const int64_t start_ns = steady_clock_ns();
  std::shared_ptr<Clip> clip;
  std::string why;
  int handle = -1;
  try {
    record("LoadSoundClip", {double(buffers)}, path ? path : "");  // in here: its text is a copy of the path
    clip = load_clip(path, why);
    if (clip) {
      MixerLock lock;
      const int next = next_handle();
      Voice voice;
      voice.clip = clip;
      s.sounds[next] = voice;
      handle = next;
    }
  } catch (const std::bad_alloc &) {  // the load refuses; the game goes on
    if (clip) stop_decode_of(clip.get());
    clip = nullptr;
    why = "out of memory";
  }
  note_flip_mark("load", start_ns, steady_clock_ns(), path ? path : "");
  if (handle < 0 && !why.empty()) log_line("LoadSoundClip: %s: %s", path ? path : "(null)", why.c_str());
  // Test mode waits for the decode unless a test asks for it to run behind, so runs stay deterministic.
  if (s.test_mode && !s.test.sounds_decode_behind) sound_finish_decodes();
  return handle;
}

int StartSound(int sound, int type, int from_start) {
  record("StartSound", {double(sound), double(type), double(from_start)});
  MixerLock lock;
  Voice *v = find_voice(sound);
  if (!v || (type != PlayInBackground && type != PlayLooped)) return -1;
  if (from_start || (v->clip->length_known() && v->position >= v->clip->frames())) v->position = 0;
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

// A clip still decoding stops its worker; the clip is freed once neither the voice nor the worker holds it.
int ReleaseSound(int sound, int) {
  record("ReleaseSound", {double(sound)});
  std::shared_ptr<Clip> clip;
  {
    MixerLock lock;
    auto it = state().sounds.find(sound);
    if (it == state().sounds.end()) return -1;
    clip = it->second.clip;
    state().sounds.erase(it);
  }
  stop_decode_of(clip.get());
  return 0;
}

int SetSoundLevel(int volume, int sound) {
  record("SetSoundLevel", {double(volume), double(sound)});
  MixerLock lock;
  Voice *v = find_voice(sound);
  if (!v) return -1;
  v->level = volume < 0 ? 0 : volume > 255 ? 255 : volume;
  return 0;
}

// A loop start beyond what has decoded so far is kept and takes effect when play wraps to it.
int SetSoundLoopStart(int ms, int sound) {
  record("SetSoundLoopStart", {double(ms), double(sound)});
  MixerLock lock;
  Voice *v = find_voice(sound);
  if (!v) return -1;
  // A loop start past the clip's end loops to its beginning, which play decides as it wraps: a clip still
  // decoding may have only a guess at its length yet. Clamping keeps the frame count in range.
  const int64_t frame = ms <= 0 ? 0 : int64_t(ms) * kMixRate / 1000;
  v->loop_start = frame < int64_t(kMaxClipFrames) ? int(frame) : 0;
  return 0;
}
