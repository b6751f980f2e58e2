#!/bin/sh
# The kit in a real window: under Xvfb with a window manager, the demo opens full screen, draws, sees a key
# sent with xdotool, a second copy is refused, the screenshot shows the 640 x 480 picture scaled into a 1280 x 720 screen with bars
# left and right, the demo pauses while another window has the focus and goes on when it is back, and closing
# the window ends the program with exit code 0.
# Usage: run_window_test.sh <demo program> <scratch folder>. Exit 77 (skipped) when Xvfb is missing.
set -u
demo=$1
out=$2
for tool in Xvfb matchbox-window-manager xdotool import convert xmessage; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
mkdir -p "$out"
rm -f "$out"/*

pids=""
cleanup() {
  for pid in $pids; do kill "$pid" 2>/dev/null; done
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- demo output"; cat "$out/demo.log" 2>/dev/null
  exit 1
}

# A free display number.
display=""
for n in $(seq 70 120); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || fail "no free display"
export DISPLAY=$display

Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids="$pids $!"
i=0
until xdotool getdisplaygeometry >/dev/null 2>&1; do
  i=$((i + 1)); [ $i -gt 100 ] && fail "Xvfb did not start"; sleep 0.1
done
matchbox-window-manager -use_titlebar no >"$out/wm.log" 2>&1 &
pids="$pids $!"
sleep 0.5

# Under AddressSanitizer the display libraries (D-Bus, the GL driver) keep allocations past the exit;
# the kit's own leaks are checked by its unit tests, so leak checking is off for the demo alone.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
KIT_LOCK_PATH="$out/lock" SDL_AUDIODRIVER=dummy "$demo" >"$out/demo.log" 2>&1 &
demo_pid=$!
pids="$pids $demo_pid"

wait_for() {  # wait_for <text in the demo's output> <seconds>
  i=0
  until grep -q "$1" "$out/demo.log" 2>/dev/null; do
    i=$((i + 1)); [ $i -gt $(($2 * 10)) ] && return 1; sleep 0.1
  done
}
wait_for "first frame shown" 20 || fail "no frame shown"
sleep 0.5

geometry=$(xdotool search --name "Stellar Canticle" getwindowgeometry 2>/dev/null | grep Geometry | head -1)
echo "window $geometry"
case "$geometry" in
  *1280x720*) ;;
  *) fail "the window does not fill the screen: $geometry" ;;
esac

# A second copy is refused while the first runs.
KIT_LOCK_PATH="$out/lock" KIT_MESSAGE_BOX=0 SDL_AUDIODRIVER=dummy timeout 20 "$demo" >"$out/second.log" 2>&1
rc=$?
[ $rc -eq 2 ] && grep -q "cannot start" "$out/second.log" || fail "a second copy started (exit code $rc)"

xdotool key z
wait_for "key Z seen" 10 || fail "the key was not seen"
sleep 0.3
import -window root "$out/screen.png" || fail "no screenshot"

# (x, y, colour): 640 x 480 scaled by 1.5 to 960 x 720, 160 px bars left and right.
check() {
  got=$(convert "$out/screen.png" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:)
  [ "$got" = "$3" ] || fail "pixel ($1, $2) is $got, want $3 ($4)"
}
check 80 360 "0,0,0" "left bar"
check 1200 360 "0,0,0" "right bar"
check 170 10 "255,0,0" "top-left corner square"
check 250 66 "255,0,0" "its far corner, scaled"
check 260 76 "0,0,160" "just beyond it"
check 1110 710 "0,255,0" "bottom-right corner square"
check 640 360 "255,255,255" "the mark the key put up"

# Another window takes the focus: the inactive full-screen demo stops in its message pump.
heartbeats() { grep -c "^frames " "$out/demo.log"; }
xmessage -center "another window" >/dev/null 2>&1 &
other_pid=$!
pids="$pids $other_pid"
i=0
until [ "$(xdotool getwindowfocus getwindowname 2>/dev/null)" = "xmessage" ]; do
  i=$((i + 1)); [ $i -gt 50 ] && fail "the other window did not take the focus"; sleep 0.1
done
sleep 0.5
paused_at=$(heartbeats)
sleep 1.5
[ "$(heartbeats)" -eq "$paused_at" ] || fail "the demo ran on while inactive ($paused_at, then $(heartbeats) heartbeats)"
kill "$other_pid"
i=0
until [ "$(heartbeats)" -gt "$paused_at" ]; do
  i=$((i + 1)); [ $i -gt 50 ] && fail "the demo did not go on once active again"; sleep 0.1
done

xdotool key alt+c
i=0
while kill -0 "$demo_pid" 2>/dev/null; do
  i=$((i + 1)); [ $i -gt 100 ] && fail "closing the window did not end the program"; sleep 0.1
done
wait "$demo_pid"
rc=$?
[ $rc -eq 0 ] || fail "exit code $rc after closing"
grep -q "window closed" "$out/demo.log" || fail "no clean end"
# At most 60 flips a second: n flips span at least n - 1 refreshes (1 ms of slack for the clock's truncation).
frames=$(sed -n 's/window closed after \([0-9]*\) frames.*/\1/p' "$out/demo.log")
span=$(sed -n 's/.*frames, \([0-9-]*\) ms from the first flip.*/\1/p' "$out/demo.log")
[ -n "$frames" ] && [ -n "$span" ] && [ $((span * 60)) -ge $(((frames - 1) * 1000 - 60)) ] ||
  fail "$frames flips in $span ms: faster than 60 a second"
echo "PASS: full screen, second copy refused, key seen, picture scaled, paused while inactive, flips paced, closed with exit code 0"
exit 0
