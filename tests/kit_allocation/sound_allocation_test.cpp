// Sound loads and music workers when one allocation fails: each allocation made with operator new on the
// load's thread, or on a music worker, is failed in turn (this program replaces operator new for that, so
// it is a program of its own). A load refuses with one "out of memory" line and leaves no file open; a
// worker ends its track silent from where it got with one such line. The large buffers a clip is made of
// come from malloc; running out of those is the address-space test's (tests/kit/sound_memory_test.cpp).
// libmpg123's own allocations (malloc, calloc, realloc called from the library) are failed in turn too,
// where no sanitizer owns malloc. In the lasting mode every allocation from the n-th on fails, as on a full
// heap (malloc from any caller too, where no sanitizer owns it): the line must still reach Log.txt.
#include <SDL.h>
#include <dirent.h>
#include <link.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <thread>

#include "kit_fixture.h"
#include "lame_tracks.h"

namespace {

// The allocation to fail: the n-th from now, counted on the thread that asked for it, or on every other
// thread (the music workers: a test-mode run has no other threads). One failure counts operator new's
// allocations, or libmpg123's; a lasting one counts every allocation, and from the n-th on everything on its
// side fails.
enum class Allocation { New, Mpg123, OtherMalloc };
std::atomic<long> allocations_until_failure{0};  // <= 0: none fails
std::atomic<bool> fail_on_other_threads{false};
std::atomic<bool> fail_in_mpg123{false};  // count libmpg123's allocations instead of operator new's
std::atomic<bool> lasting{false};
std::atomic<bool> heap_full{false};  // a lasting failure has begun: everything on its side fails
pthread_t failing_thread;

bool on_failing_side() {
  const bool on_asker = pthread_equal(pthread_self(), failing_thread) != 0;
  return on_asker != fail_on_other_threads.load(std::memory_order_relaxed);
}

bool counted(Allocation kind) {
  if (lasting.load(std::memory_order_relaxed)) return true;
  return kind != Allocation::OtherMalloc && (kind == Allocation::Mpg123) == fail_in_mpg123.load(std::memory_order_relaxed);
}

bool this_allocation_fails(Allocation kind) {
  if (heap_full.load(std::memory_order_relaxed)) return on_failing_side();
  if (allocations_until_failure.load(std::memory_order_relaxed) <= 0) return false;
  if (!counted(kind) || !on_failing_side()) return false;
  if (allocations_until_failure.fetch_sub(1) != 1) return false;
  if (lasting.load(std::memory_order_relaxed)) heap_full = true;
  return true;
}

void fail_allocation(long n, bool on_other_threads, bool in_mpg123 = false, bool from_then_on = false) {
  heap_full = false;
  failing_thread = pthread_self();
  fail_on_other_threads = on_other_threads;
  fail_in_mpg123 = in_mpg123;
  lasting = from_then_on;
  allocations_until_failure = n;
}

// Every allocation from the n-th on fails.
void fail_allocations_from(long n, bool on_other_threads) { fail_allocation(n, on_other_threads, false, true); }

// Lifts the failure; true if it happened.
bool failure_happened() {
  heap_full = false;
  return allocations_until_failure.exchange(0) <= 0;
}

}  // namespace

void *operator new(size_t bytes) {
  if (this_allocation_fails(Allocation::New)) throw std::bad_alloc();
  for (;;) {
    if (void *p = malloc(bytes ? bytes : 1)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}
void *operator new[](size_t bytes) { return operator new(bytes); }
// The nothrow forms too: the library's own call the ones above, but a sanitizer's do not, and what they give
// must come from the same malloc as what the delete below frees.
void *operator new(size_t bytes, const std::nothrow_t &) noexcept {
  try {
    return operator new(bytes);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}
void *operator new[](size_t bytes, const std::nothrow_t &tag) noexcept { return operator new(bytes, tag); }
void operator delete(void *p, const std::nothrow_t &) noexcept { free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { free(p); }
void operator delete(void *p) noexcept { free(p); }
void operator delete[](void *p) noexcept { free(p); }
void operator delete(void *p, size_t) noexcept { free(p); }
void operator delete[](void *p, size_t) noexcept { free(p); }

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KIT_FAILS_MPG123_ALLOCATIONS 0
#else
#define KIT_FAILS_MPG123_ALLOCATIONS 1
namespace {

// Where libmpg123's code lies, so an allocation it asks for is told from the rest.
std::atomic<uintptr_t> mpg123_begin{0}, mpg123_end{0};

void find_mpg123() {
  dl_iterate_phdr(
      [](dl_phdr_info *info, size_t, void *) {
        if (!info->dlpi_name || !strstr(info->dlpi_name, "libmpg123")) return 0;
        uintptr_t begin = UINTPTR_MAX, end = 0;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr) &ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_LOAD) continue;
          begin = std::min<uintptr_t>(begin, info->dlpi_addr + ph.p_vaddr);
          end = std::max<uintptr_t>(end, info->dlpi_addr + ph.p_vaddr + ph.p_memsz);
        }
        mpg123_begin = begin;
        mpg123_end = end;
        return 1;
      },
      nullptr);
}

// Every malloc, calloc and realloc: libmpg123's are counted by its failures, all of them by a lasting one.
bool malloc_fails(void *caller) {
  const auto at = reinterpret_cast<uintptr_t>(caller);
  const bool in_mpg123 = at >= mpg123_begin.load(std::memory_order_relaxed) && at < mpg123_end.load(std::memory_order_relaxed);
  return this_allocation_fails(in_mpg123 ? Allocation::Mpg123 : Allocation::OtherMalloc);
}

}  // namespace

extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);
// A failed allocation says ENOMEM, as the C library's own does.
static void *refused() {
  errno = ENOMEM;
  return nullptr;
}
extern "C" void *malloc(size_t bytes) {
  return malloc_fails(__builtin_return_address(0)) ? refused() : __libc_malloc(bytes);
}
extern "C" void *calloc(size_t n, size_t bytes) {
  return malloc_fails(__builtin_return_address(0)) ? refused() : __libc_calloc(n, bytes);
}
extern "C" void *realloc(void *p, size_t bytes) {
  return malloc_fails(__builtin_return_address(0)) ? refused() : __libc_realloc(p, bytes);
}
#endif

namespace {

constexpr long kMostAllocations = 2000;  // a load or a decode of these short clips makes far fewer

class KitSoundAllocation : public KitTest {
 protected:
  // Log.txt is written in the scratch folder, away from other test programs'.
  void SetUp() override {
    KitTest::SetUp();
    before_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    KitTestConfig config;
    config.sounds_decode_behind = true;
    config.record_calls = false;  // as in a real run
    begin(config);
  }
  void TearDown() override {
    failure_happened();
    std::filesystem::current_path(before_);
    KitTest::TearDown();
  }

  // A tone as an MP3 with lame's gapless tag.
  std::string mp3(const std::string &name, int frames, int rate, int channels) {
    const std::string p = path(name);
    FILE *fp = fopen(p.c_str(), "w+b");
    lame_global_flags *lame = lame_tracks::encoder(rate, channels, 64);
    const std::vector<unsigned char> out = lame_tracks::encode(lame, lame_tracks::tone(frames, channels));
    fwrite(out.data(), 1, out.size(), fp);
    lame_mp3_tags_fid(lame, fp);
    fclose(fp);
    lame_close(lame);
    return p;
  }
  static std::vector<int16_t> mix(int frames) {
    std::vector<int16_t> out(size_t(frames) * 2, -1);
    kit_test_mix(out.data(), frames);
    return out;
  }
  // A new Log.txt (a line repeated is written once).
  void restart() {
    ShutDownKit();
    ASSERT_EQ(StartUpKit(), 0);
  }
  static bool ends_with(const std::string &text, const std::string &end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  }
  // A load's line for a file that it had no memory for: the kit's own words, or the C library's where a
  // stream on the file could not be had.
  static bool out_of_memory_line(const std::string &line, const std::string &path) {
    return ends_with(line, path + ": out of memory") || ends_with(line, path + ": Cannot allocate memory");
  }
  // The lines about sound files in Log.txt itself (the tests' copy goes without a line the heap had no room for).
  static std::vector<std::string> sound_lines_in_log_file() {
    std::ifstream in("Log.txt");
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return sound_lines(all);
  }
  // The process's open file descriptors.
  static int open_files() {
    int n = 0;
    if (DIR *dir = opendir("/proc/self/fd")) {
      while (readdir(dir)) ++n;
      closedir(dir);
    }
    return n;
  }

  std::filesystem::path before_;
};

// Each allocation a load makes on the game's thread fails in turn, for a music track (whose worker is
// started by the load) and a sound effect converted at its load; once that one alone, once with every
// allocation after it failing too, as on a full heap. The load gives -1 with one line in Log.txt, the file
// is closed, nothing is left behind, and the same load goes through once nothing fails.
TEST_F(KitSoundAllocation, ALoadWhoseAllocationFailsIsRefusedWithOneLineAndLeavesNothingOpen) {
  struct Case {
    const char *name;
    std::string path;
  } cases[] = {
      {"a 22.05 kHz mono MP3", mp3("music_with_a_long_name_for_its_path.mp3", 22050, 22050, 1)},
      {"a 22.05 kHz stereo WAV", wav("effect.wav", lame_tracks::tone(2205, 2), 2, 22050)},
  };
  for (bool full_heap : {false, true}) {
    for (const Case &c : cases) {
      for (long n = 1;; ++n) {
        SCOPED_TRACE(std::string(c.name) + (full_heap ? ", allocations from " : ", allocation ") + std::to_string(n));
        ASSERT_LT(n, kMostAllocations);
        restart();
        SDL_SetError("a short one");  // an SDL error on the game's thread before: SDL's own words must not show
        const int files = open_files();
        fail_allocation(n, false, false, full_heap);
        const int sound = LoadSoundClip(c.path.c_str(), 3, -1);
        const bool failed = failure_happened();
        kit_test_finish_decodes();
        if (!failed) {
          ASSERT_GT(sound, 0);
          EXPECT_EQ(sound_lines_in_log_file(), std::vector<std::string>{});
          EXPECT_GT(kit_test_sound_length(sound), 0);
          EXPECT_EQ(ReleaseSound(sound, 0), 0);
          break;
        }
        EXPECT_EQ(sound, -1);
        const std::vector<std::string> lines = sound_lines_in_log_file();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(out_of_memory_line(lines[0], c.path)) << lines[0];
        if (!full_heap) EXPECT_EQ(sound_load_log(), lines) << "the tests' copy";
        EXPECT_EQ(kit_test_live_handles(), 0);
        EXPECT_EQ(open_files(), files);
      }
    }
  }
}

// Each allocation a music worker makes fails in turn: the load has given its handle, and the track
// plays what the worker published before, then silence, with one line; its file is closed once the
// worker is reaped. Once nothing fails, the track decodes whole with no line.
TEST_F(KitSoundAllocation, AWorkerWhoseAllocationFailsEndsItsTrackSilentWithOneLine) {
  struct Case {
    const char *name;
    std::string path;
  } cases[] = {
      {"44.1 kHz stereo", mp3("stereo.mp3", 44100, 44100, 2)},
      {"22.05 kHz mono", mp3("mono.mp3", 22050, 22050, 1)},
  };
  for (const Case &c : cases) {
    for (long n = 1;; ++n) {
      SCOPED_TRACE(std::string(c.name) + ", allocation " + std::to_string(n));
      ASSERT_LT(n, kMostAllocations);
      restart();
      const int files = open_files();
      fail_allocation(n, true);
      const int sound = LoadSoundClip(c.path.c_str(), 3, -1);
      ASSERT_GT(sound, 0);
      kit_test_finish_decodes();
      const bool failed = failure_happened();
      const int length = kit_test_sound_length(sound);
      EXPECT_EQ(kit_test_sound_decoded(sound), length);
      if (!failed) {
        EXPECT_EQ(sound_load_log(), std::vector<std::string>{});
        EXPECT_NEAR(length, 44100, 2);
        EXPECT_EQ(ReleaseSound(sound, 0), 0);
        break;
      }
      ASSERT_EQ(sound_load_log().size(), 1u);
      EXPECT_TRUE(ends_with(sound_load_log()[0], c.path + ": out of memory")) << sound_load_log()[0];
      ASSERT_EQ(StartSound(sound, PlayInBackground, 1), 0);
      mix(length);
      const std::vector<int16_t> after = mix(441);
      EXPECT_EQ(std::count(after.begin(), after.end(), 0), ptrdiff_t(after.size())) << "after " << length << " frames";
      EXPECT_FALSE(kit_test_sound_playing(sound));
      EXPECT_EQ(ReleaseSound(sound, 0), 0);
      PumpWindowMessages();
      EXPECT_EQ(kit_test_live_handles(), 0);
      EXPECT_EQ(open_files(), files);
    }
  }
}

// A worker runs out for good (every allocation from its n-th on fails), and the heap is full on the game's
// thread too when the worker is reaped, at the next frame or at the shut-down: the track's one line still
// reaches Log.txt, and nothing is thrown out of the kit.
TEST_F(KitSoundAllocation, AWorkerOutOfMemoryReapedOnAFullHeapHasItsLineInLogTxt) {
  const std::string song = mp3("stereo.mp3", 44100, 44100, 2);
  struct Reap {
    const char *name;
    void (*reap)();
  } reaps[] = {
      {"the next frame", [] { PumpWindowMessages(); }},
      {"the shut-down", [] { ShutDownKit(); }},
  };
  for (const Reap &r : reaps) {
    for (long n = 1;; ++n) {
      SCOPED_TRACE(std::string("reaped by ") + r.name + ", the worker's allocations from " + std::to_string(n));
      ASSERT_LT(n, kMostAllocations);
      restart();
      fail_allocations_from(n, true);
      const int sound = LoadSoundClip(song.c_str(), 3, -1);
      for (int i = 0; i < 100000 && kit_test_decodes_running() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      const bool failed = failure_happened();
      ASSERT_EQ(kit_test_decodes_running(), 0) << "the worker has not ended";
      fail_allocations_from(1, false);  // the game's thread, from now on
      r.reap();
      failure_happened();
      ASSERT_GT(sound, 0);
      ShutDownKit();  // Log.txt is whole
      const std::vector<std::string> lines = sound_lines_in_log_file();
      if (!failed) {
        EXPECT_EQ(lines, std::vector<std::string>{});
        break;
      }
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_TRUE(out_of_memory_line(lines[0], song)) << lines[0];
    }
  }
}

// Each allocation libmpg123 makes fails in turn, on the load and on the worker. The library reports most
// of these as its own error codes; whatever it cannot go on from must come out as the same one "out of
// memory" line, and one it can go on from leaves the track whole.
TEST_F(KitSoundAllocation, AnAllocationOfTheMp3LibraryThatFailsIsOutOfMemoryOrNothing) {
#if !KIT_FAILS_MPG123_ALLOCATIONS
  GTEST_SKIP() << "a sanitizer owns malloc";
#else
  find_mpg123();
  ASSERT_NE(mpg123_end.load(), 0u) << "libmpg123 is not a library of its own here";
  const std::string song = mp3("mono.mp3", 22050, 22050, 1);
  for (bool on_worker : {false, true}) {
    for (long n = 1;; ++n) {
      SCOPED_TRACE(std::string(on_worker ? "on the worker" : "on the load") + ", allocation " + std::to_string(n));
      ASSERT_LT(n, kMostAllocations);
      restart();
      const int files = open_files();
      fail_allocation(n, on_worker, true);
      const int sound = LoadSoundClip(song.c_str(), 3, -1);
      kit_test_finish_decodes();
      const bool failed = failure_happened();
      const std::vector<std::string> lines = sound_load_log();
      if (lines.empty()) {
        ASSERT_GT(sound, 0);
        EXPECT_NEAR(kit_test_sound_length(sound), 44100, 2) << "no line, yet cut short";
        EXPECT_EQ(ReleaseSound(sound, 0), 0);
        if (!failed) break;
        continue;
      }
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_TRUE(ends_with(lines[0], song + ": out of memory")) << lines[0];
      if (sound > 0) {
        EXPECT_EQ(kit_test_sound_decoded(sound), kit_test_sound_length(sound));
        EXPECT_EQ(ReleaseSound(sound, 0), 0);
      }
      PumpWindowMessages();
      EXPECT_EQ(kit_test_live_handles(), 0);
      EXPECT_EQ(open_files(), files);
    }
  }
#endif
}

}  // namespace
