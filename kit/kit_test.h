// The kit's test mode, its "null driver": the same kit.h operations with no window, no audio
// device and no real time, so tests and tools run the real game headless and deterministically.
// For tests and tools only; the game never includes this header.
//
//   KitTestConfig cfg;            // defaults: end after 600 flips, seed 1, clock at 1000 ms
//   cfg.input = [](int refresh, KitInput &in) { in.keys[44] = refresh >= 10 && refresh < 20; };
//   kit_test_begin(cfg);          // before StartUpKit (or before run_game)
//   int rc = run_game();
//   ... inspect kit_test_calls(), kit_test_frame(), kit_test_console() ...
//   kit_test_end();
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Scripted input of one refresh: the keyboard by DirectInput code and the first pad's bit set.
struct KitInput {
  unsigned char keys[256] = {};
  int pad = 0;
};

struct KitTestConfig {
  // Called once per keyboard refresh (every ReadKeyboardState call, numbered from 0) to fill that
  // refresh's input; ReadPadState returns the pad bits of the latest refresh. Empty: nothing held.
  std::function<void(int refresh, KitInput &input)> input;
  int close_after_flips = 600;      // PumpWindowMessages reports the window closed once this many flips were made (<= 0: never)
  int close_after_refreshes = 200000;  // the same after this many keyboard refreshes, so a loop waiting on keys always ends
  unsigned seed = 1;                // seed of DrawRandomUpTo
  int clock_start_ms = 1000;        // the virtual clock's first reading
  int clock_ms_per_flip = 0;        // extra virtual ms each flip costs (0: only sleeps move the clock)
  bool fail_start_up = false;       // StartUpKit returns -1 (no display)
  const char *lock_path = nullptr;  // take the single-copy lock at this path (null: no lock in test mode)
  const char *lock_fallback_path = nullptr;  // the next place tried where lock_path cannot take the lock
  bool record_calls = true;         // keep the call log below
  bool draw = true;                 // false: clears, images, rectangles and text draw nothing and flips capture no frame
                                    // (calls are still recorded); long scripted runs turn drawing on only where they look
  size_t picture_budget_bytes = 0;  // what loaded pictures may take together (0: the kit's own 512 MB)
  bool sounds_decode_behind = false;  // true: an MP3 goes on decoding on its worker after LoadSoundClip returns, as in a
                                      // real run; false: LoadSoundClip returns once it is decoded, so runs stay deterministic
};

// One recorded kit call: its name, its numeric arguments in order, and its text (path, or the
// formatted text as UTF-8) where it has one.
struct KitCall {
  std::string op;
  std::vector<double> args;
  std::string text;
};

void kit_test_begin(const KitTestConfig &config);  // enter test mode (ends any earlier test-mode run)
void kit_test_end();                               // leave test mode; frees everything the run left

bool kit_test_active();

// The call log: every drawing-state, drawing, text, console and sound call, in order.
const std::vector<KitCall> &kit_test_calls();
void kit_test_clear_calls();
std::vector<KitCall> kit_test_calls_named(const std::string &op);

// Frames: the back buffer now, and the picture shown at the last flip (0xAARRGGBB, 640 x 480).
std::vector<uint32_t> kit_test_back_buffer();
const std::vector<uint32_t> &kit_test_last_frame();
const std::vector<uint32_t> &kit_test_frame();  // the same as kit_test_last_frame
int kit_test_flip_count();
void kit_test_set_drawing(bool on);  // switch drawing on or off mid-run (see KitTestConfig::draw)
bool kit_test_save_png(const std::vector<uint32_t> &pixels, int width, int height, const std::string &path);
bool kit_test_load_png(const std::string &path, std::vector<uint32_t> &pixels, int &width, int &height);

// The virtual clock: sleeps advance it; tests may set or move it.
int kit_test_clock();
void kit_test_set_clock(int ms);
void kit_test_advance_clock(int ms);
const std::vector<int> &kit_test_sleeps();  // every SleepMilliseconds argument, in order

int kit_test_refresh_count();  // keyboard refreshes so far
void kit_test_close_window();  // the next PumpWindowMessages reports the window closed

// The screen console's lines (UTF-8).
std::vector<std::string> kit_test_console();

// The mixer without a device: mix the playing voices into interleaved stereo 16-bit samples at
// kit_test_mix_rate() Hz, advancing them as the device would.
int kit_test_mix_rate();
void kit_test_mix(int16_t *out, int frames);
bool kit_test_sound_playing(int sound);
int kit_test_sound_position(int sound);  // the voice's position in sample frames
int kit_test_sound_length(int sound);    // the clip's length in sample frames, provisional until the worker's scan
                                         // (-1 for a bad handle)
int kit_test_sound_decoded(int sound);   // the clip's frames decoded so far (-1 for a bad handle)

// MP3 decodes running behind LoadSoundClip (KitTestConfig::sounds_decode_behind): hold every decode at a
// number of frames of its clip (-1 lifts the hold; at 0 a clip's length also stays the provisional one its
// load gave, not the scan's), wait for all of them to end (lifting any hold; a
// damaged file is logged then, as at the next frame of a real run), and count the workers still decoding.
void kit_test_hold_decodes(int frames);
void kit_test_finish_decodes();
int kit_test_decodes_running();

int kit_test_live_handles();  // images, fonts, sounds and files held now (for leak checks)

// A real run (not test mode) played by a script, for benchmarks of the real game in a real window: at every
// keyboard refresh the script sets keys that count as held beside the real keyboard's (its pad bits are not
// used); returning false closes the window. Set before StartUpKit; an empty function ends the script.
void kit_window_script(std::function<bool(int refresh, KitInput &input)> script);

// The lines written to Log.txt in this run, each with its ms prefix.
const std::vector<std::string> &kit_test_log();
