// Start-up, the single-copy lock, Log.txt, the virtual clock, the random source, scripted input and the window's end.
#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <fstream>
#include <regex>

#include "kit_fixture.h"

namespace {

class KitSystem : public KitTest {};

// kit_test_begin runs again for each case, so each seed's draws are read from the start of its
// sequence.
TEST_F(KitSystem, RandomSequenceIsFixedForASeed) {
  struct Case {
    unsigned seed;
    std::vector<int> first;
  } cases[] = {
      {1, {5428, 2613, 8605, 4118, 9658, 1586, 7034, 6810}},
      {2, {438, 3734, 8558, 8890, 44, 4519, 5791, 9201}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.seed);
    KitTestConfig config;
    config.seed = c.seed;
    kit_test_begin(config);
    std::vector<int> got;
    // Draws as many values as the expected list holds, each with an upper bound of 10000.
    for (size_t i = 0; i < c.first.size(); ++i) got.push_back(DrawRandomUpTo(10000));
    EXPECT_EQ(got, c.first);
  }
}

TEST_F(KitSystem, RandomDrawsCoverTheirRangeEvenly) {
  struct Case {
    int max;
    int lowest, highest;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {10000, 0, 10000}, {-3, 0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.max);
    for (int i = 0; i < 1000; ++i) {
      int v = DrawRandomUpTo(c.max);
      ASSERT_GE(v, c.lowest);
      ASSERT_LE(v, c.highest);
    }
  }
  // Draws are used directly as indexes, which is sound because a bound of 2 was just checked to
  // give only 0 to 2.
  int counts[3] = {};
  for (int i = 0; i < 30000; ++i) counts[DrawRandomUpTo(2)]++;
  // 30000 draws over three values expect 10000 each, with 500 of slack either way.
  for (int n : counts) EXPECT_NEAR(n, 10000, 500);
  bool top_seen = false;
  // A bound of 7 gives eight values, so an even source shows 7 within 200 tries almost surely; the
  // loop stops once it does.
  for (int i = 0; i < 200 && !top_seen; ++i) top_seen = DrawRandomUpTo(7) == 7;
  EXPECT_TRUE(top_seen) << "both ends included";
}

TEST_F(KitSystem, VirtualClockMovesOnlyBySleepsAndFlips) {
  KitTestConfig config;
  config.clock_start_ms = 5000;
  config.clock_ms_per_flip = 3;
  begin(config);
  EXPECT_EQ(ReadMillisecondClock(0), 5000);
  SleepMilliseconds(16);
  SleepMilliseconds(0);
  // Zero and negative sleeps leave the clock alone, so 5000 + 16 = 5016, yet all three requests
  // are still recorded.
  SleepMilliseconds(-4);
  EXPECT_EQ(ReadMillisecondClock(0), 5016);
  FlipToScreen();
  // Each flip adds clock_ms_per_flip: 5016 + 3 = 5019.
  EXPECT_EQ(ReadMillisecondClock(0), 5019);
  kit_test_advance_clock(1);
  // kit_test_advance_clock moves the same clock that ReadMillisecondClock reads: 5019 + 1 = 5020.
  EXPECT_EQ(kit_test_clock(), 5020);
  EXPECT_EQ(kit_test_sleeps(), (std::vector<int>{16, 0, -4}));
}

TEST_F(KitSystem, ScriptedInputArrivesPerRefresh) {
  KitTestConfig config;
  // The callback gets the refresh index, counted from 0, and fills the input for that refresh.
  config.input = [](int refresh, KitInput &in) {
    in.keys[44] = refresh >= 1 && refresh < 3;  // Z on refreshes 1 and 2
    in.keys[200] = refresh == 2;                  // Up on refresh 2
    in.pad = refresh == 2 ? 0x10 | 0x8 : 0;
  };
  begin(config);
  struct Step {
    int z, up, pad;
  } steps[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0x18}, {0, 0, 0}};
  for (const Step &s : steps) {
    char keys[256];
    // Filling with 7 makes any key that ReadKeyboardState leaves unwritten show up; keys[1] checks
    // that unscripted keys are cleared to 0.
    memset(keys, 7, sizeof keys);
    // Each ReadKeyboardState call is one refresh, and ReadPadState in the same step sees that
    // refresh's pad.
    ASSERT_EQ(ReadKeyboardState(keys), 0);
    EXPECT_EQ(keys[44], s.z);
    EXPECT_EQ(keys[200], s.up);
    EXPECT_EQ(keys[1], 0);
    EXPECT_EQ(ReadPadState(1), s.pad);
    EXPECT_EQ(ReadPadState(2), 0) << "only the first pad";
  }
  // Four keyboard reads give four refreshes; the pad reads add none.
  EXPECT_EQ(kit_test_refresh_count(), 4);
}

TEST_F(KitSystem, WindowClosesAfterTheConfiguredFlipsOrRefreshes) {
  KitTestConfig config;
  config.close_after_flips = 3;
  begin(config);
  for (int i = 0; i < 3; ++i) {
    // The pump before each of the three flips reports open; only the pump after the third flip
    // reports closed.
    EXPECT_EQ(PumpWindowMessages(), 0) << i;
    FlipToScreen();
  }
  EXPECT_NE(PumpWindowMessages(), 0);

  // begin is called again with new limits; a limit of 0 turns that limit off.
  config.close_after_flips = 0;
  config.close_after_refreshes = 2;
  begin(config);
  char keys[256];
  // After one refresh the window is still open; the second refresh reaches the limit of 2.
  ReadKeyboardState(keys);
  EXPECT_EQ(PumpWindowMessages(), 0);
  ReadKeyboardState(keys);
  EXPECT_NE(PumpWindowMessages(), 0);

  // With both limits at 0, only kit_test_close_window closes the window.
  config.close_after_refreshes = 0;
  begin(config);
  EXPECT_EQ(PumpWindowMessages(), 0);
  kit_test_close_window();
  EXPECT_NE(PumpWindowMessages(), 0);
}

TEST_F(KitSystem, StartUpFailsWithoutADisplay) {
  KitTestConfig config;
  // fail_start_up makes StartUpKit fail without touching any real display.
  config.fail_start_up = true;
  kit_test_begin(config);
  EXPECT_EQ(StartUpKit(), -1);
}

TEST_F(KitSystem, RealStartUpWithoutADisplayFailsAndFreesTheLock) {
  // Ending test mode sends StartUpKit down the real start-up path.
  kit_test_end();
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  std::string lock = path("game.lock");
  // KIT_LOCK_PATH puts the real lock inside the test's folder.
  setenv("KIT_LOCK_PATH", lock.c_str(), 1);
  // DISPLAY is saved for restoring; both display variables are unset so that no display of either
  // kind is found.
  std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  testing::internal::CaptureStderr();
  EXPECT_EQ(StartUpKit(), -1);
  const std::string said = testing::internal::GetCapturedStderr();
  // A failed start leaves no window, so the pump reports 1.
  EXPECT_EQ(PumpWindowMessages(), 1) << "no window: closed";
  ShutDownKit();
  // Read before the directory is restored, because the real start-up moved into the program's
  // folder.
  const std::filesystem::path started_in = std::filesystem::current_path();
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  unsetenv("KIT_LOCK_PATH");
  std::filesystem::current_path(before);
  // flock on a second open of the file conflicts with any holder, so success shows the failed
  // start let the lock go.
  int other = open(lock.c_str(), O_RDWR);
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0) << "the lock is free again";
  close(other);
  // A real start-up works from the program's own folder (Log.txt goes there), and says why it failed.
  const std::filesystem::path program_dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  EXPECT_EQ(started_in, program_dir);
  EXPECT_NE(said.find("cannot start: no display"), std::string::npos) << said;
  EXPECT_NE(said.find("(log: " + program_dir.string() + "/Log.txt)"), std::string::npos) << said;
}

TEST_F(KitSystem, SecondCopyIsRefused) {
  std::string lock = path("game.lock");
  // Another copy holds the lock.
  int other = open(lock.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(other, 0);
  // LOCK_NB makes the test fail at once rather than wait if the lock is taken.
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  KitTestConfig config;
  config.lock_path = lock.c_str();
  kit_test_begin(config);
  EXPECT_EQ(StartUpKit(), -1);
  ASSERT_FALSE(kit_test_log().empty());
  EXPECT_NE(kit_test_log().back().find("another copy"), std::string::npos);
  // Once it has ended, the game starts.
  close(other);
  // Closing the only other descriptor frees its flock, so a second StartUpKit on the same config
  // succeeds.
  EXPECT_EQ(StartUpKit(), 0);
  // And now this copy holds it.
  int third = open(lock.c_str(), O_RDWR);
  // A nonzero result means the kit's start-up now holds the lock.
  EXPECT_NE(flock(third, LOCK_EX | LOCK_NB), 0);
  ShutDownKit();
  EXPECT_EQ(flock(third, LOCK_EX | LOCK_NB), 0) << "released at shut-down";
  close(third);
}

// A place that cannot take the lock passes to the next, and where none can the game runs without one:
// only another live copy refuses the start. Log.txt and stderr say which places were passed over and why.
// A symbolic link in the lock's place is never followed.
TEST_F(KitSystem, LockPassesOverPlacesThatCannotTakeItAndOnlyALiveCopyRefuses) {
  const std::string target = path("elsewhere"), link = path("linked.lock"), next = path("next.lock");
  std::filesystem::create_symlink(target, link);
  file("plain", "");
  // missing lacks its parent folders; under_file has a regular file where a folder should be.
  const std::string missing = path("gone/run/game.lock"), under_file = path("plain/game.lock");
  const std::string sys = "/sys/stellar_canticle.lock";  // refused even to root
  // Checks whether this system refuses the /sys path with EACCES; where it does not, that case is
  // skipped.
  const bool sys_refuses = open(sys.c_str(), O_RDWR | O_CREAT, 0600) < 0 && errno == EACCES;
  struct Case {
    std::string first, why;
    bool has_next;
  } cases[] = {
      {missing, "No such file or directory", true},
      {under_file, "Not a directory", true},
      {link, "a symbolic link is there, not followed", true},
      {sys, "Permission denied", true},
      {missing, "No such file or directory", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.first + (c.has_next ? " then " + next : std::string(" alone")));
    if (c.first == sys && !sys_refuses) continue;
    KitTestConfig config;
    config.lock_path = c.first.c_str();
    config.lock_fallback_path = c.has_next ? next.c_str() : nullptr;
    kit_test_begin(config);
    testing::internal::CaptureStderr();
    ASSERT_EQ(StartUpKit(), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    // For the first case, for example: "lock <dir>/gone/run/game.lock: cannot be made (No such
    // file or directory); the lock is <dir>/next.lock".
    const std::string note = "lock " + c.first + ": cannot be made (" + c.why + "); " +
                             (c.has_next ? "the lock is " + next : "a second copy is not kept out");
    // stderr carries exactly the note and one newline.
    EXPECT_EQ(said, note + "\n");
    const std::vector<std::string> &log = kit_test_log();
    // Log.txt's copy of the note has the "0: " millisecond prefix.
    EXPECT_NE(std::find(log.begin(), log.end(), "0: " + note), log.end());
    EXPECT_FALSE(std::filesystem::exists(target)) << "nothing was made through the link";
    const int other = c.has_next ? open(next.c_str(), O_RDWR) : -1;
    if (c.has_next) EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0) << "the next place holds the lock";
    ShutDownKit();
    // Shutting down frees next.lock before the next case starts.
    if (c.has_next) EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0) << "released at shut-down";
    if (other >= 0) close(other);
  }
  // Two copies whose first place fails both fall back to the same next place: the second is refused.
  int other = open(next.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  KitTestConfig config;
  config.lock_path = missing.c_str();
  config.lock_fallback_path = next.c_str();
  kit_test_begin(config);
  testing::internal::CaptureStderr();
  EXPECT_EQ(StartUpKit(), -1);
  testing::internal::GetCapturedStderr();
  ASSERT_FALSE(kit_test_log().empty());
  // The refusal names the fallback place, not the first place that failed.
  EXPECT_EQ(kit_test_log().back(), "0: lock " + next + ": another copy is running");
  close(other);
}

// Log.txt on a full disk: stderr names the file and the reason once, and the run goes on.
TEST_F(KitSystem, UnwritableLogIsNamedOnStderrOnceAndTheRunGoesOn) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  // Unlike the lock, Log.txt is written through a symbolic link.
  std::filesystem::create_symlink("/dev/full", "Log.txt");  // every write: no space left on the device
  testing::internal::CaptureStderr();
  begin(KitTestConfig{});
  // Each failed open logs a line, so there are several failed writes, yet only one stderr message
  // is expected.
  for (int i = 0; i < 3; ++i) OpenKitFile(("gone" + std::to_string(i)).c_str(), 0);
  ShutDownKit();
  const std::string said = testing::internal::GetCapturedStderr();
  std::filesystem::current_path(before);
  EXPECT_EQ(said, "cannot write " + path("Log.txt") + ": No space left on device; its lines are lost from here on\n");
  ASSERT_FALSE(kit_test_log().empty());
  // The in-memory test log keeps every line even when writes to Log.txt fail.
  EXPECT_EQ(kit_test_log().back(), "0: kit ended") << "every line after the failed one is still made";
}

TEST_F(KitSystem, RefusedSecondCopyLeavesTheRunningCopysLogAlone) {
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  // An existing Log.txt, as the running copy would leave it.
  file("Log.txt", "0: kit started\n");
  std::string lock = path("game.lock");
  int other = open(lock.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  KitTestConfig config;
  config.lock_path = lock.c_str();
  kit_test_begin(config);
  EXPECT_EQ(StartUpKit(), -1);
  ShutDownKit();  // as the game does after a failed start
  std::ifstream in("Log.txt");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::current_path(before);
  close(other);
  // The refused start neither recreates Log.txt nor adds to it, not even at ShutDownKit.
  EXPECT_EQ(all, "0: kit started\n");
}

TEST_F(KitSystem, LogIsRecreatedAtStartWithMillisecondPrefixes) {
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  file("Log.txt", "old contents\n");
  KitTestConfig config;
  // The clock starts at 1000, but prefixes count from start-up: after the 250 ms sleep the clock
  // reads 1250 and the prefix is 250.
  config.clock_start_ms = 1000;
  begin(config);
  SleepMilliseconds(250);
  LoadImageFile("nowhere.png", 0);
  ShutDownKit();
  // The prefix stays 250 because nothing moves the clock after the end.
  OpenKitFile("gone", 0);  // after the end: added to the run's log, never wiping it
  std::ifstream in("Log.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::filesystem::current_path(before);
  ASSERT_GE(lines.size(), 2u);
  // rfind from position 0 checks that the line starts with "0: ".
  EXPECT_EQ(lines[0].rfind("0: ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "250: LoadImageFile: nowhere.png: No such file or directory");
  EXPECT_EQ(lines.back(), "250: OpenKitFile: gone: No such file or directory");
  for (const std::string &line : lines) EXPECT_TRUE(std::regex_match(line, std::regex("[0-9]+: .+"))) << line;
}

TEST_F(KitSystem, RepeatedLogLinesAreCountedNotRepeated) {
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  begin(KitTestConfig{});
  // 500 identical lines give the line once, followed by a count of 499.
  for (int i = 0; i < 500; ++i) OpenKitFile("gone", 0);
  OpenKitFile("other", 0);
  // A different line ends the count, so these two give the line again and a count of 1.
  OpenKitFile("gone", 0);
  OpenKitFile("gone", 0);
  ShutDownKit();  // a count still open is written before the log closes
  std::ifstream in("Log.txt");
  std::vector<std::string> lines;
  // Drops the millisecond prefix so that only the text is compared.
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find(": ") + 2));
  std::filesystem::current_path(before);
  const std::vector<std::string> want = {
      "kit started (test mode)",
      "OpenKitFile: gone: No such file or directory",
      "last line repeated 499 more times",
      "OpenKitFile: other: No such file or directory",
      "OpenKitFile: gone: No such file or directory",
      "last line repeated 1 more times",
      "kit ended",
  };
  EXPECT_EQ(lines, want);
  // Counts enter the test log as single entries, so its seven entries match Log.txt.
  EXPECT_EQ(kit_test_log().size(), want.size()) << "the test log holds what Log.txt holds";
}

TEST_F(KitSystem, EveryHandleIsFreedAtShutDown) {
  LoadImageFile(solid_png("a.png", 4, 4, 0xFFFFFFFF).c_str(), 0);
  CreateFontToHandle(nullptr, 12, -1, -1, -1, -1, 0, -1, -1);
  LoadSoundClip(wav("a.wav", std::vector<int16_t>(20, 1), 2, 44100).c_str(), 3, -1);
  OpenKitFile(path("a.png").c_str(), 0);
  // One image, one font, one sound clip and one file are open.
  EXPECT_EQ(kit_test_live_handles(), 4);
  EXPECT_EQ(ShutDownKit(), 0);
  EXPECT_EQ(kit_test_live_handles(), 0);
  EXPECT_EQ(StartUpKit(), 0) << "the kit starts again after an end";
}

TEST_F(KitSystem, DrawingCallsAreRecordedWithTheirArguments) {
  // Clears calls recorded before this point so that only the three below are counted.
  kit_test_clear_calls();
  SetBlendMode(BlendAdd, 300);
  DrawRectangle(1, 2, 3, 4, MakeColorValue(1, 2, 3), 1);
  SetClipRectangle(0, 0, 640, 480);
  std::vector<KitCall> blends = kit_test_calls_named("SetBlendMode");
  ASSERT_EQ(blends.size(), 1u);
  // BlendAdd is recorded as its numeric value, 2 here.
  EXPECT_EQ(blends[0].args, (std::vector<double>{2, 300}));
  std::vector<KitCall> rects = kit_test_calls_named("DrawRectangle");
  ASSERT_EQ(rects.size(), 1u);
  // MakeColorValue(1, 2, 3) packs to 0x010203, with the first argument in the highest of the three
  // bytes.
  EXPECT_EQ(rects[0].args, (std::vector<double>{1, 2, 3, 4, 0x010203, 1}));
  // SetClipRectangle is recorded too; MakeColorValue adds no entry.
  EXPECT_EQ(kit_test_calls().size(), 3u);
}

TEST_F(KitSystem, SavedFrameLoadsBackTheSame) {
  DrawRectangle(10, 10, 20, 20, MakeColorValue(250, 128, 3), 1);
  // The buffer is 640 by 480, matching the size the loaded file must report.
  std::vector<uint32_t> frame = kit_test_back_buffer();
  ASSERT_TRUE(kit_test_save_png(frame, 640, 480, path("frame.png")));
  std::vector<uint32_t> loaded;
  int w = 0, h = 0;
  ASSERT_TRUE(kit_test_load_png(path("frame.png"), loaded, w, h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  // Exact equality requires the PNG save and load to lose nothing.
  EXPECT_EQ(loaded, frame);
}

}  // namespace
