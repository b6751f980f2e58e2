#!/usr/bin/env bash
# Frame pacing of the real program in a full-screen window under Xvfb: 20 s at the title, then 20 s in play
# (Z starts a game, Enter steps through the opening talk, then nothing is pressed). The kit records when each frame was shown (KIT_FLIP_TIMES);
# for each phase: mean rate, the median, 99th percentile and longest interval, the share over 18 ms, and
# the CPU time of the main thread. Then build/bin/music_moments plays the game through both stages in the same
# setting (a script holds Z, taps Enter and keeps the ship's lives up), and for each music track loaded at a
# stage's start and at a boss's entry, in either run, the script reports how long LoadSoundClip took and the
# longest frame interval within 3 s of it (the kit marks each load in the KIT_FLIP_TIMES record).
# Usage: bash bench/measure_pacing.sh [build directory] [seconds per phase] [seconds for music_moments, 0: skip]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
seconds=${2:-20}
play_through=${3:-400}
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
phase play
# A look at the play phase, taken once it is measured and the game still plays: build/pacing_play.png.
# (Taking it holds up the X server; inside the phase, the frame that waits for it would be the longest.)
import -window root "$build/pacing_play.png" 2>/dev/null || true

kill "$game_pid"
wait "$game_pid" 2>/dev/null || true

# Both stages played by a script in the same window setting: the music loads at each stage's start and boss entry.
if [ "$play_through" -gt 0 ]; then
  KIT_FLIP_TIMES="$session/moments.txt" timeout "$play_through" ./music_moments >"$session/moments.log" 2>&1 &
  moments_pid=$!
  session_pids="$moments_pid $session_pids"
  sleep 1
  focus_game_window
  wait "$moments_pid" || echo "music_moments ended with $? (see $session/moments.log)"
fi

python3 - "$session/flips.txt" "$session/moments.txt" "$(getconf CLK_TCK)" $marks <<'PY'
import os, re, sys
def read(path):
    lines = [line.split() for line in open(path) if line.strip()] if os.path.exists(path) else []
    flips = [int(w[0]) for w in lines if len(w) == 1]
    loads = [(int(w[1]), int(w[2]), w[3]) for w in lines if len(w) == 4 and w[0] == "load" and w[3].endswith(".mp3")]
    return flips, loads
flips, program_loads = read(sys.argv[1])
ticks_per_s = int(sys.argv[3])
marks = sys.argv[4:]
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
def music_table(title, flips, loads):
    if not loads:
        return
    print()
    print(f"| {title} | LoadSoundClip | longest frame within 3 s | frames over 50 ms |")
    print("|---|---|---|---|")
    for start, end, path in loads:
        m = re.search(r"(\d+)_(\d+)\.mp3$", path)
        moment = f"stage {int(m.group(1)) + 1} {'start' if m.group(2) == '0' else 'boss entry'}" if m else path
        # The frame that holds the load counts whatever its length, then every frame shown within 3 s of it.
        before = [t for t in flips if t <= start]
        after = [t for t in flips if t > end]
        until = max(start + 3_000_000_000, after[0] if after else end)
        around = before[-1:] + [t for t in flips if start < t <= until]
        gaps = [(b - a) / 1e6 for a, b in zip(around, around[1:])]
        longest = f"{max(gaps):.1f} ms" if gaps else "no frame"
        print(f"| {moment} ({path.split('/')[-1]}) | {(end - start) / 1e6:.2f} ms | {longest} "
              f"| {sum(g > 50 for g in gaps)} |")
music_table("music load, the program above", flips, program_loads)
music_table("music load, both stages scripted", *read(sys.argv[2]))
PY
