// The kit's shared insides: the one state record, handle tables and helpers the subsystem files use.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "kit.h"
#include "kit_test.h"

namespace kit {

constexpr const char *kGameName = "Stellar Canticle";  // the window's title and the message box's
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kDefaultFontSize = 16;
constexpr int kMaxFonts = 40;
constexpr int kMixRate = 44100;
constexpr int kLostDisplayExitCode = 3;  // the program's exit code when the X display goes away under it
constexpr int kMaxImageSide = 4096;  // larger declared images are refused before decoding
// What all loaded pictures' textures may take together; a picture that would pass it is refused.
constexpr size_t kPictureBudgetBytes = size_t(512) << 20;

// One decoded picture; the cells cut from a grid share it.
struct Sheet {
  SDL_Texture *with_alpha = nullptr;  // drawn when the transparent flag is set
  SDL_Texture *opaque = nullptr;      // the same pixels with alpha forced to 255
  int width = 0, height = 0;
  size_t bytes = 0;  // its share of the picture budget, given back when the last cell goes
  ~Sheet();
};

struct Image {
  std::shared_ptr<Sheet> sheet;
  SDL_Rect cell;  // the part of the sheet this handle draws
};

struct Font {
  TTF_Font *ttf = nullptr;
  int size = 0;
  int edge = 0;  // outline width in px (0: none)
};

// Memory for a buffer that is written whole before anything reads it: a decoded picture, whose decoder writes
// every pixel, or a clip's samples, which the decoder fills ahead of what the mixer reads. Growing the buffer
// does not zero it, so sizing a long clip costs no time (its pages are touched only as they are filled), and a
// large one is asked for in huge pages (a 64 MB picture then takes a few dozen page faults instead of sixteen
// thousand, and freeing a long clip's 200 MB is a matter of a hundred pages, not fifty thousand).
void *allocate_unzeroed(size_t bytes);
void free_unzeroed(void *memory);
template <class T>
struct UnzeroedAllocator {
  using value_type = T;
  UnzeroedAllocator() = default;
  template <class U>
  UnzeroedAllocator(const UnzeroedAllocator<U> &) {}
  T *allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    return static_cast<T *>(allocate_unzeroed(n * sizeof(T)));
  }
  void deallocate(T *p, size_t) { free_unzeroed(p); }
  template <class U>
  void construct(U *) {}  // left as the decoder will write it
  template <class U, class... Args>
  void construct(U *p, Args &&...args) { ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...); }
  template <class U>
  bool operator==(const UnzeroedAllocator<U> &) const { return true; }
  template <class U>
  bool operator!=(const UnzeroedAllocator<U> &) const { return false; }
};
using SampleBuffer = std::vector<int16_t, UnzeroedAllocator<int16_t>>;

// A decoded clip: interleaved stereo 16-bit frames at kMixRate. An MP3 goes on decoding on a worker thread
// after its load returns: the worker writes only past `ready` and then moves `ready` on (release), so the
// mixer reads the first `ready` frames (acquire) and plays silence past them. While `ready` is 0 only the
// worker touches `samples`; once it is above 0 the vector is never reallocated.
// Until the worker's scan has counted the stream's frames, `length` is only what the stream's start suggests
// (its declared frame count, or a guess from the file's size), and play neither ends nor wraps at it.
struct Clip {
  SampleBuffer samples;
  std::atomic<int> ready{0};           // frames decoded and final
  std::atomic<int> length{0};          // frames: provisional until `known`, then the scan's; at the end what decoded
  std::atomic<bool> known{false};      // the length comes from the stream itself (its scan or its whole decode)
  std::atomic<bool> abandoned{false};  // its sound was released or the kit ends: the worker stops
  int frames() const { return length.load(std::memory_order_acquire); }
  int frames_ready() const { return ready.load(std::memory_order_acquire); }
  bool length_known() const { return known.load(std::memory_order_acquire); }
  // Everything in samples is final: both counts become its length.
  void publish_whole() {
    const int n = static_cast<int>(samples.size() / 2);
    length.store(n, std::memory_order_release);
    known.store(true, std::memory_order_release);
    ready.store(n, std::memory_order_release);
  }
};

// One voice per sound handle.
struct Voice {
  std::shared_ptr<Clip> clip;
  int position = 0;    // in frames
  int loop_start = 0;  // in frames
  int level = 255;
  bool playing = false;
  bool looped = false;
};

struct KitFile {
  FILE *fp = nullptr;
  bool ended = false;  // ReadKitFileByte hit the end: every later read gives -1
  std::string path;    // for the Log.txt line of a file that grows past the readers' bound
  long pos = 0;        // bytes from the file's start to the next one read
  bool past_bound = false;  // the bound was met and logged: the file reads as ended there
};

struct State {
  // start-up
  bool want_windowed = false;
  bool started = false;
  bool test_mode = false;
  KitTestConfig test;
  int lock_fd = -1;
  std::string lock_note;  // why the game runs without the lock, for Log.txt once it is open

  // video
  SDL_Window *window = nullptr;
  SDL_Renderer *renderer = nullptr;
  SDL_Surface *offscreen = nullptr;  // test mode's back buffer
  SDL_Texture *frame = nullptr;      // the window's 640 x 480 back buffer, scaled onto the screen at flip
  bool fullscreen = false;
  bool window_closed = false;
  bool window_focused = true;
  bool window_minimized = false;
  int blend_mode = BlendNone;
  int blend_param = 0;
  int tint_r = 255, tint_g = 255, tint_b = 255;
  int filtering = 0;
  SDL_Rect clip = {0, 0, kScreenWidth, kScreenHeight};
  size_t picture_bytes = 0;  // what the live sheets' textures take, counted against picture_budget()

  // handle tables; one counter for all kinds so no value is ever handed out twice
  std::map<int, Image> images;
  std::map<int, Font> fonts;
  std::map<int, Voice> sounds;
  std::map<int, KitFile> files;
  int fonts_created = 0;
  Font default_font;
  bool default_font_missing = false;  // looked for and not found: not looked for again until shut-down

  // text
  std::vector<std::string> console;  // UTF-8 lines
  bool console_line_open = false;    // the last line still takes text (no newline yet)

  // sound device (0: silent)
  SDL_AudioDeviceID audio_device = 0;

  // input
  SDL_GameController *controller = nullptr;  // the pad in the standard layout, or null for a raw joystick
  SDL_Joystick *joystick = nullptr;           // the pad's joystick (the controller's own when mapped)
  int pad_bits = 0;
  int refreshes = 0;
  std::function<bool(int, KitInput &)> window_script;  // a real run's scripted keys (benchmarks)

  // time and chance
  uint64_t rng[4] = {};
  uint32_t start_ticks = 0;  // ms reading at start-up (Log.txt's zero)
  int clock_ms = 0;  // test mode's virtual clock
  std::vector<int> sleeps;

  // test mode records
  std::vector<KitCall> calls;
  std::vector<uint32_t> last_frame;
  int flips = 0;
  bool close_requested = false;

  // log
  FILE *log = nullptr;
  bool reported_missing_file = false;  // the first missing file of a real run is named on stderr
  bool reported_log_unwritable = false;  // a failed write to Log.txt is named on stderr once
  std::string log_last_text;  // the last line written, without its time
  int log_repeats = 0;        // identical lines since, counted instead of written
  std::vector<std::string> log_lines;  // test mode only: the latest lines, for kit_test_log

  // the mixer's sum of the voices, kept so the audio thread does not allocate on every call
  std::vector<int32_t> mix_sum;
};

State &state();

int next_handle();

// Call log (test mode): op name, numeric arguments, optional text.
void record(const char *op, std::initializer_list<double> args, const std::string &text = std::string());

// Log.txt: one line, prefixed with the ms since start.
void log_line(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The first file of a real run that is not found is named on stderr with its full path.
void note_missing_file(const char *op, const char *path);

// The X display went away: a log line, the audio stopped, and the program ends with kLostDisplayExitCode.
[[noreturn]] void end_after_lost_display();
// Our window was destroyed by another client: a log line, the audio stopped, and the program ends with 0,
// as after a close (nothing more may reach the gone window).
[[noreturn]] void end_after_window_destroyed();
void watch_display();  // from SDL's start: the X connection's loss and errors about the window being made
void watch_window();   // the window made: X errors about it, and its DestroyNotify
void x11_handle_event(const SDL_SysWMmsg *message);  // a window-system event: our window's destruction?
bool x11_without_window_manager();  // on X, and the root window names no live window manager (a bare X session)
void x11_take_back_keyboard();      // in a bare X session, the keyboard held by no window: our window takes it

// The steady clock in ns, and a marked moment (what, its start and end, a detail) written beside the flip
// times when KIT_FLIP_TIMES records them.
int64_t steady_clock_ns();
void note_flip_mark(const char *what, int64_t start_ns, int64_t end_ns, const char *detail);

// The phases of the main thread's frame, timed only while the KIT_FLIP_TIMES record is written
// (kit_frame_phases.cpp): each shown frame gets a line with the time spent in each, beside its flip time.
enum FramePhase { PhasePump, PhaseGameSleep, PhasePacerSleep, PhaseFinish, PhasePresent, PhasePicture, PhaseSound,
                  PhaseFile, PhaseLog, PhaseText, PhaseCount };
bool frame_phases_on();
void frame_phases_start();
void frame_phases_stop();
void frame_phase_add(FramePhase phase, int64_t ns);
void frame_phase_woke_late(int64_t late_ns);  // a sleep woke this long after its deadline
void write_frame_phases(FILE *record, int64_t flip_ns);
// Adds the time from its making to its end to a phase (reads no clock while phases are off).
class PhaseTimer {
 public:
  explicit PhaseTimer(FramePhase phase);
  ~PhaseTimer();
  PhaseTimer(const PhaseTimer &) = delete;
  PhaseTimer &operator=(const PhaseTimer &) = delete;

 private:
  FramePhase phase_;
  int64_t start_ns_;
};

// printf into a std::string.
std::string vformat(const char *format, va_list args);

// Shift-JIS (CP932) bytes to UTF-8; undecodable bytes become '?'.
std::string sjis_to_utf8(const char *text);

// Subsystem start and end, called from StartUpKit/ShutDownKit and test mode.
bool video_open_offscreen();
bool video_open_window();
void video_close();
void video_apply_clip();
void video_finish_frame();  // the window: every drawing sent, the back buffer scaled and letterboxed onto the screen
void video_show_frame();    // the window: the finished frame shown; drawing goes on into the back buffer
void video_warm_up(void (*finish)());  // the window: every drawing state drawn once, finished, and cleared
void text_close();
void text_draw_console();
void sound_open_device();
void sound_close();
void sound_mix(int16_t *out, int frames);  // the mixer's output, as the device callback gets it
void sound_reap_decodes();     // joins the MP3 decodes that ended and logs a damaged file once (main thread)
void sound_hold_decodes(int frames);  // test mode: decodes publish at most this many frames of a clip (-1: no hold)
void sound_finish_decodes();   // lifts any hold and waits for every decode, then reaps them
int sound_decodes_running();   // workers still decoding
// A WAV or MP3 file held in memory, decoded to the mixer's format; false with the reason when it is refused.
bool decode_wav(const uint8_t *data, size_t size, Clip &clip, std::string &why);
bool decode_mp3(const uint8_t *data, size_t size, Clip &clip, std::string &why);
constexpr size_t kMaxClipFrames = size_t(kMixRate) * 60 * 30;  // half an hour at the mixer's rate: longer is refused
// Opens an MP3 file (taking `file`, of `size` bytes, closed whatever happens) and starts its worker, which
// scans, decodes and converts it into the clip that comes back at once and plays as it fills. A file whose
// start cannot be read, or whose declared frame count is over the bound, is refused here (null, with the
// reason); one the scan finds over the bound plays nothing and its reason is logged when the worker is reaped.
std::shared_ptr<Clip> start_mp3_decode(const char *path, FILE *file, size_t size, std::string &why);
void stop_decode_of(const Clip *clip);  // a released clip's worker stops where it is; the reap joins it
void sound_stop_decodes();              // every worker stops where it is and is joined; faults are logged

// 16-bit samples of one or two channels at their own rate to the mixer's stereo frames at kMixRate, a run at
// a time, giving exactly what one conversion of the whole would: a mono sample becomes float and back as SDL's
// converter makes it (on x86-64 rounded, but truncated in the last frames that do not fill a group of four,
// as its vector code leaves them to plain code; SDL is asked which), and other rates are stretched by linear
// interpolation between the two nearest input frames, keeping the whole length (SDL's own resampler drops a
// clip's tail).
class MixerFormat {
 public:
  MixerFormat(int channels, long rate);
  // Asks SDL how it converts mono, until SDL has answered (std::bad_alloc when it could not); called on the
  // main thread before a worker makes a MixerFormat, so no two threads are in SDL's converter set-up at once.
  static void prepare();
  // A clip of `frames` at `rate` has this many at the mixer's rate.
  static size_t frames_at_mix_rate(uint64_t frames, long rate);
  // Takes `frames` more input frames and appends to out the output frames they complete (out: a
  // std::vector<int16_t> or a SampleBuffer).
  template <class Out>
  void put(const int16_t *in, size_t frames, Out &out);
  // The input has ended: appends the output frames still owed.
  template <class Out>
  void finish(Out &out);

 private:
  template <class Out>
  void put_stereo(const int16_t *in, size_t frames, Out &out);
  template <class Out>
  void emit(size_t j, Out &out);
  int channels_;
  long rate_;
  double step_;                  // input frames per output frame
  bool grouped_rounded_ = true;  // SDL rounds mono samples in whole groups of four frames
  bool rest_rounded_ = false;    // and those left over after the last group
  int16_t mono_[3] = {};         // mono samples past the last whole group of four, held until more come
  size_t mono_held_ = 0;
  std::vector<int16_t> scratch_;
  std::vector<int16_t> held_;    // stereo input frames from held_from_ on: what later output still reads
  size_t held_from_ = 0;
  size_t frames_in_ = 0;         // stereo input frames taken
  size_t frames_out_ = 0;        // output frames given
};
void input_open();
void input_close();
void input_handle_event(const SDL_Event &event);  // keys, and pads plugged in or pulled out
int read_pad();  // the open pad's state word now; 0 without one
void pump_events();  // drains the event queue: close, focus, pads
int key_code_of(SDL_Scancode scancode);                     // the DirectInput key code, or -1 for keys the kit ignores
int pad_bits_from(int x, int y, int hat, uint32_t buttons);  // stick, hat and buttons as the game's pad bit set
void files_close();
// A file handle over an open stream, named path in Log.txt (the fuzz targets read from memory through it).
int adopt_file(FILE *fp, const char *path = "(memory)");
// The whole file into out; false, with a Log.txt line naming op and path, when it is missing, not a regular
// file (a folder, a named pipe, a device), unreadable or over max_bytes. Nothing blocks.
bool read_whole_file(const char *op, const char *path, size_t max_bytes, std::vector<uint8_t> &out);
// A regular file of at most max_bytes opened for reading, else null with a Log.txt line naming op and
// path. Nothing blocks: a named pipe or a device is refused by its kind before it is opened, and the
// open does not wait either, should the path be swapped for one in between (its kind is checked again
// on what was opened). Its size when opened goes to *size where asked for.
FILE *open_regular_file(const char *op, const char *path, size_t max_bytes, size_t *size = nullptr);
// read_whole_file's reading, from the start of a file open_regular_file opened (size: the size it found);
// the file is closed.
bool read_open_file(const char *op, const char *path, FILE *fp, size_t size, size_t max_bytes, std::vector<uint8_t> &out);
void seed_random(uint64_t seed);
bool ensure_renderer();  // test mode makes its offscreen renderer on first use
using PixelBuffer = std::vector<uint32_t, UnzeroedAllocator<uint32_t>>;  // 0xAARRGGBB, row by row

// A PNG's size from its header; false with the reason when it is not a PNG or larger than the kit takes.
bool read_png_size(const uint8_t *data, size_t size, int &width, int &height, std::string &why);
// A PNG held in memory to 0xAARRGGBB pixels; false with the reason when it is damaged, cut short or too large.
bool decode_png(const uint8_t *data, size_t size, PixelBuffer &pixels, int &width, int &height, std::string &why);
size_t picture_budget();  // kPictureBudgetBytes, or the test mode's own
bool drawing_skipped();  // test mode with drawing switched off: draws return at once
int sdl_blend_for(int mode);

// The texture state one sprite is drawn with. Sprites in a row with the same texture and look are
// gathered and sent to the renderer as one geometry call (except on the software renderer, whose
// triangles round differently from its copies).
struct SpriteLook {
  SDL_BlendMode blend = SDL_BLENDMODE_NONE;
  Uint8 alpha = 255;
  Uint8 r = 255, g = 255, b = 255;
  SDL_ScaleMode scale = SDL_ScaleModeNearest;
  bool operator==(const SpriteLook &o) const {
    return blend == o.blend && alpha == o.alpha && r == o.r && g == o.g && b == o.b && scale == o.scale;
  }
};
void draw_texture(SDL_Texture *texture, const SDL_Rect *src, const SDL_FRect *dst, double degrees, bool mirror,
                  const SpriteLook &look);
// Sends the gathered sprites to the renderer: before any other drawing, a clip or target change,
// reading pixels and the flip, so the order of drawing never changes.
void video_flush_sprites();
void destroy_texture(SDL_Texture *texture);  // sprites still gathered with it are drawn first

}  // namespace kit
