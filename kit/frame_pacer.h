// The flip pacer's schedule: each refresh's deadline is the previous one plus exactly 1/60 s, so the
// overshoot of a sleep never adds up and the long-run rate is 60; falling more than a refresh behind
// starts a new schedule from the late flip instead of rushing to catch up.
#pragma once

#include <cstdint>

namespace kit {

constexpr int64_t kNanosecondsPerSecond = 1000000000;
constexpr int64_t kRefreshesPerSecond = 60;
constexpr int64_t kRefreshNs = kNanosecondsPerSecond / kRefreshesPerSecond;  // 16.67 ms, for comparisons

class FramePacer {
 public:
  // The time a flip that is ready at now_ns waits until before it is shown (now_ns when it is due or late).
  int64_t wait_until(int64_t now_ns) {
    if (!started_) return restart(now_ns);
    ++refreshes_;
    // Counting refreshes from one anchor keeps 1/60 s exact, with no rounding left over per refresh.
    const int64_t deadline = anchor_ns_ + refreshes_ * kNanosecondsPerSecond / kRefreshesPerSecond;
    if (now_ns - deadline > kRefreshNs) return restart(now_ns);
    return deadline > now_ns ? deadline : now_ns;
  }

  void reset() { started_ = false; }

 private:
  int64_t restart(int64_t now_ns) {
    started_ = true;
    anchor_ns_ = now_ns;
    refreshes_ = 0;
    return now_ns;
  }

  bool started_ = false;
  int64_t anchor_ns_ = 0;
  int64_t refreshes_ = 0;
};

}  // namespace kit
