#!/usr/bin/env bash
# The real program, full screen on a virtual X display: its window bears the game's name, the title
# shows, Z starts a game, Enter steps through the first talk scene to the first waves, Escape held
# returns to the title, a press of Escape quits with exit code 0.
# Usage: game_program_test.sh <directory of the shmup program>. Exit 77 (skipped) without Xvfb.
# GAME_TEST_SHOTS=<directory> keeps the screen shots (title, play, talk2..talk5, waves, back).
set -u

bin_dir=${1:?usage: game_program_test.sh <bin directory>}
for tool in Xvfb matchbox-window-manager xdotool import identify compare; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -x "$bin_dir/shmup" ] || { echo "FAIL: no program at $bin_dir/shmup"; exit 1; }

work=$(mktemp -d)
xvfb_pid="" wm_pid="" game_pid=""
cleanup() {
  for pid in $game_pid $wm_pid $xvfb_pid; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ -f "$bin_dir/Log.txt" ] && sed 's/^/  log: /' "$bin_dir/Log.txt" | tail -20
  exit 1
}

# A free display, chosen by the server itself.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"

matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
wm_pid=$!
sleep 0.5

# Pixels of the screen now: mean brightness, and the shot kept as $work/$1.png.
shoot() {
  import -display "$DISPLAY" -window root "$work/$1.png" 2>/dev/null
  [ -n "${GAME_TEST_SHOTS:-}" ] && cp "$work/$1.png" "$GAME_TEST_SHOTS/"
  return 0
}
brightness() { identify -format '%[fx:mean]' "$work/$1.png"; }
differing_pixels() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1; }
hold_key() {  # key, seconds
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}
alive() { kill -0 "$game_pid" 2>/dev/null; }

cd "$bin_dir" || fail "cannot enter $bin_dir"
# In a sanitizer build the window system's libraries keep memory past exit: leaks are checked by
# the headless tests, not here.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  KIT_LOCK_PATH="$work/lock" SDL_AUDIODRIVER=dummy ./shmup &
game_pid=$!

window=""
for _ in $(seq 100); do
  window=$(xdotool search --pid "$game_pid" 2>/dev/null | head -n1)
  [ -n "$window" ] && break
  alive || fail "the program ended before its window showed"
  sleep 0.1
done
[ -n "$window" ] || fail "no window appeared"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 1
title=$(xdotool getwindowname "$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | tail -n1)" 2>/dev/null)
[ "$title" = "Stellar Canticle" ] || fail "the window is titled \"$title\""

# The title shows once its pictures are loaded (slow in a sanitizer build: wait up to 30 s).
has_data=0
[ -f ../dat/img/board/title.png ] && has_data=1
for _ in $(seq 60); do
  shoot title
  title_light=$(brightness title)
  [ "$has_data" = 1 ] || break
  awk -v m="$title_light" 'BEGIN { exit !(m > 0.01) }' && break
  alive || fail "the program ended on the title"
  sleep 0.5
done
sleep 1
shoot title
title_light=$(brightness title)
if [ "$has_data" = 1 ]; then
  awk -v m="$title_light" 'BEGIN { exit !(m > 0.01) }' || fail "the title is black although the data set exists"
fi
echo "title shown (mean brightness $title_light)"

# Z starts a game; still held when the first talk scene opens, it does not step the scene on.
hold_key z 0.3
sleep 1
alive || fail "the program ended after Z"
shoot play
echo "playing: $(differing_pixels title play) pixels differ from the title"

# The talk window over the field's bottom rows: Enter steps through the five messages of the
# first scene, each press showing new text, and the last press closes the window.
talk_window() { convert "$work/$1.png" -crop 384x54+32+410 +repage "$work/$1_window.png"; }
window_light() { identify -format '%[fx:mean]' "$work/$1_window.png"; }
window_changes() { compare -metric AE "$work/$1_window.png" "$work/$2_window.png" null: 2>&1 | cut -d' ' -f1; }
talk_window play
previous=play
for n in 2 3 4 5; do
  hold_key Return 0.15
  sleep 0.35
  shoot "talk$n"
  talk_window "talk$n"
  [ "$has_data" = 1 ] && [ "$(window_changes "$previous" "talk$n")" -le 0 ] && fail "Enter did not show message $n"
  previous="talk$n"
done
echo "talk: four presses of Enter showed four more messages"
hold_key Return 0.15
sleep 3
alive || fail "the program ended after the talk scene"
shoot waves
talk_window waves
talk_light=$(window_light play) waves_light=$(window_light waves)
if [ "$has_data" = 1 ]; then
  awk -v t="$talk_light" -v w="$waves_light" 'BEGIN { exit !(t > w + 0.05) }' ||
    fail "the talk window did not close (its rows: $talk_light in the scene, $waves_light after)"
fi
echo "waves: the talk window closed (its rows: $talk_light in the scene, $waves_light after)"

# Escape held returns to the title; still held there, it does not quit.
hold_key Escape 0.6
sleep 1
alive || fail "Escape held in play ended the program instead of returning to the title"
shoot back
if [ "$has_data" = 1 ]; then
  back_diff=$(differing_pixels title back)
  play_diff=$(differing_pixels title play)
  [ "$back_diff" -le "$play_diff" ] || fail "after Escape the screen is not the title ($back_diff pixels differ)"
fi
echo "back on the title"

# A press of Escape on the title quits with 0.
hold_key Escape 0.2
for _ in $(seq 100); do alive || break; sleep 0.1; done
alive && fail "Escape on the title did not quit"
wait "$game_pid"
code=$?
game_pid=""
[ "$code" = 0 ] || fail "exit code $code"
echo "PASS: quit with exit code 0"
