#!/usr/bin/env bash
# No drawing state is met for the first time in play: in a real window under Xvfb, where SDL draws with Mesa's
# software OpenGL, a program on the kit shows its first frames, then draws with every drawing state the kit
# offers. The driver compiles code for each new state it meets and keeps it in its shader cache, a fresh folder
# here: the drawing must add nothing to it (the kit warmed every state up when the window opened). Each
# compile held a frame for milliseconds to tens of milliseconds. Skipped (77) without Xvfb, or where the
# driver keeps no shader cache (a graphics card's driver, whose compiles this does not see).
# Usage: draw_states_test.sh <draw_states_frames program> <scratch folder>.
set -u
program=${1:?usage: draw_states_test.sh <program> <scratch folder>}
out=${2:?usage: draw_states_test.sh <program> <scratch folder>}
command -v Xvfb >/dev/null 2>&1 || { echo "SKIP: Xvfb is not installed"; exit 77; }
mkdir -p "$out"
rm -rf "${out:?}"/*
pids=""
trap 'for pid in $pids; do kill "$pid" 2>/dev/null; done' EXIT
fail() { echo "FAIL: $*"; echo "--- program output"; cat "$out/run.log" 2>/dev/null; exit 1; }

Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$out/display" 2>"$out/xvfb.log" &
pids="$!"
for _ in $(seq 100); do [ -s "$out/display" ] && break; sleep 0.1; done
[ -s "$out/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$out/display")"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" SDL_AUDIODRIVER=dummy KIT_LOCK_PATH="$out/lock"
export MESA_SHADER_CACHE_DIR="$out/shader_cache" MESA_SHADER_CACHE_DISABLE=false
unset KIT_WARM_UP  # the warm-up is what is tested, whatever the caller measures with
# What the driver has compiled so far (the cache writes on a thread of its own: wait until it settles).
cached() { find "$MESA_SHADER_CACHE_DIR" -type f ! -name index 2>/dev/null | sort; }
settled() {
  local before now
  before=$(cached | wc -l)
  for _ in $(seq 30); do
    sleep 0.5
    now=$(cached | wc -l)
    [ "$now" = "$before" ] && break
    before=$now
  done
}

# A private copy of the program, so its Log.txt is not the one other tests write.
mkdir -p "$out/bin"
cp "$program" "$out/bin/" || fail "no program at $program"
"$out/bin/$(basename "$program")" "$out" "$out/go" >"$out/run.log" 2>&1 &
program_pid=$!
pids="$program_pid $pids"
for _ in $(seq 200); do grep -q "first frame shown" "$out/run.log" && break; sleep 0.1; done
grep -q "first frame shown" "$out/run.log" || fail "no frame shown"
settled
cached >"$out/after_start.txt"
[ -s "$out/after_start.txt" ] || { echo "SKIP: the driver keeps no shader cache here"; grep renderer "$out/bin/Log.txt"; exit 77; }
touch "$out/go"
wait "$program_pid" || fail "the program failed"
grep -q "^done" "$out/run.log" || fail "the program did not draw"
settled
cached >"$out/after_drawing.txt"
new=$(comm -13 "$out/after_start.txt" "$out/after_drawing.txt" | wc -l)
started=$(wc -l <"$out/after_start.txt")
[ "$new" -eq 0 ] || fail "drawing in the running window compiled $new new drawing states ($started at start-up; see $out)"
echo "PASS: $(grep -o 'renderer: [^,]*' "$out/bin/Log.txt"): $started drawing states compiled at start-up, none while drawing"
