// The real kit with SDL's audio thread calling its mixer, for the start-and-end test (run under
// ThreadSanitizer too): a window, MP3 tracks of our own (made here with libmp3lame) loaded, played and
// released at seeded random moments between frames, and one of three ends: ShutDownKit, a return from
// main with the kit still running (its exit hook stops the audio), or exit() with it still running.
//
// It also watches the kit's calls into SDL: once SDL's audio has started its threads, no hint may be set
// and no other subsystem started. SDL's hint list has no lock and those threads read it as they begin, so
// such a call races with them; it shows under ThreadSanitizer only now and then, this check every time.
//
// Usage: kit_audio_start <scratch folder> <shutdown|return|exit> <seed> [frames]
// Exit code 0, or 1 with a line saying why.
#include <dlfcn.h>
#include <lame/lame.h>

#include <SDL.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "kit.h"

namespace {

// ---- the watch on SDL's hint list ----

std::atomic<bool> audio_started{false};
std::mutex late_mutex;
std::string late_change;  // the first hint or subsystem change made while the audio ran

void note_change(const std::string &what) {
  if (!audio_started.load()) return;
  std::lock_guard<std::mutex> lock(late_mutex);
  if (late_change.empty()) late_change = what;
}

bool changed_late() {
  std::lock_guard<std::mutex> lock(late_mutex);
  if (late_change.empty()) return false;
  std::printf("FAIL: %s after SDL's audio threads started (its hint list has no lock)\n", late_change.c_str());
  std::fflush(stdout);
  return true;
}

template <typename F>
F real(const char *name) {
  F f = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
  if (!f) {
    std::printf("FAIL: no %s in SDL\n", name);
    std::_Exit(1);
  }
  return f;
}

std::string subsystems(Uint32 flags) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", unsigned(flags));
  return text;
}

}  // namespace

// The kit's calls land here first (this program's definitions come before SDL's), then go on to SDL.
extern "C" {

SDL_bool SDL_SetHint(const char *name, const char *value) {
  note_change(std::string("SDL_SetHint(") + name + ")");
  static const auto f = real<SDL_bool (*)(const char *, const char *)>("SDL_SetHint");
  return f(name, value);
}

SDL_bool SDL_SetHintWithPriority(const char *name, const char *value, SDL_HintPriority priority) {
  note_change(std::string("SDL_SetHintWithPriority(") + name + ")");
  static const auto f = real<SDL_bool (*)(const char *, const char *, SDL_HintPriority)>("SDL_SetHintWithPriority");
  return f(name, value, priority);
}

SDL_bool SDL_ResetHint(const char *name) {
  note_change(std::string("SDL_ResetHint(") + name + ")");
  static const auto f = real<SDL_bool (*)(const char *)>("SDL_ResetHint");
  return f(name);
}

void SDL_ResetHints(void) {
  note_change("SDL_ResetHints()");
  static const auto f = real<void (*)()>("SDL_ResetHints");
  f();
}

void SDL_AddHintCallback(const char *name, SDL_HintCallback callback, void *userdata) {
  note_change(std::string("SDL_AddHintCallback(") + name + ")");
  static const auto f = real<void (*)(const char *, SDL_HintCallback, void *)>("SDL_AddHintCallback");
  f(name, callback, userdata);
}

// Every subsystem adds entries of its own to the hint list as it starts; the audio starts SDL's threads.
int SDL_Init(Uint32 flags) {
  note_change("SDL_Init(" + subsystems(flags) + ")");
  static const auto f = real<int (*)(Uint32)>("SDL_Init");
  const int rc = f(flags);
  if (rc == 0 && (flags & SDL_INIT_AUDIO)) audio_started = true;
  return rc;
}

int SDL_InitSubSystem(Uint32 flags) {
  if (flags & ~Uint32(SDL_INIT_AUDIO)) note_change("SDL_InitSubSystem(" + subsystems(flags) + ")");
  static const auto f = real<int (*)(Uint32)>("SDL_InitSubSystem");
  const int rc = f(flags);
  if (rc == 0 && (flags & SDL_INIT_AUDIO)) audio_started = true;
  return rc;
}

SDL_AudioDeviceID SDL_OpenAudioDevice(const char *device, int iscapture, const SDL_AudioSpec *desired,
                                      SDL_AudioSpec *obtained, int allowed_changes) {
  static const auto f =
      real<SDL_AudioDeviceID (*)(const char *, int, const SDL_AudioSpec *, SDL_AudioSpec *, int)>("SDL_OpenAudioDevice");
  const SDL_AudioDeviceID id = f(device, iscapture, desired, obtained, allowed_changes);
  if (id != 0) audio_started = true;
  return id;
}

void SDL_QuitSubSystem(Uint32 flags) {
  static const auto f = real<void (*)(Uint32)>("SDL_QuitSubSystem");
  f(flags);
  if (flags & SDL_INIT_AUDIO) audio_started = false;
}

void SDL_Quit(void) {
  static const auto f = real<void (*)()>("SDL_Quit");
  f();
  audio_started = false;
}

}  // extern "C"

namespace {

// ---- tracks of our own ----

struct Track {
  const char *name;
  int seconds, rate, channels;
};
// Short and long, 44.1 kHz stereo as the game's music is, and another rate in mono as a modder's may be.
constexpr Track kTracks[] = {
    {"short.mp3", 1, 44100, 2}, {"medium.mp3", 6, 44100, 2}, {"long.mp3", 40, 44100, 2}, {"mono48.mp3", 12, 48000, 1}};

// A slowly rising tone, so every stretch of a track differs.
bool make_track(const std::string &path, const Track &t) {
  if (std::filesystem::exists(path)) return true;
  lame_global_flags *lame = lame_init();
  lame_set_in_samplerate(lame, t.rate);
  lame_set_out_samplerate(lame, t.rate);
  lame_set_num_channels(lame, t.channels);
  lame_set_mode(lame, t.channels == 1 ? MONO : JOINT_STEREO);
  lame_set_brate(lame, 96);
  if (lame_init_params(lame) < 0) return false;
  const int frames = t.seconds * t.rate;
  std::vector<int16_t> pcm(size_t(frames) * 2);
  for (int i = 0; i < frames; ++i)
    pcm[size_t(i) * 2] = pcm[size_t(i) * 2 + 1] = int16_t(6000 * std::sin(i * (0.03 + i * 1e-9)));
  std::vector<unsigned char> out(size_t(frames) * 5 / 4 + 7200);
  const std::string part = path + ".part";
  FILE *fp = std::fopen(part.c_str(), "w+b");
  if (!fp) return false;
  int n = t.channels == 1 ? lame_encode_buffer(lame, pcm.data(), pcm.data(), frames, out.data(), int(out.size()))
                          : lame_encode_buffer_interleaved(lame, pcm.data(), frames, out.data(), int(out.size()));
  bool ok = n >= 0 && std::fwrite(out.data(), 1, size_t(n), fp) == size_t(n);
  n = lame_encode_flush(lame, out.data(), int(out.size()));
  ok = ok && n >= 0 && std::fwrite(out.data(), 1, size_t(n), fp) == size_t(n);
  lame_mp3_tags_fid(lame, fp);
  ok = std::fclose(fp) == 0 && ok;
  lame_close(lame);
  std::error_code error;
  if (ok) std::filesystem::rename(part, path, error);
  return ok && !error;
}

enum class Ending { ShutDown, Return, Exit };

}  // namespace

int main(int argc, char **argv) {
  if (argc < 4) {
    std::printf("usage: %s <scratch folder> <shutdown|return|exit> <seed> [frames]\n", argv[0]);
    return 1;
  }
  const std::string dir = argv[1], how = argv[2];
  const Ending ending = how == "shutdown" ? Ending::ShutDown : how == "return" ? Ending::Return : Ending::Exit;
  if (how != "shutdown" && how != "return" && how != "exit") {
    std::printf("unknown ending %s\n", how.c_str());
    return 1;
  }
  std::mt19937 rng(unsigned(std::strtoul(argv[3], nullptr, 10)));
  const int frames = argc > 4 ? std::atoi(argv[4]) : 150;
  std::vector<std::string> tracks;
  for (const Track &t : kTracks) {
    tracks.push_back(dir + "/" + t.name);
    if (!make_track(tracks.back(), t)) {
      std::printf("FAIL: cannot make %s\n", tracks.back().c_str());
      return 1;
    }
  }
  const std::string &longest = tracks[2];

  ChangeWindowMode(1);
  if (StartUpKit() != 0) {
    std::puts("FAIL: the kit did not start");
    return 1;
  }
  if (changed_late()) {
    ShutDownKit();
    return 1;
  }
  std::puts("started");
  std::fflush(stdout);

  auto pick = [&rng](size_t n) { return size_t(rng() % n); };
  std::vector<int> handles;
  int loads = 0, releases = 0, starts = 0;
  auto load = [&](const std::string &path) {
    const int h = LoadSoundClip(path.c_str(), 1, 0);
    if (h == -1) return h;
    ++loads;
    handles.push_back(h);
    return h;
  };
  auto release_at = [&](size_t i) {
    ReleaseSound(handles[i], 0);
    handles.erase(handles.begin() + long(i));
    ++releases;
  };
  const int grey = MakeColorValue(40, 40, 60), bar = MakeColorValue(200, 160, 40);
  for (int frame = 0; frame < frames && PumpWindowMessages() == 0; ++frame) {
    // A few sound calls at a random moment of each frame: loads, plays, releases (also of a track just
    // loaded, still decoding), with a short random wait between, so they land on every part of a decode.
    for (int calls = int(pick(3)); calls > 0; --calls) {
      switch (pick(8)) {
        case 0:
        case 1:
          if (handles.size() < 6) load(tracks[pick(tracks.size())]);
          break;
        case 2:
          if (const int h = load(tracks[pick(tracks.size())]); h != -1 && pick(2)) release_at(handles.size() - 1);
          break;
        case 3:
        case 4:
          if (!handles.empty()) {
            StartSound(handles[pick(handles.size())], pick(2) ? PlayLooped : PlayInBackground, int(pick(2)));
            ++starts;
          }
          break;
        case 5:
          if (!handles.empty()) release_at(pick(handles.size()));
          break;
        default:
          SleepMilliseconds(int(pick(6)));
          break;
      }
    }
    ClearDrawTarget();
    DrawRectangle(0, 0, 640, 480, grey, 1);
    DrawRectangle(0, 200, (frame * 640) / frames, 280, bar, 1);
    FlipToScreen();
  }
  // Every end comes with the longest track still decoding and another playing.
  if (!handles.empty()) StartSound(handles[pick(handles.size())], PlayLooped, 1);
  if (const int h = load(longest); h != -1) StartSound(h, PlayInBackground, 1);
  std::printf("frames %d: %d loads, %d releases, %d plays, %zu tracks held; ending with %s\n", frames, loads, releases,
              starts, handles.size(), how.c_str());
  std::fflush(stdout);
  if (changed_late()) std::exit(1);
  switch (ending) {
    case Ending::ShutDown:
      ShutDownKit();
      return 0;
    case Ending::Return:
      return 0;
    case Ending::Exit:
      std::exit(0);
  }
  return 0;
}
