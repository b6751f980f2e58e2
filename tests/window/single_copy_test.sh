#!/usr/bin/env bash
# The single-copy lock of the real program lies where only the player can write: in XDG_RUNTIME_DIR,
# else in the program's own folder (never in /tmp, where another user could make it first). Only another
# live copy refuses a start: a runtime folder that is missing, that the player may not write (what su and
# some sudo set-ups leave behind) or that holds a symbolic link in the lock's place (never followed)
# passes the lock to the program's folder, and stderr and Log.txt say so. A refused copy ends with exit
# code 255 and the reason on stderr; outside tests and CI it also shows the reason in a message box, which
# blocks until the player closes it. Under CI (CI set) or with KIT_MESSAGE_BOX=0 nothing blocks.
# Usage: single_copy_test.sh <directory of the shmup program> <data set directory>
# Exit 77 (skipped) without Xvfb.
set -u

bin_dir=${1:?usage: single_copy_test.sh <bin directory> <data set directory>}
dat_dir=$(cd "${2:?usage: single_copy_test.sh <bin directory> <data set directory>}" && pwd)
for tool in Xvfb matchbox-window-manager xdotool xwininfo flock; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done

. "$(dirname "$0")/game_session.sh"
copy_programs shmup
mkdir -p "$work/run"
chmod 700 "$work/run"
program="$work/game/bin/shmup"
lock="$work/game/bin/stellar_canticle.lock"
start_display

# Every copy runs as a player's would: no lock path of the tests', no runtime folder unless given.
unset KIT_LOCK_PATH XDG_RUNTIME_DIR CI KIT_MESSAGE_BOX
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Waits up to 20 s for the window of the copy $game_pid; <what> names the copy in a failure.
wait_for_copy_window() {  # what
  window=""
  for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | head -n1)
    [ -n "$window" ] && return 0
    kill -0 "$game_pid" 2>/dev/null || fail "$1 ended before its window showed"
    sleep 0.1
  done
  fail "$1 showed no window"
}

"$program" 2>"$work/first.err" &
game_pid=$!
wait_for_copy_window "the first copy"
[ -f "$lock" ] || fail "no lock in the program's folder ($lock)"
flock -n "$lock" true && fail "the lock in the program's folder is not held"
echo "the first copy holds $lock"

# A refused copy: exit code 255 and the reason on stderr, at once (a box would block: timeout 20 s).
for switch in CI=1 KIT_MESSAGE_BOX=0; do
  env "$switch" timeout 20 "$program" 2>"$work/second.err"
  code=$?
  [ "$code" = 255 ] || fail "with $switch a second copy ended with exit code $code, want 255"
  grep -q "lock $lock: another copy is running" "$work/second.err" || fail "with $switch stderr does not give the reason"
  echo "with $switch a second copy is refused at once: $(cat "$work/second.err" | head -n1)"
done
# A relative XDG_RUNTIME_DIR is no runtime folder: the lock stays in the program's folder.
XDG_RUNTIME_DIR=run CI=1 timeout 20 "$program" 2>"$work/relative.err"
code=$?
[ "$code" = 255 ] || fail "with a relative XDG_RUNTIME_DIR a second copy ended with exit code $code, want 255"
grep -q "lock $lock: another copy is running" "$work/relative.err" ||
  fail "with a relative XDG_RUNTIME_DIR the lock is not the program folder's: $(head -n1 "$work/relative.err")"

# A runtime folder that is missing or that the player may not write passes the lock to the program's
# folder, where the running copy still keeps the second one out. Root writes a folder whatever its mode
# says unless it gives up the capability that lets it, as its copies do here: from the inheritable set
# too, since root's program gets back whatever that set holds (some container runtimes fill it).
mkdir -m 500 "$work/locked"
as_player=()
no_override=-dac_override,-dac_read_search
[ "$(id -u)" = 0 ] && as_player=(setpriv --inh-caps="$no_override" --bounding-set="$no_override" --)
runtime_cases=("$work/gone/run|No such file or directory" "$work/locked|Permission denied")
for case in "${runtime_cases[@]}"; do
  dir=${case%|*} why=${case#*|}
  XDG_RUNTIME_DIR=$dir CI=1 timeout 20 "${as_player[@]}" "$program" 2>"$work/fallback.err"
  code=$?
  [ "$code" = 255 ] || fail "with XDG_RUNTIME_DIR=$dir a second copy ended with exit code $code, want 255"
  grep -qF "lock $dir/stellar_canticle.lock: cannot be made ($why); the lock is $lock" "$work/fallback.err" &&
    grep -qF "lock $lock: another copy is running" "$work/fallback.err" ||
    fail "with XDG_RUNTIME_DIR=$dir the lock did not pass to the program's folder: $(head -n2 "$work/fallback.err")"
  echo "with XDG_RUNTIME_DIR=$dir ($why) a second copy meets the first in the program's folder and is refused"
done

# A player's second copy shows the reason in a message box and waits for it to be closed. The box is
# the window of that name that is not the first copy's (xwininfo reads its name where xdotool cannot).
message_box() {
  local game_windows=" $(xdotool search --pid "$game_pid" 2>/dev/null | tr '\n' ' ') " id
  for id in $(xwininfo -root -tree 2>/dev/null | awk '/"Stellar Canticle"/ { print $1 }'); do
    case $game_windows in *" $((id)) "*) ;; *) echo "$((id))"; return ;; esac
  done
}
"$program" 2>"$work/boxed.err" &
second_pid=$!
extra_pids=$second_pid
box=""
for _ in $(seq 100); do
  box=$(message_box)
  [ -n "$box" ] && break
  kill -0 "$second_pid" 2>/dev/null ||
    fail "the second copy ended without a message box (SDL's box on X needs core fonts: xfonts-base)"
  sleep 0.1
done
[ -n "$box" ] || fail "no message box appeared"
sleep 0.5
kill -0 "$second_pid" 2>/dev/null || fail "the second copy did not wait for its message box"
[ -n "${SINGLE_COPY_SHOT:-}" ] && command -v import >/dev/null && import -window root "$SINGLE_COPY_SHOT"
# Return closes the box; a slow machine may not have given it the focus yet, so press again each second
# (at most 30 s) until the copy ends.
for _ in $(seq 30); do
  xdotool windowactivate --sync "$box" 2>/dev/null
  xdotool key --window "$box" Return
  for _ in $(seq 10); do kill -0 "$second_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$second_pid" 2>/dev/null || break
done
kill -0 "$second_pid" 2>/dev/null && fail "the second copy did not end once its message box was closed"
wait "$second_pid"
code=$?
extra_pids=""
[ "$code" = 255 ] || fail "the boxed second copy ended with exit code $code, want 255"
echo "a player's second copy showed the reason in a message box, then ended with exit code 255"

kill "$game_pid"
wait "$game_pid"
code=$?
game_pid=""
[ "$code" = 0 ] || fail "the first copy ended with exit code $code"

# Alone, a copy whose runtime folder cannot take the lock runs with it in the program's folder and says
# so in Log.txt; one whose runtime folder can take it keeps it there. A symbolic link in the lock's place
# is not followed.
ln -s "$work/elsewhere" "$work/run/stellar_canticle.lock"
alone_cases=("${runtime_cases[@]}" "$work/run|a symbolic link is there, not followed")
for case in "${alone_cases[@]}"; do
  dir=${case%|*} why=${case#*|}
  rm -f "$work/game/bin/Log.txt"
  XDG_RUNTIME_DIR=$dir CI=1 "${as_player[@]}" "$program" 2>"$work/alone.err" &
  game_pid=$!
  wait_for_copy_window "with XDG_RUNTIME_DIR=$dir the copy"
  flock -n "$lock" true && fail "with XDG_RUNTIME_DIR=$dir the lock in the program's folder is not held"
  grep -qF "lock $dir/stellar_canticle.lock: cannot be made ($why); the lock is $lock" "$work/game/bin/Log.txt" ||
    fail "with XDG_RUNTIME_DIR=$dir Log.txt does not say where the lock went"
  kill "$game_pid"
  wait "$game_pid"
  code=$?
  game_pid=""
  [ "$code" = 0 ] || fail "with XDG_RUNTIME_DIR=$dir the copy ended with exit code $code"
  echo "alone, with XDG_RUNTIME_DIR=$dir ($why) the copy ran with the lock in the program's folder"
done
[ -e "$work/elsewhere" ] && fail "the lock was made through the symbolic link"

rm "$work/run/stellar_canticle.lock"
XDG_RUNTIME_DIR="$work/run" "$program" 2>"$work/runtime.err" &
game_pid=$!
for _ in $(seq 200); do
  [ -f "$work/run/stellar_canticle.lock" ] && ! flock -n "$work/run/stellar_canticle.lock" true && break
  kill -0 "$game_pid" 2>/dev/null || fail "the copy with a runtime folder ended at its start"
  sleep 0.1
done
flock -n "$work/run/stellar_canticle.lock" true && fail "the lock in XDG_RUNTIME_DIR is not held"
kill "$game_pid"
wait "$game_pid"
game_pid=""
echo "PASS: the lock lies in XDG_RUNTIME_DIR or the program's folder, passes over a place that cannot take it,"
echo "      is not followed through a link, and only a live copy refuses a start, saying why"
