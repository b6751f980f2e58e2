// Sound: WAV clips decoded whole at load, MP3 clips decoded on a worker thread that the load starts, and a small
// mixer with one voice per handle on SDL's audio callback.
#include <mpg123.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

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
  if (ok) {
    clip.samples = resample(stereo, rate);
    clip.publish_whole();
  } else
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

namespace {

// An MP3 held in memory, opened with mpg123 for 16-bit samples at its own rate and channel count.
class Mp3Stream {
 public:
  enum class Step { More, End, Fault };

  Mp3Stream() = default;
  Mp3Stream(const Mp3Stream &) = delete;
  Mp3Stream &operator=(const Mp3Stream &) = delete;
  ~Mp3Stream() {
    if (!mh_) return;
    mpg123_close(mh_);
    mpg123_delete(mh_);
  }

  // Opens the stream and reads its format and the length it declares; false with the reason.
  bool open(const uint8_t *data, size_t size, std::string &why) {
#if MPG123_API_VERSION < 46
    mpg123_init();
#endif
    int err = MPG123_OK;
    mh_ = mpg123_new(nullptr, &err);
    if (!mh_) {
      why = mpg123_plain_strerror(err);
      return false;
    }
    mpg123_param(mh_, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    mpg123_format_none(mh_);
    const long *rates = nullptr;
    size_t rate_count = 0;
    mpg123_rates(&rates, &rate_count);
    for (size_t i = 0; i < rate_count; ++i)
      mpg123_format(mh_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    reader_ = MemoryReader{data, size, 0};
    int encoding = 0;
    if (mpg123_replace_reader_handle(mh_, read_memory, seek_memory, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh_, &reader_) != MPG123_OK || mpg123_getformat(mh_, &rate, &channels, &encoding) != MPG123_OK) {
      why = mpg123_strerror(mh_);
      return false;
    }
    declared = mpg123_length(mh_);
    return true;
  }

  // The stream's length in frames from a parse of every frame header; -1 when it cannot be had. The scan
  // settles the handle's gapless trimming anew, so a stream that is decoded is never scanned.
  off_t scan_length() { return mpg123_scan(mh_) == MPG123_OK ? mpg123_length(mh_) : -1; }

  // Decodes up to `bytes` more into out; got is how many bytes came, whatever the step.
  Step read(unsigned char *out, size_t bytes, size_t &got, std::string &why) {
    got = 0;
    const int rc = mpg123_read(mh_, out, bytes, &got);
    if (rc == MPG123_DONE) return Step::End;
    if (rc == MPG123_NEW_FORMAT) {
      long r;
      int c, e;
      mpg123_getformat(mh_, &r, &c, &e);
      if (r == rate && c == channels) return Step::More;
      why = "the stream changes its format";
      return Step::Fault;
    }
    if (rc != MPG123_OK) {
      why = mpg123_strerror(mh_);
      return Step::Fault;
    }
    return Step::More;
  }

  long rate = 0;
  int channels = 0;
  off_t declared = 0;  // the length the stream's header or tag gives, in frames; 0 or less when unknown

 private:
  mpg123_handle *mh_ = nullptr;
  MemoryReader reader_{};
};

constexpr size_t kDecodeChunkBytes = 16384;

// A whole decode that came out too short for the length the stream declares is cut off.
bool check_decoded_length(size_t frames, off_t declared, std::string &why) {
  if (frames == 0) {
    why = "no audio frames";
    return false;
  }
  if (declared > 0 && double(frames) < kTruncatedShare * double(declared)) {
    why = "truncated (" + std::to_string(frames) + " of " + std::to_string(declared) + " samples)";
    return false;
  }
  return true;
}

// Decodes the rest of an open stream at its own rate, then converts it to the mixer's format into clip.
// On a fault part-way (why says which, and the result is false) clip still gets what decoded before it.
bool decode_rest_whole(Mp3Stream &mp3, Clip &clip, std::string &why, const std::atomic<bool> *stop = nullptr) {
  std::vector<int16_t> pcm;
  const size_t channels = size_t(mp3.channels);
  bool ok = true;
  while (!(stop && stop->load(std::memory_order_relaxed))) {
    unsigned char buffer[kDecodeChunkBytes];
    size_t got = 0;
    const Mp3Stream::Step step = mp3.read(buffer, sizeof buffer, got, why);
    pcm.insert(pcm.end(), reinterpret_cast<int16_t *>(buffer), reinterpret_cast<int16_t *>(buffer + got));
    if (step == Mp3Stream::Step::End) break;
    if (pcm.size() / channels > kMaxClipFrames) {
      why = "too long";
      return false;
    }
    if (step == Mp3Stream::Step::Fault) {
      ok = false;
      break;
    }
  }
  if (stop && stop->load(std::memory_order_relaxed)) return false;  // stopped, not short: nothing to check or keep
  if (ok) ok = check_decoded_length(pcm.size() / channels, mp3.declared, why);
  if (pcm.empty()) return false;
  std::string convert_why;
  if (!convert_pcm(pcm.data(), int(pcm.size() * 2), AUDIO_S16SYS, mp3.channels, int(mp3.rate), clip, convert_why)) {
    if (ok) why = convert_why;
    return false;
  }
  return ok;
}

}  // namespace

bool decode_mp3(const uint8_t *data, size_t size, Clip &clip, std::string &why) {
  Mp3Stream mp3;
  return mp3.open(data, size, why) && decode_rest_whole(mp3, clip, why);
}

namespace {

bool has_suffix(const char *path, const char *suffix) {
  size_t n = strlen(path), m = strlen(suffix);
  return n >= m && strcasecmp(path + n - m, suffix) == 0;
}

// Test mode can hold every decode at a number of frames, to look at a clip part-way through its decode.
std::mutex hold_mutex;
std::condition_variable hold_changed;
int hold_frames = -1;  // under hold_mutex; -1: no hold

// One MP3 decoding on its worker thread. The job owns the file's bytes and the stream; the clip is shared
// with the voice, so a released voice's clip lives on until the worker has stopped.
struct Decode {
  std::shared_ptr<Clip> clip;
  std::string path;
  std::vector<uint8_t> bytes;
  Mp3Stream stream;
  bool streamed = false;          // at the mixer's rate in stereo: decoded straight into the clip, in order
  size_t frames = 0;              // the streamed clip's length from the scan
  std::string why;                // a fault found part-way; written by the worker before `done`
  std::atomic<bool> done{false};  // the worker has nothing more to do
  std::thread worker;

  ~Decode() { stop(); }
  void stop() {
    clip->abandoned.store(true, std::memory_order_relaxed);
    {
      std::lock_guard<std::mutex> lock(hold_mutex);
    }
    hold_changed.notify_all();
    if (worker.joinable()) worker.join();
  }
};

std::vector<std::unique_ptr<Decode>> decodes;  // in flight or ended and not yet reaped (main thread only)

// Makes `frames` of the clip hearable, as far as a test's hold lets it; waits at the hold.
void publish(Clip &clip, int frames) {
  std::unique_lock<std::mutex> lock(hold_mutex);
  while (hold_frames >= 0 && frames > hold_frames && !clip.abandoned.load(std::memory_order_relaxed)) {
    if (hold_frames > clip.ready.load(std::memory_order_relaxed)) clip.ready.store(hold_frames, std::memory_order_release);
    hold_changed.wait(lock);
  }
  lock.unlock();
  clip.ready.store(frames, std::memory_order_release);
}

// The worker: samples go straight into the clip's buffer, sized once from the scanned length, chunk by chunk.
// The buffer is made here, not by the load: filling 13 MB of fresh pages is a frame's worth of time.
void decode_streamed(Decode &job) {
  Clip &clip = *job.clip;
  clip.samples.resize(job.frames * 2);
  const size_t capacity = clip.samples.size();
  size_t at = 0;  // samples written
  while (!clip.abandoned.load(std::memory_order_relaxed)) {
    unsigned char spare[kDecodeChunkBytes];
    const size_t room = (capacity - at) * sizeof(int16_t);
    unsigned char *out = room > 0 ? reinterpret_cast<unsigned char *>(clip.samples.data() + at) : spare;
    size_t got = 0;
    const Mp3Stream::Step step = job.stream.read(out, room > 0 ? std::min(room, kDecodeChunkBytes) : sizeof spare, got, job.why);
    if (room == 0 && got > 0) {
      job.why = "longer than its frames say";
      break;
    }
    at += got / sizeof(int16_t);
    publish(clip, int(at / 2));
    if (step != Mp3Stream::Step::More) break;
  }
  if (clip.abandoned.load(std::memory_order_relaxed)) return;
  if (job.why.empty()) check_decoded_length(at / 2, job.stream.declared, job.why);
  clip.length.store(int(at / 2), std::memory_order_release);
}

// The worker for other rates and mono: decoded whole, converted, then published at once.
void decode_converted(Decode &job) {
  Clip whole;
  decode_rest_whole(job.stream, whole, job.why, &job.clip->abandoned);
  if (job.clip->abandoned.load(std::memory_order_relaxed)) return;
  job.clip->samples = std::move(whole.samples);
  publish(*job.clip, int(job.clip->samples.size() / 2));
  job.clip->length.store(int(job.clip->samples.size() / 2), std::memory_order_release);
}

void run_decode(Decode *job) {
  if (job->streamed)
    decode_streamed(*job);
  else
    decode_converted(*job);
  job->done.store(true, std::memory_order_release);
}

// SDL picks its sample converters on first use; that first use happens here, on the main thread, never
// on two workers at once.
void prepare_converters(int channels, long rate) {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  SDL_FreeAudioStream(SDL_NewAudioStream(AUDIO_S16SYS, Uint8(channels), int(rate), AUDIO_S16SYS, 2, int(rate)));
}

// Opens the MP3 and starts its worker: the clip comes back at once with its length and fills as it decodes.
// A file whose head cannot be read or that is too long is refused here, with the reason.
std::shared_ptr<Clip> start_mp3_decode(const char *path, std::vector<uint8_t> &&bytes, std::string &why) {
  auto job = std::make_unique<Decode>();
  job->clip = std::make_shared<Clip>();
  job->path = path;
  job->bytes = std::move(bytes);
  Mp3Stream &mp3 = job->stream;
  if (!mp3.open(job->bytes.data(), job->bytes.size(), why)) return nullptr;
  // The scan runs on a second handle, so the decoding handle trims its gapless ends exactly as a whole decode.
  off_t scanned = -1;
  {
    Mp3Stream scan;
    std::string ignored;
    if (scan.open(job->bytes.data(), job->bytes.size(), ignored)) scanned = scan.scan_length();
  }
  if ((scanned > 0 && size_t(scanned) > kMaxClipFrames) || (scanned <= 0 && mp3.declared > 0 && size_t(mp3.declared) > kMaxClipFrames)) {
    why = "too long";
    return nullptr;
  }
  Clip &clip = *job->clip;
  job->streamed = mp3.rate == kMixRate && mp3.channels == 2 && scanned > 0;
  if (job->streamed) {
    job->frames = size_t(scanned);
    clip.length.store(int(scanned), std::memory_order_relaxed);
  } else {
    // Until it is decoded the clip is as long as the stream says, at the mixer's rate; silent meanwhile.
    const off_t frames = scanned > 0 ? scanned : mp3.declared;
    clip.length.store(frames > 0 ? int(uint64_t(frames) * kMixRate / uint64_t(mp3.rate)) : int(kMaxClipFrames),
                      std::memory_order_relaxed);
    prepare_converters(mp3.channels, mp3.rate);
  }
  std::shared_ptr<Clip> shared = job->clip;
  job->worker = std::thread(run_decode, job.get());
  decodes.push_back(std::move(job));
  return shared;
}

// Stops the job's worker and logs what it found wrong, once.
void retire(Decode &job) {
  job.stop();
  if (!job.why.empty()) log_line("LoadSoundClip: %s: %s", job.path.c_str(), job.why.c_str());
}

void stop_decode_of(const Clip *clip) {
  auto it = std::find_if(decodes.begin(), decodes.end(), [clip](const auto &job) { return job->clip.get() == clip; });
  if (it == decodes.end()) return;
  retire(**it);
  decodes.erase(it);
}

std::shared_ptr<Clip> load_clip(const char *path) {
  const char *op = "LoadSoundClip";
  std::vector<uint8_t> bytes;
  if (!read_whole_file(op, path, kMaxSoundFileBytes, bytes)) return nullptr;
  const uint8_t *head = bytes.data();
  const size_t size = bytes.size();
  std::shared_ptr<Clip> clip;
  std::string why;
  if (size >= kRiffHeaderBytes && memcmp(head, "RIFF", 4) == 0 && memcmp(head + 8, "WAVE", 4) == 0) {
    clip = std::make_shared<Clip>();
    if (!decode_wav(head, size, *clip, why)) clip = nullptr;
  } else if (has_suffix(path, ".mp3") || (size >= 3 && memcmp(head, "ID3", 3) == 0) ||
             (size >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0)) {
    clip = start_mp3_decode(path, std::move(bytes), why);
  } else {
    why = "neither WAV nor MP3";
  }
  if (clip && clip->frames() == 0) {
    clip = nullptr;
    why = "no audio frames";
  }
  if (!clip) {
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
// Frames of a clip that are not decoded yet play as silence, and the voice moves on through them.
void mix_voices(int16_t *out, int frames) {
  std::vector<int32_t> &acc = state().mix_sum;
  acc.assign(size_t(frames) * 2, 0);
  for (auto &entry : state().sounds) {
    Voice &v = entry.second;
    if (!v.playing || !v.clip) continue;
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
      for (int i = 0; i < heard; ++i) {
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

void sound_reap_decodes() {
  for (auto it = decodes.begin(); it != decodes.end();) {
    if ((*it)->done.load(std::memory_order_acquire)) {
      retire(**it);
      it = decodes.erase(it);
    } else {
      ++it;
    }
  }
}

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

// Decodes still running stop where they are; what any decode found wrong is logged.
void sound_close() {
  State &s = state();
  for (auto &job : decodes) retire(*job);
  decodes.clear();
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

void sound_hold_decodes(int frames) {
  {
    std::lock_guard<std::mutex> lock(hold_mutex);
    hold_frames = frames < 0 ? -1 : frames;
  }
  hold_changed.notify_all();
}

void sound_finish_decodes() {
  sound_hold_decodes(-1);
  for (auto &job : decodes) job->worker.join();
  sound_reap_decodes();
}

int sound_decodes_running() {
  return int(std::count_if(decodes.begin(), decodes.end(), [](const auto &job) { return !job->done.load(std::memory_order_acquire); }));
}

}  // namespace kit

using namespace kit;

int LoadSoundClip(const char *path, int buffers, int) {
  State &s = state();
  record("LoadSoundClip", {double(buffers)}, path ? path : "");
  sound_reap_decodes();
  const int64_t start_ns = steady_clock_ns();
  std::shared_ptr<Clip> clip = load_clip(path);
  note_flip_mark("load", start_ns, steady_clock_ns(), path ? path : "");
  // Test mode waits for the decode unless a test asks for it to run behind, so runs stay deterministic.
  if (s.test_mode && !s.test.sounds_decode_behind) sound_finish_decodes();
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
  // A loop start past the clip's end loops to its beginning; clamping also keeps the frame count in range.
  const int64_t frame = ms <= 0 ? 0 : int64_t(ms) * kMixRate / 1000;
  v->loop_start = frame < v->clip->frames() ? int(frame) : 0;
  return 0;
}
