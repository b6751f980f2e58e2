// Where each frame's time went, for the KIT_FLIP_TIMES record: the kit times the phases of the main thread it
// runs (the message turn, sleeps, the finish and present of the frame, picture, sound and file loads, Log.txt
// writes, text rendered) and, after each shown frame, writes one line with them beside the flip time, with
// what the scheduler says of the thread (time it was runnable but waiting for a CPU, involuntary switches,
// page faults), and the longest such wait of any other thread of the program (the GL driver's drawing threads,
// which the main thread waits for in the frame's finish). The game's own update and drawing calls are what is
// left of the frame. Off, nothing is read.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "kit_internal.h"

namespace kit {

namespace {

const char *const kPhaseNames[PhaseCount] = {"pump", "game_sleep", "pacer_sleep", "finish", "present",
                                             "picture", "sound", "file", "log", "text"};

struct Counters {
  int64_t run_delay_ns = 0;  // time runnable but not running (/proc schedstat)
  long involuntary = 0;      // involuntary context switches: the CPU was taken away
  long major_faults = 0;
  long minor_faults = 0;
};

bool phases_on = false;
int schedstat_fd = -1;
int64_t phase_ns[PhaseCount] = {};
int phase_calls[PhaseCount] = {};
int64_t latest_wake_ns = 0;  // the latest wake-up after its deadline within the frame
Counters frame_start;
std::map<long, int64_t> other_threads_waited;  // by thread id: run-queue wait so far

int64_t read_run_delay(int fd) {
  char text[96];
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return -1;
  text[n] = '\0';
  long long on_cpu = 0, waiting = 0;
  return sscanf(text, "%lld %lld", &on_cpu, &waiting) == 2 ? waiting : -1;
}

// The longest run-queue wait since the last call of any thread but the main one.
int64_t other_threads_longest_wait() {
  const long main_thread = long(getpid());
  int64_t longest = 0;
  std::map<long, int64_t> now;
  if (DIR *tasks = opendir("/proc/self/task")) {
    while (dirent *entry = readdir(tasks)) {
      const long tid = strtol(entry->d_name, nullptr, 10);
      if (tid <= 0 || tid == main_thread) continue;
      const std::string path = "/proc/self/task/" + std::string(entry->d_name) + "/schedstat";
      const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      const int64_t waited = read_run_delay(fd);
      close(fd);
      if (waited < 0) continue;
      now[tid] = waited;
      auto before = other_threads_waited.find(tid);
      const int64_t since = before == other_threads_waited.end() ? 0 : waited - before->second;
      if (since > longest) longest = since;
    }
    closedir(tasks);
  }
  other_threads_waited = std::move(now);
  return longest;
}

Counters read_counters() {
  Counters c;
  if (schedstat_fd >= 0) c.run_delay_ns = std::max<int64_t>(0, read_run_delay(schedstat_fd));
  rusage usage = {};
  if (getrusage(RUSAGE_THREAD, &usage) == 0) {
    c.involuntary = usage.ru_nivcsw;
    c.major_faults = usage.ru_majflt;
    c.minor_faults = usage.ru_minflt;
  }
  return c;
}

}  // namespace

bool frame_phases_on() { return phases_on; }

void frame_phases_start() {
  phases_on = true;
  // The main thread's own line: the phases are all of this thread (start-up runs on it).
  schedstat_fd = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
  for (int k = 0; k < PhaseCount; ++k) phase_ns[k] = phase_calls[k] = 0;
  latest_wake_ns = 0;
  frame_start = read_counters();
  other_threads_waited.clear();
  other_threads_longest_wait();
}

void frame_phases_stop() {
  phases_on = false;
  other_threads_waited.clear();
  if (schedstat_fd >= 0) close(schedstat_fd);
  schedstat_fd = -1;
}

void frame_phase_add(FramePhase phase, int64_t ns) {
  if (!phases_on) return;
  phase_ns[phase] += ns;
  phase_calls[phase] += 1;
}

void frame_phase_woke_late(int64_t late_ns) {
  if (phases_on && late_ns > latest_wake_ns) latest_wake_ns = late_ns;
}

PhaseTimer::PhaseTimer(FramePhase phase) : phase_(phase), start_ns_(phases_on ? steady_clock_ns() : 0) {}

PhaseTimer::~PhaseTimer() {
  if (start_ns_ != 0) frame_phase_add(phase_, steady_clock_ns() - start_ns_);
}

// "phases <flip ns> <name> <ns> <calls> ... wake_late <ns> run_delay <ns> involuntary <n> major_faults <n>
// minor_faults <n> others_run_delay <ns>", then the counts start again for the next frame.
void write_frame_phases(FILE *record, int64_t flip_ns) {
  if (!phases_on || !record) return;
  const Counters now = read_counters();
  fprintf(record, "phases %" PRId64, flip_ns);
  for (int k = 0; k < PhaseCount; ++k) fprintf(record, " %s %" PRId64 " %d", kPhaseNames[k], phase_ns[k], phase_calls[k]);
  fprintf(record,
          " wake_late %" PRId64 " run_delay %" PRId64 " involuntary %ld major_faults %ld minor_faults %ld"
          " others_run_delay %" PRId64 "\n",
          latest_wake_ns, now.run_delay_ns - frame_start.run_delay_ns, now.involuntary - frame_start.involuntary,
          now.major_faults - frame_start.major_faults, now.minor_faults - frame_start.minor_faults,
          other_threads_longest_wait());
  for (int k = 0; k < PhaseCount; ++k) phase_ns[k] = phase_calls[k] = 0;
  latest_wake_ns = 0;
  frame_start = now;
}

}  // namespace kit
