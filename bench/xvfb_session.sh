# Sourced by the window benchmarks: a virtual 1280 x 720 X display with a window manager (full screen needs
# one; XVFB_WINDOW_MANAGER=0 leaves it out), as a player's desktop would be, taken down when the calling script exits. Sets DISPLAY and $session.
for tool in Xvfb matchbox-window-manager xdotool; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed (bash scripts/deps.sh installs it)"; exit 1; }
done
session=$(mktemp -d)
session_pids=""
end_session() {
  set +e
  for pid in $session_pids; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$session"
}
trap end_session EXIT
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$session/display" 2>"$session/xvfb.log" &
session_pids="$!"
for _ in $(seq 100); do [ -s "$session/display" ] && break; sleep 0.1; done
[ -s "$session/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$session/display")"
# XVFB_WINDOW_MANAGER=0: a bare X server with no window manager (xinit, a kiosk).
if [ "${XVFB_WINDOW_MANAGER:-1}" != 0 ]; then
  matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
  session_pids="$! $session_pids"
fi
sleep 0.5
export SDL_AUDIODRIVER=dummy KIT_LOCK_PATH="$session/lock"
# Waits up to 10 s for the game's window to show and gives it the focus (a scripted player's keys go there).
focus_game_window() {
  local window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "Stellar Canticle" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] && { xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window" 2>/dev/null || true; }
  return 0
}
