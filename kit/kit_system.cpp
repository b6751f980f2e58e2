// Start-up and shut-down, the window's message turn and flip, the clock, the sleep, the random source and Log.txt.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <chrono>
#include <filesystem>
#include <cstring>
#include <cstdlib>
#include <ctime>

#include "frame_pacer.h"
#include "kit_internal.h"

namespace kit {

namespace {

constexpr int kPauseWaitMs = 100;         // event wait while the full-screen window is inactive
constexpr int kFlipTimesFlushEvery = 60;  // flips between two writes of the flip-time record
constexpr size_t kTestLogLinesKept = 10000;  // test mode's memory of Log.txt
constexpr const char *kLockFileName = "stellar_canticle.lock";

// The window's one pacer: FlipToScreen waits for the schedule's deadline, then shows the frame.
// KIT_FRAME_PACING=0 turns the wait off (benchmarks measure a frame's whole cost with it).
FramePacer frame_pacer;
bool frame_pacing = true;
// KIT_FLIP_TIMES=<file>: the steady clock in ns after every shown frame, one a line (pacing measurements),
// and a line "<what> <start ns> <end ns> <detail>" for each marked moment, such as a music load.
FILE *flip_times = nullptr;
int flips_unwritten = 0;

uint64_t splitmix64(uint64_t &x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// xoshiro256**: fixed integer arithmetic, so one seed gives one sequence on every platform.
uint64_t next_random() {
  uint64_t *s = state().rng;
  const uint64_t result = rotl(s[1] * 5, 7) * 9;
  const uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = rotl(s[3], 45);
  return result;
}

// The per-user lock that keeps a second copy of the game from starting lies where no other user can put a
// file first: the user's runtime folder, else the program's own folder (the working directory, beside
// Log.txt). These are the places tried, in that order; KIT_LOCK_PATH names the one place instead (tests
// run copies side by side).
std::vector<std::string> lock_places() {
  if (const char *env = std::getenv("KIT_LOCK_PATH"); env && *env) return {env};
  std::vector<std::string> places;
  // A relative runtime folder is no runtime folder (the convention says to ignore it).
  if (const char *dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir == '/')
    places.push_back(std::string(dir) + "/" + kLockFileName);
  std::error_code error;
  places.push_back((std::filesystem::current_path(error) / kLockFileName).string());
  return places;
}

int elapsed_ms();

// "<ms>: ", the start of every Log.txt line.
void log_prefix(char (&prefix)[32]) { snprintf(prefix, sizeof prefix, "%d: ", elapsed_ms()); }

// Test mode keeps the latest log lines for kit_test_log; a real run keeps none in memory. A line the heap
// has no room for is left out of this copy; Log.txt still has it.
void keep_for_tests(const char *prefix, const char *text) {
  State &s = state();
  if (!s.test_mode) return;
  try {
    std::string line = std::string(prefix) + text;
    if (s.log_lines.size() >= kTestLogLinesKept)
      s.log_lines.erase(s.log_lines.begin(), s.log_lines.begin() + kTestLogLinesKept / 2);
    s.log_lines.push_back(std::move(line));
  } catch (const std::bad_alloc &) {
  }
}

// Log.txt that takes no more lines (a full disk) is named on stderr once; the game goes on without them.
void note_log_unwritable(int error) {
  State &s = state();
  if (s.reported_log_unwritable) return;
  s.reported_log_unwritable = true;
  char folder[PATH_MAX];  // no heap here: this can come with the heap full
  fprintf(stderr, "cannot write %s/Log.txt: %s; its lines are lost from here on\n",
          getcwd(folder, sizeof folder) ? folder : ".", strerror(error));
}

// Log.txt without a stream (one could not be opened for want of memory): the line is appended in one write.
void append_to_log_file(const char *prefix, const char *text) {
  const int fd = open("Log.txt", O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);  // as fopen makes it
  if (fd < 0) return;
  iovec parts[] = {{const_cast<char *>(prefix), strlen(prefix)}, {const_cast<char *>(text), strlen(text)},
                   {const_cast<char *>("\n"), 1}};
  if (writev(fd, parts, 3) < 0) note_log_unwritable(errno);
  close(fd);
}

// Writes "<ms>: <text>" to Log.txt and the tests' copy. Log.txt's part needs no heap, so a line still gets
// there when the heap has nothing left.
void write_log(const char *text) {
  State &s = state();
  char prefix[32];
  log_prefix(prefix);
  keep_for_tests(prefix, text);
  PhaseTimer timed(PhaseLog);
  if (!s.log) {
    append_to_log_file(prefix, text);
  } else if (fprintf(s.log, "%s%s\n", prefix, text) < 0 || fflush(s.log) != 0) {
    note_log_unwritable(errno);
  }
}

// A run of identical lines shows as the first and then one count.
void write_repeat_count() {
  State &s = state();
  if (s.log_repeats == 0) return;
  char text[64];
  snprintf(text, sizeof text, "last line repeated %d more times", s.log_repeats);
  write_log(text);
  s.log_repeats = 0;
}

// A refused start must not touch Log.txt: it belongs to the copy that runs. The reason goes to stderr,
// and, for a player who started the game from a launcher and sees no terminal, to a message box (it
// needs no window). Tests and CI (CI set, or KIT_MESSAGE_BOX=0) get no box: nothing there may block.
void note_refusal(const std::string &text) {
  State &s = state();
  char prefix[32];
  log_prefix(prefix);
  keep_for_tests(prefix, text.c_str());
  fprintf(stderr, "%s\n", text.c_str());
  const char *ci = std::getenv("CI");
  const char *box = std::getenv("KIT_MESSAGE_BOX");
  if (s.test_mode || (ci && *ci) || (box && strcmp(box, "0") == 0)) return;
  const std::string message = std::string(kGameName) + " cannot start.\n\n" + text;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kGameName, message.c_str(), nullptr);
}

// The lock is taken in the first place where it can be made; only another live copy holding it refuses
// the start. A place that cannot take it (a missing or stale runtime folder, one the player may not write,
// a system-wide install) passes to the next, and where none can, the game runs without a lock. Either way
// stderr and Log.txt say why. The lock is opened without following a symbolic link: a link in its place
// was put there by someone else, so that place is passed over too.
bool take_lock(const std::vector<std::string> &places) {
  State &s = state();
  std::string passed;  // why each place before the one taken was passed over
  for (const std::string &path : places) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    const int error = fd < 0 ? errno : flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    if (fd >= 0 && (error == 0 || error == EWOULDBLOCK)) {
      const std::string note = passed.empty() ? "" : passed + "; the lock is " + path;
      if (!note.empty()) fprintf(stderr, "%s\n", note.c_str());
      if (error == 0) {
        s.lock_fd = fd;
        s.lock_note = note;
        return true;
      }
      close(fd);
      note_refusal("lock " + path + ": another copy is running");
      return false;
    }
    if (fd >= 0) close(fd);
    struct stat link;
    const std::string why = fd < 0 && error == ELOOP && lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)
                                ? "a symbolic link is there, not followed"
                                : strerror(error);
    passed += (passed.empty() ? "" : "; ") + ("lock " + path + ": cannot be made (" + why + ")");
  }
  s.lock_note = passed + "; a second copy is not kept out";
  fprintf(stderr, "%s\n", s.lock_note.c_str());
  return true;
}

void release_lock() {
  State &s = state();
  if (s.lock_fd >= 0) {
    flock(s.lock_fd, LOCK_UN);
    close(s.lock_fd);
    s.lock_fd = -1;
  }
}

void close_log() {
  State &s = state();
  write_repeat_count();
  s.log_last_text.clear();
  if (s.log) fclose(s.log);
  s.log = nullptr;
}

void open_log() {
  State &s = state();
  close_log();
  s.log = fopen("Log.txt", "w");
  if (!s.log && !s.test_mode) {
    const char *why = strerror(errno);
    std::error_code error;
    fprintf(stderr, "cannot write Log.txt in %s: %s\n", std::filesystem::current_path(error).c_str(), why);
  }
  s.log_lines.clear();
  s.reported_missing_file = false;
  s.reported_log_unwritable = false;
  if (!s.lock_note.empty()) log_line("%s", s.lock_note.c_str());
  s.lock_note.clear();
}

// The program's own folder becomes the working directory, so "../dat/" and Log.txt are found next to
// it wherever it was started from.
void enter_program_directory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) std::filesystem::current_path(program.parent_path(), error);
  if (error)
    fprintf(stderr, "cannot enter the program's folder (%s); files are looked for from %s\n", error.message().c_str(),
            std::filesystem::current_path(error).c_str());
}

// A failed real start-up says why on stderr as well: Log.txt may be out of sight, or unwritable.
int refuse_start() {
  State &s = state();
  fprintf(stderr, "cannot start: %s (log: %s/Log.txt)\n", s.log_last_text.c_str(),
          std::filesystem::current_path().c_str());
  release_lock();
  return -1;
}

// The display or the window is gone: Log.txt and stderr say so, the audio stops, and the process ends
// here (no exit(): nothing else may run down the process's state under other threads, nor reach the display).
[[noreturn]] void end_at_once(const char *why, int code) {
  log_line("%s", why);
  fprintf(stderr, "%s\n", why);
  sound_close();
  close_log();
  _exit(code);
}

// Whatever ends the process while the kit runs, the audio thread stops before the kit's state goes.
void stop_audio_at_exit() {
  State &s = state();
  if (!s.started || s.test_mode) return;
  s.started = false;  // registered at every start: the first call does the work
  log_line("the program ended without shutting the kit down");
  sound_close();
  close_log();
}

// One clock for the game's readings, the flip floor and the sleeps, so they always agree.
using Clock = std::chrono::steady_clock;

int64_t clock_ns() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

// The game's clock counts from 1000 at its first reading (a pacer may take 0 for "never read"), so it
// wraps only after weeks of play.
constexpr int64_t kClockFirstReadingMs = 1000;

int real_ms() {
  static const int64_t epoch_ns = clock_ns();
  return static_cast<int>(static_cast<uint32_t>((clock_ns() - epoch_ns) / 1000000 + kClockFirstReadingMs));
}

int elapsed_ms() {
  State &s = state();
  if (s.test_mode) return s.clock_ms - s.test.clock_start_ms;
  return static_cast<int>(static_cast<uint32_t>(real_ms()) - s.start_ticks);
}

void sleep_until_ns(int64_t deadline_ns) {
  // steady_clock is CLOCK_MONOTONIC; an absolute sleep cannot drift however often it is interrupted.
  timespec until = {time_t(deadline_ns / kNanosecondsPerSecond), long(deadline_ns % kNanosecondsPerSecond)};
  const bool ahead = frame_phases_on() && clock_ns() < deadline_ns;
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
  if (ahead) frame_phase_woke_late(clock_ns() - deadline_ns);
}

// Every SDL hint the kit sets, in one place, set before SDL starts any thread of its own. SDL's hint list
// has no lock, and the threads SDL starts read it as they begin (the audio device's thread, and an audio
// driver's device watcher, when the audio starts), so a hint set while one of them runs is a data race;
// so is starting a subsystem then, as each adds entries of its own. StartUpKit sets these first and
// starts the audio last.
void set_sdl_hints() {
  // No vsync: the kit's flip deadline is the one pacer (see FlipToScreen).
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // A is always the south button, also on pads that print A on the east one; the environment may say otherwise.
  SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
}

// The window has one pacer, the kit's deadline: SDL is asked for no vsync, since where the driver has
// none (a virtual machine, Mesa's software GL) SDL would sleep inside its present as a second pacer.
void start_pacing() {
  frame_pacer.reset();
  const char *pacing = std::getenv("KIT_FRAME_PACING");
  frame_pacing = !(pacing && strcmp(pacing, "0") == 0);
  log_line("frame pacing: %s", frame_pacing ? "the kit's 60 Hz deadline, no vsync" : "off (KIT_FRAME_PACING=0)");
  const char *path = std::getenv("KIT_FLIP_TIMES");
  if (path && *path) {
    flip_times = fopen(path, "w");
    if (!flip_times) log_line("KIT_FLIP_TIMES: %s: %s", path, strerror(errno));
    if (flip_times) frame_phases_start();
  }
}

void note_flip_time() {
  if (!flip_times) return;
  const int64_t now = clock_ns();
  fprintf(flip_times, "%lld\n", static_cast<long long>(now));
  write_frame_phases(flip_times, now);
  if (++flips_unwritten >= kFlipTimesFlushEvery) {
    fflush(flip_times);
    flips_unwritten = 0;
  }
}

}  // namespace

void note_flip_mark(const char *what, int64_t start_ns, int64_t end_ns, const char *detail) {
  if (!flip_times) return;
  fprintf(flip_times, "%s %lld %lld %s\n", what, static_cast<long long>(start_ns), static_cast<long long>(end_ns),
          detail);
}

int64_t steady_clock_ns() { return clock_ns(); }

namespace {

void stop_pacing() {
  frame_phases_stop();
  if (flip_times) fclose(flip_times);
  flip_times = nullptr;
  flips_unwritten = 0;
}

}  // namespace

State &state() {
  static State instance;
  return instance;
}

int next_handle() {
  static int counter = 0x100;  // small values stay clear of 0, -1 and stray constants
  return ++counter;
}

void record(const char *op, std::initializer_list<double> args, const std::string &text) {
  State &s = state();
  if (!s.test_mode || !s.test.record_calls) return;
  s.calls.push_back(KitCall{op, std::vector<double>(args), text});
}

std::string vformat(const char *format, va_list args) {
  if (!format) return std::string();
  va_list copy;
  va_copy(copy, args);
  int n = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n) + 1, '\0');
  vsnprintf(&out[0], out.size(), format, args);
  out.resize(static_cast<size_t>(n));
  return out;
}

namespace {

constexpr size_t kLogLineBytes = 1024;  // a line this long is made without the heap

// A line's text: in `fixed` when it fits there, which needs no heap; a longer one in `longer`, or, when
// the heap has no room for it, cut to what `fixed` holds and ended with "...".
const char *format_log_line(char (&fixed)[kLogLineBytes], std::string &longer, const char *format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int n = vsnprintf(fixed, sizeof fixed, format, copy);
  va_end(copy);
  if (n < 0) fixed[0] = '\0';
  if (n < 0 || size_t(n) < sizeof fixed) return fixed;
  try {
    longer = vformat(format, args);
    return longer.c_str();
  } catch (const std::bad_alloc &) {
    memcpy(fixed + sizeof fixed - 4, "...", 4);
    return fixed;
  }
}

}  // namespace

// Never throws: with the heap full the line still reaches Log.txt; only the tests' copy of it and the
// memory of it as the last line (what collapses a repeat) can go without.
void log_line(const char *format, ...) {
  State &s = state();
  char fixed[kLogLineBytes];
  std::string longer;
  va_list args;
  va_start(args, format);
  const char *text = format_log_line(fixed, longer, format, args);
  va_end(args);
  // Before start-up or after shut-down the log is appended to, never wiped; StartUpKit re-creates it.
  if (!s.log) s.log = fopen("Log.txt", "a");
  if (s.log_last_text == text) {
    ++s.log_repeats;
    return;
  }
  write_repeat_count();
  write_log(text);
  try {
    s.log_last_text = text;
  } catch (const std::bad_alloc &) {
    s.log_last_text.clear();  // the next line is written whatever it is
  }
}

void end_after_lost_display() { end_at_once("the display connection was lost", kLostDisplayExitCode); }

void end_after_window_destroyed() {
  end_at_once("the window was destroyed by another program; the program ends as after a close", 0);
}

void note_missing_file(const char *op, const char *path) {
  State &s = state();
  if (s.test_mode || s.reported_missing_file) return;
  s.reported_missing_file = true;
  std::error_code error;
  const std::filesystem::path where = std::filesystem::absolute(path, error).lexically_normal();
  fprintf(stderr, "%s: %s is missing (further missing files are only in Log.txt)\n", op, where.c_str());
}

void seed_random(uint64_t seed) {
  uint64_t x = seed;
  for (uint64_t &word : state().rng) word = splitmix64(x);
}

// One event from the queue: a close, the window's focus and state, keys and pads.
static void handle_event(const SDL_Event &event) {
  State &s = state();
  switch (event.type) {
    case SDL_QUIT:  // also what SDL makes of SIGINT and SIGTERM
      s.window_closed = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: s.window_closed = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: s.window_focused = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: s.window_focused = false; break;
        case SDL_WINDOWEVENT_MINIMIZED: s.window_minimized = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: s.window_minimized = false; break;
        default: break;
      }
      break;
    case SDL_SYSWMEVENT:
      x11_handle_event(event.syswm.msg);
      break;
    default:
      input_handle_event(event);
      break;
  }
}

void pump_events() {
  State &s = state();
  if (s.test_mode || !s.started) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle_event(event);
}

}  // namespace kit

using namespace kit;

// KIT_WINDOWED=1 in the environment turns a full-screen request into a window (for development).
int ChangeWindowMode(int windowed) {
  State &s = state();
  s.want_windowed = windowed != 0;
  return 0;
}

int StartUpKit() {
  State &s = state();
  if (s.started) return 0;
  // SDL makes a thread's error text buffer at its first error, and grows it to fit a longer one. Made now,
  // while there is memory, and large enough for any of its messages: an SDL call that runs out of memory on
  // a thread without one recurses into itself until the stack runs out, and one too short cuts the text.
  SDL_SetError("%255s", "");
  SDL_ClearError();
  if (s.test_mode) {
    if (s.test.fail_start_up) return -1;
    std::vector<std::string> places;
    for (const char *place : {s.test.lock_path, s.test.lock_fallback_path})
      if (place) places.push_back(place);
    if (!places.empty() && !take_lock(places)) return -1;
    open_log();
    if (!ensure_renderer()) {
      release_lock();
      return -1;
    }
    s.started = true;
    log_line("kit started (test mode)");
    return 0;
  }

  s.start_ticks = static_cast<uint32_t>(real_ms());
  // A write to a display connection the server has cut must fail, not kill the program with SIGPIPE
  // before Xlib can report the lost connection (then the program ends with its own code and a line).
  signal(SIGPIPE, SIG_IGN);
  enter_program_directory();
  if (!take_lock(lock_places())) return -1;
  open_log();
  set_sdl_hints();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    log_line("no display: %s", SDL_GetError());
    return refuse_start();
  }
  // SDL falls back to its offscreen driver when there is no display; unless asked for, that is no display.
  const char *driver = SDL_GetCurrentVideoDriver();
  const char *asked = std::getenv("SDL_VIDEODRIVER");
  if (driver && (!asked || !*asked) && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0)) {
    log_line("no display (only the %s video driver)", driver);
    SDL_Quit();
    return refuse_start();
  }
  watch_display();
  if (!video_open_window()) {
    SDL_Quit();
    return refuse_start();
  }
  watch_window();
  s.started = true;
  s.window_closed = false;
  s.window_focused = true;
  s.window_minimized = false;
  seed_random(static_cast<uint64_t>(time(nullptr)) ^ static_cast<uint64_t>(clock_ns()));
  input_open();
  // Last: the audio starts SDL's first threads, and no hint or subsystem may change after that.
  sound_open_device();
  // Exit handlers run in the reverse order of their registration. Registered after the device opened, ours
  // runs before any the audio backend's libraries registered as they loaded, so SDL's audio thread has
  // stopped before they tear down what it uses.
  atexit(stop_audio_at_exit);
  start_pacing();
  log_line("kit started (%s)", s.fullscreen ? "full screen" : "window");
  return 0;
}

int ShutDownKit() {
  State &s = state();
  stop_pacing();
  sound_close();
  files_close();
  text_close();
  video_close();
  input_close();
  if (!s.test_mode && s.started) SDL_Quit();
  if (s.started) log_line("kit ended");
  s.started = false;
  release_lock();
  close_log();
  return 0;
}

int SetDrawTarget(int target) {
  record("SetDrawTarget", {double(target)});
  return target == DrawTargetBack ? 0 : -1;
}

int PumpWindowMessages() {
  State &s = state();
  sound_reap_decodes();
  if (s.test_mode) {
    const KitTestConfig &c = s.test;
    bool closed = s.close_requested || (c.close_after_flips > 0 && s.flips >= c.close_after_flips) ||
                  (c.close_after_refreshes > 0 && s.refreshes >= c.close_after_refreshes);
    return closed ? 1 : 0;
  }
  if (!s.started) return 1;
  PhaseTimer timed(PhasePump);
  pump_events();
  // An inactive full-screen window pauses the game here until it is active again or closed.
  while (s.fullscreen && (!s.window_focused || s.window_minimized) && !s.window_closed) {
    // The event waited for is handled here: pushed back, it would queue behind the marker that ends
    // SDL's next poll, and a quit would go round for ever unseen.
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kPauseWaitMs)) {
      handle_event(event);
      pump_events();
    }
    // With no window manager to hand the keyboard back, the game takes it once nobody holds it.
    if (!s.window_focused) x11_take_back_keyboard();
  }
  if (s.window_closed) return 1;
  return 0;
}

int ClearDrawTarget() {
  State &s = state();
  record("ClearDrawTarget", {});
  if (drawing_skipped()) return 0;
  if (!ensure_renderer()) return -1;
  video_flush_sprites();
  SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
  SDL_RenderSetClipRect(s.renderer, nullptr);
  int rc = SDL_RenderClear(s.renderer);
  video_apply_clip();
  return rc == 0 ? 0 : -1;
}

int FlipToScreen() {
  State &s = state();
  record("FlipToScreen", {});
  if (!ensure_renderer()) return -1;
  text_draw_console();
  if (s.test_mode) {
    if (!drawing_skipped()) s.last_frame = kit_test_back_buffer();
    s.flips++;
    s.clock_ms += s.test.clock_ms_per_flip;
    return 0;
  }
  {
    PhaseTimer timed(PhaseFinish);
    video_finish_frame();
  }
  if (frame_pacing) {
    PhaseTimer timed(PhasePacerSleep);
    sleep_until_ns(frame_pacer.wait_until(clock_ns()));
  }
  {
    PhaseTimer timed(PhasePresent);
    video_show_frame();
  }
  note_flip_time();
  return 0;
}

int SleepMilliseconds(int ms) {
  State &s = state();
  if (s.test_mode) {
    s.sleeps.push_back(ms);
    if (ms > 0) s.clock_ms += ms;
    return 0;
  }
  if (ms > 0) {
    PhaseTimer timed(PhaseGameSleep);
    sleep_until_ns(clock_ns() + int64_t(ms) * 1000000);
  }
  return 0;
}

int ReadMillisecondClock(int) {
  State &s = state();
  if (s.test_mode) return s.clock_ms;
  return real_ms();
}

// Uniform 0..max by rejection, so no value is favoured.
int DrawRandomUpTo(int max) {
  if (max < 0) return 0;
  const uint64_t range = static_cast<uint64_t>(max) + 1;
  const uint64_t limit = UINT64_MAX - (UINT64_MAX % range);
  uint64_t x;
  do {
    x = next_random();
  } while (x >= limit);
  return static_cast<int>(x % range);
}
