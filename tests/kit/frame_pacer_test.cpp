// The flip pacer's schedule: deadlines a refresh apart, late flips, re-anchoring and the long-run rate.
#include <gtest/gtest.h>

#include <cstdint>

#include "frame_pacer.h"

namespace {

using kit::FramePacer;

constexpr int64_t kStart = 5'000'000'000;  // an arbitrary steady-clock reading, in ns
constexpr int64_t kMs = 1'000'000;

TEST(FramePacer, EachFlipWaitsForItsDeadlineOrGoesAtOnceWhenLate) {
  struct Step {
    const char *what;
    int64_t ready_ns;  // when the frame is ready to show
    int64_t want_ns;   // when it is shown
  };
  const Step steps[] = {
      {"first flip: shown at once", kStart, kStart},
      {"early: waits for one refresh", kStart + 5 * kMs, kStart + 16'666'666},
      {"late by 4 ms: at once", kStart + 37'333'333, kStart + 37'333'333},
      {"the schedule holds: back on time", kStart + 40 * kMs, kStart + 50'000'000},
      {"exactly on its deadline", kStart + 66'666'666, kStart + 66'666'666},
      {"a refresh and 1 ms behind: a new schedule", kStart + 101 * kMs, kStart + 101 * kMs},
      {"one refresh after the new start", kStart + 102 * kMs, kStart + 117'666'666},
  };
  FramePacer pacer;
  for (const Step &step : steps) EXPECT_EQ(pacer.wait_until(step.ready_ns), step.want_ns) << step.what;
}

TEST(FramePacer, ResetStartsANewSchedule) {
  FramePacer pacer;
  pacer.wait_until(kStart);
  pacer.reset();
  EXPECT_EQ(pacer.wait_until(kStart + 3 * kMs), kStart + 3 * kMs);
  EXPECT_EQ(pacer.wait_until(kStart + 4 * kMs), kStart + 3 * kMs + 16'666'666);
}

// A sleep always wakes late and drawing takes time, yet an hour of flips takes an hour: overshoot is not
// carried from one refresh to the next, and 1/60 s leaves no rounding to add up.
TEST(FramePacer, OversleepingNeverSlowsTheLongRunRate) {
  constexpr int64_t kFlips = 60 * 60 * 60;
  const int64_t overshoots_ns[] = {50'000, 1'300'000, 4 * kMs};
  for (int64_t overshoot : overshoots_ns) {
    FramePacer pacer;
    int64_t now = kStart;
    for (int64_t k = 0; k <= kFlips; ++k) {
      const int64_t until = pacer.wait_until(now + 3 * kMs);  // 3 ms of drawing, then the wait
      now = until + overshoot;
    }
    EXPECT_EQ(now - overshoot - kStart, 3 * kMs + 3600 * int64_t(1'000'000'000)) << "overshoot " << overshoot;
  }
}

}  // namespace
