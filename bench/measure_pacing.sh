#!/usr/bin/env bash
# Frame pacing of the real program in a full-screen window under Xvfb: 20 s at the title, then 20 s in play
# (Z starts a game, Enter steps through the opening talk, then nothing is pressed). The kit records when each frame was shown (KIT_FLIP_TIMES);
# for each phase: mean rate, the median, 99th percentile and longest interval, the share over 18 ms, and
# the CPU time of the main thread. Usage: bash bench/measure_pacing.sh [build directory] [seconds per phase]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
seconds=${2:-20}
source "$here/xvfb_session.sh"
now_ns() { python3 -c 'import time; print(time.monotonic_ns())'; }
# utime + stime of the main thread, in clock ticks.
main_thread_ticks() { awk '{ print $14 + $15 }' "/proc/$game_pid/task/$game_pid/stat"; }

cd "$build/bin"
KIT_FLIP_TIMES="$session/flips.txt" ./shmup >"$session/game.log" 2>&1 &
game_pid=$!
session_pids="$game_pid $session_pids"
for _ in $(seq 200); do [ -s "$session/flips.txt" ] && break; sleep 0.1; done
[ -s "$session/flips.txt" ] || { echo "the game showed no frame"; exit 1; }
window=$(xdotool search --pid "$game_pid" 2>/dev/null | head -n1)
[ -n "$window" ] && { xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"; }
sleep 2  # past the first frames of the title
hold_key() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }

marks=""
phase() {  # name: measure one phase of $seconds
  local start_ns start_ticks
  start_ns=$(now_ns); start_ticks=$(main_thread_ticks)
  sleep "$seconds"
  marks="$marks $1 $start_ns $(now_ns) $(( $(main_thread_ticks) - start_ticks ))"
}
phase title
hold_key z 0.3
sleep 1
for _ in 1 2 3 4 5 6; do hold_key Return 0.15; sleep 0.3; done
sleep 1
# A look at the play phase, 5 s in: build/pacing_play.png.
(sleep 5; import -window root "$build/pacing_play.png" 2>/dev/null) &
phase play
kill "$game_pid"
wait "$game_pid" 2>/dev/null || true

python3 - "$session/flips.txt" "$(getconf CLK_TCK)" $marks <<'PY'
import sys
flips = [int(line) for line in open(sys.argv[1]) if line.strip()]
ticks_per_s = int(sys.argv[2])
marks = sys.argv[3:]
print("| phase | frames | mean rate | p50 | p99 | longest | over 18 ms | main thread CPU |")
print("|---|---|---|---|---|---|---|---|")
for k in range(0, len(marks), 4):
    name, start, end, ticks = marks[k], int(marks[k + 1]), int(marks[k + 2]), int(marks[k + 3])
    shown = [t for t in flips if start <= t <= end]
    gaps = sorted((b - a) / 1e6 for a, b in zip(shown, shown[1:]))
    if not gaps:
        print(f"| {name} | no frames |"); continue
    rate = (len(shown) - 1) / ((shown[-1] - shown[0]) / 1e9)
    pick = lambda q: gaps[min(len(gaps) - 1, int(q * len(gaps)))]
    over = sum(g > 18 for g in gaps) / len(gaps)
    cpu = ticks / ticks_per_s / ((end - start) / 1e9)
    print(f"| {name} | {len(shown)} | {rate:.3f} /s | {pick(0.5):.2f} ms | {pick(0.99):.2f} ms | {gaps[-1]:.2f} ms "
          f"| {100 * over:.2f} % | {100 * cpu:.0f} % of a core |")
PY
