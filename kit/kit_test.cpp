// The test mode: offscreen picture, recorded calls, virtual clock, scripted input and the mixer without a device.
#include <SDL_image.h>

#include <cstring>

#include "kit_internal.h"

using namespace kit;

// Ends an earlier test-mode run first, because kit_test_end itself calls ShutDownKit and clears
// what the run left; only then is a kit that was started outside test mode shut down. The new run
// starts with empty logs, zero flips, refreshes and pad bits, the clock at config.clock_start_ms,
// the random generator seeded from config.seed, and a last frame of opaque black (0xFF000000 in
// 0xAARRGGBB).
void kit_test_begin(const KitTestConfig &config) {
  if (state().test_mode) kit_test_end();
  if (state().started) ShutDownKit();
  State &s = state();
  s.test_mode = true;
  s.test = config;
  s.calls.clear();
  s.last_frame.assign(size_t(kScreenWidth) * kScreenHeight, 0xFF000000u);
  s.flips = 0;
  s.refreshes = 0;
  s.pad_bits = 0;
  s.close_requested = false;
  s.clock_ms = config.clock_start_ms;
  s.sleeps.clear();
  s.console.clear();
  s.console_line_open = false;
  s.log_lines.clear();
  seed_random(config.seed);
}

void kit_test_end() {
  State &s = state();
  // Outside test mode this does nothing, so calling it twice is harmless.
  if (!s.test_mode) return;
  ShutDownKit();
  // -1 lifts any decode hold a test set, so a later run does not start with its decodes held.
  sound_hold_decodes(-1);
  if (s.offscreen) SDL_FreeSurface(s.offscreen);
  s.offscreen = nullptr;
  s.calls.clear();
  // shrink_to_fit gives back the memory of a long run's call log and frame, not just their
  // contents.
  s.calls.shrink_to_fit();
  s.last_frame.clear();
  s.last_frame.shrink_to_fit();
  s.console.clear();
  s.sleeps.clear();
  // Resetting the config also drops the stored input function.
  s.test = KitTestConfig{};
  s.test_mode = false;
}

bool kit_test_active() { return state().test_mode; }

const std::vector<KitCall> &kit_test_calls() { return state().calls; }

void kit_test_clear_calls() { state().calls.clear(); }

std::vector<KitCall> kit_test_calls_named(const std::string &op) {
  std::vector<KitCall> out;
  for (const KitCall &call : state().calls)
    if (call.op == op) out.push_back(call);
  return out;
}

// Queued sprites are flushed first so the pixels include draws that are still batched. With a
// renderer, the pixels are read through it; with only the offscreen surface, they are copied row
// by row because the surface's pitch may exceed width * 4. With neither, the result is an opaque
// black screen.
std::vector<uint32_t> kit_test_back_buffer() {
  State &s = state();
  std::vector<uint32_t> pixels(size_t(kScreenWidth) * kScreenHeight, 0xFF000000u);
  video_flush_sprites();
  if (s.renderer && (s.offscreen || s.frame)) {  // the test mode's surface, or the window's back buffer
    SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), kScreenWidth * 4);
  } else if (s.offscreen) {
    SDL_LockSurface(s.offscreen);
    for (int y = 0; y < kScreenHeight; ++y)
      memcpy(&pixels[size_t(y) * kScreenWidth], static_cast<uint8_t *>(s.offscreen->pixels) + y * s.offscreen->pitch,
             size_t(kScreenWidth) * 4);
    SDL_UnlockSurface(s.offscreen);
  }
  // The screen has no alpha: every pixel shows opaque.
  for (uint32_t &p : pixels) p |= 0xFF000000u;
  return pixels;
}

const std::vector<uint32_t> &kit_test_last_frame() { return state().last_frame; }

const std::vector<uint32_t> &kit_test_frame() { return state().last_frame; }

int kit_test_flip_count() { return state().flips; }

void kit_test_set_drawing(bool on) { state().test.draw = on; }

// This is true only in test mode with drawing turned off, so a real run always draws.
bool kit::drawing_skipped() { return state().test_mode && !state().test.draw; }

bool kit_test_save_png(const std::vector<uint32_t> &pixels, int width, int height, const std::string &path) {
  // The vector must hold at least width * height pixels; a 640 x 480 picture needs 307200 entries.
  if (width <= 0 || height <= 0 || pixels.size() < size_t(width) * size_t(height)) return false;
  // The surface wraps the vector's memory instead of copying it, so it is freed before returning
  // while the pixels are still alive.
  SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t *>(pixels.data()), width, height, 32,
                                                            width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return false;
  bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
  SDL_FreeSurface(surface);
  return ok;
}

bool kit_test_load_png(const std::string &path, std::vector<uint32_t> &pixels, int &width, int &height) {
  SDL_Surface *loaded = IMG_Load(path.c_str());
  if (!loaded) return false;
  // Any loaded format is converted to ARGB8888 so each pixel reads as 0xAARRGGBB, like the frames.
  // On a failure the outputs are left untouched.
  SDL_Surface *argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!argb) return false;
  width = argb->w;
  height = argb->h;
  pixels.resize(size_t(width) * size_t(height));
  SDL_LockSurface(argb);
  for (int y = 0; y < height; ++y)
    memcpy(&pixels[size_t(y) * width], static_cast<uint8_t *>(argb->pixels) + y * argb->pitch, size_t(width) * 4);
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return true;
}

int kit_test_clock() { return state().clock_ms; }

void kit_test_set_clock(int ms) { state().clock_ms = ms; }

void kit_test_advance_clock(int ms) { state().clock_ms += ms; }

const std::vector<int> &kit_test_sleeps() { return state().sleeps; }

int kit_test_refresh_count() { return state().refreshes; }

void kit_test_close_window() { state().close_requested = true; }

std::vector<std::string> kit_test_console() { return state().console; }

int kit_test_mix_rate() { return kMixRate; }

void kit_test_mix(int16_t *out, int frames) {
  // A null buffer or a non-positive frame count mixes nothing, and the voices do not advance.
  if (!out || frames <= 0) return;
  sound_mix(out, frames);
}

bool kit_test_sound_playing(int sound) {
  auto it = state().sounds.find(sound);
  // An unknown handle counts as not playing.
  return it != state().sounds.end() && it->second.playing;
}

int kit_test_sound_position(int sound) {
  auto it = state().sounds.find(sound);
  return it == state().sounds.end() ? -1 : it->second.position;
}

int kit_test_sound_length(int sound) {
  auto it = state().sounds.find(sound);
  return it == state().sounds.end() ? -1 : it->second.clip->frames();
}

int kit_test_sound_decoded(int sound) {
  auto it = state().sounds.find(sound);
  return it == state().sounds.end() ? -1 : it->second.clip->frames_ready();
}

void kit_test_hold_decodes(int frames) { sound_hold_decodes(frames); }

void kit_test_finish_decodes() { sound_finish_decodes(); }

int kit_test_decodes_running() { return sound_decodes_running(); }

int kit_test_live_handles() {
  State &s = state();
  // This sums all four handle tables, so a leak check can compare the count before and after an
  // operation.
  return int(s.images.size() + s.fonts.size() + s.sounds.size() + s.files.size());
}

void kit_window_script(std::function<bool(int refresh, KitInput &input)> script) {
  // The script is stored now and read at keyboard refreshes, which is why it is set before
  // StartUpKit.
  state().window_script = std::move(script);
}

const std::vector<std::string> &kit_test_log() { return state().log_lines; }
