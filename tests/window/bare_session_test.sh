#!/usr/bin/env bash
# The real program full screen in a bare X session: a 1920 x 1080 virtual display with no window manager
# (an X server and the game, as a kiosk or cabinet starts it). The window covers the display, the whole
# picture shows letterboxed (1440 x 1080 in the middle, black bars left and right), the keys reach the
# game without a window manager to give it the focus, also after another program had the keyboard (Down
# and Up move through the title menu, Z starts a game), play goes on (a full-screen window that thinks it
# is in the background pauses), Escape held returns to the title and a press of Escape quits with 0. The
# root window's mark of a window manager that has died does not count as one.
# Usage: bare_session_test.sh <directory of the shmup program> <data set directory>
# Exit 77 (skipped) without Xvfb. GAME_TEST_SHOTS=<directory> keeps the screen shots (title, menu, play).
set -u

bin_dir=${1:?usage: bare_session_test.sh <bin directory> <data set directory>}
dat_dir=$(cd "${2:?usage: bare_session_test.sh <bin directory> <data set directory>}" && pwd)
for tool in Xvfb matchbox-window-manager xdotool xprop xwininfo xmessage import convert identify compare; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -f "$dat_dir/img/board/title.png" ] || { echo "FAIL: no data set at $dat_dir"; exit 1; }

. "$(dirname "$0")/game_session.sh"
copy_programs shmup
start_display 1920x1080 none
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && fail "a window manager runs on $DISPLAY"

# The 640 x 480 picture scaled by 2.25 fills the display's height, centred: 1440 x 1080 at x = 240.
picture=1440x1080+240+0
left_bar=240x1080+0+0
right_bar=240x1080+1680+0
# The share of the pixels in a part of a shot that are not black.
lit() { convert "$work/$1.png" -crop "$2" +repage -colorspace gray -threshold 1% -format '%[fx:mean]' info:; }
brightest() { convert "$work/$1.png" -crop "$2" +repage -format '%[fx:maxima]' info:; }
# Numbers compared by awk (compare writes large pixel counts as 1.5e+06).
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

start_program "$work/game/bin/shmup" bare
geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
  /Width:/ { w = $NF } /Height:/ { h = $NF } END { print w "x" h "+" x "+" y }')
echo "the window: $geometry"

# The title is shown once the screen is lit and the same in two shots in a row.
title_shown() {
  shoot title
  above "$(lit title 1920x1080+0+0)" 0.05 || return 1
  sleep 0.5
  shoot title_again
  [ "$(differing_pixels title title_again)" = 0 ]
}
wait_until 120 title_shown || fail "the title did not show (lit: $(lit title 1920x1080+0+0) of the screen)"
screen_lit=$(lit title 1920x1080+0+0)
echo "title: $screen_lit of the screen lit (the letterboxed picture lights 0.75)"
# The picture reaches every edge of its 1440 x 1080 box, and the bars beside it stay black.
for edge in 1440x4+240+0 1440x4+240+1076 4x1080+240+0 4x1080+1676+0; do
  edge_lit=$(lit title "$edge")
  above "$edge_lit" 0.5 || fail "the picture does not reach the edge $edge of $picture ($edge_lit of it lit; the window: $geometry)"
done
for bar in "$left_bar" "$right_bar"; do
  [ "$(brightest title "$bar")" = 0 ] || fail "the bar $bar is not black"
done
[ "$geometry" = 1920x1080+0+0 ] || fail "the window is $geometry, not the display's 1920x1080+0+0"
echo "the picture fills $picture, black bars beside it"
grep -q "no window manager" "$work/game/bin/Log.txt" || fail "Log.txt does not say that no window manager runs"

# Another program takes the keyboard (the game pauses, as a full-screen game in the background does) and
# ends. No window manager hands the keyboard back, so the game takes it again and plays on.
xmessage -geometry 200x60+10+10 "another program" >/dev/null 2>&1 &
other_pid=$!
other=$(timeout 60 xdotool search --sync --onlyvisible --classname xmessage 2>/dev/null | head -n1)
[ -n "$other" ] || fail "the other program's window did not show"
timeout 20 xdotool windowfocus --sync "$other" || fail "the other program did not take the keyboard"
give_focus_back
run_on "after another program had the keyboard"
echo "another program had the keyboard and ended: the game took it back"

# Keys reach the game and play is not paused: Down moves the menu's cursor to Quit, Up back to Start.
run_on "the title"
press() {  # key, condition
  local key=$1
  shift
  xdotool keydown "$key"
  wait_until 60 "$@" || fail "$key: the game did not answer (focus on $(xdotool getwindowfocus 2>/dev/null), the window $window)"
  xdotool keyup "$key"
  run_on "after $key"
}
moved() { shoot menu && above "$(differing_pixels title menu)" 1000; }
back() { shoot menu_back && [ "$(differing_pixels title menu_back)" = 0 ]; }
press Down moved
press Up back
echo "title menu: Down and Up moved its cursor"

# Z starts a game: its first talk scene lights the window over the field's bottom rows.
talk_window() {
  convert "$work/$1.png" -crop "$picture" +repage -resize 640x480 -crop 384x54+32+410 +repage "$work/$1_window.png"
}
talk_open() {
  shoot play && talk_window play &&
    above "$(identify -format '%[fx:mean]' "$work/play_window.png")" 0.2
}
press z talk_open
run_on "play"
alive || fail "the program ended in play"
echo "play: Z started a game and its frames go on"

# Escape held in play returns to the title; a press of Escape there quits with 0.
on_title() { shoot back && ! above "$(differing_pixels title back)" 15552; }
return_to_title_with_escape
quit_with_escape
echo "quit with exit code 0"

# A window manager killed where it stood leaves its mark on the root window, naming a window that is gone:
# still no window manager. (Another program keeps the display open, or the server would reset and clear it.)
xmessage -geometry 200x60+10+10 "holds the display" >/dev/null 2>&1 &
other_pid=$!
timeout 60 xdotool search --sync --onlyvisible --classname xmessage >/dev/null 2>&1 || fail "xmessage did not show"
matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 300); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
{ kill -9 "$wm_pid" && wait "$wm_pid"; } 2>/dev/null
wm_pid=""
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" || fail "the killed manager left no mark"
start_program "$work/game/bin/shmup" stale_mark
geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
  /Width:/ { w = $NF } /Height:/ { h = $NF } END { print w "x" h "+" x "+" y }')
[ "$geometry" = 1920x1080+0+0 ] || fail "under a dead manager's mark the window is $geometry"
grep -q "no window manager" "$work/game/bin/Log.txt" || fail "Log.txt does not say that no window manager runs"
echo "PASS: a dead window manager's mark: the window covers the display too"
