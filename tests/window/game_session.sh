# Shared by the real-program window tests (sourced): a scratch folder with a copy of the program beside
# the data set, a virtual X display with a window manager, and another window that takes the focus.
# The sourcing script sets bin_dir and dat_dir, and may add pids to extra_pids for the cleanup.

work=$(mktemp -d)
xvfb_pid="" wm_pid="" game_pid="" other_pid="" extra_pids=""
cleanup() {
  for pid in $extra_pids $game_pid $other_pid $wm_pid $xvfb_pid; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in "$work"/*/bin/Log.txt "$work"/*.err; do
    [ -f "$f" ] && { echo "--- $f"; tail -20 "$f"; }
  done
  exit 1
}

# The named programs in $work/game/bin beside the data set, so their Log.txt is theirs alone.
copy_programs() {
  mkdir -p "$work/game/bin"
  for program in "$@"; do
    cp "$bin_dir/$program" "$work/game/bin/" || fail "no program at $bin_dir/$program"
  done
  ln -s "$dat_dir" "$work/game/dat"
}

# A free display chosen by the server itself, with a window manager; with "none", without one, as a
# bare X session (an X server and the game) has.
start_display() {  # [screen size, default 640x480] [none]
  Xvfb -displayfd 3 -screen 0 "${1:-640x480}x24" -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
  : >"$work/display"
  [ "${2:-}" = none ] && return
  # The window manager is up once it marks the root window (else the game's window may map unmanaged);
  # one that ended before that is started again.
  local attempt
  for attempt in 1 2 3; do
    matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
    wm_pid=$!
    for _ in $(seq 300); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return
      kill -0 "$wm_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$wm_pid" 2>/dev/null
    wait "$wm_pid" 2>/dev/null
  done
  fail "the window manager did not start"
}

# Another window takes the focus: a full-screen game behind it pauses inside its message pump.
take_focus_away() {  # name of the run
  xmessage -center "another window" >/dev/null 2>&1 &
  other_pid=$!
  for _ in $(seq 100); do
    [ "$(xdotool getwindowfocus getwindowname 2>/dev/null)" = "xmessage" ] && break
    sleep 0.1
  done
  [ "$(xdotool getwindowfocus getwindowname 2>/dev/null)" = "xmessage" ] || fail "$1: the other window did not take the focus"
  sleep 0.5
}

give_focus_back() {
  [ -n "$other_pid" ] && { kill "$other_pid" 2>/dev/null; wait "$other_pid" 2>/dev/null; }
  other_pid=""
}

# The program's window once the kit has started: SDL replaces the first window it shows when it makes
# the GL renderer, and the kit opens the flip-time record ($work/flips, which the sourcing script passes
# as KIT_FLIP_TIMES and removes before each start) only after that. Slow machines get a minute.
wait_for_window() {  # name of the run; sets window
  window=""
  for _ in $(seq 600); do
    [ -e "$work/flips" ] && window=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | tail -n1)
    [ -n "$window" ] && return
    kill -0 "$game_pid" 2>/dev/null || fail "$1: the program ended before its window showed"
    sleep 0.1
  done
  fail "$1: no window appeared"
}

# Starts the program at <path> from the work folder (not its own), its stderr in <name>.err, and waits
# for its window.
start_program() {  # path, name
  rm -f "$work/flips"
  (cd "$work" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" KIT_LOCK_PATH="$work/lock" \
     KIT_FLIP_TIMES="$work/flips" SDL_AUDIODRIVER=dummy exec "$1" 2>"$work/$2.err") &
  game_pid=$!
  wait_for_window "$2"
}

# The program's shown frames, as KIT_FLIP_TIMES records them (written in runs of 60): a frame's line is its
# flip time alone; the record's other lines (its phases, sound loads) are not frames.
frames() { local n; n=$(grep -cs '^[0-9][0-9]*$' "$work/flips"); echo "${n:-0}"; }
# Waits until the program has shown more than the given number of frames from now (default 120; more
# than 60 makes sure at least one whole frame, and its reading of the keys, lies between now and then).
run_on() {  # name of the run, [frames]
  local from=$(frames)
  for _ in $(seq 600); do
    [ "$(frames)" -ge $((from + ${2:-120})) ] && return
    kill -0 "$game_pid" 2>/dev/null || fail "$1: the program ended"
    sleep 0.1
  done
  fail "$1: the game showed no frames"
}

# A shot of the whole screen kept as $work/$1.png (and in GAME_TEST_SHOTS when set).
shoot() {
  import -display "$DISPLAY" -window root "$work/$1.png" 2>/dev/null
  [ -n "${GAME_TEST_SHOTS:-}" ] && cp "$work/$1.png" "$GAME_TEST_SHOTS/"
  return 0
}
differing_pixels() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1; }
alive() { kill -0 "$game_pid" 2>/dev/null; }
# Polls a condition every 0.2 s for up to the given seconds (slow in a sanitizer build on a loaded machine);
# fails at once when the program has ended.
wait_until() {  # seconds, command...
  local seconds=$1 tries
  shift
  for tries in $(seq $((seconds * 5))); do
    "$@" && return 0
    alive || return 1
    sleep 0.2
  done
  return 1
}
# A press of Escape on the title quits the program with exit code 0.
quit_with_escape() {
  local code
  xdotool keydown Escape
  wait_until 60 false
  xdotool keyup Escape
  alive && fail "Escape on the title did not quit"
  wait "$game_pid"
  code=$?
  game_pid=""
  [ "$code" = 0 ] || fail "exit code $code"
}
# Escape held in play returns to the title (on_title, the caller's, tells it is shown) and, held on there,
# does not quit.
return_to_title_with_escape() {
  xdotool keydown Escape
  wait_until 60 on_title || fail "after Escape the screen is not the title ($(differing_pixels title back) pixels differ)"
  run_on "Escape held on the title"
  xdotool keyup Escape
  alive || fail "Escape held in play ended the program instead of returning to the title"
  run_on "back on the title"
}
