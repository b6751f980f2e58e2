#!/usr/bin/env bash
# The real kit started and ended with SDL's audio thread calling its mixer, in a window under Xvfb: MP3
# tracks loaded, played and released at random moments, and each end in its own run (ShutDownKit, a return
# from main, exit()), with SDL's dummy audio driver and with its disk driver (whose output shows the mixer
# ran). scripts/test.sh --tsan runs it under ThreadSanitizer, where any report fails the run; every build
# checks that no hint is set once SDL's audio threads run.
# Usage: kit_audio_test.sh <kit_audio_start program> <scratch folder> [runs of each end, default 1]
# Exit 77 (skipped) without Xvfb.
set -u
program=${1:?usage: kit_audio_test.sh <program> <scratch folder> [runs]}
out=${2:?usage: kit_audio_test.sh <program> <scratch folder> [runs]}
runs=${3:-1}
command -v Xvfb >/dev/null 2>&1 || { echo "SKIP: Xvfb is not installed"; exit 77; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/*.log "$out"/*.raw "$out"/lock "$out"/display

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; wait 2>/dev/null; }
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

# A free display chosen by the server itself (other tests run their own at the same time).
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$out/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$out/display" ] && break; sleep 0.1; done
[ -s "$out/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$out/display")"

# Under AddressSanitizer the display libraries keep allocations past the exit; the kit's own leaks are
# its unit tests' business.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export KIT_LOCK_PATH="$out/lock"
seed=0
for _ in $(seq "$runs"); do
  for driver in dummy disk; do
    for ending in shutdown return exit; do
      seed=$((seed + 1))
      log="$out/$driver-$ending-$seed.log"
      rm -f "$out/audio.raw"
      # SDL makes SIGTERM a quit event, which a program stuck in its end never reads: a kill follows.
      SDL_AUDIODRIVER=$driver SDL_DISKAUDIOFILE="$out/audio.raw" timeout -k 10 120 "$program" "$out" "$ending" "$seed" \
        >"$log" 2>&1
      code=$?
      if [ "$code" != 0 ] || grep -q "ThreadSanitizer\|AddressSanitizer\|runtime error" "$log"; then
        cat "$log"
        fail "$driver audio, ending with $ending (seed $seed): exit code $code"
      fi
      grep -q "^started" "$log" || fail "$driver audio, ending with $ending (seed $seed): no start"
      if [ "$driver" = disk ]; then
        # Some sample of the mixed output is not silence: the audio thread called the kit's mixer.
        [ -s "$out/audio.raw" ] && od -An -v -tx1 "$out/audio.raw" | grep -q '[1-9a-f]' ||
          fail "$driver audio, ending with $ending (seed $seed): the disk driver wrote no sound"
      fi
      echo "$driver audio, ending with $ending (seed $seed): $(grep '^frames' "$log")"
    done
  done
done
echo "PASS: the kit started and ended cleanly each way with SDL's audio thread running, no hint set after it started"
