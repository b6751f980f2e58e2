#!/usr/bin/env bash
# SIGTERM and SIGINT end the real program, full screen on a virtual X display, in every state: on the
# title, in a talk scene, in play and on the end screen, each both in front and paused while another
# window has the focus. Every run must end with exit code 0 and "kit ended" as Log.txt's last line. The
# time from the signal to the end is reported (the goal, half a second, is a measured figure, not a test);
# a run fails only when the program is still there past SIGNAL_END_LIMIT_MS (10 s by default, 30 s in a
# sanitizer build): it did not act on the signal at all.
# Usage: signal_end_test.sh <directory of the shmup program> <data set directory>
# Exit 77 (skipped) without Xvfb.
set -u
# Job control: programs started in the background keep SIGINT (without it a script starts them with
# SIGINT ignored, and the program would rightly ignore it too).
set -m

bin_dir=${1:?usage: signal_end_test.sh <bin directory> <data set directory>}
dat_dir=$(cd "${2:?usage: signal_end_test.sh <bin directory> <data set directory>}" && pwd)
# A sanitizer build (scripts/test.sh --sanitize sets ASAN_OPTIONS) frees its memory several times slower.
default_limit_ms=10000
[ -n "${ASAN_OPTIONS:-}" ] && default_limit_ms=30000
limit_ms=${SIGNAL_END_LIMIT_MS:-$default_limit_ms}
for tool in Xvfb matchbox-window-manager xdotool xmessage; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done

. "$(dirname "$0")/game_session.sh"
copy_programs shmup game_from_end_screen
log="$work/game/bin/Log.txt"
start_display

hold_key() {  # key, seconds
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}

# Starts a program and waits for its window: the flip-time record is opened once the kit has started,
# and SDL answers the signals from then on.
start_game() {  # program, name
  rm -f "$log"
  start_program "$work/game/bin/$1" "$2"
}

# The program's window now (its first one may have been replaced since) takes the focus.
focus_game() {
  window=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | tail -n1)
  [ -n "$window" ] || fail "$1: the window is gone"
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window" 2>/dev/null
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# state (title, talk, play, end), signal, "paused" or "in front"
run_case() {
  local place=$1 signal=$2 focus=$3 name="$1-$2-${3// /-}"
  if [ "$place" = end ]; then
    start_game game_from_end_screen "$name"  # it shows one frame, then waits for a key
    sleep 1
  else
    start_game shmup "$name"
    run_on "$name"
  fi
  focus_game "$name"
  case $place in
    talk)  # Z starts a game; its first talk scene opens at once
      hold_key z 0.3
      run_on "$name" ;;
    play)  # Enter steps through the first talk scene's five messages to the first waves
      hold_key z 0.3
      run_on "$name"
      for _ in 1 2 3 4 5; do hold_key Return 0.15; sleep 0.35; done
      run_on "$name" ;;
  esac
  alive || fail "$name: the program ended before the signal"
  [ "$focus" = paused ] && take_focus_away "$name"
  local start=$(now_ms) waited=0
  kill -s "$signal" "$game_pid"
  while alive && [ "$waited" -lt "$limit_ms" ]; do
    sleep 0.02
    waited=$(($(now_ms) - start))
  done
  local took=$(($(now_ms) - start))
  alive && fail "$name: still running $took ms after SIG$signal"
  wait "$game_pid"
  local code=$?
  game_pid=""
  give_focus_back
  [ "$code" = 0 ] || fail "$name: exit code $code after SIG$signal"
  grep -q "without shutting the kit down" "$log" && fail "$name: the kit was not shut down"
  tail -n1 "$log" | grep -Eq '^[0-9]+: kit ended$' || fail "$name: Log.txt does not end with \"kit ended\""
  grep -q "AddressSanitizer\|runtime error" "$work/$name.err" && fail "$name: sanitizer report"
  echo "$place, $focus, SIG$signal: ended in $took ms with exit code 0"
}

run_case title TERM "in front"
run_case title INT paused
run_case talk INT "in front"
run_case talk TERM paused
run_case play TERM "in front"
run_case play INT paused
run_case end INT "in front"
run_case end TERM paused
echo "PASS: SIGTERM and SIGINT end the program cleanly in every state, in front and paused"
