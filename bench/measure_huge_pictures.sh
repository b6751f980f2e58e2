#!/usr/bin/env bash
# Loading a data set whose every picture is a valid 4096 x 4096 PNG (the largest the kit takes): a copy of
# the program and of the data set in a temporary folder, every picture swapped for one such PNG (about
# 70 KB, one colour pattern), then the program started as a player would. Reports the time from start to
# the title's first shown frame (where every picture has been loaded), the peak resident size over the
# whole run (/usr/bin/time -v), and what Log.txt says about the pictures.
# Usage: bash bench/measure_huge_pictures.sh [build directory] [window|headless]
#   window:   a full-screen window under Xvfb (the renderer the desktop gives: OpenGL in software here)
#   headless: SDL's dummy video driver, a 640 x 480 window drawn by SDL's software renderer
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
mode=${2:-window}
[ -x /usr/bin/time ] || { echo "/usr/bin/time is not installed (apt-get install time)"; exit 1; }

work=$(mktemp -d)
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
if [ "$mode" = window ]; then
  source "$here/xvfb_session.sh"
  trap 'cleanup; end_session' EXIT
else
  export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KIT_WINDOWED=1 KIT_LOCK_PATH="$work/lock"
fi

mkdir -p "$work/bin"
cp "$build/bin/shmup" "$work/bin/"
cp -r "$build/dat" "$work/dat"
python3 - "$work/huge.png" <<'PY'
import struct, sys, zlib
side = 4096
row = b"\x00" + bytes((x * 7) & 0xFF for x in range(16)) * (side * 4 // 16)  # RGBA, unfiltered
data = zlib.compress(row * side, 9)
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", data) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PY
pictures=0
while IFS= read -r -d '' picture; do
  cp "$work/huge.png" "$picture"
  pictures=$((pictures + 1))
done < <(find "$work/dat" -iname '*.png' -print0)
echo "data set: $pictures pictures of 4096 x 4096, $(stat -c %s "$work/huge.png") bytes each ($mode)"

cd "$work/bin"
start_ns=$(python3 -c 'import time; print(time.monotonic_ns())')
KIT_FLIP_TIMES="$work/flips.txt" /usr/bin/time -v -o "$work/time.txt" ./shmup >"$work/game.log" 2>&1 &
game_pid=$!
for _ in $(seq 1800); do [ -s "$work/flips.txt" ] && break; sleep 0.1; done
[ -s "$work/flips.txt" ] || { echo "the game showed no frame in 180 s"; exit 1; }
first_ns=$(head -n1 "$work/flips.txt")
sleep 1  # a few title frames
# /usr/bin/time's child is the game: the first process whose parent is the time process.
shmup_pid=$(pgrep -P "$game_pid" | head -n1)
[ -n "$shmup_pid" ] && kill -TERM "$shmup_pid"
wait "$game_pid" || true
game_pid=""
echo "start to the title's first frame: $(( (first_ns - start_ns) / 1000000 )) ms"
echo "peak resident: $(awk -F': ' '/Maximum resident/ { printf "%.0f MB", $2 / 1024 }' "$work/time.txt")"
echo "Log.txt: $(grep -c . Log.txt) lines, $(grep -c 'budget' Log.txt || true) about the picture budget; the first:"
grep -m3 -E 'Load(ImageFile|ImageGrid)' Log.txt || true
