// MP3 clips: the stream read by libmpg123 from memory or straight from its file, and the worker thread that
// decodes a loaded clip behind LoadSoundClip, converting it to the mixer's format as it goes, so it plays
// from its first frames. Every step of a worker looks at its clip's `abandoned` flag (reads refuse once it
// is set), so a release or a shut-down stops it within a chunk of work.
#include <mpg123.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "kit_internal.h"

namespace kit {

namespace {

constexpr double kTruncatedShare = 0.9;  // an MP3 decoding to less than this share of its declared length is cut off
constexpr size_t kDecodeChunkBytes = 16384;  // decoded at a time: a few ms of work at most
constexpr size_t kReadAheadBytes = 65536;    // read from the file at a time

bool stopped(const std::atomic<bool> *stop) { return stop && stop->load(std::memory_order_relaxed); }

// Where mpg123 reads a stream from: bytes in memory, or a file read at offsets of its own (so two handles
// can read one file) through a small read-ahead buffer. Once `stop` is set every read fails, so a scan or
// a decode in progress ends at its next read.
struct ByteSource {
  const uint8_t *data = nullptr;  // the bytes in memory, or
  int fd = -1;                    // the file
  uint64_t size = 0;              // read no further than this
  uint64_t at = 0;
  const std::atomic<bool> *stop = nullptr;
  bool refused = false;  // a read failed because `stop` was set: what failed after it is no fault of the file
  bool out_of_memory = false;  // the read-ahead buffer could not be had (thrown once back from the library)
  std::unique_ptr<uint8_t[]> ahead;  // the file's bytes from ahead_at on
  uint64_t ahead_at = 0;
  size_t ahead_size = 0;
};

mpg123_ssize_t read_source(void *handle, void *out, size_t bytes) {
  auto *s = static_cast<ByteSource *>(handle);
  if (stopped(s->stop)) {
    s->refused = true;
    return -1;
  }
  const size_t n = size_t(std::min<uint64_t>(bytes, s->size - std::min(s->at, s->size)));
  if (s->data) {
    if (n > 0) memcpy(out, s->data + s->at, n);
    s->at += n;
    return mpg123_ssize_t(n);
  }
  size_t done = 0;
  while (done < n) {
    if (s->at >= s->ahead_at && s->at < s->ahead_at + s->ahead_size) {
      const size_t k = std::min(n - done, size_t(s->ahead_at + s->ahead_size - s->at));
      memcpy(static_cast<uint8_t *>(out) + done, s->ahead.get() + (s->at - s->ahead_at), k);
      done += k;
      s->at += k;
      continue;
    }
    if (!s->ahead) {
      s->ahead.reset(new (std::nothrow) uint8_t[kReadAheadBytes]);  // nothing may be thrown through mpg123
      if (!s->ahead) {
        s->out_of_memory = true;
        return -1;
      }
    }
    ssize_t got;
    do got = pread(s->fd, s->ahead.get(), kReadAheadBytes, off_t(s->at));
    while (got < 0 && errno == EINTR);
    if (got < 0) return -1;
    s->ahead_at = s->at;
    s->ahead_size = size_t(got);
    if (got == 0) break;  // the file is shorter now than when it was opened
  }
  return mpg123_ssize_t(done);
}

off_t seek_source(void *handle, off_t offset, int whence) {
  auto *s = static_cast<ByteSource *>(handle);
  const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(s->at) : int64_t(s->size);
  const int64_t to = base + int64_t(offset);
  if (to < 0 || to > int64_t(s->size)) return -1;
  s->at = uint64_t(to);
  return off_t(to);
}

// An MP3 stream opened with mpg123 for 16-bit samples at its own rate and channel count.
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

  // Opens the stream on `source` and reads its format and the length it declares; false with the reason.
  bool open(const ByteSource &source, std::string &why) {
#if MPG123_API_VERSION < 46
    mpg123_init();
#endif
    int err = MPG123_OK;
    mh_ = mpg123_new(nullptr, &err);
    if (!mh_) {
      throw_if_out_of_memory(err);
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
    source_.data = source.data;
    source_.fd = source.fd;
    source_.size = source.size;
    source_.stop = source.stop;
    int encoding = 0;
    if (mpg123_replace_reader_handle(mh_, read_source, seek_source, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh_, &source_) != MPG123_OK || mpg123_getformat(mh_, &rate, &channels, &encoding) != MPG123_OK) {
      throw_if_out_of_memory(mpg123_errcode(mh_));
      why = mpg123_strerror(mh_);
      return false;
    }
    estimate = mpg123_length(mh_);
    // Without the file's size mpg123 cannot guess, so a length it still gives is one the stream declares.
    mpg123_set_filesize(mh_, -1);
    declared = mpg123_length(mh_);
    mpg123_set_filesize(mh_, off_t(source.size));
    return true;
  }

  // A read of the stream was refused because its decode was told to stop.
  bool stopped_reading() const { return source_.refused; }

  // The stream's length in frames from a parse of every frame header; -1 when it cannot be had. The scan
  // settles the handle's gapless trimming anew, so a stream that is decoded is never scanned.
  off_t scan_length() {
    if (mpg123_scan(mh_) == MPG123_OK) return mpg123_length(mh_);
    throw_if_out_of_memory(mpg123_errcode(mh_));
    return -1;
  }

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
      throw_if_out_of_memory(rc == MPG123_ERR ? mpg123_errcode(mh_) : rc);  // MPG123_ERR: the handle says which
      why = mpg123_strerror(mh_);
      return Step::Fault;
    }
    return Step::More;
  }

  long rate = 0;
  int channels = 0;
  off_t declared = 0;  // the length the stream's Info frame declares in frames; 0 or less when it declares none
  off_t estimate = 0;  // the declared length, or mpg123's guess (the file's size over its first frame's); a hint only

 private:
  // What mpg123 or our reader could not allocate becomes std::bad_alloc here, on this side of the library.
  // mpg123 says so with either code: its frame buffers' failure has a code of its own.
  void throw_if_out_of_memory(int code) const {
    if (code == MPG123_OUT_OF_MEM || code == MPG123_NO_BUFFERS || source_.out_of_memory) throw std::bad_alloc();
  }

  mpg123_handle *mh_ = nullptr;
  ByteSource source_;
};

// A whole decode that came out too short for the length the stream declares (or its scan counted) is cut off.
bool check_decoded_length(size_t frames, off_t expected, std::string &why) {
  if (frames == 0) {
    why = "no audio frames";
    return false;
  }
  if (expected > 0 && double(frames) < kTruncatedShare * double(expected)) {
    why = "truncated (" + std::to_string(frames) + " of " + std::to_string(expected) + " samples)";
    return false;
  }
  return true;
}

// How a decode went: the frames it made at the stream's rate, and whether `stop` cut it off part-way.
struct Decoded {
  size_t frames = 0;
  bool stopped = false;
};

// Decodes the rest of an open stream, a chunk at a time, each converted to the mixer's format and handed to
// take(frames) as soon as it is final; take returns false to end the decode (with the reason in why). A
// fault of the stream ends it too, with the reason in why. A stream that ended, or failed, before `stop` was
// seen is finished as usual, so a fault found just before a release is still reported.
template <class Take>
Decoded decode_stream(Mp3Stream &mp3, const std::atomic<bool> *stop, std::string &why, Take &&take) {
  MixerFormat format(mp3.channels, mp3.rate);
  std::vector<int16_t> out;
  alignas(int16_t) unsigned char buffer[kDecodeChunkBytes];
  const size_t frame_bytes = sizeof(int16_t) * size_t(mp3.channels);
  Decoded decoded;
  Mp3Stream::Step step = Mp3Stream::Step::More;
  while (step == Mp3Stream::Step::More) {
    size_t got = 0;
    step = mp3.read(buffer, sizeof buffer, got, why);
    if (stopped(stop) && (step == Mp3Stream::Step::More || mp3.stopped_reading())) {
      why.clear();  // the stream was cut by the stop, not by a fault of its own
      decoded.stopped = true;
      return decoded;
    }
    out.clear();
    format.put(reinterpret_cast<const int16_t *>(buffer), got / frame_bytes, out);
    decoded.frames += got / frame_bytes;
    if (!take(out)) return decoded;
  }
  out.clear();
  format.finish(out);
  take(out);
  return decoded;
}

// A whole clip decoded into memory growing as it goes, refused past the half-hour bound.
struct WholeClip {
  SampleBuffer samples;
  bool operator()(const std::vector<int16_t> &frames, std::string &why) {
    if ((samples.size() + frames.size()) / 2 > kMaxClipFrames) {
      why = "too long";
      return false;
    }
    samples.insert(samples.end(), frames.begin(), frames.end());
    return true;
  }
};

}  // namespace

bool decode_mp3(const uint8_t *data, size_t size, Clip &clip, std::string &why) {
  Mp3Stream mp3;
  ByteSource source;
  source.data = data;
  source.size = size;
  if (!mp3.open(source, why)) return false;
  WholeClip whole;
  const Decoded decoded = decode_stream(mp3, nullptr, why, [&](const std::vector<int16_t> &out) { return whole(out, why); });
  if (why == "too long") return false;
  const bool ok = why.empty() && check_decoded_length(decoded.frames, mp3.declared, why);
  clip.samples = std::move(whole.samples);
  clip.publish_whole();
  return ok && !clip.samples.empty();
}

namespace {

// Test mode can hold every decode at a number of frames, to look at a clip part-way through its decode; a
// hold at 0 also keeps the length the scan found from the clip, which then stays provisional.
std::mutex hold_mutex;
std::condition_variable hold_changed;
int hold_frames = -1;  // under hold_mutex; -1: no hold

// One MP3 decoding on its worker thread. The job owns the file and the stream; the clip is shared with the
// voice, so a released voice's clip lives on until the worker has stopped.
struct Decode {
  std::shared_ptr<Clip> clip;
  std::string path;
  FILE *file = nullptr;
  size_t size = 0;
  Mp3Stream stream;               // opened by the load
  std::string why;                // a fault found part-way; written by the worker before `done`
  std::atomic<bool> done{false};  // the worker has nothing more to do
  std::thread worker;

  ~Decode() {
    abandon();
    join();
    if (file) fclose(file);
  }
  ByteSource source() const {
    ByteSource s;
    s.fd = fileno(file);
    s.size = size;
    s.stop = &clip->abandoned;
    return s;
  }
  void abandon() {
    clip->abandoned.store(true, std::memory_order_relaxed);
    {
      std::lock_guard<std::mutex> lock(hold_mutex);
    }
    hold_changed.notify_all();
  }
  void join() {
    if (worker.joinable()) worker.join();
  }
};

std::vector<std::unique_ptr<Decode>> decodes;  // in flight or ended and not yet reaped (main thread only)

// Makes the first `frames` of the clip hearable. Once any are, the length the worker stored is play's to end
// and wrap at (so a voice waiting at the start goes on from the first frame, not from where time has got
// to). A test's hold lets only so many frames through, and the worker waits there.
void publish(Clip &clip, size_t frames) {
  const auto hearable = [&clip](int ready) {
    clip.ready.store(ready, std::memory_order_release);
    if (ready > 0) clip.known.store(true, std::memory_order_release);
  };
  std::unique_lock<std::mutex> lock(hold_mutex);
  while (hold_frames >= 0 && frames > size_t(hold_frames) && !clip.abandoned.load(std::memory_order_relaxed)) {
    if (hold_frames > clip.ready.load(std::memory_order_relaxed)) hearable(hold_frames);
    hold_changed.wait(lock);
  }
  lock.unlock();
  hearable(int(frames));
}

// The stream's own length, from its scan or its whole decode, replaces the provisional one; it is final
// from the first frames published, or the decode's end. (A test's hold at 0 keeps it back.)
void store_length(Clip &clip, size_t frames) {
  {
    std::unique_lock<std::mutex> lock(hold_mutex);
    hold_changed.wait(lock, [&] { return hold_frames != 0 || clip.abandoned.load(std::memory_order_relaxed); });
  }
  clip.length.store(int(frames), std::memory_order_release);
}

// The worker. The stream's exact length comes first, from a scan on a second handle (so the decoding handle
// trims its gapless ends exactly as a whole decode); it alone, never the guess the load had, decides the
// half-hour bound. The clip's buffer is sized once from it, and each decoded chunk goes into it converted and
// is made hearable at once. A stream that cannot be scanned is decoded whole and then published. A decode
// ends "truncated" when it comes out well short of the frame count the stream declares, or, declaring none,
// of what its scan counted. Returns false when `abandoned` stopped it part-way: then nothing is reported.
bool decode(Decode &job) {
  Clip &clip = *job.clip;
  const std::atomic<bool> *stop = &clip.abandoned;
  Mp3Stream &mp3 = job.stream;
  off_t scanned = -1;
  {
    Mp3Stream scan;
    std::string ignored;
    if (scan.open(job.source(), ignored)) scanned = scan.scan_length();
  }
  if (stopped(stop)) return false;
  if (scanned <= 0) {
    WholeClip whole;
    const Decoded decoded = decode_stream(mp3, stop, job.why, [&](const std::vector<int16_t> &out) { return whole(out, job.why); });
    if (decoded.stopped) return false;
    if (job.why == "too long") whole.samples = SampleBuffer();
    if (job.why.empty()) check_decoded_length(decoded.frames, mp3.declared, job.why);
    const size_t length = whole.samples.size() / 2;
    clip.samples = std::move(whole.samples);
    store_length(clip, length);
    publish(clip, length);
    return true;
  }
  const size_t capacity = MixerFormat::frames_at_mix_rate(uint64_t(scanned), mp3.rate);
  if (capacity > kMaxClipFrames) {  // found by the scan: the stream's start declared it shorter, or nothing
    job.why = "too long";
    store_length(clip, 0);
    return true;
  }
  clip.samples.resize(capacity * 2);  // not zeroed: nothing reads past `ready`
  store_length(clip, capacity);
  size_t at = 0;  // frames written
  const Decoded decoded = decode_stream(mp3, stop, job.why, [&](const std::vector<int16_t> &out) {
    const size_t n = std::min(out.size() / 2, capacity - at);
    std::copy_n(out.data(), n * 2, clip.samples.data() + at * 2);
    at += n;
    publish(clip, at);
    if (n == out.size() / 2) return true;
    job.why = "longer than its frames say";
    return false;
  });
  if (decoded.stopped) return false;
  if (job.why.empty()) check_decoded_length(decoded.frames, mp3.declared > 0 ? mp3.declared : scanned, job.why);
  clip.length.store(int(at), std::memory_order_release);
  return true;
}

// A worker that cannot get memory ends its track where it is: what it made hearable stays, and a buffer
// nothing was published from goes at once. The reason is short enough to be written without allocating.
void end_out_of_memory(Decode &job) {
  Clip &clip = *job.clip;
  job.why = "out of memory";
  const int ready = clip.ready.load(std::memory_order_acquire);
  if (ready == 0) SampleBuffer().swap(clip.samples);  // the mixer reads no sample while nothing is ready
  clip.length.store(ready, std::memory_order_release);
  clip.known.store(true, std::memory_order_release);
}

void run_decode(Decode *job) {
  try {
    if (!decode(*job)) job->why.clear();  // stopped part-way, not short: nothing to report
  } catch (const std::bad_alloc &) {
    end_out_of_memory(*job);
  }
  job->clip->known.store(true, std::memory_order_release);  // the decode is over: its length is the one stored
  job->done.store(true, std::memory_order_release);
}

// Logs what the stopped job found wrong, once.
void log_fault(const Decode &job) {
  if (!job.why.empty()) log_line("LoadSoundClip: %s: %s", job.path.c_str(), job.why.c_str());
}

}  // namespace

// Only the stream's start is read here (mpg123 reads its tags and first frame from the file); the rest of
// the file, its scan and its decode are the worker's. Until the scan, the clip's length is the frame count
// the stream declares, or else mpg123's guess from the file's size, and it is only provisional. Only a
// declared count refuses a stream here; a guess refuses nothing.
std::shared_ptr<Clip> start_mp3_decode(const char *path, FILE *file, size_t size, std::string &why) {
  std::unique_ptr<FILE, int (*)(FILE *)> owned(file, fclose);
  std::shared_ptr<Clip> made = std::make_shared<Clip>();  // before the job: a job's end tells its clip to stop
  auto job = std::make_unique<Decode>();
  job->clip = std::move(made);
  job->file = owned.release();
  job->path = path;
  job->size = size;
  Mp3Stream &mp3 = job->stream;
  if (!mp3.open(job->source(), why)) return nullptr;
  Clip &clip = *job->clip;
  if (mp3.declared > 0 && MixerFormat::frames_at_mix_rate(uint64_t(mp3.declared), mp3.rate) > kMaxClipFrames) {
    why = "too long";
    return nullptr;
  }
  const off_t hint = mp3.declared > 0 ? mp3.declared : mp3.estimate;
  const size_t provisional = hint > 0 ? MixerFormat::frames_at_mix_rate(uint64_t(hint), mp3.rate) : kMaxClipFrames;
  clip.length.store(int(std::min(provisional, kMaxClipFrames)), std::memory_order_relaxed);
  MixerFormat::prepare();
  std::shared_ptr<Clip> shared = job->clip;
  try {
    job->worker = std::thread(run_decode, job.get());
  } catch (const std::system_error &error) {
    // EAGAIN: the thread's stack or the system's own records of it could not be had, which is out of memory
    // as a rule (a limit on the user's threads says the same; the reason in brackets is the system's).
    const bool no_room = error.code() == std::errc::resource_unavailable_try_again;
    why = std::string(no_room ? "out of memory: " : "") + "no thread to decode it (" + error.what() + ")";
    return nullptr;
  }
  decodes.push_back(std::move(job));
  return shared;
}

// The worker is only told to stop: the release never waits for the step it is in (a page of a fresh buffer
// can take milliseconds to touch). The per-frame reap joins it once it has ended, and the job's hold on
// the clip goes with it.
void stop_decode_of(const Clip *clip) {
  auto it = std::find_if(decodes.begin(), decodes.end(), [clip](const auto &job) { return job->clip.get() == clip; });
  if (it != decodes.end()) (*it)->abandon();
}

void sound_stop_decodes() {
  for (auto &job : decodes) job->abandon();  // all stop at once, then each is joined
  for (auto &job : decodes) {
    job->join();
    log_fault(*job);
  }
  decodes.clear();
}

void sound_reap_decodes() {
  for (auto it = decodes.begin(); it != decodes.end();) {
    if ((*it)->done.load(std::memory_order_acquire)) {
      (*it)->join();
      log_fault(**it);
      it = decodes.erase(it);
    } else {
      ++it;
    }
  }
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
  for (auto &job : decodes) job->join();
  sound_reap_decodes();
}

int sound_decodes_running() {
  return int(std::count_if(decodes.begin(), decodes.end(), [](const auto &job) { return !job->done.load(std::memory_order_acquire); }));
}

}  // namespace kit
