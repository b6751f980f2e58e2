// Sound when the process runs out of memory: a music track whose worker cannot get its memory, and a WAV
// that cannot be converted at its load. Each scenario runs in a child process (this program started again
// with one child-only test and a mark in its environment) whose address space is capped with
// setrlimit(RLIMIT_AS), so the allocations fail for real; the test here checks how the child ended.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "kit_fixture.h"
#include "lame_tracks.h"

extern char **environ;

#if defined(__SANITIZE_THREAD__)
#define KIT_UNDER_TSAN 1
#elif defined(__SANITIZE_ADDRESS__)
#define KIT_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KIT_UNDER_TSAN 1
#elif __has_feature(address_sanitizer)
#define KIT_UNDER_ASAN 1
#endif
#endif

namespace {

constexpr char kChildMark[] = "KIT_SOUND_MEMORY_CHILD";
// Under ThreadSanitizer the worker's decode of a half-hour track takes some 20 s (and the --tsan run repeats
// the sound tests); the plain and AddressSanitizer builds run both cases. (Under AddressSanitizer only what
// malloc gives may fail softly: its operator new ends the program. The kit's large sound buffers come from
// malloc, and they are what runs out first.)
constexpr char kTsanReason[] = "run in the plain and AddressSanitizer builds: too slow under ThreadSanitizer (a half-hour track's decode takes some 20 s there)";
constexpr size_t kMiB = size_t(1) << 20;

// ---- The child's side: the scenarios under the cap ----

// What the process holds of its address space now, as RLIMIT_AS counts it (VmSize).
size_t address_space_bytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  return pages * size_t(sysconf(_SC_PAGESIZE));
}

std::string joined(const std::vector<std::string> &lines) {
  std::string out;
  for (const std::string &line : lines) out += line + "\n";
  return out;
}

bool ends_with(const std::string &text, const std::string &end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string lower(std::string text) {
  for (char &c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class KitSoundMemoryChild : public KitTest {
 protected:
  void SetUp() override {
    if (!getenv(kChildMark)) GTEST_SKIP() << "runs only in the child process a KitSoundMemory test starts";
    KitTest::SetUp();
    KitTestConfig config;
    config.sounds_decode_behind = true;
    begin(config);
    ASSERT_EQ(getrlimit(RLIMIT_AS, &uncapped_), 0);
    running_ = true;
  }
  void TearDown() override {
    if (!running_) return;
    KitTest::TearDown();
    setrlimit(RLIMIT_AS, &uncapped_);  // the rest of the run (gtest's report, leak checks) goes uncapped
  }

  // Caps the address space at what the process holds now plus `room` (the soft limit only, so the child can
  // lift it again).
  void cap_address_space(size_t room) {
    rlimit capped = uncapped_;
    capped.rlim_cur = address_space_bytes() + room;
    ASSERT_TRUE(uncapped_.rlim_max == RLIM_INFINITY || capped.rlim_cur <= uncapped_.rlim_max);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &capped), 0) << strerror(errno);
  }

  // A 29-minute 8 kHz mono track: about 1.7 MB of MP3, about 300 MB at the mixer's 44.1 kHz stereo 16-bit.
  // One is encoded, the others are copies under their own names.
  std::vector<std::string> half_hour_tracks(const std::vector<std::string> &names) {
    std::vector<std::string> paths;
    for (const std::string &name : names) {
      paths.push_back(path(name));
      if (paths.size() == 1)
        EXPECT_TRUE(lame_tracks::write_long_mp3(paths[0], 29, 8000, 1, 8));
      else
        std::filesystem::copy_file(paths[0], paths.back());
    }
    return paths;
  }

  static std::vector<int16_t> mix(int frames) {
    std::vector<int16_t> out(size_t(frames) * 2, -1);
    kit_test_mix(out.data(), frames);
    return out;
  }
  static bool any_sound(const std::vector<int16_t> &out) {
    return std::any_of(out.begin(), out.end(), [](int16_t v) { return v != 0; });
  }
  // The Log.txt lines about sound files, and those naming one.
  static std::vector<std::string> lines_naming(const std::string &file) {
    std::vector<std::string> out;
    for (const std::string &line : sound_load_log())
      if (line.find("LoadSoundClip: " + file + ": ") != std::string::npos) out.push_back(line);
    return out;
  }
  // Waits until every loaded track's worker is held at `held` frames or has ended.
  static void wait_held_or_ended(const std::vector<int> &sounds, int held) {
    for (int i = 0; i < 100000; ++i) {
      const int at_hold = int(std::count_if(sounds.begin(), sounds.end(),
                                            [held](int s) { return s > 0 && kit_test_sound_decoded(s) >= held; }));
      if (kit_test_decodes_running() == at_hold) return;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    FAIL() << "the workers neither reached the hold nor ended";
  }
  // Waits until every worker has ended, and reaps them as the next frame of a real run does (a release only
  // tells a worker to stop; its memory goes when it is reaped).
  static void reap_ended_workers() {
    for (int i = 0; i < 100000 && kit_test_decodes_running() > 0; ++i)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    ASSERT_EQ(kit_test_decodes_running(), 0);
    PumpWindowMessages();
  }
  // A track that ran out of memory plays what it had published and then ends: silent from its length on.
  static void expect_silent_from_its_end(int sound) {
    const int length = kit_test_sound_length(sound);
    EXPECT_EQ(kit_test_sound_decoded(sound), length) << "nothing more is coming";
    ASSERT_EQ(StartSound(sound, PlayInBackground, 1), 0);
    for (int played = 0; played < length; played += 44100) mix(std::min(44100, length - played));
    EXPECT_FALSE(any_sound(mix(4410))) << "after " << length << " frames";
    EXPECT_FALSE(kit_test_sound_playing(sound));
  }

  rlimit uncapped_{};
  bool running_ = false;
};

constexpr double kTrackMinutes = 29;
constexpr int kTrackFrames = int(kTrackMinutes * 60 * 44100);  // within 11 s (the made track's pieces)
constexpr int kTrackTolerance = 11 * 44100;

// Three tracks of about 300 MB each at the mixer's format under a cap of 700 MiB more than the process holds:
// not all of them fit (the workers' thread stacks and malloc arenas take their share too, so which of them
// run out, and at which allocation, is left open). The workers are held a tenth of a second in, so all
// three take their memory before any of them decodes further.
TEST_F(KitSoundMemoryChild, ThreeHalfHourTracksUnderACapOf700MB) {
  const std::vector<std::string> paths = half_hour_tracks({"first.mp3", "second.mp3", "third.mp3"});
  cap_address_space(700 * kMiB);
  const int held = 4410;
  kit_test_hold_decodes(held);
  std::vector<int> sounds;
  for (const std::string &p : paths) sounds.push_back(LoadSoundClip(p.c_str(), 3, -1));
  wait_held_or_ended(sounds, held);
  kit_test_finish_decodes();
  EXPECT_EQ(kit_test_decodes_running(), 0);

  // Each track loaded whole, or ran out of memory with one line and plays silence from where it stopped.
  std::vector<size_t> whole, out_of_memory;
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    const std::vector<std::string> lines = lines_naming(paths[i]);
    if (lines.empty()) {
      ASSERT_GT(sounds[i], 0);
      EXPECT_NEAR(kit_test_sound_length(sounds[i]), kTrackFrames, kTrackTolerance);
      EXPECT_EQ(kit_test_sound_decoded(sounds[i]), kit_test_sound_length(sounds[i]));
      whole.push_back(i);
    } else {
      ASSERT_EQ(lines.size(), 1u) << joined(lines);
      EXPECT_TRUE(ends_with(lines[0], "LoadSoundClip: " + paths[i] + ": out of memory")) << lines[0];
      if (sounds[i] > 0) expect_silent_from_its_end(sounds[i]);
      out_of_memory.push_back(i);
    }
  }
  EXPECT_EQ(sound_load_log().size(), out_of_memory.size()) << "only the tracks that ran out are logged:\n" << joined(sound_load_log());
  ASSERT_FALSE(out_of_memory.empty()) << "three tracks of 300 MB fitted in 700 MB";

  // The game goes on: once the tracks that loaded are released, one that ran out loads, at its whole length,
  // and plays (held again a tenth of a second in: the decode to the end was shown above).
  const int whole_length = whole.empty() ? 0 : kit_test_sound_length(sounds[whole[0]]);
  for (size_t i : whole) EXPECT_EQ(ReleaseSound(sounds[i], 0), 0);
  reap_ended_workers();
  kit_test_hold_decodes(held);
  const std::string &again = paths[out_of_memory[0]];
  const int sound = LoadSoundClip(again.c_str(), 3, -1);
  ASSERT_GT(sound, 0) << joined(sound_load_log());
  wait_held_or_ended({sound}, held);
  EXPECT_EQ(kit_test_sound_decoded(sound), held);
  EXPECT_NEAR(kit_test_sound_length(sound), kTrackFrames, kTrackTolerance);
  if (!whole.empty()) EXPECT_EQ(kit_test_sound_length(sound), whole_length) << "as the tracks that loaded at first";
  ASSERT_EQ(StartSound(sound, PlayLooped, 1), 0);
  EXPECT_TRUE(any_sound(mix(held)));
  EXPECT_EQ(sound_load_log().size(), out_of_memory.size()) << joined(sound_load_log());
  for (int s : sounds)
    if (s > 0) ReleaseSound(s, 0);
  EXPECT_EQ(ReleaseSound(sound, 0), 0);
  EXPECT_EQ(kit_test_live_handles(), 0);
  EXPECT_EQ(ShutDownKit(), 0);
  EXPECT_EQ(kit_test_decodes_running(), 0);
}

// A WAV is converted whole at its load. While two held tracks (about 600 MB) take the memory, with 48 MiB
// left, a 6-minute 8 kHz mono WAV (5.5 MiB; 61 MiB at the mixer's format) is refused with one line; once the
// tracks are released it loads. The tracks are loaded before the cap is set, so the malloc arenas and stacks
// of their workers are already there: the room is below what the file and its converted clip alone take,
// however the conversion goes about it, and the released tracks leave far more than the conversion takes.
TEST_F(KitSoundMemoryChild, AWavLoadedWhileTwoTracksTakeTheMemoryAndOnceTheyAreReleased) {
  const std::vector<std::string> tracks = half_hour_tracks({"first.mp3", "second.mp3"});
  const int wav_frames = 6 * 60 * 8000;
  const std::string effect = wav("long.wav", lame_tracks::tone(wav_frames, 1), 1, 8000);
  const int held = 4410;
  kit_test_hold_decodes(held);
  std::vector<int> sounds;
  for (const std::string &p : tracks) sounds.push_back(LoadSoundClip(p.c_str(), 3, -1));
  wait_held_or_ended(sounds, held);
  for (int s : sounds) ASSERT_EQ(kit_test_sound_decoded(s), held) << "loaded before the cap";
  cap_address_space(48 * kMiB);

  EXPECT_EQ(LoadSoundClip(effect.c_str(), 3, -1), -1);
  const std::vector<std::string> lines = lines_naming(effect);
  ASSERT_EQ(lines.size(), 1u) << joined(sound_load_log());
  EXPECT_NE(lower(lines[0]).find("out of memory"), std::string::npos) << lines[0];

  for (int s : sounds) EXPECT_EQ(ReleaseSound(s, 0), 0);
  reap_ended_workers();
  const int sound = LoadSoundClip(effect.c_str(), 3, -1);
  ASSERT_GT(sound, 0) << joined(sound_load_log());
  EXPECT_EQ(kit_test_sound_length(sound), wav_frames / 8000 * 44100);
  ASSERT_EQ(StartSound(sound, PlayInBackground, 1), 0);
  EXPECT_TRUE(any_sound(mix(4410)));
  EXPECT_EQ(sound_load_log().size(), 1u) << joined(sound_load_log());
  EXPECT_EQ(ReleaseSound(sound, 0), 0);
  EXPECT_EQ(kit_test_live_handles(), 0);
  EXPECT_EQ(ShutDownKit(), 0);
}

// Capped at 1 MiB above what the process holds, a music track's load cannot map its worker's stack (8 MiB or
// more), if it gets that far: it is refused with one line saying it ran out of memory. With the cap lifted
// the same track loads.
TEST_F(KitSoundMemoryChild, AnMp3LoadedUnderACapJustAboveWhatTheProcessHolds) {
  const std::string song = path("song.mp3");
  ASSERT_TRUE(lame_tracks::write_long_mp3(song, 0.25, 44100, 2, 128));  // one 10 s piece
  cap_address_space(kMiB);
  const int refused = LoadSoundClip(song.c_str(), 3, -1);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &uncapped_), 0);
  EXPECT_EQ(refused, -1);
  const std::vector<std::string> lines = lines_naming(song);
  ASSERT_EQ(lines.size(), 1u) << joined(sound_load_log());
  EXPECT_NE(lines[0].find("LoadSoundClip: " + song + ": out of memory"), std::string::npos) << lines[0];

  const int sound = LoadSoundClip(song.c_str(), 3, -1);
  ASSERT_GT(sound, 0) << joined(sound_load_log());
  kit_test_finish_decodes();
  EXPECT_GT(kit_test_sound_length(sound), 9 * 44100);
  EXPECT_EQ(sound_load_log().size(), 1u) << joined(sound_load_log());
  EXPECT_EQ(ReleaseSound(sound, 0), 0);
}

// ---- This side: each scenario in a child, which must end normally and pass ----

struct ChildRun {
  int status = -1;
  std::string output;  // its stdout and stderr
};

std::string describe(int status) {
  if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status))
    return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
  return "status " + std::to_string(status);
}

// This program started again with only `test` and the child's mark (and, under AddressSanitizer, malloc
// returning null where it cannot get memory, as the C library's does, instead of ending the program).
ChildRun run_child(const std::string &test) {
  ChildRun run;
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) {
    run.output = "cannot read /proc/self/exe";
    return run;
  }
  exe[n] = 0;
  std::vector<std::string> env;
  for (char **e = environ; *e; ++e) {
#ifdef KIT_UNDER_ASAN
    if (strncmp(*e, "ASAN_OPTIONS=", 13) == 0) continue;
#endif
    env.push_back(*e);
  }
  env.push_back(std::string(kChildMark) + "=1");
#ifdef KIT_UNDER_ASAN
  const char *asan = getenv("ASAN_OPTIONS");
  env.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") +
                "allocator_may_return_null=1");
#endif
  std::vector<char *> envp;
  for (std::string &e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=" + test;
  char *argv[] = {exe, filter.data(), nullptr};

  const std::string output_path =
      (std::filesystem::temp_directory_path() / ("kit_sound_memory_" + std::to_string(getpid()) + ".txt")).string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, exe, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    run.output = std::string("cannot start the child: ") + strerror(spawned);
    return run;
  }
  while (waitpid(pid, &run.status, 0) < 0 && errno == EINTR) {
  }
  std::ifstream in(output_path, std::ios::binary);
  run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::filesystem::remove(output_path);
  return run;
}

// Runs the child test; it must pass and exit 0 (a skip there is a skip here, with its reason).
void expect_child_passes(const std::string &test) {
  const ChildRun run = run_child(test);
  if (run.output.find("[  SKIPPED ] " + test) != std::string::npos) GTEST_SKIP() << "the child skipped:\n" << run.output;
  ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
      << "the child " << describe(run.status) << "; its output:\n" << run.output;
  EXPECT_NE(run.output.find("[       OK ] " + test), std::string::npos) << "its output:\n" << run.output;
}

TEST(KitSoundMemory, ATrackThatRunsOutOfMemoryFallsSilentWithOneLogLineAndTheGameGoesOn) {
#ifdef KIT_UNDER_TSAN
  GTEST_SKIP() << kTsanReason;
#endif
  expect_child_passes("KitSoundMemoryChild.ThreeHalfHourTracksUnderACapOf700MB");
}

TEST(KitSoundMemory, AWavThatCannotBeConvertedForWantOfMemoryIsRefusedWithOneLogLineAndLoadsOnceThereIsRoom) {
#ifdef KIT_UNDER_TSAN
  GTEST_SKIP() << kTsanReason;
#endif
  expect_child_passes("KitSoundMemoryChild.AWavLoadedWhileTwoTracksTakeTheMemoryAndOnceTheyAreReleased");
}

TEST(KitSoundMemory, AMusicLoadWhoseWorkerCannotBeStartedForWantOfMemorySaysItRanOutOfMemory) {
#ifdef KIT_UNDER_TSAN
  GTEST_SKIP() << "run in the plain and AddressSanitizer builds: ThreadSanitizer's runtime needs room of its own to start a thread";
#endif
  expect_child_passes("KitSoundMemoryChild.AnMp3LoadedUnderACapJustAboveWhatTheProcessHolds");
}

}  // namespace
