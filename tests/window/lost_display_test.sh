#!/usr/bin/env bash
# The real program, started from another folder, losing its X display: it finds its data and writes
# Log.txt next to itself, and when the display's connection is cut (the client killed through the X
# server, or the server itself gone) in the title, in play or while the stage's music still decodes, it
# ends with exit code 3 and a Log.txt line, never a crash; run enough times to catch a crash that comes
# one time in three. Its window destroyed by another client (a window manager's forced close, as
# xdotool windowclose does it) in the title, in play or paused behind another window ends it as a close
# would: exit code 0 and a Log.txt line, at once, before the gone window can hang SDL's teardown or
# crash the GL driver. A copy with no data set and an unwritable Log.txt says both on stderr.
# Usage: lost_display_test.sh <directory of the shmup program> <data set directory> [runs]
# Exit 77 (skipped) without Xvfb.
set -u

bin_dir=${1:?usage: lost_display_test.sh <bin directory> <data set directory> [runs]}
dat_dir=$(cd "${2:?usage: lost_display_test.sh <bin directory> <data set directory> [runs]}" && pwd)
runs=${3:-12}
lost_display_code=3
for tool in Xvfb matchbox-window-manager xdotool xmessage; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done

. "$(dirname "$0")/game_session.sh"
stop_display() {
  for pid in $game_pid $wm_pid $xvfb_pid; do kill "$pid" 2>/dev/null; done
  wait $game_pid $wm_pid $xvfb_pid 2>/dev/null
  game_pid="" wm_pid="" xvfb_pid=""
}

# Layouts as a user would have them: <folder>/bin/shmup beside <folder>/dat.
mkdir -p "$work/game/bin" "$work/bare/bin/Log.txt"
cp "$bin_dir/shmup" "$work/game/bin/" && cp "$bin_dir/shmup" "$work/bare/bin/" || fail "cannot copy the program"
ln -s "$dat_dir" "$work/game/dat"

# Starts <layout>/bin/shmup and waits for its window.
window=""
start_game() { start_program "$1/bin/shmup" "$2"; }

# Cuts the program's connection from the X server's side (its first window may have been replaced since).
kill_client() {
  window=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | tail -n1)
  [ -n "$window" ] || fail "the program has no window to kill"
  xdotool windowkill "$window" || fail "cannot kill the program's X connection"
}

# Waits for the program to end; its exit code in $code.
wait_end() {
  # The loss shows at the program's next X call, after a load under way (slow in a sanitizer build).
  for _ in $(seq 600); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$game_pid" 2>/dev/null && fail "$1: still running 60 s after the display was lost"
  wait "$game_pid"
  code=$?
  game_pid=""
}

start_display
for run in $(seq "$runs"); do
  name="run$run"
  start_game "$work/game" "$name"
  # Ignored SIGPIPE: a write to the cut connection fails instead of killing the program (bit 13 - 1).
  [ $((0x$(awk '/^SigIgn:/ { print $2 }' "/proc/$game_pid/status") >> 12 & 1)) = 1 ] ||
    fail "$name: the program does not ignore SIGPIPE"
  sleep 1
  place=title
  if [ $((run % 4)) = 2 ]; then
    place=play
    xdotool keydown z; run_on "$name" 62; xdotool keyup z; sleep 0.7
  elif [ $((run % 4)) = 0 ]; then
    place="stage's first frames, its music still decoding"
    xdotool keydown z; sleep 0.1; xdotool keyup z; sleep 0.05
  fi
  if [ $((run % 4)) = 3 ]; then
    how="server gone"
    kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=""
  else
    how="client killed"
    kill_client
  fi
  wait_end "$name"
  [ "$code" = "$lost_display_code" ] || fail "$name ($place, $how): exit code $code, want $lost_display_code"
  grep -q "AddressSanitizer\|runtime error" "$work/$name.err" && fail "$name ($place, $how): sanitizer report"
  grep -q "the display connection was lost" "$work/game/bin/Log.txt" || fail "$name: no Log.txt line"
  grep -q "dat/img/.*No such file" "$work/game/bin/Log.txt" && fail "$name: data missing although the program's folder has it"
  [ -e "$work/Log.txt" ] && fail "$name: Log.txt written into the folder it was started from"
  echo "$name: display lost in the $place ($how): exit code $code"
  [ -z "$xvfb_pid" ] && { stop_display; start_display; }
done

# The window destroyed under the program: it ends as after a close, whatever X errors the gone window
# raises while the program still draws into it.
for place in title play paused title play paused; do
  name="destroyed-$place"
  rm -f "$work/game/bin/Log.txt"
  start_game "$work/game" "$name"
  # Started (its window is the final one then), and on to its title (slow in a sanitizer build).
  for _ in $(seq 600); do grep -q "kit started" "$work/game/bin/Log.txt" 2>/dev/null && break; sleep 0.1; done
  sleep 1
  case $place in
    play) xdotool keydown z; run_on "$name" 62; xdotool keyup z; sleep 0.7 ;;
    paused) take_focus_away "$name" ;;
  esac
  window=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | tail -n1)
  xdotool windowclose "$window" || fail "$name: cannot destroy the window"
  wait_end "$name"
  give_focus_back
  [ "$code" = 0 ] || fail "$name: exit code $code, want 0"
  grep -q "AddressSanitizer\|runtime error" "$work/$name.err" && fail "$name: sanitizer report"
  tail -n1 "$work/game/bin/Log.txt" | grep -q "the window was destroyed by another program" ||
    fail "$name: Log.txt does not end with the window's destruction"
  echo "$name: the window destroyed in the $place: exit code $code"
done

# No data set beside the program and Log.txt unwritable: stderr names both.
start_game "$work/bare" bare
for _ in $(seq 600); do grep -q "is missing" "$work/bare.err" && break; sleep 0.1; done
kill_client
wait_end bare
grep -q "$work/bare/dat/.* is missing" "$work/bare.err" || fail "stderr does not say where the data was looked for"
grep -q "cannot write Log.txt in $work/bare/bin" "$work/bare.err" || fail "stderr does not say Log.txt is unwritable"
[ "$code" = "$lost_display_code" ] || fail "bare: exit code $code"
echo "PASS: $runs displays lost without a crash; a destroyed window is a close; data and Log.txt found from the program's folder"
