#!/usr/bin/env bash
# The real program, full screen on a virtual X display: its window bears the game's name, the title
# shows, Z starts a game, Enter steps through the first talk scene to the first waves, Escape held
# returns to the title, a press of Escape quits with exit code 0.
# Usage: game_program_test.sh <directory of the shmup program> <data set directory>
# Exit 77 (skipped) without Xvfb.
# GAME_TEST_SHOTS=<directory> keeps the screen shots (title, play, talk2..talk5, waves, back).
# Every key is held until the game shows what it did, with a generous deadline, so a loaded machine
# that runs the game slowly does not fail it.
set -u

bin_dir=${1:?usage: game_program_test.sh <bin directory> <data set directory>}
dat_dir=$(cd "${2:?usage: game_program_test.sh <bin directory> <data set directory>}" && pwd)
for tool in Xvfb matchbox-window-manager xdotool import identify compare; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -f "$dat_dir/img/board/title.png" ] || { echo "FAIL: no data set at $dat_dir"; exit 1; }

. "$(dirname "$0")/game_session.sh"
copy_programs shmup
start_display

brightness() { identify -format '%[fx:mean]' "$work/$1.png"; }

# In a sanitizer build the window system's libraries keep memory past exit: leaks are checked by
# the headless tests, not here.
rm -f "$work/flips"
(cd "$work/game/bin" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" KIT_LOCK_PATH="$work/lock" \
   KIT_FLIP_TIMES="$work/flips" SDL_AUDIODRIVER=dummy exec ./shmup 2>"$work/game.err") &
game_pid=$!
wait_for_window start
timeout 20 xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
title=$(xdotool getwindowname "$window" 2>/dev/null)
[ "$title" = "Stellar Canticle" ] || fail "the window is titled \"$title\""

# The title shows once its pictures are loaded: the screen lit and the same in two shots in a row.
title_shown() {
  shoot title
  awk -v m="$(brightness title)" 'BEGIN { exit !(m > 0.01) }' || return 1
  sleep 0.5
  shoot title_again
  [ "$(differing_pixels title title_again)" = 0 ]
}
wait_until 120 title_shown || fail "the title did not show (mean brightness $(brightness title))"
title_light=$(brightness title)
echo "title shown (mean brightness $title_light)"

# The talk window over the field's bottom rows: Enter steps through the five messages of the
# first scene, each press showing new text, and the last press closes the window.
talk_window() { convert "$work/$1.png" -crop 384x54+32+410 +repage "$work/$1_window.png"; }
window_light() { identify -format '%[fx:mean]' "$work/$1_window.png"; }
window_changes() { compare -metric AE "$work/$1_window.png" "$work/$2_window.png" null: 2>&1 | cut -d' ' -f1; }
# Z starts a game; still held when the first talk scene opens (its window lights the field's bottom
# rows), it does not step the scene on.
lit() { awk -v l="$(window_light "$1")" 'BEGIN { exit !(l > 0.2) }'; }
talk_open() { shoot play && talk_window play && lit play; }
xdotool keydown z
wait_until 120 talk_open || fail "Z held on the title did not open the first talk scene"
xdotool keyup z
run_on "after Z"
shoot play
talk_window play
echo "playing: $(differing_pixels title play) pixels differ from the title"

# Each Enter is held until the window, still open, shows new pixels, then released for a second of
# frames so that the game sees the next press as a new one. A press counted twice, or Z stepping the
# scene, closes the window one press early; a press missed leaves it open after the last.
previous=play
next_message() {
  shoot "talk$n" && talk_window "talk$n" && lit "talk$n" && [ "$(window_changes "$previous" "talk$n")" -gt 0 ]
}
for n in 2 3 4 5; do
  xdotool keydown Return
  wait_until 60 next_message || fail "Enter did not show message $n"
  xdotool keyup Return
  run_on "message $n"
  shoot "talk$n" && talk_window "talk$n"
  lit "talk$n" || fail "the talk window closed after message $n"
  previous="talk$n"
done
echo "talk: four presses of Enter showed four more messages"
talk_light=$(window_light play)
talk_closed() {
  shoot waves && talk_window waves
  awk -v t="$talk_light" -v w="$(window_light waves)" 'BEGIN { exit !(t > w + 0.05) }'
}
xdotool keydown Return
wait_until 60 talk_closed || fail "the talk window did not close (its rows: $talk_light in the scene, $(window_light waves) after)"
xdotool keyup Return
run_on "the first waves"
alive || fail "the program ended after the talk scene"
shoot waves
talk_window waves
waves_light=$(window_light waves)
awk -v t="$talk_light" -v w="$waves_light" 'BEGIN { exit !(t > w + 0.05) }' ||
  fail "the talk window opened again (its rows: $talk_light in the scene, $waves_light after)"
echo "waves: the talk window closed (its rows: $talk_light in the scene, $waves_light after)"

# Escape held in play returns to the title; still held there a second of frames, it does not quit.
on_title() { shoot back && [ "$(differing_pixels title back)" -le 3072 ]; }
return_to_title_with_escape
echo "back on the title"

# A press of Escape on the title quits with 0.
quit_with_escape
echo "PASS: quit with exit code 0"
