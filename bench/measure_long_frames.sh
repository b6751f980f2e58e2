#!/usr/bin/env bash
# Long frames in minutes of play: build/bin/long_play plays the real game full screen under Xvfb (a game over
# and its return to the title, then both stages, their talks and bosses, again and again) with KIT_FLIP_TIMES,
# where the kit writes after each shown frame where the main thread's time went. Every frame interval over
# 50 ms is listed with what the game was doing, the kit's phases in it (the rest is the game's own update and
# drawing calls), how late a sleep woke, the main thread's run-queue wait and involuntary switches, the
# longest run-queue wait of the program's other threads (the GL driver draws on threads of its own while the
# main thread waits in the frame's finish), and the host's load average and CPU pressure then. A frame
# whose run-queue wait covers most of its overrun was held by a loaded host, not by the program; a long
# finish or present while the host's CPU pressure was 50 % or more is named with that too.
# KIT_WARM_UP=0 measures without the renderer's warm-up at start-up.
# Usage: bash bench/measure_long_frames.sh [build directory] [seconds, 300] [wm | nowm] [folder to keep the records]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
seconds=${2:-300}
case "${3:-wm}" in
  wm) export XVFB_WINDOW_MANAGER=1 ;;
  nowm) export XVFB_WINDOW_MANAGER=0 ;;
  *) echo "the third argument is wm or nowm"; exit 1 ;;
esac
keep=${4:-}
if [ -n "${ANALYSE:-}" ]; then  # ANALYSE=<folder kept by an earlier run>: only its table again
  records=$ANALYSE
else
source "$here/xvfb_session.sh"
# The GL driver keeps the code it compiles for drawing states in a cache on disk; a fresh one is a player's
# first run (SHADER_CACHE=user measures with the user's own, as later runs are).
[ "${SHADER_CACHE:-fresh}" = user ] || export MESA_SHADER_CACHE_DIR="$session/shader_cache"

# The host's load, once a second, on the same clock as the kit's record.
( while :; do
    python3 -c 'import time; print(time.monotonic_ns(), open("/proc/loadavg").read().split()[0],
      (open("/proc/pressure/cpu").read().split()[1].split("=")[1] if __import__("os").path.exists("/proc/pressure/cpu") else "-"))'
    sleep 1
  done >"$session/load.txt" ) &
session_pids="$! $session_pids"

cd "$build/bin"
cache_note="the user's own"
[ -n "${MESA_SHADER_CACHE_DIR:-}" ] && cache_note="a fresh one"
echo "start: $(uptime); shader cache: $cache_note; KIT_WARM_UP=${KIT_WARM_UP:-1}"
KIT_FLIP_TIMES="$session/flips.txt" ./long_play "$seconds" "$session/states.txt" >"$session/long_play.log" 2>&1 &
play_pid=$!
session_pids="$play_pid $session_pids"
focus_game_window
wait "$play_pid" || echo "long_play ended with $? (see $session/long_play.log)"
echo "end: $(uptime)"
[ -n "$keep" ] && { mkdir -p "$keep"; cp "$session"/{flips,states,load}.txt "$keep"/; cp Log.txt "$keep"/; }
records=$session
fi

python3 - "$records/flips.txt" "$records/states.txt" "$records/load.txt" <<'PY'
import bisect, sys
flips, phases, loads = [], {}, []
for line in open(sys.argv[1]):
    w = line.split()
    if len(w) == 1:
        flips.append(int(w[0]))
    elif w and w[0] == "phases":
        rec = {}
        k = 2
        while k < len(w):
            name = w[k]
            if name in ("wake_late", "run_delay", "involuntary", "major_faults", "minor_faults", "others_run_delay"):
                rec[name] = int(w[k + 1]); k += 2
            else:
                rec[name] = (int(w[k + 1]), int(w[k + 2])); k += 3
        phases[int(w[1])] = rec
    elif len(w) == 4 and w[0] == "load":
        loads.append((int(w[1]), int(w[2]), w[3]))
states = [(int(w[0]), w[1]) for w in (l.split() for l in open(sys.argv[2])) if len(w) == 2]
state_times = [t for t, _ in states]
samples = [(int(w[0]), w[1], w[2]) for w in (l.split() for l in open(sys.argv[3])) if len(w) == 3]
sample_times = [t for t, _, _ in samples]
def at(times, rows, t):
    i = bisect.bisect_right(times, t) - 1
    return rows[max(i, 0)] if rows else None

kit_phases = ["pump", "game_sleep", "pacer_sleep", "finish", "present", "picture", "sound", "file", "log", "text"]
frame_ns = 1e9 / 60
start = flips[0] if flips else 0
long_frames = []
for a, b in zip(flips, flips[1:]):
    gap = b - a
    if gap <= 50e6:
        continue
    rec = phases.get(b, {})
    spent = {p: rec[p][0] for p in kit_phases if p in rec}
    spent["game"] = gap - sum(spent.values())  # the game's update and drawing calls, and anything unmarked
    busy = {p: v for p, v in spent.items() if p not in ("game_sleep", "pacer_sleep")}
    top = max(busy, key=busy.get)
    delay = rec.get("run_delay", 0)
    others = rec.get("others_run_delay", 0)
    # Held by the host: the main thread, or a thread it waits for in the finish (the GL driver's drawing
    # threads), waited for a CPU for most of what the frame ran over.
    host = max(delay, others if top == "finish" else 0) >= 0.5 * (gap - frame_ns)
    _, doing = at(state_times, states, b) or (0, "?")
    _, load1, pressure = at(sample_times, samples, b) or (0, "?", "?")
    # The finish waits for the driver's drawing threads and the present for the X server, a process of its
    # own: where neither wait shows, a host whose tasks waited for a CPU half the time or more is named too.
    busy_host = top in ("finish", "present") and pressure not in ("?", "-") and float(pressure) >= 50
    cause = "loaded host" if host else f"{top}, host busy" if busy_host else top
    detail = " ".join(f"{p} {v / 1e6:.1f}" for p, v in sorted(spent.items(), key=lambda x: -x[1]) if v >= 1e6)
    extra = [f"{p} x{rec[p][1]}" for p in ("picture", "sound", "file", "text") if p in rec and rec[p][1]]
    long_frames.append((cause, f"| {(b - start) / 1e9:.1f} s | {gap / 1e6:.1f} ms | {doing} | {cause} | {detail} "
                               f"{'(' + ', '.join(extra) + ')' if extra else ''} | {rec.get('wake_late', 0) / 1e6:.1f} ms "
                               f"| {delay / 1e6:.1f} ms | {others / 1e6:.1f} ms | {rec.get('involuntary', 0)} | {rec.get('major_faults', 0)}/{rec.get('minor_faults', 0)} "
                               f"| {load1} | {pressure} |"))
gaps = [b - a for a, b in zip(flips, flips[1:])]
print(f"{len(flips)} frames in {(flips[-1] - start) / 1e9:.1f} s; over 25 ms: {sum(g > 25e6 for g in gaps)}; "
      f"over 50 ms: {len(long_frames)}; longest {max(gaps) / 1e6:.1f} ms")
seen = []
for _, d in states:
    if d not in seen:
        seen.append(d)
print("what was played:", ", ".join(seen))
loads_seen = [float(l) for _, l, _ in samples]
if loads_seen:
    print(f"load average during the run: {min(loads_seen):.2f} to {max(loads_seen):.2f}")
if long_frames:
    print()
    print("| at | frame | game | cause | where the time went (ms) | sleep woke late | run-queue wait | other threads' longest run-queue wait | involuntary switches | faults major/minor | load | CPU pressure avg10 |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for _, row in long_frames:
        print(row)
    counts = {}
    for cause, _ in long_frames:
        counts[cause] = counts.get(cause, 0) + 1
    print()
    print("frames over 50 ms by cause:", ", ".join(f"{c} {n}" for c, n in sorted(counts.items(), key=lambda x: -x[1])))
PY
